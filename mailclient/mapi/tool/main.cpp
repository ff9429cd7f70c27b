// pelorin-profile: creates a Pelorin home with a mail profile of the default
// folders, and imports mail into its folders.
//
//   pelorin-profile create DIR
//   pelorin-profile import DIR FOLDER SOURCE... [--match PATTERN]
//
// DIR is a home as pelorin-mailclient --home DIR means it: the mail profile
// is DIR/mail. import also takes a profile directory itself.
//
// Exit status: 0 done, 1 some input was skipped or failed, 2 bad usage or no
// such profile or folder.
#include "mailclient/mapi/tool/folder_path.h"
#include "mailclient/mapi/tool/message_import.h"
#include "mailclient/model/store/profile.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace mailclient;

int usage() {
    std::fprintf(stderr,
                 "usage: pelorin-profile create DIR\n"
                 "       pelorin-profile import DIR FOLDER SOURCE... [--match PATTERN]\n"
                 "DIR is a Pelorin home: its mail profile is DIR/mail, which\n"
                 "pelorin-mailclient --home DIR opens;\n"
                 "SOURCE is a Maildir, a directory of message files, an mbox or one message "
                 "file;\n"
                 "PATTERN picks files of a directory by name (for example '*.txt').\n");
    return 2;
}

// The profile of a home; a directory that is itself a profile is taken as
// one (so profiles made before homes keep working).
std::optional<fs::path> existingProfile(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_regular_file(dir / "mail" / "profile.db", ec)) return dir / "mail";
    if (fs::is_regular_file(dir / "profile.db", ec)) return dir;
    return std::nullopt;
}

int create(const fs::path& home) {
    std::error_code ec;
    if (fs::exists(home, ec) && !fs::is_directory(home, ec)) {
        std::fprintf(stderr, "pelorin-profile: %s is not a directory\n", home.c_str());
        return 2;
    }
    const fs::path dir = home / "mail";
    store::createDefaultProfile(dir, store::kDefaultStoreName);
    store::Profile profile(dir);
    std::printf("profile %s\n", dir.c_str());
    for (const store::FolderInfo& top : profile.stores()) {
        std::printf("%s\n", top.name.c_str());
        for (const store::FolderInfo& sub : profile.subFolders(top.entryId))
            std::printf("  %s (%zu)\n", sub.name.c_str(), profile.messages(sub.entryId).size());
    }
    std::printf("start the mail client on it with: pelorin-mailclient --home %s\n", home.c_str());
    return 0;
}

int import(const fs::path& home, const std::string& folderPath,
           const std::vector<fs::path>& sources, const std::string& pattern) {
    auto dir = existingProfile(home);
    if (!dir) {
        std::fprintf(stderr,
                     "pelorin-profile: no profile in %s (make one with: pelorin-profile create "
                     "%s)\n",
                     home.c_str(), home.c_str());
        return 2;
    }
    store::Profile profile(*dir);
    auto folder = tool::findFolderByPath(profile, folderPath);
    if (!folder) {
        std::fprintf(stderr, "pelorin-profile: no folder \"%s\" in %s\n", folderPath.c_str(),
                     dir->c_str());
        return 2;
    }
    if (folder->itemType != store::kMailItems) {
        std::fprintf(stderr, "pelorin-profile: folder \"%s\" does not hold mail\n",
                     folderPath.c_str());
        return 2;
    }
    tool::MessageImporter importer(profile, folder->entryId);
    importer.setNamePattern(pattern);
    for (const fs::path& source : sources) importer.importSource(source);
    const tool::ImportCounts& counts = importer.counts();
    for (const std::string& line : counts.problems)
        std::fprintf(stderr, "pelorin-profile: skipped %s\n", line.c_str());
    std::printf("imported %d messages into %s, skipped %d\n", counts.imported, folder->name.c_str(),
                counts.skipped);
    return counts.skipped == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string pattern;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--match") continue;
        if (i + 1 >= args.size()) return usage();
        pattern = args[i + 1];
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        break;
    }
    try {
        if (args.size() == 2 && args[0] == "create") return create(args[1]);
        if (args.size() >= 4 && args[0] == "import")
            return import(args[1], args[2], std::vector<fs::path>(args.begin() + 3, args.end()),
                          pattern);
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelorin-profile: %s\n", e.what());
        return 2;
    }
}

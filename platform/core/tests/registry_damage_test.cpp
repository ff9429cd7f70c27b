// Damaged hive files: every line that can be read is kept, the damaged file
// is kept aside byte for byte, what was read takes its place, and the damage
// is recorded once for the program to tell the user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/registry.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const std::string kAddIn = "Software\\Pelorin Mail\\Addins\\Pelorin.Connect";
const std::string kOptions = "Software\\Pelorin20\\Outlook";
// This key sorts after the other two keys under Software, so its header and value are the last
// lines before the end line.
const std::string kLast = "Software\\Zeta";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Collects the "<hive>.corrupt-..." files that moveAside leaves beside the hive.
std::vector<fs::path> keptAside(const fs::path& dir, const std::string& hive) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(hive + ".corrupt-"))
            kept.push_back(entry.path());
    return kept;
}

class RegistryDamage : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pelorin-registry-damage-XXXXXX";
        // mkdtemp fills the XXXXXX in place; PELORIN_HOME then points hivePath at this directory.
        home_ = ::mkdtemp(tmpl);
        ::setenv("PELORIN_HOME", home_.c_str(), 1);
        // Damage is kept process-wide, so anything an earlier test left is taken and dropped here.
        registry::takeHiveDamage();
    }
    void TearDown() override {
        ::unsetenv("PELORIN_HOME");
        // Taken again so that nothing recorded in this test reaches the next one.
        registry::takeHiveDamage();
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    fs::path registryDir() const { return home_ / "registry"; }

    // The settings of a user: an add-in's registration, two options, and a
    // key written last in the file.
    void writeSettings(HKEY root) {
        ASSERT_TRUE(registry::writeString(root, kAddIn, "LibraryPath", "/opt/pelorin/addin.so"));
        ASSERT_TRUE(registry::writeDword(root, kAddIn, "LoadBehavior", 3));
        ASSERT_TRUE(registry::writeDword(root, kOptions, "Option_Filter_Use", 1));
        ASSERT_TRUE(registry::writeString(root, kOptions, "Name", "\xc6\xe7\xB7\xCE\xB8\xB0"));
        ASSERT_TRUE(registry::writeString(root, kLast, "Last", "z"));
    }

    fs::path home_;
};

struct Setting {
    const std::string* key;
    const char* name;
};
const Setting kLibraryPath{&kAddIn, "LibraryPath"}, kLoadBehavior{&kAddIn, "LoadBehavior"},
    kFilterUse{&kOptions, "Option_Filter_Use"}, kName{&kOptions, "Name"},
    kLastValue{&kLast, "Last"};

// Each call opens the key afresh, so repeated calls are repeated reads of the hive as it stands on
// disk.
bool present(HKEY root, const Setting& s) {
    DWORD size = 0;
    HKEY key;
    if (RegOpenKeyExA(root, s.key->c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // Null data with a size pointer asks for the size only; 0 is ERROR_SUCCESS.
    const bool found = RegQueryValueExA(key, s.name, nullptr, nullptr, nullptr, &size) == 0;
    RegCloseKey(key);
    return found;
}

// Replaces the first `line` (without its line end) by `with`.
std::string replaceLine(std::string text, const std::string& line, const std::string& with) {
    // Searching with the line end keeps a line from matching the start of a longer one; only
    // line.size() bytes are replaced, so the line end stays.
    const size_t at = text.find(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    return at == std::string::npos ? text : text.replace(at, line.size(), with);
}

// Cuts the text just after the first `line` and its line end (or inside it).
std::string cutAfter(const std::string& text, const std::string& line, int keep = -1) {
    const size_t at = text.find(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    // With keep 7 on "Last"="z" the text ends after "Last"=, inside the line.
    return text.substr(0, at + (keep < 0 ? line.size() + 1 : size_t(keep)));
}

TEST_F(RegistryDamage, ReadableLinesSurviveAndTheDamagedFileIsKeptAside) {
    struct Case {
        const char* what;
        std::string (*damage)(const std::string&);
        std::vector<Setting> kept, lost;
        int unreadable;
        std::vector<std::string> damagedKeys;
        bool cut;
    };
    // In the cut cases the end line is missing, so cut is set. Cut at a line end loses no line.
    // Cut inside the last value line loses that one line under its key. Dropping the last four
    // bytes leaves the end line partial, yet every value was already read. A cut first line and an
    // empty file read nothing.
    const std::vector<Case> cases = {
        {"a torn value line (zeros from a torn write)",
         [](const std::string& t) {
             // Twelve NUL bytes replace the rest of the line; the one lost line is under its key,
             // and cut stays false because the end line still follows.
             return replaceLine(t, "\"Option_Filter_Use\"=dword:00000001",
                                std::string("\"Option_Fi") + std::string(12, '\0'));
         },
         {kLibraryPath, kLoadBehavior, kName, kLastValue},
         {kFilterUse},
         1,
         {kOptions},
         false},
        {"a torn key header: its values have no key",
         [](const std::string& t) {
             // Without its closing bracket the header is unreadable, and its two values are
             // skipped up to the next header: three lost lines, recorded under "" because their
             // key is unknown.
             return replaceLine(t, "[Software\\Pelorin20\\Outlook]", "[Software\\Pelo");
         },
         {kLibraryPath, kLoadBehavior, kLastValue},
         {kFilterUse, kName},
         3,
         {""},
         false},
        {"cut at a line end",
         [](const std::string& t) { return cutAfter(t, "\"Option_Filter_Use\"=dword:00000001"); },
         {kLibraryPath, kLoadBehavior, kFilterUse},
         {kName, kLastValue},
         0,
         {},
         true},
        {"cut inside a line",
         [](const std::string& t) { return cutAfter(t, "\"Last\"=\"z\"", 7); },
         {kLibraryPath, kLoadBehavior, kFilterUse, kName},
         {kLastValue},
         1,
         {kLast},
         true},
        {"cut inside its end line",
         [](const std::string& t) { return t.substr(0, t.size() - 4); },
         {kLibraryPath, kLoadBehavior, kFilterUse, kName, kLastValue},
         {},
         0,
         {},
         true},
        {"cut inside its first line",
         [](const std::string&) { return std::string("; Pelor"); },
         {},
         {kLibraryPath, kLoadBehavior, kFilterUse, kName, kLastValue},
         0,
         {},
         true},
        {"empty",
         [](const std::string&) { return std::string(); },
         {},
         {kLibraryPath, kLoadBehavior, kFilterUse, kName, kLastValue},
         0,
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty directory, so no earlier case's kept-aside file or hive
        // remains.
        fs::remove_all(registryDir());
        writeSettings(HKEY_CURRENT_USER);
        const fs::path hive = registryDir() / "HKCU.reg";
        // The damage is applied to the bytes that the registry itself wrote.
        const std::string damaged = c.damage(readAll(hive));
        writeAll(hive, damaged);

        ::testing::internal::CaptureStderr();
        // The first look finds the damage and prints a report to stderr, captured here so its file
        // name can be checked.
        for (const Setting& s : c.kept) EXPECT_TRUE(present(HKEY_CURRENT_USER, s)) << s.name;
        for (const Setting& s : c.lost) EXPECT_FALSE(present(HKEY_CURRENT_USER, s)) << s.name;
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(hive.string()), std::string::npos) << report;

        // Recorded once, though every look above read the hive again.
        const auto damage = registry::takeHiveDamage();
        // The first look moves the file aside, writes what it read in its place and puts the kept
        // name on the untold list; takeUntold parses the kept file again, so these counts are
        // those of the damaged bytes.
        ASSERT_EQ(damage.size(), 1u);
        EXPECT_EQ(damage[0].hive, "HKCU");
        EXPECT_EQ(damage[0].file, hive.string());
        EXPECT_EQ(damage[0].unreadableLines, c.unreadable);
        EXPECT_EQ(damage[0].damagedKeys, c.damagedKeys);
        EXPECT_EQ(damage[0].cut, c.cut);
        // The last header read before the cut is the options key.
        if (c.what == std::string("cut at a line end")) EXPECT_EQ(damage[0].lastKey, kOptions);

        // The damaged bytes are kept; the hive holds what was read, whole.
        const auto kept = keptAside(registryDir(), "HKCU.reg");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(damage[0].keptAs, kept[0].string());
        // The kept file holds the damaged bytes exactly.
        EXPECT_EQ(readAll(kept[0]), damaged);
        const std::string now = readAll(hive);
        // The replacement comes from serialize, so it ends with the end line and reads as whole.
        EXPECT_TRUE(now.ends_with("\n; end of hive\n")) << now;

        // Changes go on over what was read; nothing more is recorded.
        EXPECT_TRUE(registry::writeDword(HKEY_CURRENT_USER, kOptions, "After", 7));
        for (const Setting& s : c.kept) EXPECT_TRUE(present(HKEY_CURRENT_USER, s)) << s.name;
        EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, kOptions, "After"), 7u);
        EXPECT_TRUE(registry::takeHiveDamage().empty());
    }
}

// Damage that another program found (the update manager at login, say)
// reaches the program that tells the user, once.
TEST_F(RegistryDamage, DamageFoundByAnotherProcessIsTakenHereOnce) {
    writeSettings(HKEY_CURRENT_USER);
    const fs::path hive = registryDir() / "HKCU.reg";
    // "%zz" is no valid escape, so the last header is unreadable: it and its one value make two
    // lost lines.
    writeAll(hive, replaceLine(readAll(hive), "[Software\\Zeta]", "[Software\\Ze%zz]"));
    // The child finds the damage in its own process; its in-memory record dies with it, so the
    // parent can only learn of it through the untold list on disk.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::testing::internal::CaptureStderr();
        const bool read = present(HKEY_CURRENT_USER, kLibraryPath);
        ::testing::internal::GetCapturedStderr();
        ::_exit(read ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // takeUntold reads the list, parses the kept file again and removes the list, so a second take
    // returns nothing.
    const auto damage = registry::takeHiveDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].unreadableLines, 2);
    EXPECT_EQ(damage[0].damagedKeys, std::vector<std::string>{""});
    const auto kept = keptAside(registryDir(), "HKCU.reg");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(damage[0].keptAs, kept[0].string());
    EXPECT_TRUE(registry::takeHiveDamage().empty());
    EXPECT_TRUE(present(HKEY_CURRENT_USER, kLibraryPath));
    // The readable settings stay; the value under the unreadable header is gone.
    EXPECT_FALSE(present(HKEY_CURRENT_USER, kLastValue));
}

// Hives written before files had an end line are read as they always were.
TEST_F(RegistryDamage, HivesOfTheFormerFormatAreWhole) {
    fs::create_directories(registryDir());
    const fs::path hive = registryDir() / "HKCU.reg";
    // The first file's first line lacks the format tag, so no end line is required; the second has
    // no first line at all.
    const std::vector<std::string> files = {
        "; Pelorin registry hive HKCU\n[Software\\Pelorin20\\Outlook]\n"
        "\"Option_Filter_Use\"=dword:00000000\n",
        // Written by hand: no first line, CR LF line ends, no line end at the end.
        "[Software\\Pelorin20\\Outlook]\r\n\"Option_Filter_Use\"=dword:00000000",
    };
    for (const std::string& text : files) {
        writeAll(hive, text);
        EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, kOptions, "Option_Filter_Use"), 0u);
        EXPECT_TRUE(registry::takeHiveDamage().empty());
        EXPECT_TRUE(keptAside(registryDir(), "HKCU.reg").empty());
        // A whole file is only read, never rewritten, so its bytes stay as they were.
        EXPECT_EQ(readAll(hive), text);
    }
}

// A damaged HKLM that this process may not replace is read as far as it can
// be each time, stays where it is, and is recorded once.
TEST_F(RegistryDamage, ReadOnlyMachineHiveIsReadAsFarAsItCanBe) {
    writeSettings(HKEY_LOCAL_MACHINE);
    const fs::path hive = registryDir() / "HKLM.reg";
    const std::string damaged =
        replaceLine(readAll(hive), "\"LoadBehavior\"=dword:00000003", "\"LoadBehavior\"=dwo");
    writeAll(hive, damaged);
    ::chmod(hive.c_str(), 0644);
    ::chmod(home_.c_str(), 0755);
    ::chmod(registryDir().c_str(), 0755);
    pid_t pid = ::fork();
    if (pid == 0) {
        // As root every access check passes, so the child takes an unprivileged id; exit code 90
        // marks a failure to drop root.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        // For a caller who is not root, a folder without write rights makes hiveWritable false, so
        // nothing is written or moved.
        if (::geteuid() != 0) ::chmod(registryDir().c_str(), 0555);
        ::testing::internal::CaptureStderr();
        // Each round parses the damaged file again; recordDamage keys it by path, inode and change
        // time, so all rounds together record it once.
        for (int i = 0; i < 3; ++i) {
            if (!present(HKEY_LOCAL_MACHINE, kLibraryPath) ||
                !present(HKEY_LOCAL_MACHINE, kLastValue))
                ::_exit(1);
            if (present(HKEY_LOCAL_MACHINE, kLoadBehavior)) ::_exit(2);
        }
        ::testing::internal::GetCapturedStderr();
        const auto damage = registry::takeHiveDamage();
        // An empty keptAs shows the file could not be moved aside.
        if (damage.size() != 1 || !damage[0].keptAs.empty() || damage[0].unreadableLines != 1)
            ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(registryDir().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The damaged HKLM stays byte for byte where it was, with no copy kept aside.
    EXPECT_EQ(readAll(hive), damaged);
    EXPECT_TRUE(keptAside(registryDir(), "HKLM.reg").empty());
}

}  // namespace

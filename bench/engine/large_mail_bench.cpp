// Judging one very large mail: 2,500, 5,000 and 10,000 attachments under a
// file-name rule, and 50 MB and 200 MB bodies under a body rule (neither rule
// hits, so every attachment and the whole judged body are searched). Each
// mail is judged in a fresh child process (this program run again), which
// reports the time from opening the mail to the verdict and its peak memory
// (maximum resident set), so one case's memory does not hide another's.
// Time and memory should grow in step with the part count and the size.
//
//   large_mail_bench            all cases, one line each
//   large_mail_bench --judge DIR ENTRYID RULE   (the child's part)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "mailclient/model/application.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/profile.h"

namespace fs = std::filesystem;
namespace model = mailclient::model;
namespace store = mailclient::store;

namespace {

std::string header(const std::string& contentType) {
    return "From: sender@example.com\r\nTo: user@example.com\r\nSubject: big\r\n"
           "Message-ID: <big@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: " +
           contentType + "\r\n\r\n";
}

std::string withAttachments(int parts) {
    std::string mail = header("multipart/mixed; boundary=\"b\"");
    mail += "--b\r\nContent-Type: text/plain\r\n\r\nsee the files\r\n";
    for (int i = 0; i < parts; ++i) {
        mail += "--b\r\nContent-Type: application/octet-stream; name=\"file" + std::to_string(i) +
                ".bin\"\r\nContent-Disposition: attachment; filename=\"file" + std::to_string(i) +
                ".bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + "AAECAwQFBgcICQ==\r\n";
    }
    mail += "--b--\r\n";
    return mail;
}

std::string withBody(size_t megabytes) {
    std::string mail = header("text/plain; charset=us-ascii");
    const std::string line =
        "the quick brown fox jumps over the lazy dog 0123456789 abcdefghij\r\n";
    mail.reserve(mail.size() + megabytes * 1024 * 1024 + line.size());
    while (mail.size() < megabytes * 1024 * 1024) mail += line;
    return mail;
}

// The child: one check of the mail with the one rule, then its numbers.
int judge(int argc, char** argv, const fs::path& dir, const QString& entryId, const QString& rule) {
    QCoreApplication qt(argc, argv);
    // The message reader's library opens the same profile.
    setenv("PELORIN_MAIL_PROFILE", dir.c_str(), 1);
    auto app = model::Application::create(dir);
    auto nameSpace = app->GetNamespace("MAPI");
    engine::OutlookNameSpace = nameSpace;
    PelorinEmail emails, black;
    PelorinFilter rules, online;
    emails.InitPelorinEmail({});
    black.InitPelorinEmail({});
    rules.InitPelorinFilter({});
    online.InitPelorinFilter({});
    const QString property = rule == "file" ? QStringLiteral("14") : QStringLiteral("9");
    rules.AddFilterData(engine::BlockRule, 0, property, QStringLiteral("no-such-word"),
                        engine::CondContains, {}, {}, 0, 0, {}, {}, vb::False, vb::True, vb::False,
                        0);
    engine::UserEmailList = &emails;
    engine::OnlineBlackList = &black;
    engine::UserFilterList = &rules;
    engine::OnlineFilterList = &online;

    const auto start = std::chrono::steady_clock::now();
    PLMapiMessage reader;
    if (!reader.GetMailInfo(nameSpace->GetItemFromID(entryId))) return 2;
    const bool spam = engine::CheckMail(reader, true);
    reader.ReleaseMailInfo();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f s  %ld MB peak  %s\n", seconds, usage.ru_maxrss / 1024,
                spam ? "spam" : "normal");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--judge")
        return judge(argc, argv, argv[2], QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));

    QCoreApplication qt(argc, argv);
    const fs::path dir = fs::temp_directory_path() /
                         ("pelorin-large-mail-bench-" + std::to_string(std::random_device{}()));
    store::createDefaultProfile(dir, store::kDefaultStoreName);
    struct Case {
        std::string name;
        std::string entryId;
        const char* rule;
    };
    std::vector<Case> cases;
    {
        auto app = model::Application::create(dir);
        auto inbox = app->GetNamespace("MAPI")->GetDefaultFolder(model::olFolderInbox);
        auto add = [&](const std::string& name, const std::string& mail, const char* rule) {
            const auto info = app->session().profile().addMessage(inbox->entryId(), mail, false);
            cases.push_back({name, info.entryId, rule});
        };
        for (int parts : {2500, 5000, 10000})
            add(std::to_string(parts) + " attachments, file-name rule", withAttachments(parts),
                "file");
        for (size_t mb : {50, 200})
            add(std::to_string(mb) + " MB body, body rule", withBody(mb), "body");
    }
    for (const Case& c : cases) {
        std::printf("%-36s ", c.name.c_str());
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", argv[0], "--judge", dir.c_str(), c.entryId.c_str(), c.rule,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("failed (%d)\n", status);
    }
    fs::remove_all(dir);
    return 0;
}

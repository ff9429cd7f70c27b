// The demo mailbox that `./run` shows: a profile with the default folders,
// a project sub-folder and a few dozen mails written for the demo (Korean
// and English, some spam, some HTML, some with attachments).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <filesystem>
#include <vector>

namespace mailclient::app::demo {

struct DemoMail {
    const char* folder;  // path below the store, "/" between levels
    const char* fromName;
    const char* fromAddress;
    const char* subject;
    const char* body;  // HTML when `html`, plain text otherwise
    bool html = false;
    bool seen = false;
    int hoursAgo = 0;
    const char* attachment = nullptr;  // file name (".png" gets a picture)
    const char* charset = "UTF-8";     // "ks_c_5601-1987" as Korean spam often is
};

const std::vector<DemoMail>& demoMails();

// The whole message as it would arrive, dated `received`.
QByteArray composeDemoMail(const DemoMail& mail, const QDateTime& received);

// Creates the demo profile in `profileDir` when it has none yet (and the
// registry folder of the home); returns the number of mails written, 0 when
// the profile existed.
int ensureDemoMailbox(const std::filesystem::path& profileDir);

}  // namespace mailclient::app::demo

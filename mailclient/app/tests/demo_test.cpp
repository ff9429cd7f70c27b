// The demo mailbox: written once, and every mail reads back through the
// store as it was written (subjects in UTF-8 and in CP949, HTML, attachments).
#include "mailclient/app/demo/demo_mailbox.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/paths.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <map>

using namespace mailclient;

TEST(DemoMailbox, WritesOnceAndReadsBackAsWritten) {
    QTemporaryDir home;
    // Points the platform home at the temporary directory, so the registry directory and the
    // profile are created inside it and removed with it; this must happen before
    // ensureDemoMailbox.
    platform::paths::setHome(home.path().toStdString());
    const std::filesystem::path dir = home.path().toStdString() + "/mail";

    // The first call writes every demo mail and returns how many it wrote; the second call finds
    // the profile already there and writes none.
    const int written = app::demo::ensureDemoMailbox(dir);
    EXPECT_EQ(written, int(app::demo::demoMails().size()));
    EXPECT_GE(written, 24);
    EXPECT_EQ(app::demo::ensureDemoMailbox(dir), 0);  // an existing profile is kept
    EXPECT_TRUE(std::filesystem::is_directory(platform::paths::registryDir()));

    store::Profile profile(dir);
    std::map<std::string, store::MimeMessage> bySubject;
    std::map<std::string, int> perFolder;
    // Held in a std::function so the lambda can call itself for subfolders; paths join names with
    // "/", and the store root passes "" so top folders get bare names such as "받은 편지함/프로젝트".
    std::function<void(const store::FolderInfo&, const std::string&)> walk =
        [&](const store::FolderInfo& folder, const std::string& path) {
            for (const auto& m : profile.messages(folder.entryId)) {
                auto mime = store::MimeMessage::parse(store::maildir::readFile(m.path));
                // emplace keeps the first mail for a repeated subject, so the size check below
                // also fails if two mails share a subject.
                bySubject.emplace(mime.subject(), std::move(mime));
                ++perFolder[path];
            }
            for (const auto& sub : profile.subFolders(folder.entryId))
                walk(sub, path.empty() ? sub.name : path + "/" + sub.name);
        };
    walk(profile.stores().at(0), "");
    EXPECT_EQ(int(bySubject.size()), written);

    for (const app::demo::DemoMail& mail : app::demo::demoMails()) {
        SCOPED_TRACE(mail.subject);
        // Stops the whole test if a demo mail was not read back, since the lookup below would
        // throw.
        ASSERT_TRUE(bySubject.count(mail.subject));
        const store::MimeMessage& mime = bySubject.at(mail.subject);
        EXPECT_EQ(mime.sender().name, mail.fromName);
        EXPECT_EQ(mime.sender().address, mail.fromAddress);
        EXPECT_EQ(mail.html, !mime.htmlBody().empty());
        const auto attachments = mime.attachments();
        if (mail.attachment) {
            ASSERT_EQ(attachments.size(), 1u);
            EXPECT_EQ(attachments[0].fileName, mail.attachment);
            EXPECT_GT(attachments[0].size, 0u);
        } else {
            EXPECT_TRUE(attachments.empty());
        }
        // For plain-text mails, the first 12 bytes of the written body (or all of it if shorter)
        // must appear in the parsed body.
        if (!mail.html)
            EXPECT_NE(mime.body().find(std::string(mail.body).substr(0, 12)), std::string::npos);
    }
    // The five folders together must hold every mail, so none was filed anywhere else.
    EXPECT_EQ(perFolder["받은 편지함"] + perFolder["받은 편지함/프로젝트"] +
                  perFolder["보낸 편지함"] + perFolder["지운 편지함"] + perFolder["임시 보관함"],
              written);
    // At least one mail sits in the nested folder, so the recursive walk is exercised.
    EXPECT_GT(perFolder["받은 편지함/프로젝트"], 0);
}

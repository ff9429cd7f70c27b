// The binder of the native libraries' exports, against the built
// libPelorinLibrary.so and libPelorinMapi.so: mail sending to a real SMTP
// peer, the address-book walk over a vCard file, and the mail-access log-on.
#include "PelorinCommon/native_exports.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <fstream>

#include "PelorinCommon/tests/peer_process.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/testing/test_application.h"
#include "platform/vb/vb.h"

namespace {

// The absolute path of the interpreter that runs the SMTP peer script.
const QString kPython = QStringLiteral("/usr/bin/python3");

QCoreApplication& qtApp() {
    // Returns the shared test application, creating it on first use; SetUp calls this before any
    // test body.
    return testsupport::TestCoreApplication();
}

// A port nobody listens on.
int closedPort() {
    QTcpServer probe;
    // Listening on port 0 of localhost takes a free port; the server closes when probe is
    // destroyed on return, which leaves the port closed.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

class NativeExports : public testing::Test {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(home_.isValid());
        // The contacts.vcf that writeContacts makes is placed in this home, where the address-book
        // walk reads it.
        setenv("PELORIN_HOME", home_.path().toLocal8Bit().constData(), 1);
        platform::paths::setHome(home_.path().toStdString());
    }
    // Clearing the profile variable keeps one test's profile out of the next test's log-on.
    void TearDown() override { unsetenv("PELORIN_MAIL_PROFILE"); }

    void writeContacts(const std::string& vcards) {
        // Written in binary, so the CRLF line ends and the UTF-8 bytes reach the file unchanged.
        std::ofstream(home_.filePath("contacts.vcf").toStdString(), std::ios::binary) << vcards;
    }
    QStringList walkAddressBook(int32_t size) {
        QStringList found;
        // A return of 0 means the book did not open, and the marker entry makes the assertions
        // show that.
        if (native::LoadWabContent() == 0) return {"<not opened>"};
        while (native::MoveNextEmail() == 1) found << native::GetWabEmailText(size);
        // The loaded content is released after the walk.
        native::ClearWabContent();
        return found;
    }

    QTemporaryDir home_;
};

TEST_F(NativeExports, WarningMailReachesTheServerInTheSystemCodePage) {
    QTemporaryDir out;
    // The peer saves each received mail as a numbered JSON file in out; a port of 0 means it did
    // not start.
    testpeer::Peer server(kPython, {testpeer::sourceDir() + "/PelorinCommon/tests/smtp_peer.py",
                                    "store", out.path()});
    ASSERT_NE(server.port(), 0);

    // Both calls return 1 on success and 0 on failure.
    EXPECT_EQ(native::MailServerTest("127.0.0.1", server.port()), 1);
    EXPECT_EQ(native::SendWarnMail("127.0.0.1", server.port(), "me@example.kr",
                                   "spammer@example.com", "스팸 경고", "보내지 마세요."),
              1);

    QFile stored(out.filePath("1.json"));
    // The mail is written by another process, so the test polls up to 50 times every 100 ms, about
    // five seconds.
    for (int i = 0; i < 50 && !stored.exists(); ++i) QThread::msleep(100);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QJsonObject mail = QJsonDocument::fromJson(stored.readAll()).object();
    EXPECT_EQ(mail["from"].toString(), "me@example.kr");
    EXPECT_EQ(mail["to"].toVariant().toStringList(), QStringList{"spammer@example.com"});
    // The JSON holds the mail's raw bytes one character each, so toLatin1 turns them back into
    // bytes.
    const QByteArray content = mail["content"].toString().toLatin1();
    // The subject as an encoded word of the code page's bytes, the text as they are.
    EXPECT_TRUE(content.contains(
        "Subject: =?EUC-KR?B?" +
        QByteArray::fromStdString(platform::codepage::utf8ToCp949("스팸 경고")).toBase64() + "?="))
        << content.constData();
    // The body is expected as the CP949 bytes of the text, not encoded.
    EXPECT_TRUE(content.contains(
        QByteArray::fromStdString(platform::codepage::utf8ToCp949("보내지 마세요."))))
        << content.constData();
}

TEST_F(NativeExports, ServerTestAndSendingFailWithoutAServer) {
    // Nothing listens on this port, so both calls must fail; an empty host name fails as well.
    const int port = closedPort();
    EXPECT_EQ(native::MailServerTest("127.0.0.1", port), 0);
    EXPECT_EQ(native::SendWarnMail("127.0.0.1", port, "a@b.kr", "c@d.kr", "s", "b"), 0);
    EXPECT_EQ(native::MailServerTest("", 25), 0);
}

TEST_F(NativeExports, AddressBookWalkGivesEveryAddressAsText) {
    writeContacts(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:홍길동\r\nEMAIL:gildong@example.kr\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:한글\r\nEMAIL:홍길동@예시.kr\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Long\r\nEMAIL:a.very.long.mailbox.name.that.keeps."
        "going.and.going@mail.department.example-company.co.kr\r\nEND:VCARD\r\n");
    // A buffer of 80 characters is used for every address.
    const QStringList found = walkAddressBook(80);
    ASSERT_EQ(found.size(), 3) << found.join(", ").toStdString();
    EXPECT_EQ(found[0], "gildong@example.kr");
    EXPECT_EQ(found[1], "홍길동@예시.kr");
    // An address longer than the buffer is cut to the buffer.
    EXPECT_EQ(found[2].size(), 80);
    EXPECT_TRUE(found[2].startsWith("a.very.long.mailbox"));
}

TEST_F(NativeExports, EmptyAddressBookOpensWithNoEntries) {
    writeContacts("");
    EXPECT_EQ(walkAddressBook(80), QStringList{});
    // After the walk has cleared the content, a request with a size of 0 yields empty text.
    EXPECT_TRUE(native::GetWabEmailText(0).isEmpty());
}

TEST_F(NativeExports, LogOnListsTheStoresAndFailsOnAMissingProfile) {
    const auto profile = std::filesystem::path(home_.path().toStdString()) / "profile";
    std::filesystem::create_directories(profile);
    // A default profile is created in the test home, and the environment variable points log-on at
    // it.
    mailclient::store::createDefaultProfile(profile, mailclient::store::kDefaultStoreName);
    setenv("PELORIN_MAIL_PROFILE", profile.c_str(), 1);
    // Logging off first means the log-on below starts with no session already open.
    native::OutlookLogoff();
    EXPECT_EQ(native::OutlookLogon(), vb::True);
    // The default profile yields at least one message store.
    EXPECT_GE(native::OpenMsgStoreList(), 1);
    native::OutlookLogoff();

    // A profile directory that does not exist makes the log-on fail.
    setenv("PELORIN_MAIL_PROFILE", (profile / "missing").c_str(), 1);
    EXPECT_EQ(native::OutlookLogon(), vb::False);
    native::OutlookLogoff();  // a failed log-on still logs off without harm
}

TEST_F(NativeExports, UnknownNamesAreNotFound) {
    // FindExport returns null for an unknown export or library, and an address for a known export
    // in each of the two libraries.
    EXPECT_EQ(native::FindExport(native::kPelorinLibrary, "NoSuchExport"), nullptr);
    EXPECT_EQ(native::FindExport("NoSuchLibrary.dll", "SendWarnMail"), nullptr);
    EXPECT_NE(native::FindExport(native::kPelorinLibrary, "RegularExpression"), nullptr);
    EXPECT_NE(native::FindExport(native::kPelorinMapi, "OutlookLogon"), nullptr);
}

}  // namespace

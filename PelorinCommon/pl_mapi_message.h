// The message reader: one mail item (or contact item) of the mail client read
// through the mail-access library "PelorinMapi", which is bound by name at the
// first call. Callers open an item with GetMailInfo, read the members, walk
// recipients, and call ReleaseMailInfo before the next item.
//
// Every method goes on past a failing step (the step is skipped); nothing is
// reported to the caller beyond the Boolean results.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace mailclient::model {
class Item;
}

class PLMapiMessage {
public:
    // Recipient types of the walk.
    enum RecipientType : int32_t { MAPI_TO = 1, MAPI_CC = 2, MAPI_BCC = 3 };
    // The record the library fills with the three counts.
    struct RecipientCount {
        int32_t tocount = 0;
        int32_t cccount = 0;
        int32_t bcccount = 0;
    };

    // Makes the add-in's folder current so that the library is found there.
    PLMapiMessage();
    // Frees the handle of a message still open.
    ~PLMapiMessage();
    PLMapiMessage(const PLMapiMessage&) = delete;
    PLMapiMessage& operator=(const PLMapiMessage&) = delete;

    int32_t m_Handle = -1;  // negative: no message open
    QString FromName;
    QString FromEmail;
    QString toName;
    QString toEmail;
    QString SenderServer;  // " " + rest after "from" of every "Received:" line
    QString ReplyTo;
    int32_t tocount = -1;  // -1: not known
    int32_t bcccount = -1;
    int32_t cccount = -1;
    QString MailHeader;  // transport headers, CR LF separated
    std::shared_ptr<mailclient::model::Item> Item;
    bool IsOpenRecipient = false;
    bool IsOpenMail = false;
    QString EmailAddress1;
    QString EmailAddress2;
    QString EmailAddress3;

    // Opens a contact item and reads its three addresses.
    bool GetContactInfo(const std::shared_ptr<mailclient::model::Item>& Mail);
    // Opens a mail item and reads sender, headers, reply-to, the first To
    // recipient and the "Received:" servers. False when a message is still
    // open or the library cannot open this one.
    bool GetMailInfo(const std::shared_ptr<mailclient::model::Item>& Mail);
    void PLGotoFirstRecipients();
    bool PLOpenRecipient();
    // The next recipient of the type; False when none is left. Email and Name
    // are cut at the library's buffer sizes (100 and 50 bytes).
    bool PLGetNextRecipient(RecipientType RType, QString& Email, QString& Name);
    void ReleaseMailInfo();
    // Appends " " + the line from its 15th character for every line that
    // begins with "received:" (letter case ignored).
    static void MailHeaderParsing(const QString& Header, QString& SendServer);

    // True when the mail-access library was found and bound.
    static bool libraryAvailable();

private:
    // Opens the mail or contact through the mail-access library; false when it can't.
    bool OpenMessage(const std::shared_ptr<mailclient::model::Item>& Mail);
    void ReadMailString(int32_t id, QString& text);
};

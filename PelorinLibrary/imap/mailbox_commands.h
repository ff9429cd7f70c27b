// The commands of the authenticated state: SELECT, EXAMINE, STATUS, LIST,
// LSUB, SUBSCRIBE, UNSUBSCRIBE, CREATE, DELETE, RENAME and APPEND.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "PelorinLibrary/imap/mail_store.h"

namespace pelorin {

class ImapSession;

class MailboxCommands {
public:
    // The largest message APPEND takes: room for a mail with some 45 MB of
    // attachments once they are encoded. A larger literal is refused before
    // the client sends it.
    static constexpr long kMessageSizeLimit = 64L * 1024 * 1024;

    MailboxCommands(ImapSession& session, const std::string& root);

    // 1, or -1 for an empty name (the selection stays as it was).
    int Select(const std::string& tag, const std::string& mailbox);
    int Examine(const std::string& tag, const std::string& mailbox);
    void Status(const std::string& tag, const std::string& mailbox, const std::string& items);
    void List(const std::string& tag, const std::string& reference, const std::string& pattern);
    void Lsub(const std::string& tag, const std::string& reference, const std::string& pattern);
    void Subscribe(const std::string& tag, const std::string& mailbox);
    void Unsubscribe(const std::string& tag, const std::string& mailbox);
    void Create(const std::string& tag, const std::string& mailbox);
    void Delete(const std::string& tag, const std::string& mailbox);
    void Rename(const std::string& tag, const std::string& oldName, const std::string& newName);
    // arguments: up to three of flag list, date-time and literal size.
    void Append(const std::string& tag, const std::string& mailbox, const std::string& second,
                const std::string& third, const std::string& fourth);

    MailStore& Store() { return store_; }

private:
    // Answers NO when an argument holds a character no folder name may;
    // true when it did.
    bool RefusedName(const std::string& tag, std::initializer_list<std::string_view> arguments);
    void SendUnseenLine(MailStore& store);
    void ListFolders(const std::string& tag, const std::string& reference,
                     const std::string& pattern, bool subscribedOnly);
    enum class Literal { kWhole, kCut, kNoFile };
    // Receives the literal of n bytes into the file: kNoFile when the file
    // cannot be made or written, kCut when the connection ended or stalled
    // before the whole literal had come.
    Literal ReceiveLiteral(const std::string& path, long size);

    ImapSession& session_;
    std::string root_;
    MailStore store_;
};

}  // namespace pelorin

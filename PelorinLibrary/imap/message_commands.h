// The commands of the selected state: FETCH, STORE, COPY and EXPUNGE, on
// the session's selected store.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "PelorinLibrary/header/header_info.h"
#include "PelorinLibrary/imap/message_entry.h"

namespace pelorin {

class ImapSession;
class MailStore;
struct SessionState;

class MessageCommands {
public:
    MessageCommands(ImapSession& session, SessionState& state);

    void Fetch(const std::string& tag, bool byUid, const std::string& set,
               const std::string& items);
    void Store(const std::string& tag, bool byUid, const std::string& set,
               const std::string& itemName, const std::string& flagList);
    void Copy(const std::string& tag, bool byUid, const std::string& set,
              const std::string& mailbox);
    void Expunge(const std::string& tag);

private:
    // The message being answered, with its header parsed on first need.
    struct FetchTarget {
        MailStore& store;
        MessageEntry& entry;
        bool parsed = false;
        bool readable = false;
        HeaderInfo header;
        bool flagsChanged = false;
    };
    void FetchItem(FetchTarget& target, const std::string& item);
    bool ParseTarget(FetchTarget& target);
    void SendFileLiteral(FetchTarget& target);
    void SendEnvelope(FetchTarget& target);
    void SendSection(FetchTarget& target, const std::string& item, bool peek);

    ImapSession& session_;
    SessionState& state_;
};

}  // namespace pelorin

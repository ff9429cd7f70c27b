// The commands of the selected state: FETCH, STORE, COPY and EXPUNGE, on
// the session's selected store.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "PelorinLibrary/header/header_info.h"
#include "PelorinLibrary/imap/message_entry.h"
#include "PelorinLibrary/imap/message_file.h"

namespace pelorin {

struct FetchItem;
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
    // The message being answered: its file opened once for all items, its
    // header read and parsed on first need.
    struct FetchTarget {
        MailStore& store;
        MessageEntry& entry;
        MessageFile file;
        bool headerRead = false;
        bool readable = false;
        std::string rawHeader;
        bool parsed = false;
        HeaderInfo header;
    };
    void SendItem(FetchTarget& target, const FetchItem& item);
    bool ReadTargetHeader(FetchTarget& target);
    bool ParseTarget(FetchTarget& target);
    void SendFileLiteral(FetchTarget& target);
    void SendEnvelope(FetchTarget& target);
    void SendSection(FetchTarget& target, const FetchItem& item);

    ImapSession& session_;
    SessionState& state_;
    std::string sectionText_;  // kept between messages, so its memory is reused
};

}  // namespace pelorin

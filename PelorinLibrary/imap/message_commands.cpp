/*
 * Answers FETCH, STORE, COPY and EXPUNGE against the store the session state marks as selected;
 * with no selected store FETCH finds no messages and COPY is refused. FETCH builds one FetchTarget
 * per message, whose header is read from the file and parsed at most once however many items ask
 * for it, and opens the folder directory once so each message file can be reached by name. STORE
 * changes the flags of the matched entries in memory, writes them back in one call, then reports
 * each message and may notify the host. COPY removes its earlier copies when one fails, and
 * EXPUNGE deletes from the highest position down and then reloads the folder.
 */
#include "PelorinLibrary/imap/message_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/parse_mail_text.h"
#include "PelorinLibrary/imap/fetch_items.h"
#include "PelorinLibrary/imap/host_notification.h"
#include "PelorinLibrary/imap/imap_session.h"
#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/mailbox_name.h"
#include "PelorinLibrary/imap/message_senders.h"
#include "PelorinLibrary/imap/sequence_set.h"
#include "PelorinLibrary/imap/session_state.h"
#include "platform/core/codepage.h"

namespace pelorin {
namespace {

// The mailbox and host parts of an envelope address are each cut to at most this many bytes.
constexpr std::size_t kAddressPartLimit = 99;

// The flag names in the order of the FLAGS item, each with a trailing space:
// made once for each of the 64 combinations, as a STORE or FETCH over a
// folder names them for every message.
const std::string& FlagNames(const MessageFlags& flags) {
    // Built on the first call as a function-local static, which the language initialises once even
    // across threads, and never freed.
    static const auto* const names = [] {
        auto* all = new std::string[64];
        // Every value of the six low bits gets one entry; a message with only \Seen and \Flagged
        // maps to "\Seen \Flagged ".
        for (unsigned byte = 0; byte < 64; ++byte) {
            const MessageFlags f = MessageFlags::FromByte(static_cast<uint8_t>(byte));
            std::string& text = all[byte];
            if (f.seen) text += "\\Seen ";
            if (f.answered) text += "\\Answered ";
            if (f.flagged) text += "\\Flagged ";
            if (f.deleted) text += "\\Deleted ";
            if (f.draft) text += "\\Draft ";
            if (f.recent) text += "\\Recent ";
        }
        return all;
    }();
    // The mask keeps the index inside the 64 entries whatever other bits ToByte sets.
    return names[flags.ToByte() & 63];
}

// Unknown words are ignored, a repeated word changes nothing, and words are matched without case.
MessageFlags ParseFlagWords(const std::string& inside) {
    MessageFlags given;
    for (const std::string& word : SplitOutside(inside, '\0', '\0')) {
        if (EqualsIgnoreCase(word, "\\seen")) given.seen = true;
        if (EqualsIgnoreCase(word, "\\answered")) given.answered = true;
        if (EqualsIgnoreCase(word, "\\flagged")) given.flagged = true;
        if (EqualsIgnoreCase(word, "\\deleted")) given.deleted = true;
        if (EqualsIgnoreCase(word, "\\draft")) given.draft = true;
        if (EqualsIgnoreCase(word, "\\recent")) given.recent = true;
    }
    return given;
}

// NIL when empty, a literal when any byte is 8-bit, else a quoted string.
std::string EnvelopeValue(const std::string& value) {
    // An empty value, whether the header is missing or blank, is NIL.
    if (value.empty()) return "NIL";
    for (unsigned char c : value) {
        // A value with any byte of 128 or more goes as a literal of its byte count, so five such
        // bytes give "{5}\r\n" followed by the bytes.
        if (c >= 128) return "{" + std::to_string(value.size()) + "}\r\n" + value;
    }
    std::string quoted = "\"";
    for (char c : value) {
        // Only double quotes are escaped, so a"b becomes "a\"b".
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string EnvelopeAddress(const std::string& name, const std::string& address) {
    const std::size_t at = address.find('@');
    const std::string mailbox = address.substr(0, at).substr(0, kAddressPartLimit);
    const std::string host = at == std::string::npos
                                 ? std::string()
                                 : address.substr(at + 1).substr(0, kAddressPartLimit);
    // Gives a one-address list with NIL as the route field, followed by a space.
    return "((" + EnvelopeValue(name) + " NIL " + EnvelopeValue(mailbox) + " " +
           EnvelopeValue(host) + ")) ";
}

// A folder directory held open for a command, so that its message files are
// found by their names alone; without it (not opened for a single message,
// or it cannot be opened) they are found by their whole paths.
class FolderHandle {
public:
    // The directory is opened only when open is true; a failed open leaves fd_ at -1, which File
    // treats like not opening.
    FolderHandle(const std::string& directory, bool open)
        : directory_(directory),
          fd_(open ? ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Not copyable, since each object closes the descriptor it holds.
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    MessageFile File(const std::string& name) const {
        // With an open directory the name is resolved relative to it; otherwise the path is joined
        // with "/" and used with AT_FDCWD.
        return fd_ >= 0 ? MessageFile(fd_, name) : MessageFile(AT_FDCWD, directory_ + "/" + name);
    }

private:
    std::string directory_;
    int fd_;
};

}  // namespace

MessageCommands::MessageCommands(ImapSession& session, SessionState& state)
    : session_(session), state_(state) {}

bool MessageCommands::ReadTargetHeader(FetchTarget& target) {
    // headerRead is set before the read, so a failed read is not retried for later items; readable
    // keeps its result.
    if (!target.headerRead) {
        target.headerRead = true;
        target.readable = target.file.ReadHeader(&target.rawHeader);
    }
    return target.readable;
}

bool MessageCommands::ParseTarget(FetchTarget& target) {
    // Parsing happens once per target; a later call only repeats whether the header could be read.
    if (target.parsed) return target.readable;
    target.parsed = true;
    if (ReadTargetHeader(target))
        ParseMailText(target.rawHeader, 0, static_cast<int64_t>(target.rawHeader.size()),
                      target.header);
    return target.readable;
}

void MessageCommands::SendFileLiteral(FetchTarget& target) {
    const long size = target.file.Size();
    // A negative size means the file could not be measured, and then its handle is not asked for.
    const int fd = size >= 0 ? target.file.Handle() : -1;
    if (fd < 0) {
        // A file that cannot be sent still yields a well-formed empty literal and the separating
        // space, six bytes in all.
        session_.SendBytes("{0}\r\n ", 6);
        return;
    }
    const std::string head = "{" + std::to_string(size) + "}\r\n";
    session_.SendBytes(head.data(), head.size());
    // The literal's count covers only the file bytes; the space after it separates this item from
    // the next.
    session_.SendFileBytes(fd, static_cast<std::size_t>(size));
    session_.SendBytes(" ", 1);
}

void MessageCommands::SendEnvelope(FetchTarget& target) {
    // A message whose header cannot be read gets no ENVELOPE item at all.
    if (!ParseTarget(target)) return;
    const HeaderInfo& h = target.header;
    std::string text = "ENVELOPE (";
    text += EnvelopeValue(h.GetHeader("date")) + " ";
    text += EnvelopeValue(h.GetHeader("subject")) + " ";
    const std::string from = EnvelopeAddress(h.fromName, h.fromEmail);
    const std::string to = EnvelopeAddress(h.toName, h.toEmail);
    // The From address fills three address fields in turn and the To address two, then two NILs
    // come before the Message-ID.
    text += from + from + from + to + to;
    text += "NIL NIL ";
    text += EnvelopeValue(h.GetHeader("message-id")) + ") ";
    session_.SendBytes(text.data(), text.size());
}

void MessageCommands::SendSection(FetchTarget& target, const FetchItem& item) {
    session_.SendBytes(item.label.data(), item.label.size());
    if (item.wholeMessage) {
        SendFileLiteral(target);
    } else {
        // sectionText_ is reused from call to call so its buffer is not built again for each
        // message.
        std::string& text = sectionText_;
        text.clear();
        // Header text is added only for header sections that can be read; any other section sends
        // just the line break.
        if ((item.allHeaders || item.someHeaders) && ReadTargetHeader(target))
            AppendHeaderSection(target.rawHeader, item, &text);
        text += "\r\n";
        // The count is taken before the trailing space is added, so a 40-byte header section goes
        // as "{42}\r\n", 42 bytes and a space.
        const std::string head = "{" + std::to_string(text.size()) + "}\r\n";
        session_.SendBytes(head.data(), head.size());
        text += " ";
        session_.SendBytes(text.data(), text.size());
    }
    // A section fetched without PEEK marks the message seen and writes its record at once, but
    // only when the flag was not set already.
    if (!item.peek && !target.entry.flags.seen) {
        target.entry.flags.seen = true;
        target.store.UpdateRecord(target.entry);
    }
}

void MessageCommands::SendItem(FetchTarget& target, const FetchItem& item) {
    using Kind = FetchItem::Kind;
    MessageEntry& entry = target.entry;
    std::string text;
    // Items that send themselves leave text empty, so the final send carries no bytes for them;
    // kOther adds nothing.
    switch (item.kind) {
        case Kind::kUid:
            text = "UID " + std::to_string(entry.uid) + " ";
            break;
        case Kind::kFlags:
            text.assign("FLAGS (").append(FlagNames(entry.flags)).append(") ");
            break;
        case Kind::kInternalDate: {
            static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            std::time_t stored = 0;
            std::tm utc{};
            // The file time is shown in UTC, and the item is left out when it cannot be read; a
            // time of 0 gives "01-Jan-1970 00:00:00 +0000".
            if (target.file.Time(&stored) && gmtime_r(&stored, &utc)) {
                char date[96];
                std::snprintf(date, sizeof date,
                              "INTERNALDATE \"%02d-%s-%04d %02d:%02d:%02d +0000\" ", utc.tm_mday,
                              kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                              utc.tm_sec);
                text = date;
            }
            break;
        }
        case Kind::kSize:
            text = "RFC822.SIZE " + std::to_string(target.file.Size()) + " ";
            break;
        case Kind::kRfc822:
            session_.SendBytes("RFC822 ", 7);
            SendFileLiteral(target);
            break;
        case Kind::kEnvelope:
            SendEnvelope(target);
            break;
        case Kind::kSection:
            SendSection(target, item);
            break;
        case Kind::kOther:
            break;
    }
    session_.SendBytes(text.data(), text.size());
}

void MessageCommands::Fetch(const std::string& tag, bool byUid, const std::string& setText,
                            const std::string& items) {
    MailStore* store = state_.selected;
    const SequenceSet set = SequenceSet::Parse(setText);
    // An items text shorter than three characters is BAD before any message is looked at.
    if (items.size() < 3) return session_.SendTaggedBad(tag, "parsing error");
    const std::vector<FetchItem> list = ParseFetchItems(items);
    // The folder's directory is looked up once for the whole command and,
    // for more than one message, opened, so each message file is opened
    // relative to it.
    const std::vector<MessageEntry*> named =
        store ? store->Matching(set, byUid) : std::vector<MessageEntry*>();
    // The scope is held for the whole loop; with no selected store there is none and no message is
    // named.
    std::optional<MailStore::CommandScope> scope;
    if (store) scope.emplace(*store);
    // Opened only for more than one message; for one, or none, each file is reached by its full
    // path.
    const FolderHandle folder(scope ? scope->Directory() : std::string(), named.size() > 1);
    // Every answer to a UID command names its message by UID: first, when
    // the client did not ask for it.
    const bool addUid = byUid && std::none_of(list.begin(), list.end(), [](const FetchItem& item) {
                            return item.kind == FetchItem::Kind::kUid;
                        });
    for (MessageEntry* entry : named) {
        std::string head = "* " + std::to_string(entry->sequence) + " FETCH (";
        if (addUid) head += "UID " + std::to_string(entry->uid) + " ";
        session_.SendBytes(head.data(), head.size());
        // store cannot be null here, since named is empty without a store.
        FetchTarget target{*store, *entry, folder.File(entry->fileName)};
        for (const FetchItem& item : list) SendItem(target, item);
        session_.SendBytes(")\r\n", 3);
        // The Recent flag is cleared once the message's FETCH answer has gone and is written back
        // at once.
        if (entry->flags.recent) {
            entry->flags.recent = false;
            store->UpdateRecord(*entry);
        }
    }
    session_.SendTaggedOk(tag, byUid ? "UID FETCH" : "FETCH");
}

void MessageCommands::Store(const std::string& tag, bool byUid, const std::string& setText,
                            const std::string& itemName, const std::string& flagList) {
    MailStore* store = state_.selected;
    const SequenceSet set = SequenceSet::Parse(setText);
    if (itemName.empty()) return session_.SendTaggedBad(tag, "parsing error");
    // The flag list must be wrapped in parentheses; only their inside is parsed.
    if (flagList.size() < 2 || flagList.front() != '(' || flagList.back() != ')')
        return session_.SendTaggedBad(tag, "flag parsing error");
    const MessageFlags given = ParseFlagWords(flagList.substr(1, flagList.size() - 2));

    const bool replace =
        EqualsIgnoreCase(itemName, "flags") || EqualsIgnoreCase(itemName, "flags.silent");
    const bool add =
        EqualsIgnoreCase(itemName, "+flags") || EqualsIgnoreCase(itemName, "+flags.silent");
    const bool remove =
        EqualsIgnoreCase(itemName, "-flags") || EqualsIgnoreCase(itemName, "-flags.silent");
    const bool silent = EqualsIgnoreCase(itemName, "flags.silent") ||
                        EqualsIgnoreCase(itemName, "+flags.silent") ||
                        EqualsIgnoreCase(itemName, "-flags.silent");
    // Flagged is cleared by -FLAGS naming \Flagged or by FLAGS not naming it; only then are
    // senders looked up below.
    const bool clearsFlagged = (remove && given.flagged) || (replace && !given.flagged);

    std::optional<MailStore::CommandScope> scope;
    if (store) scope.emplace(*store);
    const std::vector<MessageEntry*> named =
        store ? store->Matching(set, byUid) : std::vector<MessageEntry*>();
    // An unknown item name changes no flag, yet the messages are still reported and answered OK.
    if (replace || add || remove) {
        // Replace sets each flag to the given value, add sets only the given flags and remove
        // clears only those, so +FLAGS (\Seen) on a \Flagged message leaves \Seen \Flagged.
        auto apply = [&](bool& flag, bool value) {
            if (replace) flag = value;
            if (add && value) flag = true;
            if (remove && value) flag = false;
        };
        for (MessageEntry* entry : named) {
            MessageFlags& flags = entry->flags;
            apply(flags.seen, given.seen);
            apply(flags.answered, given.answered);
            apply(flags.flagged, given.flagged);
            apply(flags.deleted, given.deleted);
            apply(flags.draft, given.draft);
            apply(flags.recent, given.recent);
        }
        // All records in one pass over the index.
        store->UpdateRecords(named);
    }
    std::string line, sender;
    std::optional<FolderSenders> senders;
    // Senders are looked up in the folder directory only when the change may clear \Flagged, and
    // then every matched message whose sender is found is reported to the host.
    if (clearsFlagged && scope) senders.emplace(scope->Directory());
    for (MessageEntry* entry : named) {
        // Each message's new flags and UID go out unless the item name ends in .SILENT.
        if (!silent) {
            line.assign("* ").append(std::to_string(entry->sequence)).append(" FETCH (FLAGS (");
            line.append(FlagNames(entry->flags)).append(") UID ");
            line.append(std::to_string(entry->uid)).append(")");
            session_.SendTextLine(line);
        }
        // The sender of a message is read from its file once and kept.
        if (senders && senders->Sender(entry->fileName, &sender))
            NotifyHost("SPAM", "PASS", entry->fileName, sender);
    }
    // An empty match is answered NO only after the loop, which sent nothing for it.
    if (named.empty()) return session_.SendTaggedNo(tag, "No Exist UID");
    session_.SendTaggedOk(tag, "STORE");
}

void MessageCommands::Copy(const std::string& tag, bool byUid, const std::string& setText,
                           const std::string& mailbox) {
    MailStore* store = state_.selected;
    const SequenceSet set = SequenceSet::Parse(setText);
    if (mailbox.empty()) return session_.SendTaggedBad(tag, "parsing error");
    // An empty argument gets BAD before the name check; an unusable one gets NO.
    if (!IsUsableMailboxArgument(mailbox))
        return session_.SendTaggedNo(tag, ImapSession::UnusableMailboxNameText());
    const std::string target = NormaliseMailboxName(mailbox);
    // An empty name would be the mailbox root itself, which is no folder.
    const std::string tryCreate = "[TRYCREATE] " + ImapSession::MissingMailboxText();
    if (!store || target.empty() || !store->FolderExists(target))
        return session_.SendTaggedNo(tag, tryCreate);
    // All or nothing: a copy that fails (the disk, the folder or a message
    // file gone) takes the copies made before it out again, so a client
    // that deletes the originals after an OK never loses one.
    std::vector<MailStore::StoredMessage> copies;
    // Each matched message is copied in turn; a set matching nothing copies nothing and is
    // answered OK.
    for (MessageEntry* entry : store->Matching(set, byUid)) {
        MailStore::StoredMessage copy;
        if (!store->CopyMessageFile(*entry, target, &copy)) {
            for (const MailStore::StoredMessage& made : copies) store->RemoveStored(made);
            static const std::string failed =
                platform::codepage::utf8ToCp949("메시지를 복사하지 못했습니다.");
            // The NO names TRYCREATE when the target folder no longer exists, else a fixed text
            // converted once to code page 949.
            return session_.SendTaggedNo(tag, store->FolderExists(target) ? failed : tryCreate);
        }
        copies.push_back(copy);
    }
    session_.SendTaggedOk(tag, "COPY");
}

void MessageCommands::Expunge(const std::string& tag) {
    MailStore* store = state_.selected;
    // Walks from the last position to the first, so deleting a message never shifts one still to
    // visit: with messages 1 and 3 marked, "* 3 EXPUNGE" goes out before "* 1 EXPUNGE" and both
    // numbers hold when sent.
    for (int position = store ? store->Count() : 0; position >= 1; --position) {
        MessageEntry* entry = store->EntryAt(position);
        // A message whose delete fails is kept and not reported.
        if (entry && entry->flags.deleted && store->DeleteMessage(position))
            session_.SendTextLine("* " + std::to_string(position) + " EXPUNGE");
    }
    session_.SendTaggedOk(tag, "EXPUNGE");
    // The folder is reloaded after the OK so positions and counts match the files that remain.
    if (store) store->Load(store->Folder());
}

}  // namespace pelorin

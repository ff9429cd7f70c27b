#include "PelorinLibrary/imap/message_commands.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/parse_mail_text.h"
#include "PelorinLibrary/imap/host_notification.h"
#include "PelorinLibrary/imap/imap_session.h"
#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/mailbox_name.h"
#include "PelorinLibrary/imap/sequence_set.h"
#include "PelorinLibrary/imap/session_state.h"

namespace pelorin {
namespace {

constexpr std::size_t kFileBlock = 10240;
constexpr std::size_t kAddressPartLimit = 99;

// Splits at spaces, keeping text inside square brackets (or parentheses,
// with brackets) as one piece.
std::vector<std::string> SplitOutside(const std::string& text, char open, char close) {
    std::vector<std::string> pieces;
    std::string current;
    int depth = 0;
    for (char c : text) {
        if (c == open) ++depth;
        if (c == close && depth > 0) --depth;
        if (c == ' ' && depth == 0) {
            if (!current.empty()) pieces.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
    const std::string_view start(prefix);
    return text.size() >= start.size() &&
           EqualsIgnoreCase(std::string_view(text).substr(0, start.size()), start);
}

// The flag names in the order of the FLAGS item, each with a trailing space.
std::string FlagNames(const MessageFlags& flags) {
    std::string text;
    if (flags.seen) text += "\\Seen ";
    if (flags.answered) text += "\\Answered ";
    if (flags.flagged) text += "\\Flagged ";
    if (flags.deleted) text += "\\Deleted ";
    if (flags.draft) text += "\\Draft ";
    if (flags.recent) text += "\\Recent ";
    return text;
}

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
    if (value.empty()) return "NIL";
    for (unsigned char c : value) {
        if (c >= 128) return "{" + std::to_string(value.size()) + "}\r\n" + value;
    }
    std::string quoted = "\"";
    for (char c : value) {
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
    return "((" + EnvelopeValue(name) + " NIL " + EnvelopeValue(mailbox) + " " +
           EnvelopeValue(host) + ")) ";
}

// The header name of a header line ("" for a continuation line).
std::string HeaderName(const std::string& line) {
    if (line.empty() || line[0] == ' ' || line[0] == '\t') return {};
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return {};
    return std::string(TrimBlanks(std::string_view(line).substr(0, colon)));
}

// The items of a FETCH: a parenthesised list loses its parentheses; a single
// item may also come bare ("RFC822.SIZE", "BODY[]") and is taken whole.
std::string ItemListInside(const std::string& items) {
    if (items.size() >= 2 && items.front() == '(' && items.back() == ')')
        return items.substr(1, items.size() - 2);
    return items;
}

}  // namespace

MessageCommands::MessageCommands(ImapSession& session, SessionState& state)
    : session_(session), state_(state) {}

bool MessageCommands::ParseTarget(FetchTarget& target) {
    if (target.parsed) return target.readable;
    target.parsed = true;
    std::string header;
    target.readable = target.store.ReadHeader(target.entry, &header);
    if (target.readable)
        ParseMailText(header, 0, static_cast<int64_t>(header.size()), target.header);
    return target.readable;
}

void MessageCommands::SendFileLiteral(FetchTarget& target) {
    const long size = target.store.MessageSize(target.entry);
    std::FILE* file = size >= 0 ? target.store.OpenMessage(target.entry) : nullptr;
    if (!file) {
        session_.SendBytes("{0}\r\n ", 6);
        return;
    }
    const std::string head = "{" + std::to_string(size) + "}\r\n";
    session_.SendBytes(head.data(), head.size());
    std::vector<char> block(kFileBlock);
    long left = size;
    while (left > 0) {
        std::size_t got =
            std::fread(block.data(), 1, std::min<std::size_t>(block.size(), left), file);
        if (got == 0) {
            // The file shrank under us: pad so the literal keeps its announced size.
            got = std::min<std::size_t>(block.size(), static_cast<std::size_t>(left));
            std::fill(block.begin(), block.begin() + static_cast<long>(got), ' ');
        }
        session_.SendBytes(block.data(), got);
        left -= static_cast<long>(got);
    }
    std::fclose(file);
    session_.SendBytes(" ", 1);
}

void MessageCommands::SendEnvelope(FetchTarget& target) {
    if (!ParseTarget(target)) return;
    const HeaderInfo& h = target.header;
    std::string text = "ENVELOPE (";
    text += EnvelopeValue(h.GetHeader("date")) + " ";
    text += EnvelopeValue(h.GetHeader("subject")) + " ";
    const std::string from = EnvelopeAddress(h.fromName, h.fromEmail);
    const std::string to = EnvelopeAddress(h.toName, h.toEmail);
    text += from + from + from + to + to;
    text += "NIL NIL ";
    text += EnvelopeValue(h.GetHeader("message-id")) + ") ";
    session_.SendBytes(text.data(), text.size());
}

void MessageCommands::SendSection(FetchTarget& target, const std::string& item, bool peek) {
    const std::size_t open = item.find('[');
    const std::size_t close = item.rfind(']');
    const std::string section = close != std::string::npos && close > open
                                    ? item.substr(open + 1, close - open - 1)
                                    : std::string();
    const std::string label = (peek ? "BODY[" + item.substr(10) : item) + " ";
    session_.SendBytes(label.data(), label.size());
    if (section.empty()) {
        SendFileLiteral(target);
    } else {
        std::string text;
        const std::vector<std::string> pieces = SplitOutside(section, '(', ')');
        const std::string kind = pieces.empty() ? std::string() : pieces[0];
        const bool all = EqualsIgnoreCase(kind, "HEADER");
        const bool some = EqualsIgnoreCase(kind, "HEADER.FIELDS");
        std::vector<std::string> wanted;
        if (some && pieces.size() > 1) {
            std::string list = pieces[1];
            if (!list.empty() && list.front() == '(') list.erase(0, 1);
            if (!list.empty() && list.back() == ')') list.pop_back();
            for (std::string name : SplitOutside(list, '\0', '\0')) {
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                    name = name.substr(1, name.size() - 2);
                wanted.push_back(name);
            }
        }
        if ((all || some) && ParseTarget(target)) {
            // Continuation lines go with their header: a folded header
            // arrives whole.
            bool taking = false;
            for (const std::string& line : target.header.GetHeaderLines()) {
                const std::string name = HeaderName(line);
                const bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
                if (!continuation) {
                    taking = all;
                    for (const std::string& w : wanted)
                        taking = taking || EqualsIgnoreCase(w, name);
                    if (name.empty() && !all) taking = false;
                }
                if (taking) text += line + "\r\n";
            }
        }
        text += "\r\n";
        const std::string literal = "{" + std::to_string(text.size()) + "}\r\n" + text + " ";
        session_.SendBytes(literal.data(), literal.size());
    }
    if (!peek && !target.entry.flags.seen) {
        target.entry.flags.seen = true;
        target.store.UpdateRecord(target.entry);
    }
}

void MessageCommands::FetchItem(FetchTarget& target, const std::string& item) {
    MessageEntry& entry = target.entry;
    std::string text;
    if (EqualsIgnoreCase(item, "UID")) {
        text = "UID " + std::to_string(entry.uid) + " ";
    } else if (EqualsIgnoreCase(item, "FLAGS")) {
        text = "FLAGS (" + FlagNames(entry.flags) + ") ";
    } else if (EqualsIgnoreCase(item, "INTERNALDATE")) {
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::time_t stored = 0;
        std::tm utc{};
        if (target.store.MessageTime(entry, &stored) && gmtime_r(&stored, &utc)) {
            char date[96];
            std::snprintf(date, sizeof date, "INTERNALDATE \"%02d-%s-%04d %02d:%02d:%02d +0000\" ",
                          utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour,
                          utc.tm_min, utc.tm_sec);
            text = date;
        }
    } else if (EqualsIgnoreCase(item, "RFC822.SIZE")) {
        text = "RFC822.SIZE " + std::to_string(target.store.MessageSize(entry)) + " ";
    } else if (EqualsIgnoreCase(item, "RFC822")) {
        session_.SendBytes("RFC822 ", 7);
        SendFileLiteral(target);
    } else if (EqualsIgnoreCase(item, "ENVELOPE")) {
        SendEnvelope(target);
    } else if (StartsWithIgnoreCase(item, "BODY[")) {
        SendSection(target, item, false);
    } else if (StartsWithIgnoreCase(item, "BODY.PEEK[")) {
        SendSection(target, item, true);
    }
    session_.SendBytes(text.data(), text.size());
}

void MessageCommands::Fetch(const std::string& tag, bool byUid, const std::string& setText,
                            const std::string& items) {
    MailStore* store = state_.selected;
    const SequenceSet set = SequenceSet::Parse(setText);
    if (items.size() < 3) return session_.SendTaggedBad(tag, "parsing error");
    const std::vector<std::string> list = SplitOutside(ItemListInside(items), '[', ']');
    for (int position = 1; store && position <= store->Count(); ++position) {
        MessageEntry* entry = store->EntryAt(position);
        if (!entry || !set.Matches(position, entry->uid, byUid)) continue;
        const std::string head = "* " + std::to_string(entry->sequence) + " FETCH (";
        session_.SendBytes(head.data(), head.size());
        FetchTarget target{*store, *entry};
        for (const std::string& item : list) FetchItem(target, item);
        session_.SendBytes(")\r\n", 3);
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
    const bool clearsFlagged = (remove && given.flagged) || (replace && !given.flagged);

    int matched = 0;
    for (int position = 1; store && position <= store->Count(); ++position) {
        MessageEntry* entry = store->EntryAt(position);
        if (!entry || !set.Matches(position, entry->uid, byUid)) continue;
        ++matched;
        MessageFlags& flags = entry->flags;
        auto apply = [&](bool& flag, bool value) {
            if (replace) flag = value;
            if (add && value) flag = true;
            if (remove && value) flag = false;
        };
        if (replace || add || remove) {
            apply(flags.seen, given.seen);
            apply(flags.answered, given.answered);
            apply(flags.flagged, given.flagged);
            apply(flags.deleted, given.deleted);
            apply(flags.draft, given.draft);
            apply(flags.recent, given.recent);
            store->UpdateRecord(*entry);
        }
        if (!silent) {
            session_.SendTextLine("* " + std::to_string(entry->sequence) + " FETCH (FLAGS (" +
                                  FlagNames(flags) + ") UID " + std::to_string(entry->uid) + ")");
        }
        if (clearsFlagged) {
            std::string header;
            if (store->ReadHeader(*entry, &header))
                NotifyHost("SPAM", "PASS", entry->fileName, SenderAddress(header));
        }
    }
    if (matched == 0) return session_.SendTaggedNo(tag, "No Exist UID");
    session_.SendTaggedOk(tag, "STORE");
}

void MessageCommands::Copy(const std::string& tag, bool byUid, const std::string& setText,
                           const std::string& mailbox) {
    MailStore* store = state_.selected;
    const SequenceSet set = SequenceSet::Parse(setText);
    if (mailbox.empty()) return session_.SendTaggedBad(tag, "parsing error");
    const std::string target = NormaliseMailboxName(mailbox);
    // An empty name would be the mailbox root itself, which is no folder.
    for (int position = 1; store && !target.empty() && position <= store->Count(); ++position) {
        MessageEntry* entry = store->EntryAt(position);
        if (entry && set.Matches(position, entry->uid, byUid))
            store->CopyMessageFile(*entry, target);
    }
    session_.SendTaggedOk(tag, "COPY");
}

void MessageCommands::Expunge(const std::string& tag) {
    MailStore* store = state_.selected;
    for (int position = store ? store->Count() : 0; position >= 1; --position) {
        MessageEntry* entry = store->EntryAt(position);
        if (entry && entry->flags.deleted && store->DeleteMessage(position))
            session_.SendTextLine("* " + std::to_string(position) + " EXPUNGE");
    }
    session_.SendTaggedOk(tag, "EXPUNGE");
    if (store) store->Load(store->Folder());
}

}  // namespace pelorin

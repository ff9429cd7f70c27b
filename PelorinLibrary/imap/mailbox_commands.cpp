/*
 * Answers the mailbox commands of an IMAP session, each ending in one tagged OK, NO or BAD line
 * sent through the session. Every command first refuses a name holding a control character, then
 * normalises it, and an empty result is answered without touching any folder. SELECT and EXAMINE
 * load the one MailStore this object owns and make it the session's selected store, while STATUS
 * and APPEND into another folder use short-lived stores of their own so the selection is kept.
 * Creating, deleting, renaming, subscribing and listing go through a FolderStore made on the same
 * root for each call. APPEND checks the size, the folder and the disk room before asking for the
 * literal, receives it into a temporary file and then moves that file into the folder.
 */
#include "PelorinLibrary/imap/mailbox_commands.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/imap/folder_store.h"
#include "PelorinLibrary/imap/host_notification.h"
#include "PelorinLibrary/imap/imap_session.h"
#include "PelorinLibrary/imap/mailbox_name.h"
#include "PelorinLibrary/imap/store_files.h"
#include "platform/core/codepage.h"

namespace pelorin {
namespace {

// Sent by both SELECT and EXAMINE; the PERMANENTFLAGS line below names the same five flags and
// offers no keyword flags.
constexpr char kFlagsLine[] = "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)";
constexpr char kPermanentFlagsLine[] =
    "* OK [PERMANENTFLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)] No user defined flags";
// STATUS item text longer than this many bytes is cut before the closing parenthesis is added.
constexpr std::size_t kStatusTextLimit = 151;

// Each APPEND receives its literal into a file of its own, so no session
// waits for another's client. The name carries the process id, so that a
// later start can tell the files of a process that is gone.
std::string AppendFilePath(const std::string& root) {
    // Shared by every call in the process and atomic, so two sessions appending at once get
    // different numbers; with root "/m/" and process 1234 the first call gives
    // "/m/append.1234.0.temp".
    static std::atomic<unsigned> counter{0};
    return root + "append." + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + ".temp";
}

// Whether the file system of the mailbox root has room for a message of
// the size (the receiving file is written there, then moved into its
// folder). When the free space cannot be read the write itself will tell.
bool RoomFor(const std::string& root, long size) {
    // Zero-initialised so no field is read unset; statvfs fills it only when it succeeds.
    struct statvfs info {};
    // An empty root means the working directory, and a failing statvfs answers yes.
    if (::statvfs(root.empty() ? "." : root.c_str(), &info) != 0) return true;
    // Free blocks open to unprivileged users times the fragment size, compared as unsigned long
    // long: 1000 free blocks of 4096 bytes take a 4,096,000-byte message but refuse a
    // 5,000,000-byte one.
    return static_cast<unsigned long long>(size) <=
           static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
}

// Splits on single spaces and drops empty words, so "A  B " gives {"A", "B"}; an empty text gives
// no words.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t space = text.find(' ', start);
        if (space == std::string::npos) space = text.size();
        if (space > start) words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

// Drops the first and last characters whatever they are, so "(A B)" becomes "A B" and "{12}"
// becomes "12"; text shorter than two characters gives an empty string.
std::string Inner(const std::string& text) {
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

// Formats one integer into a 64-byte buffer; snprintf truncates rather than writing past it.
std::string Count(const char* format, int value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

}  // namespace

MailboxCommands::MailboxCommands(ImapSession& session, const std::string& root)
    : session_(session), root_(root), store_(root) {}

// Unseen returns the count and writes a UID into firstUid; that UID is put in the line only when
// the count is positive, otherwise a bare [UNSEEN 0] is sent.
void MailboxCommands::SendUnseenLine(MailStore& store) {
    int32_t firstUid = 0;
    const int unseen = store.Unseen(&firstUid);
    if (unseen > 0) {
        char line[128];
        std::snprintf(line, sizeof line, "* OK [UNSEEN %d] Message %d is the first unseen.", unseen,
                      firstUid);
        session_.SendTextLine(line);
    } else {
        session_.SendTextLine("* OK [UNSEEN 0]");
    }
}

// Checks the arguments in order and stops at the first unusable one, so at most one NO is sent;
// the caller must return at once when this gives true.
bool MailboxCommands::RefusedName(const std::string& tag,
                                  std::initializer_list<std::string_view> arguments) {
    for (const std::string_view argument : arguments) {
        if (IsUsableMailboxArgument(argument)) continue;
        session_.SendTaggedNo(tag, ImapSession::UnusableMailboxNameText());
        return true;
    }
    return false;
}

int MailboxCommands::Select(const std::string& tag, const std::string& mailbox) {
    if (RefusedName(tag, {mailbox})) return -1;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty()) {
        session_.SendTaggedNo(tag, "SELECT parsing error");
        return -1;
    }
    // FLAGS goes out before the folder is loaded; the EXISTS, RECENT and UNSEEN counts that follow
    // come from the store just loaded.
    session_.SendTextLine(kFlagsLine);
    // Loads into this object's single store, so whatever folder an earlier SELECT or EXAMINE left
    // there is replaced.
    store_.Load(name);
    session_.SendTextLine(Count("* %d EXISTS", store_.Count()));
    session_.SendTextLine(Count("* %d RECENT", store_.RecentCount()));
    SendUnseenLine(store_);
    session_.SendTextLine(kPermanentFlagsLine);
    session_.SendTaggedOk(tag, "[READ-WRITE] SELECT");
    // The selected store is set only after the tagged OK, and only on success.
    session_.State().selected = &store_;
    return 1;
}

// Like Select except that an empty name gets BAD instead of NO, FLAGS follows the counts, and the
// OK carries READ-ONLY; the store is still set as selected.
int MailboxCommands::Examine(const std::string& tag, const std::string& mailbox) {
    if (RefusedName(tag, {mailbox})) return -1;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty()) {
        session_.SendTaggedBad(tag, "parsing error");
        return -1;
    }
    store_.Load(name);
    session_.SendTextLine(Count("* %d EXISTS", store_.Count()));
    session_.SendTextLine(Count("* %d RECENT", store_.RecentCount()));
    SendUnseenLine(store_);
    session_.SendTextLine(kFlagsLine);
    session_.SendTextLine(kPermanentFlagsLine);
    session_.SendTaggedOk(tag, "[READ-ONLY] EXAMINE");
    session_.State().selected = &store_;
    return 1;
}

void MailboxCommands::Status(const std::string& tag, const std::string& mailbox,
                             const std::string& items) {
    if (RefusedName(tag, {mailbox})) return;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty() || !store_.FolderExists(name))
        return session_.SendTaggedNo(tag, ImapSession::MissingMailboxText());
    // A list of three or more characters loses its outer pair, so "(MESSAGES UNSEEN)" becomes
    // "MESSAGES UNSEEN"; shorter text is split as it stands.
    const std::string list = items.size() >= 3 ? Inner(items) : items;
    // A store of its own: the selected folder stays selected.
    MailStore counted(root_);
    counted.Load(name);
    std::string text;
    // Items are matched without case and unknown ones skipped; each known one adds a name, a count
    // and a space, e.g. "MESSAGES 4 UNSEEN 2 ", and a repeated item appears twice.
    for (const std::string& item : SplitAtSpaces(list)) {
        if (EqualsIgnoreCase(item, "MESSAGES"))
            text += Count("MESSAGES %d ", counted.Count());
        else if (EqualsIgnoreCase(item, "RECENT"))
            text += Count("RECENT %d ", counted.RecentCount());
        else if (EqualsIgnoreCase(item, "UNSEEN"))
            text += Count("UNSEEN %d ", counted.Unseen(nullptr));
    }
    if (text.size() > kStatusTextLimit) text.resize(kStatusTextLimit);
    // The trailing space of the last item stays inside the parentheses.
    session_.SendTextLine("* STATUS " + name + " (" + text + ")");
    session_.SendTaggedOk(tag, "STATUS");
}

// Both raw arguments must be non-empty, so a quoted "" passes this check and is emptied only by
// normalising.
void MailboxCommands::ListFolders(const std::string& tag, const std::string& reference,
                                  const std::string& pattern, bool subscribedOnly) {
    if (RefusedName(tag, {reference, pattern})) return;
    const char* word = subscribedOnly ? "LSUB" : "LIST";
    if (reference.empty() || pattern.empty()) {
        session_.SendTaggedBad(tag, std::string(word) + " parsing error.");
        return;
    }
    const std::string normalReference = NormaliseMailboxName(reference);
    const std::string normalPattern = NormaliseMailboxName(pattern);
    // FolderStore::List is given 1 for LSUB and -1 for LIST as its third argument.
    const std::vector<std::string> names =
        FolderStore(root_).List(normalReference, normalPattern, subscribedOnly ? 1 : -1);
    // A LIST whose normalised pattern is empty and finds nothing still answers with one line of no
    // name, carrying the "/" delimiter.
    if (!subscribedOnly && normalPattern.empty() && names.empty())
        session_.SendTextLine("* LIST () \"/\" \"\"");
    // Each name is put between quotes as it stands, with an empty attribute list.
    for (const std::string& name : names)
        session_.SendTextLine(std::string("* ") + word + " () \"/\" \"" + name + "\"");
    session_.SendTaggedOk(tag, word);
}

void MailboxCommands::List(const std::string& tag, const std::string& reference,
                           const std::string& pattern) {
    ListFolders(tag, reference, pattern, false);
}

void MailboxCommands::Lsub(const std::string& tag, const std::string& reference,
                           const std::string& pattern) {
    ListFolders(tag, reference, pattern, true);
}

// SUBSCRIBE and UNSUBSCRIBE differ only in the value passed to SetSubscribed and in their texts; a
// false result is answered NO.
void MailboxCommands::Subscribe(const std::string& tag, const std::string& mailbox) {
    if (RefusedName(tag, {mailbox})) return;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty()) return session_.SendTaggedBad(tag, "SUBSCRIBE Pasing Parameter");
    if (!FolderStore(root_).SetSubscribed(name, true))
        return session_.SendTaggedNo(tag, "Can't subscribe folder");
    session_.SendTaggedOk(tag, "SUBSCRIBE");
}

void MailboxCommands::Unsubscribe(const std::string& tag, const std::string& mailbox) {
    if (RefusedName(tag, {mailbox})) return;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty()) return session_.SendTaggedBad(tag, "UNSUBSCRIBE Pasing Parameter");
    if (!FolderStore(root_).SetSubscribed(name, false))
        return session_.SendTaggedNo(tag, "Can't unsubscribe folder");
    session_.SendTaggedOk(tag, "UNSUBSCRIBE");
}

void MailboxCommands::Create(const std::string& tag, const std::string& mailbox) {
    if (RefusedName(tag, {mailbox})) return;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty()) return session_.SendTaggedBad(tag, "CREATE Pasing Parameter");
    // A failed create is answered with BAD, where the other folder commands answer NO.
    if (!FolderStore(root_).Create(name)) return session_.SendTaggedBad(tag, "Can't create folder");
    session_.SendTaggedOk(tag, "CREATE");
}

void MailboxCommands::Delete(const std::string& tag, const std::string& mailbox) {
    if (RefusedName(tag, {mailbox})) return;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty()) return session_.SendTaggedBad(tag, "DELETE Pasing Parameter");
    if (!FolderStore(root_).Delete(name))
        return session_.SendTaggedNo(tag, "Can't delete parameter.");
    session_.SendTaggedOk(tag, "DELETE");
}

void MailboxCommands::Rename(const std::string& tag, const std::string& oldName,
                             const std::string& newName) {
    // Both names are checked before either is normalised; an empty one after normalising, such as
    // a name with a ".." level, gets BAD.
    if (RefusedName(tag, {oldName, newName})) return;
    const std::string from = NormaliseMailboxName(oldName);
    const std::string to = NormaliseMailboxName(newName);
    if (from.empty() || to.empty()) return session_.SendTaggedBad(tag, "RENAME Pasing Parameter");
    if (!FolderStore(root_).Rename(from, to))
        return session_.SendTaggedNo(tag, "Can't rename folder");
    session_.SendTaggedOk(tag, "RENAME");
}

MailboxCommands::Literal MailboxCommands::ReceiveLiteral(const std::string& path, long size) {
    // The file is created or truncated before the continuation is sent, so a file that cannot be
    // made is reported with no literal asked for.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Literal::kNoFile;
    session_.SendTextLine("+ Ready");
    // Flushed so the client sees the continuation before the reader blocks waiting for the
    // literal.
    session_.Flush();
    // Never more than the literal: what follows it stays for the line reader.
    // A failed write still reads the rest, so none of it runs as a command.
    bool writeFailed = false;
    const bool whole =
        session_.Reader().ReadLiteral(size, [&](const char* bytes, std::size_t length) {
            // After the first short write the callback keeps returning true and drops the bytes,
            // so the reader still takes the whole literal off the connection.
            if (!writeFailed && std::fwrite(bytes, 1, length, file) != length) writeFailed = true;
            return true;
        });
    // A failing fclose counts as a failed write, as buffered bytes are flushed there.
    writeFailed = std::fclose(file) != 0 || writeFailed;
    // A cut literal is reported as kCut even when writing also failed.
    if (!whole) return Literal::kCut;
    return writeFailed ? Literal::kNoFile : Literal::kWhole;
}

void MailboxCommands::Append(const std::string& tag, const std::string& mailbox,
                             const std::string& second, const std::string& third,
                             const std::string& fourth) {
    if (RefusedName(tag, {mailbox})) return;
    const std::string name = NormaliseMailboxName(mailbox);
    if (name.empty()) return session_.SendTaggedBad(tag, "parsing error");
    std::string flagList, literal;
    // Arguments are told apart by their first character only: "(" marks the flag list and "{" the
    // literal size, anything else such as a date-time is ignored, and a later argument of either
    // kind replaces an earlier one.
    for (const std::string* argument : {&second, &third, &fourth}) {
        if (argument->empty()) continue;
        if ((*argument)[0] == '(') flagList = *argument;
        if ((*argument)[0] == '{') literal = *argument;
    }
    MessageFlags flags;
    // Flag words are matched without case and unknown ones dropped; with no flag list, Inner of an
    // empty string yields no words and no flag is set here.
    for (const std::string& word : SplitAtSpaces(Inner(flagList))) {
        if (EqualsIgnoreCase(word, "\\seen")) flags.seen = true;
        if (EqualsIgnoreCase(word, "\\answered")) flags.answered = true;
        if (EqualsIgnoreCase(word, "\\flagged")) flags.flagged = true;
        if (EqualsIgnoreCase(word, "\\deleted")) flags.deleted = true;
        if (EqualsIgnoreCase(word, "\\draft")) flags.draft = true;
        if (EqualsIgnoreCase(word, "\\recent")) flags.recent = true;
    }
    if (literal.empty()) return session_.SendTaggedBad(tag, "invalid arg");
    // Inner strips the braces and strtol stops at the first non-digit, so "{1234}" and "{1234+}"
    // both give 1234; text with no leading digits gives 0 and BAD.
    const long size = std::strtol(Inner(literal).c_str(), nullptr, 10);
    if (size <= 0) return session_.SendTaggedBad(tag, "invalid arg");

    // A missing mailbox, a message beyond the size limit and one the disk
    // has no room for are refused before the literal is asked for, so the
    // client does not send it and nothing is received or written.
    if (size > kMessageSizeLimit) {
        // Built once on first use, converting a fixed UTF-8 text to code page 949.
        static const std::string tooBig =
            "[TOOBIG] " + platform::codepage::utf8ToCp949("메시지가 너무 큽니다.");
        return session_.SendTaggedNo(tag, tooBig);
    }
    // Also sent when the move fails because the folder no longer exists.
    const std::string tryCreate = "[TRYCREATE] " + ImapSession::MissingMailboxText();
    if (!store_.FolderExists(name)) return session_.SendTaggedNo(tag, tryCreate);
    if (!RoomFor(root_, size)) {
        static const std::string full =
            "[OVERQUOTA] " + platform::codepage::utf8ToCp949("디스크에 남은 공간이 모자랍니다.");
        return session_.SendTaggedNo(tag, full);
    }

    // The literal arrives before any lock shared with other sessions is
    // taken, and a message is stored only when all of it has arrived.
    const std::string temporary = AppendFilePath(root_);
    const Literal literalState = ReceiveLiteral(temporary, size);
    // A literal that is not whole leaves a partial or empty file, which is removed before anything
    // is answered.
    if (literalState != Literal::kWhole) {
        ::unlink(temporary.c_str());
        // A cut literal ends the session (the client went away or stalled)
        // with nothing stored.
        if (literalState == Literal::kNoFile) session_.SendTaggedBad(tag, "Can't Make File");
        return;
    }
    std::string header;
    // Read from the temporary file before it is moved; a failure only suppresses the host
    // notification below.
    const bool headerRead = ReadMessageHeader(temporary, &header);
    // The selection stays as it was. Into the selected folder the message
    // joins the selected store's entries; into another folder a store of
    // its own adds it, neither reading the folder's index.
    const bool intoSelected =
        session_.State().selected == &store_ &&
        store_.FolderDirectory(name) == store_.FolderDirectory(store_.Folder());
    bool stored;
    // Comparing folder directories rather than names makes a name that leads to the selected
    // folder's directory count as the selected folder.
    if (intoSelected) {
        stored = store_.MoveMessage(name, temporary, flags);
    } else {
        MailStore target(root_);
        stored = target.MoveMessage(name, temporary, flags);
    }
    // A move that fails leaves the temporary file in place, so it is removed here.
    if (!stored) ::unlink(temporary.c_str());
    if (!stored) {
        // The folder went while the literal arrived, or the disk refused it.
        return session_.SendTaggedNo(tag,
                                     store_.FolderExists(name) ? "Can't Make File" : tryCreate);
    }
    // The host hears only of messages that were stored.
    if (headerRead) NotifyHost("APPEND", name, "notuse", SenderAddress(header));
    // Only the selected store is refreshed and reported; a store made for another folder ends with
    // its block.
    if (intoSelected) {
        store_.Refresh();
        session_.SendTextLine(Count("* %d EXISTS", store_.Count()));
        session_.SendTextLine(Count("* %d RECENT", store_.RecentCount()));
    }
    session_.SendTaggedOk(tag, "APPEND");
}

}  // namespace pelorin

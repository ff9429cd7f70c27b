// One folder's messages: the index "mail.vsm" and the message files
// "mesg%08ld.msg". Every operation holds the store mutex for its whole
// duration, so index and file changes of different threads never interleave.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "PelorinLibrary/imap/message_entry.h"
#include "PelorinLibrary/imap/sequence_set.h"

namespace pelorin {

class MailStore {
public:
    explicit MailStore(const std::string& root);
    ~MailStore();
    MailStore(const MailStore&) = delete;
    MailStore& operator=(const MailStore&) = delete;

    // Reads the folder's index, takes in message files without a record
    // (new UID, only \Recent), drops records without a file, renumbers the
    // entries and rewrites the index. A missing folder loads as empty.
    void Load(const std::string& folder);
    // Whether the entries are still what a load of their folder would give:
    // no change since the load by this process (counted, see
    // folder_changes.h) beyond this store's own, and the folder directory and
    // index the same files of the same size and time (for changes made by
    // another process). False before the first load.
    bool IsCurrent() const;
    // Loads the folder again unless the entries are current.
    void Refresh();
    // Whether the folder exists (as a directory under the root).
    bool FolderExists(const std::string& folder) const;

    int Count() const;
    // Counted once and kept until the entries change (a NOOP asks for it
    // after every command, over a folder of any size).
    int RecentCount() const;
    // Entries lacking \Seen; firstUid gets the first one's UID (unchanged
    // when there is none).
    int Unseen(int32_t* firstUid) const;
    // 1-based; nullptr for 0 or beyond the count. Flags changed through
    // entries handed out here or by Matching go to the index through
    // UpdateRecord or UpdateRecords.
    MessageEntry* EntryAt(int position);
    // The entries the set names (by UID when byUid), in order: one pass
    // under one hold of the mutex, so a command does not take it for every
    // entry of the folder. Valid until the entries change (a load, an added
    // or removed entry).
    std::vector<MessageEntry*> Matching(const SequenceSet& set, bool byUid);
    const std::string& Folder() const { return folder_; }

    int32_t NextUid();
    void UpdateRecord(const MessageEntry& entry);
    // UpdateRecord for many entries at once: one read of the index and one
    // write for each run of adjacent records that changed.
    void UpdateRecords(const std::vector<MessageEntry*>& entries);
    void EraseRecord(const MessageEntry& entry);
    MessageEntry& AddEntry(const std::string& fileName, const MessageFlags& flags);
    void RemoveEntry(const std::string& fileName);

    // A message stored into a folder by AddMessage or CopyMessageFile.
    struct StoredMessage {
        std::string directory;
        MessageEntry entry;
        long recordOffset = -1;
    };
    // Copies source into the folder under its next message file name with a
    // record of its own (next UID, the flags), without reading the folder's
    // index or listing its files, so storing costs the same in any folder.
    // The record is written first and the file put in place after it: a
    // kill in between leaves a record without a file, which the next load
    // drops, never a file without its record (its flags would be lost).
    // When the folder is the loaded one, its entries gain the message.
    // False, with nothing stored, when the folder is missing or the record
    // or file cannot be written.
    bool AddMessage(const std::string& folder, const std::string& source, const MessageFlags& flags,
                    StoredMessage* stored = nullptr);
    // As AddMessage, moving the source file into place instead of copying
    // it (copied when it lies on another file system); a source that could
    // not be stored stays where it was.
    bool MoveMessage(const std::string& folder, const std::string& source,
                     const MessageFlags& flags);
    // Stores a copy of the entry's file into the target folder as AddMessage
    // does, with only \Recent set (flags are not carried over); an existing
    // file of the new name is never overwritten. A copy into the loaded
    // folder joins its entries at the next refresh, not at once.
    bool CopyMessageFile(const MessageEntry& entry, const std::string& targetFolder,
                         StoredMessage* stored = nullptr);
    // Takes a stored message out again: its file and its record.
    void RemoveStored(const StoredMessage& stored);
    // Deletes the file of the entry at the position, then its record and entry.
    bool DeleteMessage(int position);

    long MessageSize(const MessageEntry& entry) const;
    // The time the message file was stored (its modification time: the store
    // never changes a message file after writing it).
    bool MessageTime(const MessageEntry& entry, std::time_t* time) const;
    std::FILE* OpenMessage(const MessageEntry& entry) const;
    // The message's first bytes up to and including the CR LF CR LF that ends
    // its header (the whole file when there is none); false when unreadable.
    bool ReadHeader(const MessageEntry& entry, std::string* header) const;

    std::string MessagePath(const MessageEntry& entry) const;
    std::string FolderDirectory(const std::string& folder) const;

    // While one lives, the loaded folder's directory is the one it looked up
    // at its start: a command over many messages finds it once, not once
    // for every message file and index update.
    class CommandScope {
    public:
        explicit CommandScope(MailStore& store);
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;
        const std::string& Directory() const { return store_.heldDirectory_; }

    private:
        MailStore& store_;
    };

private:
    std::string IndexPath() const;
    // The loaded folder's directory (the one a command scope holds, if any).
    std::string LoadedDirectory() const;
    int OpenIndex(struct stat* info);
    void CloseIndex();
    long FindRecord(int index, const struct stat& info, int32_t uid);
    void ReadRecordOffsets(int index, std::string* read = nullptr);
    // How StoreMessageFile puts the file in place: AddMessage copies,
    // MoveMessage moves, CopyMessageFile copies without ever overwriting a
    // file and does not join the loaded entries.
    enum class Placing { kAdd, kMove, kCopy };
    bool StoreMessageFile(const std::string& dir, const std::string& source,
                          const MessageFlags& flags, Placing placing, StoredMessage* stored);
    // Writes a new record at the end of the index in dir (made when
    // missing): the next UID goes into the header and into `entry`; false
    // when the index cannot be opened or written.
    bool AddIndexRecord(const std::string& dir, MessageEntry* entry, long* offset);
    // Erases the record at the offset of the index in dir when it still
    // holds the UID.
    void EraseIndexRecord(const std::string& dir, long offset, int32_t uid);
    // Counts a change this store made to the folder in dir: a view that was
    // current stays current (re-reading the folder's stamps when the change
    // touched the directory or the index's size).
    void NoteOwnChange(const std::string& dir, bool restamp);
    void Stamp();

    std::vector<MessageEntry> entries_;
    // Entries with \Recent, or -1 when to be counted again: reset by every
    // change of the entries, by handing them out and by writing their flags.
    mutable int recentCount_ = -1;
    std::string folder_;
    std::string root_;
    bool directoryHeld_ = false;
    std::string heldDirectory_;

    // Where each UID's record starts in the index, read in one pass, so that
    // a flag update over the whole folder costs one seek per message instead
    // of a scan from the start. Valid while the index is the same file of
    // the same size; each offset is still checked against the UID written
    // there, since other sessions may erase records in place.
    std::unordered_map<int32_t, long> recordOffsets_;
    bool offsetsRead_ = false;
    dev_t offsetsDevice_ = 0;
    ino_t offsetsInode_ = 0;
    off_t offsetsSize_ = 0;

    // What the loaded view was taken from (see IsCurrent).
    struct FileStamp {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified {};
        bool operator==(const FileStamp& other) const;
    };
    static FileStamp StampOf(const std::string& path);
    bool loaded_ = false;
    std::string stampedDirectory_;  // the loaded folder's directory, as stamped
    uint64_t seenChanges_ = 0;
    FileStamp directoryStamp_;
    FileStamp indexStamp_;

    // The index file held open for record updates (-1 when not open).
    int indexFd_ = -1;
    dev_t indexDevice_ = 0;
    ino_t indexInode_ = 0;
};

}  // namespace pelorin

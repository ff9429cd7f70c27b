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

    int Count() const;
    int RecentCount() const;
    // Entries lacking \Seen; firstUid gets the first one's UID (unchanged
    // when there is none).
    int Unseen(int32_t* firstUid) const;
    // 1-based; nullptr for 0 or beyond the count.
    MessageEntry* EntryAt(int position);
    // The entries the set names (by UID when byUid), in order: one pass
    // under one hold of the mutex, so a command does not take it for every
    // entry of the folder. Valid until the entries change (a load, an added
    // or removed entry).
    std::vector<MessageEntry*> Matching(const SequenceSet& set, bool byUid);
    const std::string& Folder() const { return folder_; }

    int32_t NextUid();
    void UpdateRecord(const MessageEntry& entry);
    void AppendRecord(const MessageEntry& entry);
    void EraseRecord(const MessageEntry& entry);
    MessageEntry& AddEntry(const std::string& fileName, const MessageFlags& flags);
    void RemoveEntry(const std::string& fileName);

    // Copies source into the folder under its next message file name and
    // records it. The entries must hold that folder (load it first).
    bool AddMessage(const std::string& folder, const std::string& source,
                    const MessageFlags& flags);
    // Copies the entry's file into the target folder under that folder's
    // next message file name; the target's next load takes it in.
    bool CopyMessageFile(const MessageEntry& entry, const std::string& targetFolder);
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
    void ReadRecordOffsets(int index);

    std::vector<MessageEntry> entries_;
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

    // The index file held open for record updates (-1 when not open).
    int indexFd_ = -1;
    dev_t indexDevice_ = 0;
    ino_t indexInode_ = 0;
};

}  // namespace pelorin

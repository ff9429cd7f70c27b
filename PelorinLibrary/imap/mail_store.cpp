#include "PelorinLibrary/imap/mail_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/imap/folder_changes.h"
#include "PelorinLibrary/imap/imap_settings.h"
#include "PelorinLibrary/imap/mail_index_format.h"
#include "PelorinLibrary/imap/store_files.h"
#include "PelorinLibrary/imap/store_mutex.h"

namespace pelorin {
namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

constexpr std::size_t kEntryNameLimit = 19;

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string LowerAscii(std::string text) {
    LowerAsciiInPlace(text);
    return text;
}

bool WriteAt(int fd, const std::string& bytes, long offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + static_cast<long>(done)));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

MailStore::MailStore(const std::string& root) : root_(root.substr(0, kMailboxRootLimit)) {}

MailStore::~MailStore() {
    Hold hold(StoreMutex());
    CloseIndex();
}

std::string MailStore::FolderDirectory(const std::string& folder) const {
    return FolderPath(root_, folder);
}

std::string MailStore::LoadedDirectory() const {
    return directoryHeld_ ? heldDirectory_ : FolderDirectory(folder_);
}

std::string MailStore::IndexPath() const {
    return LoadedDirectory() + "/mail.vsm";
}

std::string MailStore::MessagePath(const MessageEntry& entry) const {
    return LoadedDirectory() + "/" + entry.fileName;
}

MailStore::CommandScope::CommandScope(MailStore& store) : store_(store) {
    Hold hold(StoreMutex());
    store_.heldDirectory_ = store_.FolderDirectory(store_.folder_);
    store_.directoryHeld_ = true;
}

MailStore::CommandScope::~CommandScope() {
    Hold hold(StoreMutex());
    store_.directoryHeld_ = false;
}

void MailStore::Load(const std::string& folder) {
    Hold hold(StoreMutex());
    entries_.clear();
    folder_ = folder;
    directoryHeld_ = false;  // another folder, or the same one looked up anew
    offsetsRead_ = false;
    const std::string dir = FolderDirectory(folder_);
    const std::vector<std::string> files = ListMessageFiles(dir);

    if (File index{std::fopen(IndexPath().c_str(), "rb")}) {
        char header[kIndexHeaderSize];
        if (std::fread(header, 1, sizeof header, index.get()) == sizeof header) {
            char record[kIndexRecordSize];
            while (std::fread(record, 1, sizeof record, index.get()) == sizeof record) {
                MessageEntry entry = ParseIndexRecord(std::string_view(record, sizeof record));
                entry.sequence = static_cast<int32_t>(entries_.size()) + 1;
                entries_.push_back(std::move(entry));
            }
        }
    } else if (IsDirectory(dir)) {
        ReplaceFile(IndexPath(), FormatIndexNumber(0));
    }

    // Records without a file go; files without a record come in. Each file
    // finds the first record of its name (letter case ignored) through one
    // lookup rather than a walk over every record.
    std::unordered_map<std::string, std::size_t> recordOfName;
    recordOfName.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        recordOfName.emplace(LowerAscii(entries_[i].fileName), i);
    std::vector<bool> listed(entries_.size(), false);
    for (const std::string& file : files) {
        const auto found = recordOfName.find(LowerAscii(file));
        if (found != recordOfName.end()) {
            // The file's own spelling: a record written in another letter
            // case still names the file on a case-sensitive disk.
            entries_[found->second].fileName = file;
            listed[found->second] = true;
        } else {
            MessageFlags onlyRecent;
            onlyRecent.recent = true;
            AddEntry(file, onlyRecent);
        }
    }
    std::vector<MessageEntry> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i >= listed.size() || listed[i]) kept.push_back(std::move(entries_[i]));
    }
    entries_ = std::move(kept);
    recentCount_ = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i].sequence = static_cast<int32_t>(i) + 1;

    loaded_ = true;
    struct StampAtEnd {
        MailStore& store;
        ~StampAtEnd() { store.Stamp(); }
    } stampAtEnd{*this};
    if (!IsDirectory(dir)) return;
    long counter = 0;
    std::string current;
    if (File index{std::fopen(IndexPath().c_str(), "rb")}) {
        char block[65536];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, index.get())) > 0)
            current.append(block, got);
        if (current.size() >= kIndexHeaderSize)
            counter = ParseIndexNumber(std::string_view(current).substr(0, kIndexHeaderSize));
    }
    std::string bytes = FormatIndexNumber(counter);
    bytes.reserve(bytes.size() + entries_.size() * kIndexRecordSize);
    for (const MessageEntry& entry : entries_) bytes += FormatIndexRecord(entry);
    // An index that already holds these bytes stays as it is (a reload
    // that found nothing new writes nothing).
    if (bytes != current && ReplaceFile(IndexPath(), bytes)) NoteFolderChange(dir);
}

void MailStore::Stamp() {
    const std::string dir = LoadedDirectory();
    stampedDirectory_ = dir;
    seenChanges_ = FolderChanges(dir);
    directoryStamp_ = StampOf(dir);
    // The index by its identity and size: records rewritten in place by
    // this process are counted, and the time would change with each.
    indexStamp_ = StampOf(dir + "/mail.vsm");
    indexStamp_.modified = {};
    directoryStamp_.size = 0;
}

MailStore::FileStamp MailStore::StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.present = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return stamp;
}

bool MailStore::FileStamp::operator==(const FileStamp& other) const {
    return present == other.present && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

bool MailStore::IsCurrent() const {
    Hold hold(StoreMutex());
    if (!loaded_) return false;
    // A folder loaded from the directory of the root and its name as given
    // needs no lookup: its stamp below shows whether that directory is still
    // the one loaded. A missing one, or one found under another spelling of
    // INBOX, is looked up again, as another spelling may have appeared.
    const bool direct = !directoryHeld_ && directoryStamp_.present &&
                        stampedDirectory_.size() == root_.size() + folder_.size() &&
                        stampedDirectory_.compare(0, root_.size(), root_) == 0 &&
                        stampedDirectory_.compare(root_.size(), folder_.size(), folder_) == 0;
    const std::string dir = direct ? stampedDirectory_ : LoadedDirectory();
    if (FolderChanges(dir) != seenChanges_) return false;
    FileStamp directory = StampOf(dir);
    directory.size = 0;
    FileStamp index = StampOf(dir + "/mail.vsm");
    index.modified = {};
    return directory == directoryStamp_ && index == indexStamp_;
}

void MailStore::Refresh() {
    Hold hold(StoreMutex());
    if (!IsCurrent()) Load(folder_);
}

bool MailStore::FolderExists(const std::string& folder) const {
    return IsDirectory(FolderDirectory(folder));
}

void MailStore::NoteOwnChange(const std::string& dir, bool restamp) {
    const uint64_t before = FolderChanges(dir);
    const uint64_t after = NoteFolderChange(dir);
    if (!loaded_ || seenChanges_ != before || dir != LoadedDirectory()) return;
    if (restamp)
        Stamp();
    else
        seenChanges_ = after;
}

int MailStore::Count() const {
    Hold hold(StoreMutex());
    return static_cast<int>(entries_.size());
}

int MailStore::RecentCount() const {
    Hold hold(StoreMutex());
    if (recentCount_ < 0)
        recentCount_ =
            static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const MessageEntry& e) { return e.flags.recent; }));
    return recentCount_;
}

int MailStore::Unseen(int32_t* firstUid) const {
    Hold hold(StoreMutex());
    int count = 0;
    for (const MessageEntry& entry : entries_) {
        if (entry.flags.seen) continue;
        if (count == 0 && firstUid) *firstUid = entry.uid;
        ++count;
    }
    return count;
}

MessageEntry* MailStore::EntryAt(int position) {
    Hold hold(StoreMutex());
    recentCount_ = -1;
    if (position < 1 || position > static_cast<int>(entries_.size())) return nullptr;
    return &entries_[static_cast<std::size_t>(position) - 1];
}

std::vector<MessageEntry*> MailStore::Matching(const SequenceSet& set, bool byUid) {
    Hold hold(StoreMutex());
    recentCount_ = -1;
    std::vector<MessageEntry*> named;
    if (!byUid) {
        // Positions come from the set's ranges: no walk over the entries.
        for (const int32_t position : set.Positions(static_cast<int32_t>(entries_.size())))
            named.push_back(&entries_[static_cast<std::size_t>(position) - 1]);
        return named;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (set.Matches(static_cast<int>(i) + 1, entries_[i].uid, byUid))
            named.push_back(&entries_[i]);
    }
    return named;
}

int32_t MailStore::NextUid() {
    Hold hold(StoreMutex());
    // Never truncating: an index that cannot be opened hands out UID 1.
    const int index = ::open(IndexPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    long last = 0;
    char header[kIndexHeaderSize];
    if (index >= 0 &&
        ::pread(index, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header))
        last = ParseIndexNumber(std::string_view(header, sizeof header));
    const long next = last + 1;
    if (index >= 0) {
        WriteAt(index, FormatIndexNumber(next), 0);
        ::close(index);
    }
    return static_cast<int32_t>(next);
}

// The index file at its path, held open from one update to the next: a
// flag change over a whole folder opens it once. Another file at the path
// (the index was rewritten) is opened anew; `info` gets the file's status.
int MailStore::OpenIndex(struct stat* info) {
    const std::string path = IndexPath();
    if (::stat(path.c_str(), info) != 0) {
        CloseIndex();
        return -1;
    }
    if (indexFd_ >= 0 && info->st_dev == indexDevice_ && info->st_ino == indexInode_)
        return indexFd_;
    CloseIndex();
    indexFd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (indexFd_ < 0 || ::fstat(indexFd_, info) != 0) {
        CloseIndex();
        return -1;
    }
    indexDevice_ = info->st_dev;
    indexInode_ = info->st_ino;
    return indexFd_;
}

void MailStore::CloseIndex() {
    if (indexFd_ >= 0) ::close(indexFd_);
    indexFd_ = -1;
}

// The first record whose UID field holds `uid`, or -1.
long MailStore::FindRecord(int index, const struct stat& info, int32_t uid) {
    const bool sameFile = offsetsRead_ && info.st_dev == offsetsDevice_ &&
                          info.st_ino == offsetsInode_ && info.st_size == offsetsSize_;
    if (!sameFile) ReadRecordOffsets(index);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto found = recordOffsets_.find(uid);
        if (found != recordOffsets_.end()) {
            char field[kIndexHeaderSize];
            if (::pread(index, field, sizeof field, found->second) ==
                    static_cast<ssize_t>(sizeof field) &&
                ParseIndexNumber(std::string_view(field, sizeof field)) == uid)
                return found->second;
        } else if (attempt == 0 && !sameFile) {
            return -1;  // the offsets were read from this very file just now
        }
        // Changed in place by another session: read the offsets again.
        if (attempt == 0) ReadRecordOffsets(index);
    }
    return -1;
}

// Reads the index once and notes where each UID's first record starts (a
// trailing part record counts when its UID field is whole); `read` gets
// the bytes read.
void MailStore::ReadRecordOffsets(int index, std::string* read) {
    recordOffsets_.clear();
    offsetsRead_ = false;
    struct stat info {};
    if (::fstat(index, &info) != 0) return;
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t part =
            ::pread(index, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    bytes.resize(got);
    for (std::size_t offset = kIndexHeaderSize; offset + kIndexHeaderSize <= bytes.size();
         offset += kIndexRecordSize) {
        const long uid = ParseIndexNumber(std::string_view(bytes).substr(offset, kIndexHeaderSize));
        recordOffsets_.emplace(static_cast<int32_t>(uid), static_cast<long>(offset));
    }
    offsetsRead_ = true;
    offsetsDevice_ = info.st_dev;
    offsetsInode_ = info.st_ino;
    offsetsSize_ = static_cast<off_t>(bytes.size());
    if (read) *read = std::move(bytes);
}

void MailStore::UpdateRecords(const std::vector<MessageEntry*>& entries) {
    Hold hold(StoreMutex());
    recentCount_ = -1;
    if (entries.size() < 2) {
        for (const MessageEntry* entry : entries) UpdateRecord(*entry);
        return;
    }
    struct stat info {};
    const int index = OpenIndex(&info);
    if (index < 0) return;
    // The whole index in one read: the offsets come from these very bytes,
    // the records are changed in them, and each run of changed records goes
    // back in one write, instead of a read and a write for every message.
    std::string bytes;
    const bool sameFile = offsetsRead_ && info.st_dev == offsetsDevice_ &&
                          info.st_ino == offsetsInode_ && info.st_size == offsetsSize_;
    if (sameFile) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t part =
                ::pread(index, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (part < 0 && errno == EINTR) continue;
            if (part <= 0) break;
            got += static_cast<std::size_t>(part);
        }
        bytes.resize(got);
    } else {
        ReadRecordOffsets(index, &bytes);
    }
    // Where the offsets known from before no longer name their UID (records
    // erased or moved by another session), they are read again from these
    // bytes, once.
    bool offsetsChecked = !sameFile;
    auto recordOf = [&](int32_t uid) -> long {
        for (;;) {
            const auto found = recordOffsets_.find(uid);
            const bool holds =
                found != recordOffsets_.end() &&
                static_cast<std::size_t>(found->second) + kIndexRecordSize <= bytes.size() &&
                ParseIndexNumber(std::string_view(bytes).substr(
                    static_cast<std::size_t>(found->second), kIndexHeaderSize)) == uid;
            if (holds) return found->second;
            if (offsetsChecked) return -1;
            offsetsChecked = true;
            ReadRecordOffsets(index, &bytes);
        }
    };
    // Every record found before any is changed: a second read of the
    // bytes would lose the changes made to them.
    std::vector<long> offsets;
    offsets.reserve(entries.size());
    for (const MessageEntry* entry : entries) offsets.push_back(recordOf(entry->uid));
    std::vector<long> changed;
    std::vector<const MessageEntry*> elsewhere;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (offsets[i] < 0) {
            elsewhere.push_back(entries[i]);
            continue;
        }
        const auto at = static_cast<std::size_t>(offsets[i]);
        const std::string record = FormatIndexRecord(*entries[i]);
        if (bytes.compare(at, kIndexRecordSize, record) == 0) continue;
        bytes.replace(at, kIndexRecordSize, record);
        changed.push_back(offsets[i]);
    }
    std::sort(changed.begin(), changed.end());
    for (std::size_t first = 0; first < changed.size();) {
        std::size_t last = first;
        while (last + 1 < changed.size() && changed[last + 1] == changed[last] + kIndexRecordSize)
            ++last;
        const long start = changed[first];
        const long length = changed[last] + kIndexRecordSize - start;
        WriteAt(index,
                bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)),
                start);
        first = last + 1;
    }
    if (!changed.empty()) NoteOwnChange(LoadedDirectory(), false);
    // A record not found (erased by another session, or a torn one at the
    // end) is handled one by one, as UpdateRecord does.
    for (const MessageEntry* entry : elsewhere) UpdateRecord(*entry);
}

void MailStore::UpdateRecord(const MessageEntry& entry) {
    Hold hold(StoreMutex());
    recentCount_ = -1;
    struct stat info {};
    const int index = OpenIndex(&info);
    if (index < 0) return;
    long offset = FindRecord(index, info, entry.uid);
    bool appended = false;
    if (offset < 0) {
        // A record gone with its file (another session expunged the message)
        // is not brought back: the next listing would show a message twice.
        if (!FileExists(MessagePath(entry))) return;
        if (::fstat(index, &info) != 0) return;
        offset = static_cast<long>(info.st_size);
        appended = true;
    }
    ::pwrite(index, FormatIndexRecord(entry).data(), kIndexRecordSize, offset);
    NoteOwnChange(LoadedDirectory(), appended);
}

void MailStore::EraseRecord(const MessageEntry& entry) {
    Hold hold(StoreMutex());
    struct stat info {};
    const int index = OpenIndex(&info);
    if (index < 0) return;
    const long offset = FindRecord(index, info, entry.uid);
    if (offset < 0) return;
    ::pwrite(index, ErasedIndexRecord().data(), kIndexRecordSize, offset);
    NoteOwnChange(LoadedDirectory(), false);
}

bool MailStore::AddIndexRecord(const std::string& dir, MessageEntry* entry, long* offset) {
    const bool loaded = loaded_ && dir == LoadedDirectory();
    struct stat info {};
    int index = loaded ? OpenIndex(&info) : -1;
    const bool transient = index < 0;
    if (transient) {
        index = ::open((dir + "/mail.vsm").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (index < 0) return false;
        if (::fstat(index, &info) != 0) {
            ::close(index);
            return false;
        }
    }
    long last = 0;
    char header[kIndexHeaderSize];
    if (info.st_size >= kIndexHeaderSize &&
        ::pread(index, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header))
        last = ParseIndexNumber(std::string_view(header, sizeof header));
    entry->uid = static_cast<int32_t>(last + 1);
    // After the last whole record: a torn record at the end is overwritten
    // rather than shifting every record after it.
    const long size = static_cast<long>(info.st_size);
    *offset = size < kIndexHeaderSize ? kIndexHeaderSize
                                      : kIndexHeaderSize + (size - kIndexHeaderSize) /
                                                               kIndexRecordSize * kIndexRecordSize;
    const bool written = WriteAt(index, FormatIndexNumber(entry->uid), 0) &&
                         WriteAt(index, FormatIndexRecord(*entry), *offset);
    if (transient) {
        ::close(index);
    } else if (written && offsetsRead_ && info.st_dev == offsetsDevice_ &&
               info.st_ino == offsetsInode_ && info.st_size == offsetsSize_) {
        // The offsets read before stay valid: the new record is added to them.
        recordOffsets_.emplace(entry->uid, *offset);
        offsetsSize_ = std::max<off_t>(offsetsSize_, *offset + kIndexRecordSize);
    }
    return written;
}

void MailStore::EraseIndexRecord(const std::string& dir, long offset, int32_t uid) {
    const int index = ::open((dir + "/mail.vsm").c_str(), O_RDWR | O_CLOEXEC);
    if (index < 0) return;
    char field[kIndexHeaderSize];
    if (::pread(index, field, sizeof field, offset) == static_cast<ssize_t>(sizeof field) &&
        ParseIndexNumber(std::string_view(field, sizeof field)) == uid)
        WriteAt(index, ErasedIndexRecord(), offset);
    ::close(index);
}

MessageEntry& MailStore::AddEntry(const std::string& fileName, const MessageFlags& flags) {
    Hold hold(StoreMutex());
    MessageEntry entry;
    entry.sequence = static_cast<int32_t>(entries_.size()) + 1;
    entry.uid = NextUid();
    entry.fileName = fileName.substr(0, kEntryNameLimit);
    entry.flags = flags;
    entries_.push_back(std::move(entry));
    recentCount_ = -1;
    return entries_.back();
}

void MailStore::RemoveEntry(const std::string& fileName) {
    Hold hold(StoreMutex());
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const MessageEntry& e) {
        return EqualsIgnoreCase(e.fileName, fileName);
    });
    if (it != entries_.end()) entries_.erase(it);
    recentCount_ = -1;
}

bool MailStore::StoreMessageFile(const std::string& dir, const std::string& source,
                                 const MessageFlags& flags, Placing placing,
                                 StoredMessage* stored) {
    if (!IsDirectory(dir)) return false;
    MessageEntry entry;
    entry.fileName = TakeMessageFileName(dir).substr(0, kEntryNameLimit);
    entry.flags = flags;
    long offset = -1;
    if (entry.fileName.empty() || !AddIndexRecord(dir, &entry, &offset)) return false;
    const std::string target = dir + "/" + entry.fileName;
    const bool placed =
        placing == Placing::kMove
            ? ::rename(source.c_str(), target.c_str()) == 0 || CopyFileBytes(source, target, true)
            : CopyFileBytes(source, target, placing == Placing::kAdd);
    if (!placed) {
        EraseIndexRecord(dir, offset, entry.uid);
        NoteOwnChange(dir, false);
        return false;
    }
    if (placing == Placing::kCopy || !loaded_ || dir != LoadedDirectory()) {
        // A copy into the loaded folder itself is not added to the entries
        // (the command copying walks them): they are no longer current, and
        // the next refresh takes the copy in.
        NoteFolderChange(dir);
    } else {
        NoteOwnChange(dir, true);
        entry.sequence = static_cast<int32_t>(entries_.size()) + 1;
        entries_.push_back(entry);
        recentCount_ = -1;
    }
    if (stored) *stored = StoredMessage{dir, entry, offset};
    return true;
}

bool MailStore::AddMessage(const std::string& folder, const std::string& source,
                           const MessageFlags& flags, StoredMessage* stored) {
    Hold hold(StoreMutex());
    return StoreMessageFile(FolderDirectory(folder), source, flags, Placing::kAdd, stored);
}

bool MailStore::MoveMessage(const std::string& folder, const std::string& source,
                            const MessageFlags& flags) {
    Hold hold(StoreMutex());
    return StoreMessageFile(FolderDirectory(folder), source, flags, Placing::kMove, nullptr);
}

bool MailStore::CopyMessageFile(const MessageEntry& entry, const std::string& targetFolder,
                                StoredMessage* stored) {
    Hold hold(StoreMutex());
    MessageFlags onlyRecent;
    onlyRecent.recent = true;
    return StoreMessageFile(FolderDirectory(targetFolder), MessagePath(entry), onlyRecent,
                            Placing::kCopy, stored);
}

void MailStore::RemoveStored(const StoredMessage& stored) {
    Hold hold(StoreMutex());
    ::unlink((stored.directory + "/" + stored.entry.fileName).c_str());
    EraseIndexRecord(stored.directory, stored.recordOffset, stored.entry.uid);
    if (loaded_ && stored.directory == LoadedDirectory()) RemoveEntry(stored.entry.fileName);
    NoteOwnChange(stored.directory, true);
}

bool MailStore::DeleteMessage(int position) {
    Hold hold(StoreMutex());
    MessageEntry* entry = EntryAt(position);
    if (!entry || ::unlink(MessagePath(*entry).c_str()) != 0) return false;
    const MessageEntry removed = *entry;
    EraseRecord(removed);
    RemoveEntry(removed.fileName);
    NoteOwnChange(LoadedDirectory(), true);
    return true;
}

long MailStore::MessageSize(const MessageEntry& entry) const {
    Hold hold(StoreMutex());
    struct stat info {};
    if (::stat(MessagePath(entry).c_str(), &info) != 0) return -1;
    return static_cast<long>(static_cast<uint32_t>(info.st_size));
}

bool MailStore::MessageTime(const MessageEntry& entry, std::time_t* time) const {
    Hold hold(StoreMutex());
    struct stat info {};
    if (::stat(MessagePath(entry).c_str(), &info) != 0) return false;
    *time = info.st_mtime;
    return true;
}

std::FILE* MailStore::OpenMessage(const MessageEntry& entry) const {
    Hold hold(StoreMutex());
    return std::fopen(MessagePath(entry).c_str(), "rb");
}

bool MailStore::ReadHeader(const MessageEntry& entry, std::string* header) const {
    Hold hold(StoreMutex());
    return ReadMessageHeader(MessagePath(entry), header);
}

}  // namespace pelorin

/*
 * Keeps an address list as a growable array of EmailData slots, backed by a fixed-width record
 * file. The file holds an 8-byte header (a zero long, then the last index given out) and then
 * 109-byte records: index, flag, a 100-byte email field and count. Deleting only marks a record;
 * fileBytes leaves marked records out, so they are gone after the next save. Each change to the
 * index, flag, email or deletion takes a fresh revision stamp. A cursor driven by MoveFirst,
 * GetNextData and SeekData copies one record at a time into published_.
 */
#include "PelorinCommon/pelorin_email.h"

#include <limits>

#include "PelorinCommon/list_file_writer.h"
#include "PelorinCommon/list_store_support.h"
#include "PelorinCommon/record_file.h"

using pelorin::records::nextRevision;
using pelorin::records::RecordReader;
using pelorin::records::RecordWriter;
using pelorin::records::slotAt;

namespace {
constexpr int kEmailWidth = 100;
constexpr int kHeaderSize = 8;
// 4 + 1 + 100 + 4 = 109 bytes per record.
constexpr int kRecordSize = 4 + 1 + kEmailWidth + 4;
constexpr int kInitialSlots = 51;
constexpr int kGrowth = 10;
}  // namespace

void PelorinEmail::InitPelorinEmail(const QString& File) {
    file_ = File;
    count_ = 0;
    lastIndex_ = 0;
    // Starts with 51 empty slots; AppendEmailRecord adds 10 more each time count_ reaches the
    // capacity.
    records_.assign(kInitialSlots, EmailData{});
    revision_ = nextRevision();
}

void PelorinEmail::LoadEmailFile() {
    QByteArray data;
    // A file that can't be read or starts wrong is moved aside, so that the
    // next save does not replace the user's list by an empty one.
    auto failed = [this] {
        pelorin::records::showLoadErrorMovedAside(file_, pelorin::records::moveAsideDamaged(file_));
    };
    // The file of an empty list: two zero longs, 8 bytes.
    RecordWriter emptyList;
    emptyList.writeLong(0);
    emptyList.writeLong(0);
    if (!pelorin::records::readOrCreate(file_, emptyList.bytes(), data)) return failed();
    // Taken before reading: a file shorter than 8 bytes counts as damaged, with no record kept.
    const bool shortHeader = data.size() < kHeaderSize;
    RecordReader reader(std::move(data));
    // A nonzero first long means the file does not start as a list file, so it is moved aside
    // whole rather than partly kept.
    if (reader.readLong() != 0) return failed();
    lastIndex_ = reader.readLong();
    int kept = 0;
    bool damaged = shortHeader;
    while (!damaged && reader.remaining() > 0) {
        // For example, with 8 + 2 × 109 + 50 bytes, two records are kept and the last 50 bytes
        // count as a cut record.
        if (reader.remaining() < kRecordSize) {
            damaged = true;  // cut inside a record
            break;
        }
        const int32_t index = reader.readLong();
        const uint8_t flag = reader.readByte();
        const QString email = reader.readTextField(kEmailWidth);
        const int32_t count = reader.readLong();
        if (flag > 1 || !reader.textWellFormed()) {
            damaged = true;  // no writer makes such a record: the rest is not trusted
            break;
        }
        // Records are appended in file order, so a record's number is its position among the
        // loaded records.
        AppendEmailRecord(index, email, flag, count);
        ++kept;
    }
    if (damaged) pelorin::records::keepDamagedFileAside(file_, kept);
}

int16_t PelorinEmail::AppendEmailRecord(int32_t Index, const QString& Email, uint8_t Flag,
                                        int32_t Count) {
    // At 32767 records the int16_t count is full; the record is not stored and -1 is returned.
    if (count_ == std::numeric_limits<int16_t>::max()) return -1;
    if (static_cast<size_t>(count_) >= records_.size()) records_.resize(records_.size() + kGrowth);
    records_[static_cast<size_t>(count_)] = EmailData{Index, Flag, Email, Count, vb::False};
    revision_ = nextRevision();
    // The result is the record's number, its slot before the increment.
    return count_++;
}

int16_t PelorinEmail::AddEmailData(const QString& Email, uint8_t Flag, int32_t Count) {
    if (vb::Trim(Email).isEmpty()) return 0;
    // Only a live record with the same flag and the exact same text counts as a duplicate. The
    // comparison is case-sensitive and untrimmed; Trim above only rejects blank input.
    for (int16_t i = 0; i < count_; ++i) {
        const EmailData& record = records_[static_cast<size_t>(i)];
        if (record.Flag == Flag && record.Del == vb::False && record.Email == Email) return 0;
    }
    if (lastIndex_ == std::numeric_limits<int32_t>::max()) {
        vb::Err().Raise(vb::kOverflow, QStringLiteral("Overflow"));
    }
    // The last index is saved in the header, so indexes of deleted records are not handed out
    // again after a save and load.
    ++lastIndex_;
    return AppendEmailRecord(lastIndex_, Email, Flag, Count);
}

int16_t PelorinEmail::EditEmailDataByIndex(int32_t Index, const QString& Email, uint8_t Flag,
                                           int16_t Count) {
    if (vb::Trim(Email).isEmpty()) return vb::False;
    for (int16_t i = 0; i < count_; ++i) {
        EmailData& record = records_[static_cast<size_t>(i)];
        // Only the first record with this Index is changed, and a record marked deleted is brought
        // back by clearing Del.
        if (record.Index != Index) continue;
        record.Flag = Flag;
        record.Email = Email;
        record.Count = Count;
        record.Del = vb::False;
        revision_ = nextRevision();
        break;
    }
    return vb::True;
}

int16_t PelorinEmail::EditEmailDataByNumber(int16_t Number, const QString& Email, uint8_t Flag,
                                            int16_t Count) {
    if (vb::Trim(Email).isEmpty()) return vb::False;
    // A number outside the live records gives False here, while the ByNumber delete and count
    // setters raise error 9 through slotAt.
    if (Number < 0 || Number >= count_) return vb::False;
    EmailData& record = records_[static_cast<size_t>(Number)];
    record.Flag = Flag;
    record.Email = Email;
    // A Count of -1 keeps the current count.
    if (Count != -1) record.Count = Count;
    revision_ = nextRevision();
    return vb::True;
}

int16_t PelorinEmail::DelEmailDataByIndex(int32_t Index) {
    for (int16_t i = 0; i < count_; ++i) {
        EmailData& record = records_[static_cast<size_t>(i)];
        if (record.Index == Index) {
            record.Del = vb::True;
            revision_ = nextRevision();
            return vb::True;
        }
    }
    return vb::False;
}

int16_t PelorinEmail::DelEmailDataByNumber(int16_t Number) {
    // slotAt checks against the slot capacity, not count_. A number past count_ but inside the
    // slots marks an unused slot without error.
    slotAt(records_, Number).Del = vb::True;
    revision_ = nextRevision();
    return vb::True;
}

int16_t PelorinEmail::SetCountByNumber(int16_t Number, int16_t Count) {
    slotAt(records_, Number).Count = Count;
    return vb::True;
}

void PelorinEmail::SaveEmailFile() {
    pelorin::records::saveList(file_, fileBytes());
}

void PelorinEmail::SaveEmailFileInBackground() {
    pelorin::records::saveListInBackground(file_, fileBytes());
}

// Both save paths build their bytes here; the turn is taken as they are handed on.
QByteArray PelorinEmail::fileBytes() const {
    RecordWriter writer;
    writer.writeLong(0);
    writer.writeLong(lastIndex_);
    for (int16_t i = 0; i < count_; ++i) {
        const EmailData& record = records_[static_cast<size_t>(i)];
        if (record.Del != vb::False) continue;
        writer.writeLong(record.Index);
        writer.writeByte(record.Flag);
        writer.writeTextField(record.Email, kEmailWidth);
        writer.writeLong(record.Count);
    }
    return writer.bytes();
}

void PelorinEmail::MoveFirst() {
    cursor_ = -1;
}

int16_t PelorinEmail::GetNextData() {
    // Starting from MoveFirst's -1 with count_ at 3, the calls give records 0, 1 and 2, and then
    // False with the cursor left at 2.
    if (cursor_ >= count_ - 1) return vb::False;
    ++cursor_;
    number_ = cursor_;
    // published_ is a copy, so later edits to this slot do not show in it.
    published_ = records_[static_cast<size_t>(cursor_)];
    return vb::True;
}

void PelorinEmail::SeekData(int16_t Number) {
    // A negative number resets the cursor as MoveFirst does.
    if (Number < 0) return MoveFirst();
    published_ = slotAt(records_, Number);
    cursor_ = Number;
    number_ = Number;
}

const EmailData& PelorinEmail::DataAt(int16_t Number) const {
    // at() throws std::out_of_range for a number outside the slots, not a vb run-time error.
    return records_.at(static_cast<size_t>(Number));
}

void PelorinEmail::AddCurrentCount() {
    // Counts the record under the cursor; right after MoveFirst the cursor is -1, and slotAt
    // raises error 9.
    EmailData& record = slotAt(records_, cursor_);
    if (record.Count == std::numeric_limits<int32_t>::max()) {
        vb::Err().Raise(vb::kOverflow, QStringLiteral("Overflow"));
    }
    ++record.Count;
}

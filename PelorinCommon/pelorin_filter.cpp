/*
 * Holds the rule list in memory and moves it to and from a versioned file of fixed-width records.
 * LoadFilterFile appends the file's rules through AppendFilterRecord, which grows the slot vector
 * and clears deleted marks. The add, edit and delete methods change slots in place, and deletion
 * only marks a rule, so positions stay fixed until the list is rebuilt. fileBytes writes only the
 * live rules, in the field order the loader reads, for both the immediate and the background save.
 * A cursor set by MoveFirst or SeekData and advanced by GetNextData copies one slot into the
 * published record, and AddCurrentCount adds hits to that slot.
 */
#include "PelorinCommon/pelorin_filter.h"

#include <QFile>
#include <limits>

#include "PelorinCommon/list_file_writer.h"
#include "PelorinCommon/list_store_support.h"
#include "PelorinCommon/record_file.h"
#include "PelorinCommon/rule_record_check.h"

using pelorin::records::nextRevision;
using pelorin::records::RecordReader;
using pelorin::records::RecordWriter;
using pelorin::records::slotAt;

namespace {
// Field widths in bytes, shared by the loader's size check and by fileBytes; changing one makes
// existing files read out of step.
constexpr int kVersionWidth = 10;
constexpr int kPropertyWidth = 40;
constexpr int kWordWidth = 120;
constexpr int kCommentWidth = 40;
constexpr int kFolderWidthV1 = 200;
constexpr int kFolderWidthOld = 60;
// The list starts with 51 slots and gains 10 more each time AppendFilterRecord finds all of them
// in use.
constexpr int kInitialSlots = 51;
constexpr int kGrowth = 10;
const QString kCurrentVersion = QStringLiteral("1");
// The version field plus the Long last index: 14 bytes.
constexpr int kHeaderSize = kVersionWidth + 4;
// A record's bytes before and after its folder field.
constexpr int kRecordSizeBeforeFolder =
    4 + 1 + 1 + kPropertyWidth + kWordWidth + 1 + kPropertyWidth + kWordWidth + 1 + 1;
// Comment, three Integer booleans and the Long count come to 50 bytes, and the part before the
// folder to 329, so a whole record is 579 bytes in version "1" and 439 otherwise.
constexpr int kRecordSizeAfterFolder = kCommentWidth + 2 + 2 + 2 + 4;

// Only the exact version "1" gets the wide folder field; "0", empty or any other text uses the
// 60-byte one.
int folderWidth(const QString& version) {
    return version == kCurrentVersion ? kFolderWidthV1 : kFolderWidthOld;
}

// Folds any nonzero Integer into the single true value of vb::fromBool, so a stored 1 and -1
// become the same value.
int16_t toBoolean(int16_t value) {
    return vb::fromBool(value != 0);
}

// Booleans are stored as Integers -1 or 0; 1 is taken as true as well.
bool isStoredBoolean(int16_t value) {
    return value == 0 || value == -1 || value == 1;
}
}  // namespace

void PelorinFilter::InitPelorinFilter(const QString& File) {
    file_ = File;
    count_ = 0;
    lastIndex_ = 0;
    // Earlier rules are dropped: the vector is refilled with default slots and count_ is reset, so
    // a later load starts from an empty list.
    records_.assign(kInitialSlots, FilterDataType{});
    revision_ = nextRevision();
}

void PelorinFilter::LoadFilterFile() {
    QByteArray data;
    // The bytes of an empty version "1" list with last index 0, written when the file does not
    // exist.
    RecordWriter emptyList;
    emptyList.writeTextField(kCurrentVersion, kVersionWidth);
    emptyList.writeLong(0);
    if (!pelorin::records::readOrCreate(file_, emptyList.bytes(), data)) {
        // Moved aside, so that the next save does not replace the user's rules.
        pelorin::records::showLoadErrorMovedAside(file_, pelorin::records::moveAsideDamaged(file_));
        return;
    }
    // Measured before the bytes move into the reader; a file shorter than 14 bytes counts as
    // damaged, and none of its records are read.
    const bool shortHeader = data.size() < kHeaderSize;
    RecordReader reader(std::move(data));
    version_ = reader.readTextField(kVersionWidth);
    // A file that ends within or right at the end of its version field is read as having no
    // version; fileBytes later writes it as "1".
    if (reader.atEnd()) version_.clear();
    if (!version_.isEmpty() && version_.at(0).unicode() == 0) {
        // A damaged file: kept aside under a telling name; the list starts
        // empty and the box says where the old file went.
        version_.clear();
        pelorin::records::showLoadErrorMovedAside(file_, pelorin::records::moveAsideDamaged(file_));
        return;
    }
    // The stored last index replaces the one in memory, so indices given out after the load
    // continue from the file's.
    lastIndex_ = reader.readLong();
    const int folder = folderWidth(version_);
    int kept = 0;
    bool damaged = shortHeader || !reader.textWellFormed();
    // In a version "1" file of 1000 bytes, 986 remain after the header: enough for one 579-byte
    // record, then the 407 left are too few, so one rule is kept and the file counts as damaged.
    while (!damaged && reader.remaining() > 0) {
        if (reader.remaining() < kRecordSizeBeforeFolder + folder + kRecordSizeAfterFolder) {
            damaged = true;  // cut inside a record
            break;
        }
        FilterDataType record;
        record.Index = reader.readLong();
        record.Filter = reader.readByte();
        record.Grade = reader.readByte();
        record.Property = reader.readTextField(kPropertyWidth);
        record.Word = reader.readTextField(kWordWidth);
        record.Condition = reader.readByte();
        record.Property2 = reader.readTextField(kPropertyWidth);
        record.Word2 = reader.readTextField(kWordWidth);
        record.Condition2 = reader.readByte();
        record.Process = reader.readByte();
        record.Folder = reader.readTextField(folder);
        record.Comment = reader.readTextField(kCommentWidth);
        const int16_t flag = reader.readInteger();
        const int16_t use = reader.readInteger();
        const int16_t expand = reader.readInteger();
        record.Count = reader.readLong();
        // A stored boolean outside -1, 0 and 1, or a rule rejected by isRuleInTables, stops the
        // load at this record; the rules before it stay in the list.
        if (!reader.textWellFormed() || !isStoredBoolean(flag) || !isStoredBoolean(use) ||
            !isStoredBoolean(expand) || !pelorin::records::isRuleInTables(record)) {
            damaged = true;  // no writer makes such a record: the rest is not trusted
            break;
        }
        // Normalised here as in every other setter, so isSameRule can compare Expand directly.
        record.Flag = toBoolean(flag);
        record.Use = toBoolean(use);
        record.Expand = toBoolean(expand);
        AppendFilterRecord(record);
        ++kept;
    }
    // Reached for a short header, badly formed text, a cut record or a rejected one; kept is the
    // number of rules accepted before that point.
    if (damaged) pelorin::records::keepDamagedFileAside(file_, kept);
}

int16_t PelorinFilter::AppendFilterRecord(const FilterDataType& record) {
    // Returns -1 at 32767 rules, the most an int16_t position holds, without writing any slot.
    if (count_ == std::numeric_limits<int16_t>::max()) return -1;
    // Slots past count_ hold default rules; DataAt can still reach them.
    if (static_cast<size_t>(count_) >= records_.size()) records_.resize(records_.size() + kGrowth);
    FilterDataType& slot = records_[static_cast<size_t>(count_)];
    slot = record;
    // A rule coming from the file or from AddFilterData always starts live.
    slot.Del = vb::False;
    revision_ = nextRevision();
    // Post-increment: the position returned is the slot just filled, 0 for the first rule.
    return count_++;
}

int16_t PelorinFilter::AddFilterData(uint8_t Filter, uint8_t Grade, const QString& Property,
                                     const QString& Word, uint8_t Condition,
                                     const QString& Property2, const QString& Word2,
                                     uint8_t Condition2, uint8_t Process, const QString& Folder,
                                     const QString& Comment, int16_t Flag, int16_t Use,
                                     int16_t Expand, int32_t Count) {
    // Raises Overflow when the last index is already the largest int32_t value, before it is
    // incremented.
    if (lastIndex_ == std::numeric_limits<int32_t>::max()) {
        vb::Err().Raise(vb::kOverflow, QStringLiteral("Overflow"));
    }
    // The index is used up even when AppendFilterRecord then returns -1 for a full list.
    ++lastIndex_;
    // The braced list follows the struct's member order, not the parameter order, which is why
    // Filter comes second to last.
    return AppendFilterRecord(FilterDataType{
        lastIndex_, Grade, Property, Word, Condition, Property2, Word2, Condition2, Process, Folder,
        Comment, toBoolean(Flag), toBoolean(Use), toBoolean(Expand), Count, Filter, vb::False});
}

int16_t PelorinFilter::EditFilterDataByIndex(int32_t Index, uint8_t Filter, uint8_t Grade,
                                             const QString& Property, const QString& Word,
                                             uint8_t Condition, const QString& Property2,
                                             const QString& Word2, uint8_t Condition2,
                                             uint8_t Process, const QString& Folder,
                                             const QString& Comment, int16_t Flag, int16_t Use,
                                             int16_t Expand, int32_t Count) {
    for (int16_t i = 0; i < count_; ++i) {
        FilterDataType& record = records_[static_cast<size_t>(i)];
        // Only the first match changes; Index and the deleted mark carry over, so a deleted rule
        // stays deleted.
        if (record.Index != Index) continue;
        record = FilterDataType{record.Index,   Grade,
                                Property,       Word,
                                Condition,      Property2,
                                Word2,          Condition2,
                                Process,        Folder,
                                Comment,        toBoolean(Flag),
                                toBoolean(Use), toBoolean(Expand),
                                Count,          Filter,
                                record.Del};
        revision_ = nextRevision();
        break;
    }
    // True even when nothing matched, and then the revision is left as it was.
    return vb::True;
}

int16_t PelorinFilter::EditFilterDataByNumber(int16_t Number, uint8_t Filter, uint8_t Grade,
                                              const QString& Property, const QString& Word,
                                              uint8_t Condition, const QString& Property2,
                                              const QString& Word2, uint8_t Condition2,
                                              uint8_t Process, const QString& Folder,
                                              const QString& Comment, int16_t Flag, int16_t Use,
                                              int16_t Expand, int32_t Count) {
    FilterDataType& record = slotAt(records_, Number);
    // -1 keeps the stored counter; any other value, negative ones included, replaces it.
    const int32_t keptCount = Count == -1 ? record.Count : Count;
    record = FilterDataType{record.Index,   Grade,
                            Property,       Word,
                            Condition,      Property2,
                            Word2,          Condition2,
                            Process,        Folder,
                            Comment,        toBoolean(Flag),
                            toBoolean(Use), toBoolean(Expand),
                            keptCount,      Filter,
                            record.Del};
    revision_ = nextRevision();
    return vb::True;
}

int16_t PelorinFilter::DelFilterDataByIndex(int32_t Index) {
    for (int16_t i = 0; i < count_; ++i) {
        FilterDataType& record = records_[static_cast<size_t>(i)];
        if (record.Index == Index) {
            // The rule stays in its slot and count_ is unchanged, so later positions do not shift;
            // only fileBytes leaves it out.
            record.Del = vb::True;
            revision_ = nextRevision();
            return vb::True;
        }
    }
    // False only when no slot in use has this index; an already deleted rule is marked again and
    // gives True.
    return vb::False;
}

int16_t PelorinFilter::DelFilterDataByNumber(int16_t Number) {
    slotAt(records_, Number).Del = vb::True;
    revision_ = nextRevision();
    return vb::True;
}

int16_t PelorinFilter::SetCountByNumber(int16_t Number, int16_t Count) {
    // No new revision: hit counters are not part of what Revision tracks.
    slotAt(records_, Number).Count = Count;
    return vb::True;
}

bool PelorinFilter::isSameRule(const FilterDataType& record, uint8_t Filter, const QString& Word,
                               const QString& Property, const QString& Property2,
                               const QString& Word2, int16_t Expand, uint8_t Condition,
                               uint8_t Condition2) const {
    // Deleted rules never count as duplicates. Texts compare exactly, case included; Expand is
    // normalised on both sides, so a caller's 1 matches a stored -1.
    return record.Del == vb::False && record.Filter == Filter && record.Word == Word &&
           record.Property == Property && record.Property2 == Property2 && record.Word2 == Word2 &&
           record.Expand == toBoolean(Expand) && record.Condition == Condition &&
           record.Condition2 == Condition2;
}

int16_t PelorinFilter::CheckSameInsertFilter(uint8_t Filter, const QString& Word,
                                             const QString& Property, const QString& Property2,
                                             const QString& Word2, int16_t Expand,
                                             uint8_t Condition, uint8_t Condition2) {
    for (int16_t i = 0; i < count_; ++i) {
        if (isSameRule(records_[static_cast<size_t>(i)], Filter, Word, Property, Property2, Word2,
                       Expand, Condition, Condition2)) {
            return vb::True;
        }
    }
    return vb::False;
}

int16_t PelorinFilter::CheckSameEditFilter(uint8_t Filter, int16_t Number, const QString& Word,
                                           const QString& Property, const QString& Property2,
                                           const QString& Word2, int16_t Expand, uint8_t Condition,
                                           uint8_t Condition2) {
    for (int16_t i = 0; i < count_; ++i) {
        // Skips by position, not by Index; a Number outside the list skips nothing.
        if (i == Number) continue;
        if (isSameRule(records_[static_cast<size_t>(i)], Filter, Word, Property, Property2, Word2,
                       Expand, Condition, Condition2)) {
            return vb::True;
        }
    }
    return vb::False;
}

void PelorinFilter::SaveFilterFile() {
    pelorin::records::saveList(file_, fileBytes());
}

void PelorinFilter::SaveFilterFileInBackground() {
    pelorin::records::saveListInBackground(file_, fileBytes());
}

QByteArray PelorinFilter::fileBytes() {
    // The upgrade writes into version_ itself, so after the first save the object reports "1"; any
    // other unknown version is written unchanged with the 60-byte folder.
    if (version_ == QStringLiteral("0") || version_.isEmpty()) version_ = kCurrentVersion;
    const int folder = folderWidth(version_);
    RecordWriter writer;
    writer.writeTextField(version_, kVersionWidth);
    // Saved even when the rules that used it are deleted, so a reload does not hand an old index
    // out again.
    writer.writeLong(lastIndex_);
    for (int16_t i = 0; i < count_; ++i) {
        const FilterDataType& record = records_[static_cast<size_t>(i)];
        if (record.Del != vb::False) continue;
        writer.writeLong(record.Index);
        writer.writeByte(record.Filter);
        writer.writeByte(record.Grade);
        writer.writeTextField(record.Property, kPropertyWidth);
        writer.writeTextField(record.Word, kWordWidth);
        writer.writeByte(record.Condition);
        writer.writeTextField(record.Property2, kPropertyWidth);
        writer.writeTextField(record.Word2, kWordWidth);
        writer.writeByte(record.Condition2);
        writer.writeByte(record.Process);
        writer.writeTextField(record.Folder, folder);
        writer.writeTextField(record.Comment, kCommentWidth);
        // Order and widths must match LoadFilterFile field for field.
        writer.writeInteger(toBoolean(record.Flag));
        writer.writeInteger(toBoolean(record.Use));
        writer.writeInteger(toBoolean(record.Expand));
        writer.writeLong(record.Count);
    }
    return writer.bytes();
}

void PelorinFilter::MoveFirst() {
    // -1 so that the first GetNextData lands on position 0.
    cursor_ = -1;
}

int16_t PelorinFilter::GetNextData() {
    // With three rules, calls from -1 publish 0, 1 and 2, and the fourth returns False with the
    // cursor left on 2; an empty list returns False at once.
    if (cursor_ >= count_ - 1) return vb::False;
    ++cursor_;
    GetFilterByNumber(cursor_);
    return vb::True;
}

void PelorinFilter::GetFilterByNumber(int16_t Number) {
    published_ = slotAt(records_, Number);
    number_ = Number;
}

void PelorinFilter::SeekData(int16_t Number) {
    // Any negative Number acts as -1.
    if (Number < 0) return MoveFirst();
    GetFilterByNumber(Number);
    // The next GetNextData continues with Number + 1.
    cursor_ = Number;
}

const FilterDataType& PelorinFilter::DataAt(int16_t Number) const {
    // at checks against the vector's size, not count_, so it throws std::out_of_range only past
    // the last slot.
    return records_.at(static_cast<size_t>(Number));
}

void PelorinFilter::AddCurrentCount() {
    FilterDataType& record = slotAt(records_, cursor_);
    // Checked before the increment; the revision is not touched by hit counts.
    if (record.Count == std::numeric_limits<int32_t>::max()) {
        vb::Err().Raise(vb::kOverflow, QStringLiteral("Overflow"));
    }
    ++record.Count;
}

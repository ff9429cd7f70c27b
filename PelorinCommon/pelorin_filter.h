// The rule-list store: one list of filtering rules in memory, kept in a
// versioned file of fixed-width records ("filter.dat", "online.dat").
//
// File: Version as a 10-byte text field ("1"; "0" or empty in older files),
// Long last index, then the live records to the end of the file, in the order
// Index, Filter, Grade, Property(40), Word(120), Condition, Property2(40),
// Word2(120), Condition2, Process, Folder(F), Comment(40), Flag, Use, Expand
// (Integers -1/0), Count. F is 200 in version "1" files and 60 otherwise.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/vb/vb.h"

// One filtering rule.
struct FilterDataType {
    int32_t Index = 0;  // identity: the list's last index plus one when added, never reused
    uint8_t Grade = 0;
    QString Property;  // comma-joined property codes
    QString Word;
    uint8_t Condition = 0;
    QString Property2;
    QString Word2;
    uint8_t Condition2 = 0;
    uint8_t Process = 0;  // 0: follow the global setting
    QString Folder;       // an EntryID or a spam-folder code "1" to "4"
    QString Comment;
    int16_t Flag = vb::False;  // detailed rule
    int16_t Use = vb::False;
    int16_t Expand = vb::False;  // the second part applies too
    int32_t Count = 0;           // hit counter
    uint8_t Filter = 0;          // 0 block, 1 pass
    int16_t Del = vb::False;     // deleted mark; in memory only
};

class PelorinFilter {
public:
    // The record last published by GetFilterByNumber, and the file's version.
    int32_t Filter_Index() const { return published_.Index; }
    void setFilter_Index(int32_t value) { published_.Index = value; }
    uint8_t Filter_Grade() const { return published_.Grade; }
    void setFilter_Grade(uint8_t value) { published_.Grade = value; }
    QString Filter_Property() const { return published_.Property; }
    void setFilter_Property(const QString& value) { published_.Property = value; }
    QString Filter_Word() const { return published_.Word; }
    void setFilter_Word(const QString& value) { published_.Word = value; }
    uint8_t Filter_Condition() const { return published_.Condition; }
    void setFilter_Condition(uint8_t value) { published_.Condition = value; }
    QString Filter_Property2() const { return published_.Property2; }
    void setFilter_Property2(const QString& value) { published_.Property2 = value; }
    QString Filter_Word2() const { return published_.Word2; }
    void setFilter_Word2(const QString& value) { published_.Word2 = value; }
    uint8_t Filter_Condition2() const { return published_.Condition2; }
    void setFilter_Condition2(uint8_t value) { published_.Condition2 = value; }
    uint8_t Filter_Process() const { return published_.Process; }
    void setFilter_Process(uint8_t value) { published_.Process = value; }
    QString Filter_Folder() const { return published_.Folder; }
    void setFilter_Folder(const QString& value) { published_.Folder = value; }
    QString Filter_Comment() const { return published_.Comment; }
    void setFilter_Comment(const QString& value) { published_.Comment = value; }
    int16_t Filter_Flag() const { return published_.Flag; }
    void setFilter_Flag(int16_t value) { published_.Flag = value; }
    int16_t Filter_Use() const { return published_.Use; }
    void setFilter_Use(int16_t value) { published_.Use = value; }
    int16_t Filter_Expand() const { return published_.Expand; }
    void setFilter_Expand(int16_t value) { published_.Expand = value; }
    int32_t Filter_Count() const { return published_.Count; }
    void setFilter_Count(int32_t value) { published_.Count = value; }
    int16_t Filter_Number() const { return number_; }
    void setFilter_Number(int16_t value) { number_ = value; }
    int16_t Filter_Del() const { return published_.Del; }
    void setFilter_Del(int16_t value) { published_.Del = value; }
    uint8_t Filter_Filter() const { return published_.Filter; }
    void setFilter_Filter(uint8_t value) { published_.Filter = value; }
    QString Filter_Version() const { return version_; }
    void setFilter_Version(const QString& value) { version_ = value; }

    // Keeps the path and starts an empty list of 51 slots.
    void InitPelorinFilter(const QString& File);
    // Appends the file's rules (a missing file is created empty; a file whose
    // version begins with U+0000 is replaced by an empty one). Failures show a
    // box; the rules read so far stay.
    void LoadFilterFile();
    // Appends the rule with a new Index and returns its position (-1 when the
    // list is full). Tests nothing: callers check duplicates first.
    int16_t AddFilterData(uint8_t Filter, uint8_t Grade, const QString& Property,
                          const QString& Word, uint8_t Condition, const QString& Property2,
                          const QString& Word2, uint8_t Condition2, uint8_t Process,
                          const QString& Folder, const QString& Comment, int16_t Flag, int16_t Use,
                          int16_t Expand, int32_t Count);
    // Sets the first rule with `Index`; True also when none has it.
    int16_t EditFilterDataByIndex(int32_t Index, uint8_t Filter, uint8_t Grade,
                                  const QString& Property, const QString& Word, uint8_t Condition,
                                  const QString& Property2, const QString& Word2,
                                  uint8_t Condition2, uint8_t Process, const QString& Folder,
                                  const QString& Comment, int16_t Flag, int16_t Use, int16_t Expand,
                                  int32_t Count);
    // Sets rule `Number`; a Count of -1 keeps the hit counter.
    int16_t EditFilterDataByNumber(int16_t Number, uint8_t Filter, uint8_t Grade,
                                   const QString& Property, const QString& Word, uint8_t Condition,
                                   const QString& Property2, const QString& Word2,
                                   uint8_t Condition2, uint8_t Process, const QString& Folder,
                                   const QString& Comment, int16_t Flag, int16_t Use,
                                   int16_t Expand, int32_t Count);
    int16_t DelFilterDataByIndex(int32_t Index);
    int16_t DelFilterDataByNumber(int16_t Number);
    int16_t SetCountByNumber(int16_t Number, int16_t Count);
    // True when a live rule has the same kind, texts (exact), Expand and
    // conditions; grade, processing, folder, comment, flags and count do not count.
    int16_t CheckSameInsertFilter(uint8_t Filter, const QString& Word, const QString& Property,
                                  const QString& Property2, const QString& Word2, int16_t Expand,
                                  uint8_t Condition, uint8_t Condition2);
    // The same test, skipping the rule at `Number` (the one being edited).
    int16_t CheckSameEditFilter(uint8_t Filter, int16_t Number, const QString& Word,
                                const QString& Property, const QString& Property2,
                                const QString& Word2, int16_t Expand, uint8_t Condition,
                                uint8_t Condition2);
    // Writes the live rules as version "1" (an older version is upgraded); the
    // old file is replaced only by a complete new one.
    void SaveFilterFile();
    // The same write on the background thread (list_file_writer.h); a save
    // made at once later wins over it.
    void SaveFilterFileInBackground();

    void MoveFirst();
    int16_t GetNextData();
    // Publishes rule `Number` (deleted ones too) through the Filter_ members.
    void GetFilterByNumber(int16_t Number);
    // Puts the cursor on rule `Number` and publishes it, as GetNextData does
    // on reaching it; -1 is the cursor of MoveFirst.
    void SeekData(int16_t Number);
    // Adds 1 to the hit counter of the rule under the cursor.
    void AddCurrentCount();

    // Read-only access for structures built from the whole list (the check's
    // prepared rules): the records in use, deleted ones too, and a stamp that
    // changes whenever a rule may have changed (hit counters don't change it).
    int16_t DataCount() const { return count_; }
    const FilterDataType& DataAt(int16_t Number) const;
    uint64_t Revision() const { return revision_; }

private:
    // The file's bytes: the live records.
    QByteArray fileBytes();  // upgrades an old version first
    int16_t AppendFilterRecord(const FilterDataType& record);
    bool isSameRule(const FilterDataType& record, uint8_t Filter, const QString& Word,
                    const QString& Property, const QString& Property2, const QString& Word2,
                    int16_t Expand, uint8_t Condition, uint8_t Condition2) const;

    QString file_;
    std::vector<FilterDataType> records_;
    int16_t count_ = 0;
    int32_t lastIndex_ = 0;
    int16_t cursor_ = 0;
    QString version_;
    uint64_t revision_ = 0;

    int16_t number_ = 0;
    FilterDataType published_;
};

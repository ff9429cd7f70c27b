// The address-list store: one list of friend and spammer addresses in memory,
// kept in a file of fixed-width records ("email.dat", "black.dat").
//
// File: Long 0, Long last index, then 109-byte records to the end of the file:
// Long Index, Byte Flag, Email as a 100-byte text field, Long Count. Deleted
// entries are not written.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/vb/vb.h"

// One address-list entry.
struct EmailData {
    int32_t Index = 0;        // identity: the list's last index plus one when added, never reused
    uint8_t Flag = 0;         // 1 friend, 0 spammer
    QString Email;            // an address or "@domain", stored as given
    int32_t Count = 0;        // hit counter
    int16_t Del = vb::False;  // deleted mark; in memory only
};

class PelorinEmail {
public:
    // The record last published by GetNextData; Filter_Number is its position.
    int16_t Filter_Number() const { return number_; }
    void setFilter_Number(int16_t value) { number_ = value; }
    int32_t Filter_Index() const { return published_.Index; }
    void setFilter_Index(int32_t value) { published_.Index = value; }
    uint8_t Filter_Flag() const { return published_.Flag; }
    void setFilter_Flag(uint8_t value) { published_.Flag = value; }
    QString Filter_Email() const { return published_.Email; }
    void setFilter_Email(const QString& value) { published_.Email = value; }
    int32_t Filter_Count() const { return published_.Count; }
    void setFilter_Count(int32_t value) { published_.Count = value; }
    int16_t Filter_Del() const { return published_.Del; }
    void setFilter_Del(int16_t value) { published_.Del = value; }

    // Keeps the path and starts an empty list of 51 slots.
    void InitPelorinEmail(const QString& File);
    // Appends the file's records (a missing file is created empty). Failures
    // show a box; the records read so far stay.
    void LoadEmailFile();
    // Position of the new entry, or 0 for a blank address or a live entry of
    // the same kind with the identical address (also the first position).
    int16_t AddEmailData(const QString& Email, uint8_t Flag, int32_t Count);
    // Sets the first entry with `Index` and brings it back if deleted; True
    // also when none has it; False for a blank address.
    int16_t EditEmailDataByIndex(int32_t Index, const QString& Email, uint8_t Flag, int16_t Count);
    // False for a blank address or a position outside the list; a Count of -1
    // keeps the hit counter.
    int16_t EditEmailDataByNumber(int16_t Number, const QString& Email, uint8_t Flag,
                                  int16_t Count);
    int16_t DelEmailDataByIndex(int32_t Index);
    int16_t DelEmailDataByNumber(int16_t Number);
    int16_t SetCountByNumber(int16_t Number, int16_t Count);
    // Writes the live entries; the old file is replaced only by a complete new one.
    void SaveEmailFile();
    // The same write on the background thread (list_file_writer.h); a save
    // made at once later wins over it.
    void SaveEmailFileInBackground();

    void MoveFirst();
    // Publishes the next record (deleted ones too) through the Filter_ members.
    int16_t GetNextData();
    // Puts the cursor on record `Number` and publishes it, as GetNextData
    // does on reaching it; -1 is the cursor of MoveFirst.
    void SeekData(int16_t Number);
    // Adds 1 to the hit counter of the record under the cursor.
    void AddCurrentCount();

    // Read-only access for structures built from the whole list (the check's
    // lookup tables): the records in use, deleted ones too, and a stamp that
    // changes whenever an address, flag or deleted mark may have changed
    // (hit counters don't change it).
    int16_t DataCount() const { return count_; }
    const EmailData& DataAt(int16_t Number) const;
    uint64_t Revision() const { return revision_; }

private:
    // The file's bytes: the live records.
    QByteArray fileBytes() const;
    int16_t AppendEmailRecord(int32_t Index, const QString& Email, uint8_t Flag, int32_t Count);

    QString file_;
    std::vector<EmailData> records_;
    int16_t count_ = 0;
    int32_t lastIndex_ = 0;
    int16_t cursor_ = 0;
    uint64_t revision_ = 0;

    int16_t number_ = 0;
    EmailData published_;
};

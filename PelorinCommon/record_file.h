// Fixed-width binary records of the list files (email.dat, black.dat,
// filter.dat, online.dat): little-endian numbers and UTF-16LE text fields
// padded with 0x0D bytes. Readers and writers work on whole files in memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>

namespace pelorin::records {

// Reads fields one after the other. A read that runs past the end of the data
// sets `atEnd()`; the missing bytes count as zeros (numbers) or as the end of
// the text (text fields), as a binary-mode Get past the end of a file does.
class RecordReader {
public:
    explicit RecordReader(QByteArray data) : data_(std::move(data)) {}

    int32_t readLong();
    int16_t readInteger();
    uint8_t readByte();
    // A text field of `width` bytes: the text ends before the first 16-bit
    // unit at an even offset that is 0x0D0D (padding) or 0x000D (a carriage
    // return); without one, all `width` bytes are text.
    QString readTextField(int width);

    // True once a read wanted more bytes than were left.
    bool atEnd() const { return atEnd_; }
    // Bytes not read yet.
    qsizetype remaining() const { return std::max<qsizetype>(0, data_.size() - pos_); }
    // False once a text field was read that no writer makes: a text holding a
    // control character, a lone surrogate or a noncharacter, or padding that
    // is not all 0x0D bytes. Damaged or foreign bytes look like that; a list
    // file of ours never does.
    bool textWellFormed() const { return textWellFormed_; }

private:
    QByteArray take(int size);

    QByteArray data_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    bool textWellFormed_ = true;
};

// Appends fields to a byte buffer.
class RecordWriter {
public:
    void writeLong(int32_t value);
    void writeInteger(int16_t value);
    void writeByte(uint8_t value);
    // The text's UTF-16LE bytes cut to `width` bytes; a shorter text is
    // followed by 0x0D bytes up to `width`.
    void writeTextField(const QString& text, int width);

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Reads the whole file at `path`. A file that does not exist is created
// holding `emptyList` (the bytes of an empty list) and read as that, so that
// a list file present but shorter than its header is always damaged, never a
// new list. Returns false when the file can be neither read nor created.
bool readOrCreate(const QString& path, const QByteArray& emptyList, QByteArray& data);

// Replaces the file at `path` by `data` through SaveFileWhole: a crash or a
// full disk never leaves a half-written list. Returns false on any failure
// (its system error in `error` when asked); the old file is then unchanged.
bool replaceFile(const QString& path, const QByteArray& data, int* error = nullptr);

}  // namespace pelorin::records

#include "PelorinCommon/record_file.h"

#include <QFile>
#include <QtEndian>

#include "PelorinCommon/safe_save.h"

namespace pelorin::records {

namespace {

bool isNonCharacter(char16_t unit) {
    return unit == 0xFFFE || unit == 0xFFFF || (unit >= 0xFDD0 && unit <= 0xFDEF);
}

// Control characters other than tab and line feed (a carriage return ends
// the text before it gets here).
bool isControl(char16_t unit) {
    return (unit < 0x20 && unit != u'\t' && unit != u'\n') || (unit >= 0x7F && unit <= 0x9F);
}

// The text's units are text: no control character, no noncharacter, and every
// surrogate in a pair; `cut` says the field was full, so that a pair split by
// the cut to the field's width ends in a lone high surrogate.
bool isText(const QString& text, bool cut) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (isControl(unit) || isNonCharacter(unit)) return false;
        if (QChar::isLowSurrogate(unit)) return false;
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 == text.size()) return cut;
            if (!QChar::isLowSurrogate(text.at(i + 1).unicode())) return false;
            ++i;
        }
    }
    return true;
}

}  // namespace

QByteArray RecordReader::take(int size) {
    const qsizetype available = std::max<qsizetype>(0, data_.size() - pos_);
    if (available < size) atEnd_ = true;
    QByteArray bytes = data_.mid(pos_, std::min<qsizetype>(available, size));
    pos_ += bytes.size();
    return bytes;
}

int32_t RecordReader::readLong() {
    QByteArray bytes = take(4);
    bytes.append(4 - bytes.size(), '\0');
    return qFromLittleEndian<int32_t>(bytes.constData());
}

int16_t RecordReader::readInteger() {
    QByteArray bytes = take(2);
    bytes.append(2 - bytes.size(), '\0');
    return qFromLittleEndian<int16_t>(bytes.constData());
}

uint8_t RecordReader::readByte() {
    const QByteArray bytes = take(1);
    return bytes.isEmpty() ? 0 : static_cast<uint8_t>(bytes[0]);
}

QString RecordReader::readTextField(int width) {
    const QByteArray bytes = take(width);
    QString text;
    qsizetype i = 0;
    char16_t end = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = qFromLittleEndian<char16_t>(bytes.constData() + i);
        if (unit == 0x0D0D || unit == 0x000D) {
            end = unit;
            break;
        }
        text.append(QChar(unit));
    }
    // After the text a writer puts only 0x0D bytes; after a carriage return
    // the rest of the text was cut off, whatever it held.
    bool wellFormed = isText(text, end == 0);
    if (end == 0x0D0D) {
        for (qsizetype j = i; j < bytes.size() && wellFormed; ++j) wellFormed = bytes[j] == '\x0D';
    }
    if (!wellFormed) textWellFormed_ = false;
    return text;
}

void RecordWriter::writeLong(int32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    bytes_.append(bytes, 4);
}

void RecordWriter::writeInteger(int16_t value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    bytes_.append(bytes, 2);
}

void RecordWriter::writeByte(uint8_t value) {
    bytes_.append(static_cast<char>(value));
}

void RecordWriter::writeTextField(const QString& text, int width) {
    QByteArray field(width, '\x0D');
    const qsizetype textBytes = std::min<qsizetype>(text.size() * 2, width);
    for (qsizetype i = 0; i < textBytes / 2; ++i) {
        qToLittleEndian<char16_t>(text.at(i).unicode(), field.data() + i * 2);
    }
    bytes_.append(field);
}

bool readOrCreate(const QString& path, const QByteArray& emptyList, QByteArray& data) {
    QFile file(path);
    // Read-only when the file exists, so that a list installed read-only loads.
    if (!file.exists()) {
        data = emptyList;
        return replaceFile(path, emptyList);
    }
    if (!file.open(QIODevice::ReadOnly)) return false;
    data = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool replaceFile(const QString& path, const QByteArray& data, int* error) {
    return SaveFileWhole(path, data, error);
}

}  // namespace pelorin::records

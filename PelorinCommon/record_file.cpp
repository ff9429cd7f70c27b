#include "PelorinCommon/record_file.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace pelorin::records {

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
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = qFromLittleEndian<char16_t>(bytes.constData() + i);
        if (unit == 0x0D0D || unit == 0x000D) break;
        text.append(QChar(unit));
    }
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

bool readOrCreate(const QString& path, QByteArray& data) {
    QFile file(path);
    // Read-only when the file exists, so that a list installed read-only loads.
    if (!file.exists()) {
        data.clear();
        return file.open(QIODevice::WriteOnly);
    }
    if (!file.open(QIODevice::ReadOnly)) return false;
    data = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool replaceFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace pelorin::records

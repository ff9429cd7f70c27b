// Hand-made list-file bytes for the store tests, built without the store's
// own writer so that the tests check the format, not the code against itself.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testbytes {

inline QByteArray le32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((u >> (8 * i)) & 0xFF));
    return b;
}

inline QByteArray le16(int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    return QByteArray{} + static_cast<char>(u & 0xFF) + static_cast<char>(u >> 8);
}

inline QByteArray byte(uint8_t v) {
    return QByteArray(1, static_cast<char>(v));
}

// UTF-16LE units of `text`, cut to `width` bytes, padded with 0x0D bytes.
inline QByteArray text(const QString& s, int width) {
    QByteArray b;
    for (QChar c : s) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    b.truncate(width);
    return b + QByteArray(width - b.size(), '\x0D');
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace testbytes

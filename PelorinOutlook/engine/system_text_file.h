// Text files of the add-in's folder in the system code page (CP949) with
// CR LF line ends: "warn.dat" and "folder.lst".
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// The file's lines (CR LF, a lone CR or a lone LF end a line; a last line
// without an end counts too); nothing when the file cannot be read.
std::optional<QStringList> ReadSystemTextLines(const QString& path);

// Replaces the file by the text converted to CP949 (written to a temporary
// file and renamed over the old one, so a failure keeps the old file).
// False on failure.
bool WriteSystemText(const QString& path, const QString& text);

}  // namespace engine

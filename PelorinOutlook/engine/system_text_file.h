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

// Replaces the file by the text converted to CP949 through SaveFileWhole, so
// a failure (a full disk too) keeps the old file. A failure is told with its
// cause (save_failures.h) and gives false.
bool WriteSystemText(const QString& path, const QString& text);

}  // namespace engine

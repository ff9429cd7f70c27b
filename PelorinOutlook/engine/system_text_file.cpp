/*
 * Reads and writes the add-in's CP949 text files. ReadSystemTextLines loads the whole file,
 * converts it to UTF-8 and splits the lines itself. WriteSystemText converts back and hands the
 * bytes to SaveFileWhole, then notes the save or reports its error code.
 */
#include "PelorinOutlook/engine/system_text_file.h"

#include <QFile>

#include "PelorinCommon/safe_save.h"
#include "PelorinCommon/save_failures.h"
#include "platform/core/codepage.h"

namespace engine {

std::optional<QStringList> ReadSystemTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open also gives nothing, never a partial list.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    const QString text =
        QString::fromStdString(platform::codepage::cp949ToUtf8(bytes.toStdString()));

    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            // CR LF is one line end: "a\r\nb\n\nc" gives "a", "b", "" and "c".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            line += c;
        }
    }
    // A final line end adds no empty line, and an empty file gives an empty list.
    if (!line.isEmpty()) lines << line;
    return lines;
}

bool WriteSystemText(const QString& path, const QString& text) {
    const std::string bytes = platform::codepage::utf8ToCp949(text.toStdString());
    int error = 0;
    if (pelorin::SaveFileWhole(path, QByteArray::fromStdString(bytes), &error)) {
        pelorin::NoteFileSaved(path);
        return true;
    }
    // The error code filled in by SaveFileWhole is passed on so the message can name the cause.
    pelorin::TellFileSaveFailed(path, error);
    return false;
}

}  // namespace engine

/*
 * Writes an XDG autostart desktop entry for a program, but only when the configured home is the
 * same file as the default home under the user's ~/.local/share and the config folder already has
 * an autostart directory. The program path goes into Exec through quotedExec, and SaveFileWhole
 * writes the file.
 */
#include "PelorinCommon/autostart_entry.h"

#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "PelorinCommon/safe_save.h"
#include "platform/core/paths.h"

namespace {

bool isDefaultHome() {
    const QString user = QDir::homePath();
    if (user.isEmpty()) return false;
    std::error_code error;
    // Compares the resolved files; with the error_code overload a missing path yields false
    // instead of throwing.
    return std::filesystem::equivalent(
        platform::paths::home(), std::filesystem::path(user.toStdString()) / ".local/share/pelorin",
        error);
}

// A desktop-entry Exec argument: quoted, the characters the quoting reserves
// escaped, then every backslash doubled once more for the entry's own escapes.
QString quotedExec(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // Traced: a"b becomes "a\"b" and then "a\\"b"; a single backslash ends up as four.
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

}  // namespace

bool WriteAutostartEntry(const QString& name, const QString& program) {
    if (!isDefaultHome()) return false;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QDir autostart(config + QStringLiteral("/autostart"));
    // No folder is created: a desktop without an autostart directory gets nothing.
    if (config.isEmpty() || !autostart.exists()) return false;
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=%1\n"
                              "Exec=%2\n"
                              "NoDisplay=true\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(name, quotedExec(program));
    return pelorin::SaveFileWhole(autostart.filePath(name + QStringLiteral(".desktop")),
                                  entry.toUtf8());
}

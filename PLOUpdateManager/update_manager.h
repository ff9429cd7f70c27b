// PLOUpdateManager's one pass at log-on: reads the installed version and the
// check interval, registers itself to start at the next log-on, reads the
// update-info text from the product's web server and, when the interval has
// passed and a newer version is announced, starts the updater without
// waiting for it.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

class UpdateManager {
public:
    // `programFolder` holds this program and the updater.
    explicit UpdateManager(const QString& programFolder);

    // Finishes an interrupted install (update_install.h), then
    // LoadUpdateSettings, RegisterRunKey, FetchUpdateInfo, RunUpdaterIfDue.
    void Main();

    void LoadUpdateSettings();
    // HKCU ...\Run "PLOUpdateManager" = this program; for the user's own
    // installation also an XDG autostart entry (see autostart_entry.h).
    void RegisterRunKey();
    void FetchUpdateInfo();
    void RunUpdaterIfDue();

    // The settings key's text value up to its first NUL; "" when the key or
    // the value cannot be read or the value does not fit 200 bytes.
    QString ReadRegString(const QString& name);
    // The settings key's 4-byte value as a 16-bit Integer; `value` stays as
    // it is when the value is missing or does not fit.
    void ReadRegDword(const QString& name, int16_t& value);
    // Writes a text value (with its NUL), creating the key; false when the
    // key can be neither opened nor created.
    bool SaveRegString(const QString& name, const QString& text);

    QString InstalledVersion;
    int16_t CheckTerm = 1;  // days
    QDateTime LastCheck;
    QString LatestVersion;

    // Starts the updater without waiting; the default starts it detached.
    std::function<bool(const QString& program)> StartProgram;

    QString UpdaterPath() const;
    QString ProgramPath() const;

private:
    QString programFolder_;
};

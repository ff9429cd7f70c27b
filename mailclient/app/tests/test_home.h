// A Pelorin home in a temporary directory for the client's tests: a mail
// profile, add-in registrations and the test add-in's log.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace mailclient::app::testing {

class TestHome {
public:
    // `demo` fills the profile with the demo mailbox, else the default folders only.
    explicit TestHome(bool demo = false);
    QString path() const { return dir_.path(); }
    QString profilePath() const { return dir_.path() + QStringLiteral("/mail"); }
    QString logPath() const { return dir_.path() + QStringLiteral("/addin.log"); }

    void registerAddIn(const QString& progId, const QString& library, uint32_t loadBehavior = 3,
                       const QString& description = {});
    QStringList log() const;

    // Delivers a mail into the Inbox the way a delivery agent does: written
    // into tmp/, then renamed into new/. Returns the file's path in new/.
    QString deliverToInbox(const QString& subject) const;

private:
    QTemporaryDir dir_;
};

// Waits (running the event loop) until the log has a line starting with
// `prefix`; false after `timeoutMs`.
bool waitForLogLine(const TestHome& home, const QString& prefix, int timeoutMs = 10000);

}  // namespace mailclient::app::testing

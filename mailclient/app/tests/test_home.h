// A Pelorin home in a temporary directory for the client's tests: a mail
// profile, add-in registrations and the test add-in's log.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace mailclient::app {
class ClientProgram;
}

namespace mailclient::app::testing {

class TestHome {
public:
    // `demo` fills the profile with the demo mailbox, else the default folders
    // only. The home is made in `parent` (an existing folder) when given, as
    // "home.XXXXXX".
    explicit TestHome(bool demo = false, const QString& parent = {});
    QString path() const { return dir_.path(); }
    QString profilePath() const {
        return profile_.isEmpty() ? dir_.path() + QStringLiteral("/mail") : profile_;
    }
    // Makes a profile of the default folders at `dir` and names it in the
    // home's registry: the client opens that one instead of the home's own.
    void useProfileAt(const QString& dir);
    QString logPath() const { return dir_.path() + QStringLiteral("/addin.log"); }

    void registerAddIn(const QString& progId, const QString& library, uint32_t loadBehavior = 3,
                       const QString& description = {});
    QStringList log() const;

    // Delivers a mail into the Inbox the way a delivery agent does: written
    // into tmp/, then renamed into new/. Returns the file's path in new/.
    QString deliverToInbox(const QString& subject) const;
    // The two steps apart: the file written into tmp/ (its path; empty when
    // it could not be written), and renamed into new/ (its path there).
    QString writeToInboxTmp(const QString& subject) const;
    static QString moveIntoNew(const QString& tmpFile);

private:
    QTemporaryDir dir_;
    QString profile_;
};

// The client on the home with its windows, started and past Startup; null
// when it did not start.
std::unique_ptr<ClientProgram> startClientWithWindows(const TestHome& home);

// The number of the log's lines that start with `prefix`.
int countOf(const QStringList& log, const QString& prefix);

// Waits (running the event loop) until the log has a line starting with
// `prefix`; false after `timeoutMs`.
bool waitForLogLine(const TestHome& home, const QString& prefix, int timeoutMs = 10000);

}  // namespace mailclient::app::testing

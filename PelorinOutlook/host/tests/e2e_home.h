// A Pelorin home for the add-in's end-to-end tests: an empty mail profile,
// the add-in registered for the mail client, and lists in the add-in's
// folder with a spammer entry, a block rule and a pass rule (and an online
// black list and online rules, whose bytes must survive a run).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

class QProcess;

namespace e2e {

inline const QString kSpammer = QStringLiteral("spammer@bad.example");
inline const QString kBlockWord = QStringLiteral("카지노");  // subject of blocked mail
inline const QString kPassWord = QStringLiteral("회의록");   // subject of passed mail
inline const QString kSpamFolder = QStringLiteral("[펠로린함]");
// Subject word of the online rule of the highest grade.
inline const QString kHighGradeWord = QStringLiteral("고등급차단어");

class Home {
public:
    Home();
    // A home in a new directory under `parent` (a small file system, say).
    explicit Home(const QString& parent);
    QString path() const { return dir_.path(); }
    QString appDir() const { return path() + QStringLiteral("/app"); }
    QString file(const QString& name) const { return appDir() + QLatin1Char('/') + name; }
    // A Maildir folder of the profile's store ("받은 편지함", "[펠로린함]").
    QString folder(const QString& name) const;
    QString inbox() const;
    QString profileDatabase() const;

    // Runs the delivery script in another process and waits for it;
    // startDelivery leaves it running (the caller owns and waits for it).
    void deliver(int count, const QString& from, const QString& subject, const QString& idPrefix,
                 double spreadSeconds = 0) const;
    // `sync` false skips the deliverer's flush to disk, for a burst faster
    // than the add-in judges.
    QProcess* startDelivery(int count, const QString& from, const QString& subject,
                            const QString& idPrefix, double spreadSeconds, bool sync = true) const;

    // Message-ID -> the folders whose cur/ or new/ hold a file with it.
    std::map<QString, QStringList> messageLocations() const;
    // True when each mail of `ids` lies in the folder `name`, and there alone.
    bool allIn(const QStringList& ids, const QString& name) const;
    // Rows of the profile with the checked mark, and all rows.
    int checkedCount() const;
    int messageCount() const;
    // Files of the rows without the mark, for a failure's message.
    QStringList uncheckedFiles() const;

    // The hit counters in the saved lists.
    int spammerCountOnDisk() const;
    QByteArray blackBytes;   // "black.dat" as written before the run
    QByteArray onlineBytes;  // "online.dat" as written before the run

private:
    QTemporaryDir dir_;
};

// A mail's Message-ID as the script writes it; those of mails 1 to `count`.
QString messageId(const QString& prefix, int n);
QStringList messageIds(const QString& prefix, int count);

// The highest resident size of a process so far (VmHWM), in bytes; -1 when
// it cannot be read.
qint64 peakResident(qint64 pid);

// How the mail-client program is started on a home, headless, as its own
// process.
struct ClientStart {
    QStringList extraArguments;
    // Runs in the child before the program does (resource limits).
    std::function<void()> childSetUp;
    // Its standard error is kept for the test to read, not passed on.
    bool keepErrors = false;
};
std::unique_ptr<QProcess> startClientProcess(const Home& home, const ClientStart& how = {});
// Stops it as a session's end does (SIGTERM): true when it quit by itself
// with status 0.
bool stopClientProcess(QProcess& client);

// Starts the program with its data (heap and private mappings) capped at
// `dataCap` bytes, so that a client that reads a huge file whole fails
// within it instead of taking the machine's memory (no cap under
// AddressSanitizer, whose shadow memory counts as data).
std::unique_ptr<QProcess> startCappedClient(const Home& home, qint64 dataCap);
// Delivers three mails of the spammer ("before") and waits up to `waitMs`
// until they are judged, when the client has loaded all it needs: its peak
// resident size then, which a memory test measures its growth from; -1 when
// they were not judged.
qint64 peakAfterMailsBefore(const Home& home, QProcess& client, int waitMs);

}  // namespace e2e

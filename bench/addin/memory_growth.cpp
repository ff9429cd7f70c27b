// addin_memory_bench: resident memory of the running mail-client program
// (headless, in this process) as the add-in judges a long stream of mail.
// Mail arrives in rounds (half from a listed spammer, moved to the spam
// folder; half plain, left in the Inbox); once a round is judged its files are
// deleted, as a user empties folders, so what stays in memory is only what the
// program keeps per judged mail. Prints the resident size after 1,000, 10,000
// and 100,000 mails (and on the way) and the growth per mail after the first
// thousand.
//   addin_memory_bench [TOTAL [ROUND [windows]]]   (windows: with the explorer
//   window and its message list, on the offscreen platform)
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTreeWidget>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "e2e_home.h"
#include "mailclient/app/client_program.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"

namespace {

constexpr int kWaitMs = 600000;

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Removes every message file of a Maildir folder.
void emptyFolder(const QString& maildir) {
    for (const char* sub : {"new", "cur"}) {
        QDir dir(maildir + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& name : dir.entryList(QDir::Files)) dir.remove(name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int round = std::max(2, argc > 2 ? std::atoi(argv[2]) : 1000);

    e2e::Home home;
    gui::ScriptedMessageBoxes boxes;
    mailclient::app::ClientOptions options;
    options.home = home.path();
    const bool windows = argc > 3 && std::strcmp(argv[3], "windows") == 0;
    options.headless = !windows;
    mailclient::app::ClientProgram program(options, windows);
    if (!program.start()) return 1;
    if (!QTest::qWaitFor([] { return host::MainAddIn && host::MainAddIn->isStarted(); }, kWaitMs))
        return 1;
    QTest::qWait(1500);  // past the start-up scan

    // Every verdict adds a row at the top of the check log.
    long judged = 0;
    QTreeWidget* log = gui::Load<forms::FilterResultForm>()->ResultListView();
    QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, log,
                     [&](const QModelIndex& parent, int first, int last) {
                         if (!parent.isValid()) judged += last - first + 1;
                     });

    const std::set<long> marks{1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000};
    const long startKb = residentKb();
    long afterFirstThousandKb = 0;
    std::printf("start              %8ld kB\n", startKb);
    for (long done = 0, n = 0; done < total; ++n) {
        const int spam = round / 2, plain = round - spam;
        const QString prefix = QStringLiteral("r%1").arg(n);
        std::unique_ptr<QProcess> spammer(home.startDelivery(
            spam, e2e::kSpammer, QStringLiteral("offer"), prefix + QStringLiteral("s"), 0, false));
        std::unique_ptr<QProcess> friendly(
            home.startDelivery(plain, QStringLiteral("someone@example.net"),
                               QStringLiteral("hello"), prefix + QStringLiteral("p"), 0, false));
        const long want = done + round;
        if (!QTest::qWaitFor([&] { return judged >= want; }, kWaitMs)) {
            std::printf("only %ld of %ld mails judged\n", judged, want);
            return 1;
        }
        spammer->waitForFinished(kWaitMs);
        friendly->waitForFinished(kWaitMs);
        done = want;
        emptyFolder(home.inbox());
        emptyFolder(home.folder(e2e::kSpamFolder));
        QTest::qWait(200);  // the client notices the removals
        const long kb = residentKb();
        if (done == 1000) afterFirstThousandKb = kb;
        if (marks.count(done) || done >= total) {
            std::printf("after %7ld mails %8ld kB", done, kb);
            if (afterFirstThousandKb && done > 1000)
                std::printf("  %+7.1f kB since 1,000 (%.3f kB per mail)",
                            double(kb - afterFirstThousandKb),
                            double(kb - afterFirstThousandKb) / double(done - 1000));
            std::printf("\n");
        }
    }
    program.shutdown();
    return 0;
}

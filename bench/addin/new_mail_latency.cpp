// addin_latency_bench: delivery-to-verdict latency and throughput of the
// add-in inside the running mail-client program (headless, in this process).
// Another process delivers mail into the Inbox (tmp/, then rename into new/)
// and notes the moment of each rename; the verdict's moment is when the mail
// reaches the top of the check log. Reported:
//   idle   mails delivered one at a time, each after the previous verdict
//          (the filter timer's 500 ms is part of it)
//   burst  1,000 mails delivered as fast as a delivery agent writes them
//          (each flushed to disk): latency, and mails per second from the
//          first delivery to the last verdict
//   fast   the same without the flush, so delivery outruns the add-in
//   addin_latency_bench [BURST_COUNT [IDLE_COUNT]]
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "e2e_home.h"
#include "mailclient/app/client_program.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"

namespace {

constexpr int kSubjectColumn = 2;
constexpr int kWaitMs = 600000;

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Verdict moments by the mail's number in its subject "<word> N".
class VerdictClock {
public:
    explicit VerdictClock(QTreeWidget* log) : log_(log) {
        QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, log,
                         [this](const QModelIndex& parent, int first) {
                             if (parent.isValid() || first != 0) return;
                             const QString subject = log_->topLevelItem(0)->text(kSubjectColumn);
                             const QString word = subject.section(QLatin1Char(' '), 0, 0);
                             const int n = subject.section(QLatin1Char(' '), -1).toInt();
                             at_[word][n] = monotonicNs();
                         });
    }
    std::map<int, int64_t>& of(const QString& word) { return at_[word]; }

private:
    QTreeWidget* log_;
    std::map<QString, std::map<int, int64_t>> at_;
};

std::map<int, int64_t> readTimes(const QString& path) {
    std::map<int, int64_t> times;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return times;
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        if (parts.size() == 2) times[parts[0].toInt()] = parts[1].toLongLong();
    }
    return times;
}

void report(const char* name, const std::map<int, int64_t>& delivered,
            const std::map<int, int64_t>& judged, bool rate) {
    std::vector<double> latencies;
    int64_t first = INT64_MAX, last = 0;
    for (const auto& [n, at] : delivered) {
        auto it = judged.find(n);
        if (it == judged.end()) {
            std::printf("%s %d: no verdict\n", name, n);
            continue;
        }
        latencies.push_back(double(it->second - at) / 1e6);
        first = std::min(first, at);
        last = std::max(last, it->second);
    }
    const double seconds = double(last - first) / 1e9;
    std::printf("%-6s mails %4zu/%-4zu  latency median %7.1f ms  p99 %7.1f ms  max %7.1f ms", name,
                latencies.size(), delivered.size(), percentile(latencies, 0.5),
                percentile(latencies, 0.99), percentile(latencies, 1.0));
    if (rate && seconds > 0 && !delivered.empty()) {
        const double delivering =
            double(delivered.rbegin()->second - delivered.begin()->second) / 1e9;
        std::printf("  %6.1f mails/s (delivered in %.2f s, judged by %.2f s)",
                    double(latencies.size()) / seconds, delivering, seconds);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int burst = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int idle = argc > 2 ? std::atoi(argv[2]) : 20;

    e2e::Home home;
    gui::ScriptedMessageBoxes boxes;
    mailclient::app::ClientOptions options;
    options.home = home.path();
    options.headless = true;
    mailclient::app::ClientProgram program(options, false);
    if (!program.start()) return 1;
    if (!QTest::qWaitFor([] { return host::MainAddIn && host::MainAddIn->isStarted(); }, kWaitMs))
        return 1;
    QTest::qWait(1500);  // past the start-up scan
    VerdictClock clock(gui::Load<forms::FilterResultForm>()->ResultListView());
    const QString times = home.path() + QStringLiteral("/times.txt");

    // Runs the deliverer in another process; its times file notes each rename.
    auto deliver = [&](int count, const QString& word, const QString& timesFile, bool sync = true) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!sync) environment.insert(QStringLiteral("DELIVER_NO_FSYNC"), QStringLiteral("1"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(DELIVER_SCRIPT), home.inbox(), QString::number(count),
             QStringLiteral("someone@example.net"), word, word, QStringLiteral("0"), timesFile});
        return process;
    };

    // Idle: one mail at a time, each with its own subject word.
    std::map<int, int64_t> idleDelivered, idleJudged;
    for (int n = 1; n <= idle; ++n) {
        const QString word = QStringLiteral("idle%1").arg(n);
        const QString timesFile = times + word;
        auto process = deliver(1, word, timesFile);
        process->waitForFinished(kWaitMs);
        QTest::qWaitFor([&] { return !clock.of(word).empty(); }, kWaitMs);
        idleDelivered[n] = readTimes(timesFile)[1];
        idleJudged[n] = clock.of(word)[1];
        QTest::qWait(100);
    }
    report("idle", idleDelivered, idleJudged, false);

    // Bursts: as a delivery agent writes (each file flushed to disk), and
    // without the flush, faster than the add-in judges.
    for (const bool sync : {true, false}) {
        const QString word = sync ? QStringLiteral("burst") : QStringLiteral("fast");
        const QString timesFile = times + word;
        auto process = deliver(burst, word, timesFile, sync);
        QTest::qWaitFor([&] { return clock.of(word).size() >= size_t(burst); }, 60000);
        process->waitForFinished(kWaitMs);
        report(sync ? "burst" : "fast", readTimes(timesFile), clock.of(word), true);
    }
    program.shutdown();
    return 0;
}

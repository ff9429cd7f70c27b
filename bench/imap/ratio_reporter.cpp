/*
 * Collects each run's figures as Google Benchmark reports them, then prints them side by side once
 * the console output is finished. ReportRuns splits a run name at its first '/': runs of ours_,
 * peer_ or second_ go into figures_ under the rest of the name, kept in order_ as first seen, and
 * every other run goes into others_ under its whole name. Median aggregates set the medians
 * directly. Plain repetitions are stored, and PrintTable works out their medians only where no
 * aggregate supplied one.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace imap_bench {
namespace {

constexpr double kMissing = RatioReporter::kMissing;

// Takes a copy because it sorts. For example, {3, 1, 2} gives 2, and {4, 1, 3, 2} gives (2 + 3) /
// 2 = 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return kMissing;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Converts the adjusted real time to milliseconds; for example, 2500000 in nanoseconds gives 2.5.
double Milliseconds(const benchmark::BenchmarkReporter::Run& run) {
    const double value = run.GetAdjustedRealTime();
    switch (run.time_unit) {
        case benchmark::kNanosecond:
            return value / 1e6;
        case benchmark::kMicrosecond:
            return value / 1e3;
        case benchmark::kMillisecond:
            return value;
        case benchmark::kSecond:
            return value * 1e3;
    }
    // A unit not listed above passes through unscaled.
    return value;
}

std::string Cell(double value) {
    if (value == kMissing) return "-";
    char text[32];
    // Values below 1 keep three decimals, so 0.0421 prints as "0.042" and 12.3456 as "12.35".
    std::snprintf(text, sizeof text, value < 1 ? "%.3f" : "%.2f", value);
    return text;
}

std::string Ratio(double ours, double peer) {
    // peer <= 0 catches kMissing, which is negative, and a zero peer, so there is never a division
    // by zero. A negative ours other than kMissing still yields a ratio.
    if (ours == kMissing || peer <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ours / peer);
    return text;
}

}  // namespace

RatioReporter::RatioReporter(std::string ours, std::string peer, std::string second)
    : ours_(std::move(ours)), peer_(std::move(peer)), second_(std::move(second)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const std::string name = run.run_name.str();
        const std::size_t slash = name.find('/');
        const std::string server = slash == std::string::npos ? "" : name.substr(0, slash);
        Figures* figures;
        if (server == ours_ || server == peer_ || (!second_.empty() && server == second_)) {
            const std::string which = name.substr(slash + 1);
            if (std::find(order_.begin(), order_.end(), which) == order_.end())
                order_.push_back(which);
            figures = &figures_[which][server];
        } else {
            figures = &others_[name];
        }
        const auto work = run.counters.find("server_ms");
        const auto command = run.counters.find("command_ms");
        // A "command_ms" counter, when present, takes the place of the run's own time.
        const double total =
            command == run.counters.end() ? Milliseconds(run) : command->second.value;
        const auto pauses = run.counters.find("pauses");
        const auto cpu = run.counters.find("cpu_ms");
        if (run.run_type == Run::RT_Aggregate) {
            // Only the median aggregate is used; mean, stddev and other aggregates are ignored.
            if (run.aggregate_name != "median") continue;
            if (pauses != run.counters.end()) figures->pauses = pauses->second.value;
            figures->medianTotal = total;
            // Without a "server_ms" counter, the work equals the whole time.
            figures->medianWork = work == run.counters.end() ? total : work->second.value;
            if (cpu != run.counters.end()) figures->medianCpu = cpu->second.value;
        } else {
            if (pauses != run.counters.end()) figures->pauses = pauses->second.value;
            figures->total.push_back(total);
            figures->work.push_back(work == run.counters.end() ? total : work->second.value);
            if (cpu != run.counters.end()) figures->cpu.push_back(cpu->second.value);
        }
    }
    // Passes the runs on so the usual console lines still appear.
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    // The console output is finished first, so the table prints below it.
    ConsoleReporter::Finalize();
    PrintTable();
}

void RatioReporter::PrintTable() {
    // Fills each median that is still kMissing from the stored repetitions. With none stored,
    // Median returns kMissing again.
    auto settle = [](Figures& f) {
        if (f.medianTotal == kMissing) f.medianTotal = Median(f.total);
        if (f.medianWork == kMissing) f.medianWork = Median(f.work);
        if (f.medianCpu == kMissing) f.medianCpu = Median(f.cpu);
    };
    for (auto& [name, figures] : others_) settle(figures);
    // The pause's own duration comes from the SleepPause case, which has no server part and so
    // lives in others_.
    const auto pause = others_.find("SleepPause/real_time");
    const double pauseMs = pause == others_.end() ? kMissing : pause->second.medianTotal;
    std::FILE* out = stdout;
    std::fprintf(out,
                 "\nMedians in ms per command (per iteration for StoreFlags: +FLAGS then -FLAGS);\n"
                 "\"work\" is the time less the server's designed pauses (10 ms each),\n"
                 "\"lesspause\" the time less the pauses as long as SleepPause measured them.\n");
    std::fprintf(out, "%-40s %9s %9s %9s %9s %9s %9s %9s", "case", ours_.c_str(), "work",
                 "lesspause", peer_.c_str(), "all/peer", "work/peer", "less/peer");
    if (!second_.empty())
        std::fprintf(out, " %12s %9s %9s", second_.c_str(), "work/2nd", "less/2nd");
    std::fprintf(out, "\n");
    for (const std::string& which : order_) {
        Figures& ours = figures_[which][ours_];
        Figures& peer = figures_[which][peer_];
        // operator[] creates an empty Figures when a server had no run of this case; its medians
        // stay kMissing and print as "-".
        Figures& second = figures_[which][second_];
        settle(ours);
        settle(peer);
        settle(second);
        // Below zero when the pause measured longer than a command took:
        // the machine's noise is larger than the server's work then.
        const double lessPause = pauseMs == kMissing || ours.medianTotal == kMissing
                                     ? kMissing
                                     : ours.medianTotal - ours.pauses * pauseMs;
        std::fprintf(out, "%-40s %9s %9s %9s %9s %9s %9s %9s", which.c_str(),
                     Cell(ours.medianTotal).c_str(), Cell(ours.medianWork).c_str(),
                     Cell(lessPause).c_str(), Cell(peer.medianWork).c_str(),
                     Ratio(ours.medianTotal, peer.medianWork).c_str(),
                     Ratio(ours.medianWork, peer.medianWork).c_str(),
                     Ratio(lessPause, peer.medianWork).c_str());
        if (!second_.empty())
            std::fprintf(out, " %12s %9s %9s", Cell(second.medianWork).c_str(),
                         Ratio(ours.medianWork, second.medianWork).c_str(),
                         Ratio(lessPause, second.medianWork).c_str());
        std::fprintf(out, "\n");
    }
    for (auto& [name, figures] : others_)
        std::fprintf(out, "%-40s %9s\n", name.c_str(), Cell(figures.medianTotal).c_str());

    // The processor time of taking the pause itself, as SleepPause measured it.
    const double pauseCpu = pause == others_.end() ? kMissing : pause->second.medianCpu;
    std::fprintf(out,
                 "\nProcessor time per command, medians in ms (\"lesspause\": less what taking\n"
                 "the pauses costs, %s ms each as SleepPause measured it):\n"
                 "%-40s %9s %9s %9s %9s %9s",
                 Cell(pauseCpu).c_str(), "case", ours_.c_str(), "lesspause", peer_.c_str(),
                 "ours/peer", "less/peer");
    if (!second_.empty())
        std::fprintf(out, " %12s %9s %9s", second_.c_str(), "ours/2nd", "less/2nd");
    std::fprintf(out, "\n");
    for (const std::string& which : order_) {
        Figures& ours = figures_[which][ours_];
        Figures& peer = figures_[which][peer_];
        Figures& second = figures_[which][second_];
        // Cases that reported no "cpu_ms" get no row in the processor-time table.
        if (ours.medianCpu == kMissing) continue;
        const double lessPause =
            pauseCpu == kMissing ? kMissing : ours.medianCpu - ours.pauses * pauseCpu;
        std::fprintf(out, "%-40s %9s %9s %9s %9s %9s", which.c_str(), Cell(ours.medianCpu).c_str(),
                     Cell(lessPause).c_str(), Cell(peer.medianCpu).c_str(),
                     Ratio(ours.medianCpu, peer.medianCpu).c_str(),
                     Ratio(lessPause, peer.medianCpu).c_str());
        if (!second_.empty())
            std::fprintf(out, " %12s %9s %9s", Cell(second.medianCpu).c_str(),
                         Ratio(ours.medianCpu, second.medianCpu).c_str(),
                         Ratio(lessPause, second.medianCpu).c_str());
        std::fprintf(out, "\n");
    }
    // Cases of no server pair (the pause alone, the bare paused answer).
    for (auto& [name, figures] : others_)
        if (figures.medianCpu != kMissing)
            std::fprintf(out, "%-40s %9s\n", name.c_str(), Cell(figures.medianCpu).c_str());
    // Flushed so the table is not held in the buffer.
    std::fflush(out);
}

}  // namespace imap_bench

// Console output of Google Benchmark, then a table that puts each case of
// the server under test beside the same case of the peer: the median time
// per command as the client sees it (the "command_ms" counter, else the
// case's time), the server's own work (that time less the server's designed
// pauses, the "server_ms" counter), the time less the pauses as measured
// by the "SleepPause" case, and their ratios (to a second peer as well,
// when one is named); then the processor time per command where the cases
// measured it (the "cpu_ms" counter), those of no server pair at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace imap_bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Case names are "<server>/<case>..."; `ours` and `peer` name the two,
    // `second` (when not empty) a second peer given in columns of its own.
    RatioReporter(std::string ours, std::string peer, std::string second = {});

    static constexpr double kMissing = -1e300;  // a figure not known

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Figures {
        std::vector<double> total, work, cpu;  // ms per iteration, one per repetition
        double medianTotal = kMissing, medianWork = kMissing, medianCpu = kMissing;
        double pauses = 0;  // the server's designed pauses per iteration
    };
    void PrintTable();

    std::string ours_, peer_, second_;
    std::vector<std::string> order_;                                 // case names, first seen first
    std::map<std::string, std::map<std::string, Figures>> figures_;  // case -> server
    std::map<std::string, Figures> others_;                          // names without a server part
};

}  // namespace imap_bench

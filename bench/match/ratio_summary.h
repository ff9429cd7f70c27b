// A console reporter that also remembers each benchmark's CPU time per
// iteration (the median over repetitions) and, after the run, prints one
// line per case: the library's matcher compiled once and as called beside
// PCRE2, PCRE2 JIT and RE2, with the ratios to RE2.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioSummaryReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& reports) override;
    // Writes the table of cases to stdout.
    void printSummary() const;

private:
    struct Figure {
        std::vector<double> cpuNs;  // one per repetition
        double hits = -1;
    };
    using Engines = std::map<std::string, Figure>;  // "RegExpCompiledOnce", "Re2", ...

    static double milliseconds(const Engines& engines, const char* engine);

    std::map<std::string, Engines> cases_;
    std::vector<std::string> order_;  // cases in the order they first ran
};

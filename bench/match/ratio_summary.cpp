/*
 * Gathers each benchmark's per-iteration CPU time by case and engine while the console reporter
 * prints as usual, then prints one table row per case. ReportRuns splits a name such as "Re2/word"
 * at its first slash into engine "Re2" and case "word", keeping cases in first-seen order.
 * printSummary takes each engine's median in milliseconds and divides the compiled-once and
 * as-called figures by RE2's. Absent figures print as a dash.
 */
#include "ratio_summary.h"

#include <algorithm>
#include <cstdio>

namespace {

// Sorts a copy; an even count averages the middle pair, so {3,1,4,2} gives 2.5. milliseconds
// returns early for an empty list, so it never reaches here.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A negative value marks a figure that is absent.
std::string cell(double value) {
    char out[32];
    if (value < 0)
        std::snprintf(out, sizeof out, "%10s", "-");
    else
        std::snprintf(out, sizeof out, "%10.1f", value);
    return out;
}

// Absent value or a non-positive peer prints a dash; 30 ms against 12 ms prints 2.50x.
std::string ratio(double value, double peer) {
    char out[32];
    if (value < 0 || peer <= 0)
        std::snprintf(out, sizeof out, "%9s", "-");
    else
        std::snprintf(out, sizeof out, "%8.2fx", value / peer);
    return out;
}

}  // namespace

void RatioSummaryReporter::ReportRuns(const std::vector<Run>& reports) {
    benchmark::ConsoleReporter::ReportRuns(reports);
    // Names are "<engine>/<case>". Repetitions (interleaved or not) are
    // gathered here; the median is taken when printing.
    for (const Run& run : reports) {
        // Aggregate rows (mean, median, deviation) and failed runs are skipped, so the median is
        // computed here from plain iterations only.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        const std::string& name = run.run_name.function_name;
        const size_t slash = name.find('/');
        if (slash == std::string::npos) continue;
        const std::string kase = name.substr(slash + 1);
        if (cases_.find(kase) == cases_.end()) order_.push_back(kase);
        Figure& figure = cases_[kase][name.substr(0, slash)];
        figure.cpuNs.push_back(run.GetAdjustedCPUTime());
        const auto hits = run.counters.find("hits");
        // Only the last repetition's hit count is kept, as each run reports the same pass.
        if (hits != run.counters.end()) figure.hits = hits->second.value;
    }
}

double RatioSummaryReporter::milliseconds(const Engines& engines, const char* engine) {
    const auto found = engines.find(engine);
    if (found == engines.end() || found->second.cpuNs.empty()) return -1;
    return median(found->second.cpuNs) / 1e6;
}

void RatioSummaryReporter::printSummary() const {
    std::printf(
        "\nCPU ms per pass over the corpus lines (median of repetitions); "
        "ratio = time / RE2's time\n");
    std::printf("%-12s %10s %10s %10s %10s %10s %9s %9s  %s\n", "case", "compiled1x", "as-called",
                "PCRE2", "PCRE2-JIT", "RE2", "once/RE2", "call/RE2", "hits (ours/RE2)");
    for (const std::string& kase : order_) {
        const Engines& engines = cases_.at(kase);
        const double once = milliseconds(engines, "RegExpCompiledOnce");
        const double called = milliseconds(engines, "RegularExpression");
        const double re2 = milliseconds(engines, "Re2");
        // Rows with neither library figure are left out of the table.
        if (once < 0 && called < 0) continue;
        std::string hits = "-";
        const auto mine = engines.find("RegExpCompiledOnce");
        const auto theirs = engines.find("Re2");
        if (mine != engines.end() && theirs != engines.end()) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.0f/%.0f", mine->second.hits,
                          theirs->second.hits);
            hits = buffer;
        }
        std::printf("%-12s %s %s %s %s %s %s %s  %s\n", kase.c_str(), cell(once).c_str(),
                    cell(called).c_str(), cell(milliseconds(engines, "Pcre2")).c_str(),
                    cell(milliseconds(engines, "Pcre2Jit")).c_str(), cell(re2).c_str(),
                    ratio(once, re2).c_str(), ratio(called, re2).c_str(), hits.c_str());
    }
}

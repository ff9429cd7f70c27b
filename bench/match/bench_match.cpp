// Matching throughput over the corpus lines: the library's exports (which
// take the pattern text on every call, as callers use them), its
// regular-expression object compiled once, PCRE2 interpreted and JIT, RE2.
// PCRE2 and RE2 work on bytes (no UTF), like the library.
#include <benchmark/benchmark.h>
#include <pcre2.h>
#include <re2/re2.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/match/regexp.h"
#include "corpus_lines.h"
#include "platform/core/codepage.h"
#include "ratio_summary.h"

namespace {

// Match data for the whole match and nine groups, like the library's table.
constexpr uint32_t kCaptureVectorPairs = 10;

// name becomes the case part of "<engine>/<case>" benchmark names, and pattern holds the raw bytes
// handed to every engine.
struct Rule {
    std::string name;
    std::string pattern;  // CP949
};

// Builds a fresh list on each call. registerAll calls it twice and relies on the same order both
// times.
std::vector<Rule> rules() {
    using platform::codepage::utf8ToCp949;
    return {
        {"word", "viagra"},
        {"alternation", "(free|money|viagra|casino|winner|unsubscribe)"},
        {"korean", utf8ToCp949("광고")},
        {"korean_alt", utf8ToCp949("(광고|무료|수신거부)")},
        {"address", "[a-z0-9._-]+@[a-z0-9.-]+\\.[a-z]+"},
        {"anchored", "^Subject: .*[Ff]ree"},
    };
}

// An empty line list is how a missing corpus shows, and the case is then skipped rather than
// timed.
bool haveCorpus(benchmark::State& state) {
    if (!corpusLines().lines.empty()) return true;
    state.SkipWithError("SpamAssassin corpus missing (scripts/install-deps installs it)");
    return false;
}

// Bytes and items scale with the iteration count: 3 passes over a 2,000,000-byte corpus report
// 6,000,000 bytes. hits is the count of a single pass, because each pass resets it.
void finish(benchmark::State& state, int64_t hits) {
    const auto& corpus = corpusLines();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corpus.lines.size()));
    state.counters["hits"] = static_cast<double>(hits);
}

// The pattern text goes to the export on every line, so any per-call preparation of it is inside
// the timing; the return value is added as is.
void BM_RegularExpression(benchmark::State& state, std::string pattern) {
    if (!haveCorpus(state)) return;
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& line : corpusLines().lines)
            hits += RegularExpression(line.c_str(), pattern.c_str());
    }
    finish(state, hits);
}

// CompareData takes mutable char pointers, so the pattern is copied once into a buffer outside the
// loop.
void BM_CompareDataMode4(benchmark::State& state, std::string pattern) {
    if (!haveCorpus(state)) return;
    int64_t hits = 0;
    std::string buffer = pattern;
    for (auto _ : state) {
        hits = 0;
        for (const auto& line : corpusLines().lines) {
            hits += CompareData(const_cast<char*>(line.c_str()), buffer.data(), 4);
        }
    }
    finish(state, hits);
}

// Mode 1 lowers both buffers, so each line is copied first.
void BM_CompareDataMode1(benchmark::State& state, std::string pattern) {
    if (!haveCorpus(state)) return;
    int64_t hits = 0;
    std::string text;
    std::string lowered;
    for (auto _ : state) {
        hits = 0;
        for (const auto& line : corpusLines().lines) {
            // Both copies are inside the timed loop, so their cost is part of this figure.
            text = line;
            lowered = pattern;
            hits += CompareData(text.data(), lowered.data(), 1);
        }
    }
    finish(state, hits);
}

void BM_RegExpCompiledOnce(benchmark::State& state, std::string pattern) {
    if (!haveCorpus(state)) return;
    pelorin::match::RegExp re;
    // A refused pattern skips the case instead of timing searches that cannot match.
    if (!re.Compile(pattern.c_str())) {
        state.SkipWithError("pattern refused");
        return;
    }
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        // Search reports no match with a negative value, so >= 0 counts one hit per matching line.
        for (const auto& line : corpusLines().lines) hits += re.Search(line.c_str()) >= 0;
    }
    finish(state, hits);
}

// Every rule against each line in turn, as a rule list checks a mail: the
// export with the patterns passed on every call, then the same patterns
// compiled once into their own objects. Their ratio is the cost of passing
// the pattern text instead of a compiled pattern.
void BM_AllRulesAsCalled(benchmark::State& state) {
    if (!haveCorpus(state)) return;
    const std::vector<Rule> all = rules();
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& line : corpusLines().lines)
            for (const Rule& rule : all)
                hits += RegularExpression(line.c_str(), rule.pattern.c_str());
    }
    finish(state, hits);
}

void BM_AllRulesCompiledOnce(benchmark::State& state) {
    if (!haveCorpus(state)) return;
    std::vector<std::unique_ptr<pelorin::match::RegExp>> compiled;
    for (const Rule& rule : rules()) {
        compiled.push_back(std::make_unique<pelorin::match::RegExp>());
        compiled.back()->Compile(rule.pattern.c_str());
    }
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& line : corpusLines().lines)
            for (auto& re : compiled) hits += re->Search(line.c_str()) >= 0;
    }
    finish(state, hits);
}

using Pcre2Code = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;

// Every pattern in turn against each line, as BM_AllRulesCompiledOnce does;
// a single case is a list of one.
void BM_Pcre2(benchmark::State& state, std::vector<std::string> patterns, bool jit,
              uint32_t options) {
    if (!haveCorpus(state)) return;
    std::vector<Pcre2Code> codes;
    for (const std::string& pattern : patterns) {
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        // The length is passed explicitly; options 0 leaves UTF off, so patterns and lines are
        // matched as bytes.
        codes.emplace_back(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()),
                                         pattern.size(), options, &error, &errorOffset, nullptr),
                           pcre2_code_free);
        // A failed compile or JIT compile skips the whole case, and codes already built are freed
        // by their deleters.
        if (!codes.back() ||
            (jit && pcre2_jit_compile(codes.back().get(), PCRE2_JIT_COMPLETE) != 0)) {
            state.SkipWithError("PCRE2 compile failed");
            return;
        }
    }
    // One match-data block is created outside the timed loop and shared by every pattern and line.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create(kCaptureVectorPairs, nullptr), pcre2_match_data_free);
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& line : corpusLines().lines) {
            const auto* subject = reinterpret_cast<PCRE2_SPTR>(line.data());
            for (const Pcre2Code& code : codes) {
                const int rc =
                    jit ? pcre2_jit_match(code.get(), subject, line.size(), 0, 0, match.get(),
                                          nullptr)
                        : pcre2_match(code.get(), subject, line.size(), 0, 0, match.get(), nullptr);
                // A return of 0 still means a match whose groups did not fit, so >= 0 counts it;
                // errors count as no match.
                hits += rc >= 0;
            }
        }
    }
    finish(state, hits);
}

void BM_Re2(benchmark::State& state, std::vector<std::string> patterns, bool caseless) {
    if (!haveCorpus(state)) return;
    // Latin1 makes RE2 treat each byte as one character, so CP949 bytes match without UTF-8
    // decoding.
    RE2::Options options(RE2::Latin1);
    options.set_case_sensitive(!caseless);
    options.set_log_errors(false);
    // one_line only takes effect in posix_syntax mode; perl_classes keeps \d, \s and \w available
    // under it.
    options.set_posix_syntax(true);
    options.set_perl_classes(true);
    options.set_one_line(true);  // ^ and $ at the line's ends, as in the library
    std::vector<std::unique_ptr<RE2>> compiled;
    for (const std::string& pattern : patterns) {
        compiled.push_back(std::make_unique<RE2>(pattern, options));
        if (!compiled.back()->ok()) {
            state.SkipWithError("RE2 compile failed");
            return;
        }
    }
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& line : corpusLines().lines)
            for (const auto& re : compiled) hits += RE2::PartialMatch(line, *re);
    }
    finish(state, hits);
}

// Every name is "<engine>/<case>", split at the first slash by the summary reporter. The shared
// case names put all engines for one rule in one row.
void registerAll() {
    for (const Rule& rule : rules()) {
        const std::string& p = rule.pattern;
        benchmark::RegisterBenchmark(("RegularExpression/" + rule.name).c_str(),
                                     BM_RegularExpression, p);
        benchmark::RegisterBenchmark(("CompareData4/" + rule.name).c_str(), BM_CompareDataMode4, p);
        benchmark::RegisterBenchmark(("RegExpCompiledOnce/" + rule.name).c_str(),
                                     BM_RegExpCompiledOnce, p);
        // A list of one lets BM_Pcre2 and BM_Re2 run a single rule through the same loop as
        // all_rules. RegisterBenchmark keeps copies of the extra arguments, so the temporary rules
        // list may go away afterwards.
        const std::vector<std::string> one{p};
        benchmark::RegisterBenchmark(("Pcre2/" + rule.name).c_str(), BM_Pcre2, one, false, 0u);
        benchmark::RegisterBenchmark(("Pcre2Jit/" + rule.name).c_str(), BM_Pcre2, one, true, 0u);
        benchmark::RegisterBenchmark(("Re2/" + rule.name).c_str(), BM_Re2, one, false);
    }
    std::vector<std::string> patterns;
    for (const Rule& rule : rules()) patterns.push_back(rule.pattern);
    benchmark::RegisterBenchmark("RegularExpression/all_rules", BM_AllRulesAsCalled);
    benchmark::RegisterBenchmark("RegExpCompiledOnce/all_rules", BM_AllRulesCompiledOnce);
    benchmark::RegisterBenchmark("Pcre2/all_rules", BM_Pcre2, patterns, false, 0u);
    benchmark::RegisterBenchmark("Pcre2Jit/all_rules", BM_Pcre2, patterns, true, 0u);
    benchmark::RegisterBenchmark("Re2/all_rules", BM_Re2, patterns, false);
    // Case-insensitive substring: CompareData mode 1 against caseless matchers.
    const std::vector<std::string> word{"Unsubscribe"};
    // These cases have no compiled-once or as-called figures, so the summary table leaves them out
    // and they appear only in the console output.
    benchmark::RegisterBenchmark("CompareData1/contains", BM_CompareDataMode1, word.front());
    benchmark::RegisterBenchmark("Pcre2Jit/contains_caseless", BM_Pcre2, word, true,
                                 uint32_t{PCRE2_CASELESS});
    benchmark::RegisterBenchmark("Re2/contains_caseless", BM_Re2, word, true);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; anything left over is reported and ends the run with
    // status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // A missing corpus is not treated as a failure: the program explains and exits with 0 before
    // registering anything.
    if (corpusLines().lines.empty()) {
        std::fprintf(stderr,
                     "bench_match: SpamAssassin corpus missing, nothing to measure "
                     "(scripts/install-deps installs it)\n");
        return 0;
    }
    registerAll();
    // Every case's figures side by side with the ratio to RE2, after the run.
    RatioSummaryReporter reporter(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Color
                                                             : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow RunSpecifiedBenchmarks, since the table is built from the runs the reporter
    // collected.
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}

// The IMAP server beside Dovecot, both serving the same 1,000 corpus messages
// (INBOX; "Quarter" holds the first 250) on 127.0.0.1, driven by the same
// client, one case of each server after the other (repetitions interleaved):
// - FetchHeaders / FetchBodies: "FETCH 1:*" of every header or whole
//   message, the folder in one answer (bodies also with 8 clients at once);
// - StoreFlags: "STORE 1:* +FLAGS (\Seen)" then "-FLAGS" at two folder sizes
//   (250 and 1,000), so that a cost growing faster than the folder shows;
// - MessageNoop / MessageFetchHeader / MessageFetchBody / MessageStore: one
//   command per message, going through the folder;
// - AppendInto: one APPEND after another into a folder of 1,000 and one of
//   10,000 messages while INBOX is selected (what an APPEND costs should
//   not grow with the folder); what they added goes again after each run;
// - StoreUnflag: "STORE 1:* -FLAGS (\Flagged)" on 10,000 flagged messages
//   (only that command is timed; setting the flag again is not).
// Our session pauses 10 ms after every command line it receives (by design);
// SleepPause measures that pause as the session takes it, and the table's
// "lesspause" column subtracts its median instead of 10 ms;
// the "command_ms" counter is each command's time as its client sees it
// (with 8 clients: each client's, while the others run), "server_ms" and the
// "work" column that time less the pause; "cpu_ms" is the processor time the
// server spent per command (its threads and processes, the client's thread
// left out), free of the pause and of wake-up delays. The tables at the end
// give medians and ratios to Dovecot. PausedAnswer/MessageNoop runs the NOOP
// case against a bare loopback server that only reads the line, takes the
// same pause and writes its answer: the least processor time per command of
// any server pausing between a line and its answer on this machine (waking
// after the pause costs more than waking for the client's next line).
// Dovecot runs twice, over Maildir and over its own sdbox format (filled from
// the same Maildir), each started by the benchmark from a private
// configuration and stopped at the end; without it (or without the corpus in
// build/corpus, found through PELORIN_SOURCE_DIR) its cases are skipped. By
// default every case runs 5 times, the servers' repetitions interleaved.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/imap/session_pause.h"
#include "bench_messages.h"
#include "dovecot_server.h"
#include "fetch_client.h"
#include "paused_answer_server.h"
#include "pelorin_server.h"
#include "ratio_reporter.h"
#include "server_cpu.h"

namespace {

using Clock = std::chrono::steady_clock;
using imap_bench::FetchClient;

constexpr std::size_t kFolderSize = 1000;
constexpr std::size_t kQuarterSize = 250;
constexpr std::size_t kLargeSize = 10000;
constexpr int kAppendsPerRun = 30;
// The folders APPEND goes into, by size, and the one STORE clears.
const char kThousand[] = "Thousand";
const char kLarge[] = "Large";
const char kOurs[] = "Pelorin";
const char kPeer[] = "Dovecot";
const char kSdbox[] = "DovecotSdbox";  // the same in its own storage format
const char kBodyItems[] = "(UID RFC822.SIZE BODY.PEEK[])";
const char kHeaderItems[] = "(UID BODY.PEEK[HEADER])";

// One server as the cases see it.
struct Target {
    std::string name;
    int port = 0;
    int messages = 0;
    double pauseMs = 0;    // the server's designed pause per command line
    std::string unusable;  // why its cases are skipped (empty when usable)
    const std::vector<std::string>* appended = nullptr;  // what AppendInto stores
    pid_t process = 0;  // whose processor time is the server's (see server_cpu.h)
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A logged-in client with the mailbox selected, or nothing (the case skipped).
std::unique_ptr<FetchClient> SelectedClient(benchmark::State& state, const Target& target,
                                            const std::string& mailbox = "INBOX") {
    if (!target.unusable.empty()) {
        state.SkipWithError(target.unusable.c_str());
        return nullptr;
    }
    auto client = std::make_unique<FetchClient>(target.port);
    client->firstLine();
    if (!client->command("LOGIN bench bench").ok || !client->command("SELECT " + mailbox).ok) {
        state.SkipWithError("LOGIN or SELECT failed");
        return nullptr;
    }
    return client;
}

// Runs `command(iteration)` once per iteration; counts what came back and
// the server's work per command (its time less the designed pause).
template <typename Command>
void RunCommands(benchmark::State& state, const Target& target, FetchClient& client,
                 Command command) {
    int64_t answers = 0, bytes = 0, done = 0;
    double commandMs = 0;
    const uint64_t cpuBefore = imap_bench::ServerCpuNanoseconds(target.process);
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto answer = client.command(command(done++));
        commandMs += Since(start);
        if (!answer.ok) {
            state.SkipWithError("command failed");
            break;
        }
        answers += answer.untagged;
        bytes += answer.literalBytes;
    }
    const uint64_t cpu = imap_bench::ServerCpuNanoseconds(target.process) - cpuBefore;
    state.SetItemsProcessed(answers);
    state.SetBytesProcessed(bytes);
    using benchmark::Counter;
    state.counters["cpu_ms"] = Counter(static_cast<double>(cpu) / 1e6, Counter::kAvgIterations);
    const double pausesMs = target.pauseMs * static_cast<double>(done);
    state.counters["command_ms"] = Counter(commandMs, Counter::kAvgIterations);
    state.counters["server_ms"] = Counter(commandMs - pausesMs, Counter::kAvgIterations);
    state.counters["pauses"] = Counter(target.pauseMs > 0 ? 1 : 0, Counter::kAvgThreads);
}

void FetchFolder(benchmark::State& state, const Target* target, const char* items) {
    auto client = SelectedClient(state, *target);
    if (!client) return;
    const std::string command = std::string("FETCH 1:* ") + items;
    RunCommands(state, *target, *client, [&](int64_t) { return command; });
    client->command("LOGOUT");
}

void FetchMessage(benchmark::State& state, const Target* target, const char* items) {
    auto client = SelectedClient(state, *target);
    if (!client) return;
    const int first = state.thread_index() * 97;
    RunCommands(state, *target, *client, [&](int64_t i) {
        return "FETCH " + std::to_string((first + i) % target->messages + 1) + " " + items;
    });
    client->command("LOGOUT");
}

void MessageNoop(benchmark::State& state, const Target* target) {
    auto client = SelectedClient(state, *target);
    if (!client) return;
    RunCommands(state, *target, *client, [](int64_t) { return std::string("NOOP"); });
    client->command("LOGOUT");
}

// Sets \Seen on a message, clears it with the next command, then goes on to
// the next message.
void MessageStore(benchmark::State& state, const Target* target) {
    auto client = SelectedClient(state, *target);
    if (!client) return;
    RunCommands(state, *target, *client, [&](int64_t i) {
        return "STORE " + std::to_string(i / 2 % target->messages + 1) +
               (i % 2 ? " -FLAGS (\\Seen)" : " +FLAGS (\\Seen)");
    });
    client->command("STORE 1:* -FLAGS.SILENT (\\Seen)");
    client->command("LOGOUT");
}

// One iteration sets and clears \Seen on every message of the folder.
void StoreFlags(benchmark::State& state, const Target* target) {
    const bool quarter = state.range(0) == static_cast<int64_t>(kQuarterSize);
    auto client = SelectedClient(state, *target, quarter ? "Quarter" : "INBOX");
    if (!client) return;
    int64_t updates = 0, pairs = 0;
    double addMs = 0, removeMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const auto set = client->command("STORE 1:* +FLAGS (\\Seen)");
        addMs += Since(start) - target->pauseMs;
        start = Clock::now();
        const auto clear = client->command("STORE 1:* -FLAGS (\\Seen)");
        removeMs += Since(start) - target->pauseMs;
        ++pairs;
        if (!set.ok || !clear.ok) {
            state.SkipWithError("STORE failed");
            break;
        }
        updates += set.untagged + clear.untagged;
    }
    using benchmark::Counter;
    state.SetItemsProcessed(updates);
    state.counters["add_ms"] = Counter(addMs, Counter::kAvgIterations);
    state.counters["remove_ms"] = Counter(removeMs, Counter::kAvgIterations);
    state.counters["server_ms"] = Counter(addMs + removeMs, Counter::kAvgIterations);
    state.counters["command_ms"] =
        Counter(addMs + removeMs + 2 * target->pauseMs * pairs, Counter::kAvgIterations);
    state.counters["pauses"] = Counter(target->pauseMs > 0 ? 2 : 0, Counter::kAvgThreads);
    client->command("LOGOUT");
}

// Appends one message after another into the folder of the given size,
// with INBOX selected; afterwards what was added is expunged again.
void AppendInto(benchmark::State& state, const Target* target) {
    const bool large = state.range(0) == static_cast<int64_t>(kLargeSize);
    const std::string folder = large ? kLarge : kThousand;
    auto client = SelectedClient(state, *target);
    if (!client) return;
    const std::vector<std::string>& messages = *target->appended;
    int64_t done = 0;
    double commandMs = 0;
    uint64_t cpu = 0;
    for (auto _ : state) {
        const std::string& message = messages[static_cast<std::size_t>(done++) % messages.size()];
        const uint64_t cpuBefore = imap_bench::ServerCpuNanoseconds(target->process);
        const auto start = Clock::now();
        const auto answer = client->append(folder, message);
        commandMs += Since(start);
        cpu += imap_bench::ServerCpuNanoseconds(target->process) - cpuBefore;
        if (!answer.ok) {
            state.SkipWithError("APPEND failed");
            break;
        }
    }
    using benchmark::Counter;
    state.SetItemsProcessed(done);
    state.counters["cpu_ms"] = Counter(static_cast<double>(cpu) / 1e6, Counter::kAvgIterations);
    state.counters["command_ms"] = Counter(commandMs, Counter::kAvgIterations);
    state.counters["server_ms"] =
        Counter(commandMs - target->pauseMs * static_cast<double>(done), Counter::kAvgIterations);
    state.counters["pauses"] = Counter(target->pauseMs > 0 ? 1 : 0, Counter::kAvgThreads);
    const std::size_t size = large ? kLargeSize : kFolderSize;
    client->command("SELECT " + folder);
    client->command("STORE " + std::to_string(size + 1) + ":* +FLAGS.SILENT (\\Deleted)");
    client->command("EXPUNGE");
    client->command("LOGOUT");
}

// Clears \Flagged on every message of the 10,000-message folder, the
// answer listing each; only that command is timed.
void StoreUnflag(benchmark::State& state, const Target* target) {
    auto client = SelectedClient(state, *target, kLarge);
    if (!client) return;
    int64_t updates = 0, done = 0;
    double commandMs = 0;
    uint64_t cpu = 0;
    for (auto _ : state) {
        const auto set = client->command("STORE 1:* +FLAGS.SILENT (\\Flagged)");
        const uint64_t cpuBefore = imap_bench::ServerCpuNanoseconds(target->process);
        const auto start = Clock::now();
        const auto clear = client->command("STORE 1:* -FLAGS (\\Flagged)");
        commandMs += Since(start);
        cpu += imap_bench::ServerCpuNanoseconds(target->process) - cpuBefore;
        ++done;
        if (!set.ok || !clear.ok) {
            state.SkipWithError("STORE failed");
            break;
        }
        updates += clear.untagged;
    }
    using benchmark::Counter;
    state.SetItemsProcessed(updates);
    state.counters["cpu_ms"] = Counter(static_cast<double>(cpu) / 1e6, Counter::kAvgIterations);
    state.counters["command_ms"] = Counter(commandMs, Counter::kAvgIterations);
    state.counters["server_ms"] =
        Counter(commandMs - target->pauseMs * static_cast<double>(done), Counter::kAvgIterations);
    state.counters["pauses"] = Counter(target->pauseMs > 0 ? 1 : 0, Counter::kAvgThreads);
    client->command("LOGOUT");
}

// How long the session's 10 ms pause really lasts on this machine, taken
// the way a session takes it: what it runs over is in our "work" figures
// too (the thread's wake-up after the pause).
void SleepPause(benchmark::State& state) {
    pelorin::PreparePauseTimer();
    const uint64_t cpuBefore = imap_bench::ThreadCpuNanoseconds();
    for (auto _ : state) pelorin::PauseAfterCommandLine();
    // What taking the pause costs the processor (arming the timer, going to
    // sleep and waking), counted in the session's processor time too.
    state.counters["cpu_ms"] = benchmark::Counter(
        static_cast<double>(imap_bench::ThreadCpuNanoseconds() - cpuBefore) / 1e6,
        benchmark::Counter::kAvgIterations);
}

void Register(const Target* target) {
    using benchmark::kMillisecond;
    const std::string prefix = target->name + "/";
    auto each = [](benchmark::internal::Benchmark* b) {
        return b->UseRealTime()->Unit(kMillisecond);
    };
    each(benchmark::RegisterBenchmark((prefix + "FetchHeaders").c_str(), FetchFolder, target,
                                      kHeaderItems));
    each(benchmark::RegisterBenchmark((prefix + "FetchBodies").c_str(), FetchFolder, target,
                                      kBodyItems))
        ->Threads(1)
        ->Threads(8);
    each(benchmark::RegisterBenchmark((prefix + "StoreFlags").c_str(), StoreFlags, target))
        ->Arg(kQuarterSize)
        ->Arg(kFolderSize);
    each(benchmark::RegisterBenchmark((prefix + "MessageNoop").c_str(), MessageNoop, target));
    each(benchmark::RegisterBenchmark((prefix + "MessageFetchHeader").c_str(), FetchMessage, target,
                                      kHeaderItems));
    each(benchmark::RegisterBenchmark((prefix + "MessageFetchBody").c_str(), FetchMessage, target,
                                      kBodyItems))
        ->Threads(1)
        ->Threads(8);
    each(benchmark::RegisterBenchmark((prefix + "MessageStore").c_str(), MessageStore, target));
    each(benchmark::RegisterBenchmark((prefix + "AppendInto").c_str(), AppendInto, target))
        ->Arg(kFolderSize)
        ->Arg(kLargeSize)
        ->Iterations(kAppendsPerRun);
    each(benchmark::RegisterBenchmark((prefix + "StoreUnflag").c_str(), StoreUnflag, target))
        ->Arg(kLargeSize);
}

// Both servers must answer the same: the same number of messages and bytes.
// The first pass also fills Dovecot's index and both page caches; the
// larger folders are selected once for the same reason.
void CompareAnswers(const Target& ours, const Target& peer, const Target& sdbox) {
    for (const char* folder : {kThousand, kLarge}) {
        for (const Target* target : {&ours, &peer, &sdbox}) {
            if (!target->unusable.empty()) continue;
            FetchClient client(target->port);
            client.firstLine();
            client.command("LOGIN bench bench");
            client.command(std::string("SELECT ") + folder);
            const auto answer = client.command("FETCH 1:* (FLAGS)");
            client.command("LOGOUT");
            std::printf("%s %s: %lld messages\n", target->name.c_str(), folder,
                        static_cast<long long>(answer.untagged));
        }
    }
    for (const char* items : {kHeaderItems, kBodyItems}) {
        std::string line = std::string("FETCH 1:* ") + items + ":";
        for (const Target* target : {&ours, &peer, &sdbox}) {
            if (!target->unusable.empty()) continue;
            FetchClient client(target->port);
            client.firstLine();
            client.command("LOGIN bench bench");
            client.command("SELECT INBOX");
            const auto answer = client.command(std::string("FETCH 1:* ") + items);
            client.command("LOGOUT");
            line += " " + target->name + " " + std::to_string(answer.untagged) + " messages, " +
                    std::to_string(answer.literalBytes) + " bytes;";
        }
        std::printf("%s\n", line.c_str());
    }
}

bool HasFlag(int argc, char** argv, const char* prefix) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> inbox = imap_bench::BenchMessages(kFolderSize);
    std::vector<std::string> quarter(inbox.begin(),
                                     inbox.begin() + std::min(inbox.size(), kQuarterSize));
    // The 10,000-message folder repeats the corpus messages as needed.
    const std::vector<std::string> corpus = imap_bench::BenchMessages(kLargeSize);
    std::vector<std::string> large;
    for (std::size_t i = 0; !corpus.empty() && i < kLargeSize; ++i)
        large.push_back(corpus[i % corpus.size()]);
    const std::vector<std::pair<std::string, std::vector<std::string>>> folders = {
        {"INBOX", inbox}, {"Quarter", quarter}, {kThousand, inbox}, {kLarge, large}};

    // Both servers start here, on the main thread: Dovecot's master is told
    // to end when the thread that started it does.
    Target ours{kOurs}, peer{kPeer}, sdbox{kSdbox};
    std::unique_ptr<imap_bench::PelorinServer> ourServer;
    std::unique_ptr<imap_bench::DovecotServer> peerServer, sdboxServer;
    if (inbox.empty()) {
        ours.unusable = peer.unusable = "corpus missing (build/corpus)";
    } else {
        ourServer = std::make_unique<imap_bench::PelorinServer>(folders);
        ours.port = ourServer->port();
        ours.unusable = ourServer->error();
        peerServer = std::make_unique<imap_bench::DovecotServer>(folders);
        peer.port = peerServer->port();
        peer.unusable = peerServer->error();
        sdboxServer = std::make_unique<imap_bench::DovecotServer>(
            folders, imap_bench::DovecotServer::Storage::kSdbox);
        sdbox.port = sdboxServer->port();
        sdbox.unusable = sdboxServer->error();
    }
    ours.messages = peer.messages = sdbox.messages = static_cast<int>(inbox.size());
    ours.process = ::getpid();
    if (peerServer) peer.process = peerServer->pid();
    if (sdboxServer) sdbox.process = sdboxServer->pid();
    ours.appended = peer.appended = sdbox.appended = &quarter;
    ours.pauseMs = 10;
    if (!peer.unusable.empty()) std::fprintf(stderr, "Dovecot: %s\n", peer.unusable.c_str());
    if (!sdbox.unusable.empty())
        std::fprintf(stderr, "Dovecot sdbox: %s\n", sdbox.unusable.c_str());
    CompareAnswers(ours, peer, sdbox);

    Register(&ours);
    Register(&peer);
    Register(&sdbox);
    benchmark::RegisterBenchmark("SleepPause", SleepPause)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    imap_bench::PausedAnswerServer pausedServer;
    Target paused{"PausedAnswer"};
    paused.port = pausedServer.port();
    paused.pauseMs = 10;
    paused.process = ::getpid();
    if (!pausedServer.running()) paused.unusable = "the paused answer server did not start";
    benchmark::RegisterBenchmark("PausedAnswer/MessageNoop", MessageNoop, &paused)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    // Paired runs by default: five repetitions, the servers' interleaved,
    // their medians shown.
    std::vector<char*> args(argv, argv + argc);
    std::string defaults[] = {"--benchmark_repetitions=5",
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"};
    for (std::string& option : defaults)
        if (!HasFlag(argc, argv, option.substr(0, option.find('=')).c_str()))
            args.push_back(option.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    imap_bench::RatioReporter reporter(kOurs, kPeer, kSdbox);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    sdboxServer.reset();
    peerServer.reset();
    ourServer.reset();
    return 0;
}

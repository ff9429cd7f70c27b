/*
 * Sums the on-processor nanoseconds that each thread's /proc schedstat reports.
 * ServerCpuNanoseconds adds every thread of pid except the calling thread's id. When pid is
 * another process, it also adds the threads of each process whose stat names pid as its parent,
 * which covers direct children only. Entries that cannot be opened or read add nothing.
 */
#include "server_cpu.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace imap_bench {
namespace {

namespace fs = std::filesystem;

// The first field of a thread's schedstat: time spent on a processor.
uint64_t ThreadsCpu(pid_t pid, pid_t skip) {
    uint64_t total = 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        // The directory name is the thread id; skip is compared against it.
        if (std::atoi(task.path().filename().c_str()) == skip) continue;
        std::ifstream in(task.path() / "schedstat");
        uint64_t onCpu = 0;
        if (in >> onCpu) total += onCpu;
    }
    return total;
}

pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // pid (comm) state ppid ...: the name may hold spaces, the last ')' ends it.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    char state = 0;
    int parent = -1;
    // After ')', the fields are the state character and then the parent id; anything that fails to
    // parse returns -1.
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) return -1;
    return parent;
}

}  // namespace

uint64_t ThreadCpuNanoseconds() {
    std::ifstream in("/proc/thread-self/schedstat");
    uint64_t onCpu = 0;
    in >> onCpu;
    return onCpu;
}

uint64_t ServerCpuNanoseconds(pid_t pid) {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    uint64_t total = ThreadsCpu(pid, self);
    // In-process, there are no child processes to scan.
    if (pid == ::getpid()) return total;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const pid_t child = std::atoi(entry.path().filename().c_str());
        if (child > 0 && ParentOf(child) == pid) total += ThreadsCpu(child, self);
    }
    return total;
}

}  // namespace imap_bench

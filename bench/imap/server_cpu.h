// The processor time a server has spent, from the kernel's per-thread
// accounting (nanoseconds on a processor): the benchmark reads it before and
// after a run, so a server's work per command is measured apart from the
// time its designed pause and the machine's wake-up delays add.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace imap_bench {

// Every thread of the process `pid` and of its child processes, without the
// calling thread (the benchmark's client when the server runs in-process).
uint64_t ServerCpuNanoseconds(pid_t pid);
// The calling thread's own.
uint64_t ThreadCpuNanoseconds();

}  // namespace imap_bench

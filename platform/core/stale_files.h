// Temporary files left behind by a process that was killed while writing.
// Each writer puts its process id into its temporary files' names, so a
// later process can tell a file still being written from one whose writer
// is gone, and remove the latter.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace platform {

// True when no process with this id runs on this machine.
bool ProcessIsGone(pid_t pid);

// The process id written after `marker` in `name` (digits up to the next
// non-digit), or 0 when the name holds no such number.
pid_t ProcessIdAfter(const std::string& name, const std::string& marker);

// Removes the regular files directly in `dir` for which stale(name, age in
// seconds) is true; returns how many went. Missing directories remove none.
int RemoveStaleFiles(const std::string& dir,
                     const std::function<bool(const std::string& name, double ageSeconds)>& stale);

}  // namespace platform

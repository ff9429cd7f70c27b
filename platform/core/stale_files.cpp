/*
 * Removes the regular files in one directory that a caller's predicate calls stale, judged by name
 * and age, and offers two helpers such a predicate combines: ProcessIdAfter reads a process id out
 * of a file name and ProcessIsGone asks whether that process still exists.
 */
#include "platform/core/stale_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

bool ProcessIsGone(pid_t pid) {
    if (pid <= 0) return false;
    // Signal 0 only checks that the process exists; EPERM, where the process exists under another
    // user, counts as running, so only ESRCH means gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

pid_t ProcessIdAfter(const std::string& name, const std::string& marker) {
    const std::size_t at = name.find(marker);
    if (at == std::string::npos) return 0;
    long long pid = 0;
    std::size_t i = at + marker.size();
    std::size_t digits = 0;
    // At most 10 digits are read, so the long long cannot overflow; the bound below then rejects
    // ten-digit values such as 9999999999.
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10; ++i, ++digits)
        pid = pid * 10 + (name[i] - '0');
    return digits > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

int RemoveStaleFiles(const std::string& dir,
                     const std::function<bool(const std::string& name, double ageSeconds)>& stale) {
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return 0;
    int removed = 0;
    const std::time_t now = std::time(nullptr);
    while (dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link is skipped rather than judged by its
        // target.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (stale(name, std::difftime(now, info.st_mtime)) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(handle);
    return removed;
}

}  // namespace platform

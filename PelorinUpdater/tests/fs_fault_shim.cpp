// A preloaded library for tests that interrupt a program between its file
// system steps. It counts the calls that change what a folder holds or put
// data on disk (rename, link, unlink, mkdir, fsync and their relatives) and:
//   PELORIN_FAULT_KILL_AT=n       the process kills itself (SIGKILL) at the
//                                 n-th such call, before making it
//   PELORIN_FAULT_FAIL_RENAME=n   the n-th rename fails with EIO
//   PELORIN_FAULT_COUNT_FILE=path at a normal end, the number of calls and
//                                 of renames ("calls renames") go there
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

long fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atol(value) : 0;
}

std::atomic<long> calls{0};
std::atomic<long> renames{0};

void step() {
    static const long killAt = fromEnvironment("PELORIN_FAULT_KILL_AT");
    if (++calls == killAt) ::kill(::getpid(), SIGKILL);
}

bool renameFails() {
    static const long failAt = fromEnvironment("PELORIN_FAULT_FAIL_RENAME");
    if (++renames != failAt) return false;
    errno = EIO;
    return true;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

struct Report {
    ~Report() {
        const char* path = std::getenv("PELORIN_FAULT_COUNT_FILE");
        if (!path) return;
        if (FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%ld %ld\n", calls.load(), renames.load());
            std::fclose(f);
        }
    }
} report;

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
    step();
    if (renameFails()) return -1;
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    step();
    if (renameFails()) return -1;
    return next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    step();
    if (renameFails()) return -1;
    return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
        fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
    step();
    return next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    step();
    return next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from, toDir,
                                                                            to, flags);
}

int unlink(const char* path) {
    step();
    return next<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags) {
    step();
    return next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

int rmdir(const char* path) {
    step();
    return next<int (*)(const char*)>("rmdir")(path);
}

int mkdir(const char* path, mode_t mode) {
    step();
    return next<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int fsync(int fd) {
    step();
    return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    step();
    return next<int (*)(int)>("fdatasync")(fd);
}

}  // extern "C"

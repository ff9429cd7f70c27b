#include "PelorinCommon/safe_save.h"
#include "platform/core/file_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <string>

#include "platform/core/stale_files.h"

namespace pelorin {

namespace {

// The rename is made durable by flushing the folder that holds the name;
// a file system that cannot flush a folder has nothing to flush.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// New files are "<name>.new<pid>-<n>": a process killed while saving leaves
// one behind, which the next save of the same name removes once that process
// is gone.
void removeLeftNewFiles(const std::string& folder, const std::string& name) {
    const std::string prefix = name + ".new";
    platform::RemoveStaleFiles(folder, [&](const std::string& file, double) {
        if (file.compare(0, prefix.size(), prefix) != 0) return false;
        const pid_t pid = platform::ProcessIdAfter(file, prefix);
        return pid > 0 && platform::ProcessIsGone(pid);
    });
}

int createNewFile(const std::string& target, std::string& temp) {
    static std::atomic<unsigned> serial{0};
    for (;;) {
        temp = target + ".new" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        // Created with 0666 less the umask, as a new file of the program is.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
}

}  // namespace

bool SaveFileWhole(const QString& path, const QByteArray& data, int* error) {
    const QFileInfo info(path);
    const std::string target = QFile::encodeName(info.absoluteFilePath()).toStdString();
    const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
    removeLeftNewFiles(folder, QFile::encodeName(info.fileName()).toStdString());
    // The first failing step says why; errno is set by every step below.
    auto fail = [error](int err) {
        if (error) *error = err ? err : EIO;
        return false;
    };

    std::string temp;
    const int fd = createNewFile(target, temp);
    if (fd < 0) return fail(errno);
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    int err = 0;
    if (!platform::WriteAll(fd, data.constData(), static_cast<size_t>(data.size())))
        err = errno;
    else if (::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return fail(err);
    }
    syncFolder(folder);
    if (error) *error = 0;
    return true;
}

}  // namespace pelorin

// A small file system mounted for one test, for a full disk (root only: a
// test without it skips), and a way to fill it up.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class SmallFileSystem {
public:
    // `size` as tmpfs takes it ("8m"); mounted on a directory of its own, or
    // on the directory `at` (one folder of a home, say).
    explicit SmallFileSystem(const QString& size, const QString& at = QString())
        : path_(at.isEmpty() ? dir_.path() : at) {
        if (::geteuid() != 0 || !dir_.isValid()) return;
        const QByteArray options = "size=" + size.toLatin1();
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};

// Writes the file at `path` until its file system is full; returns the bytes written.
inline qint64 fillUp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    const QByteArray block(4096, 'x');
    qint64 written = 0;
    while (file.write(block) == block.size() && file.flush()) written += block.size();
    file.close();
    return written;
}

}  // namespace testsupport

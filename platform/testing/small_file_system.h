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
    // `size` as tmpfs takes it ("8m").
    explicit SmallFileSystem(const QString& size) {
        if (::geteuid() != 0 || !dir_.isValid()) return;
        const QByteArray options = "size=" + size.toLatin1();
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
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

// A small file system mounted for one test, for a full disk (root only: a
// test without it skips).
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

}  // namespace testsupport

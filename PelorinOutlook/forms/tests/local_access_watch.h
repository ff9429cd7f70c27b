// Tells a test whether anything (this process or another) opened a local
// file, or read from a named pipe, after the watch began. A watched pipe has
// a writer that answers every reader with one byte and an end, so a reader
// that opens it is not held forever.
#pragma once

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <list>
#include <thread>

namespace testsupport {

class LocalAccessWatch {
public:
    LocalAccessWatch() : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~LocalAccessWatch() {
        stop_ = true;
        for (auto& pipe : pipes_) {
            const int reader = ::open(pipe.path.constData(), O_RDONLY | O_NONBLOCK);
            pipe.writer.join();
            if (reader >= 0) ::close(reader);
        }
        if (inotify_ >= 0) ::close(inotify_);
    }

    void watchFile(const QString& path) {
        ::inotify_add_watch(inotify_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }

    // False when the pipe cannot be made.
    bool watchPipe(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0) return false;
        // The writer's own opens are not counted: only a read is.
        ::inotify_add_watch(inotify_, name.constData(), IN_ACCESS);
        auto& pipe = pipes_.emplace_back();
        pipe.path = name;
        pipe.writer = std::thread([this, name] {
            while (!stop_) {
                const int fd = ::open(name.constData(), O_WRONLY);
                if (fd < 0) return;
                [[maybe_unused]] const auto written = ::write(fd, "x", 1);
                ::close(fd);
            }
        });
        return true;
    }

    // Events since the watch began (opens of files, reads of pipes).
    int accesses() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                ++accesses_;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return accesses_;
    }

private:
    struct Pipe {
        QByteArray path;
        std::thread writer;
    };
    int inotify_;
    std::atomic<bool> stop_{false};
    std::list<Pipe> pipes_;
    int accesses_ = 0;
};

}  // namespace testsupport

#include "PelorinCommon/list_file_writer.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "PelorinCommon/list_store_support.h"
#include "PelorinCommon/record_file.h"

namespace pelorin::records {
namespace {

struct Write {
    QString path;
    QByteArray bytes;
    uint64_t turn;
    std::function<void(bool)> done;
};

std::atomic<uint64_t> lastTurn{0};

// Held while a file is written; the turn each file was last written with.
std::mutex writing;
QHash<QString, uint64_t> writtenTurn;

bool write(const QString& path, const QByteArray& bytes, uint64_t turn) {
    std::lock_guard lock(writing);
    auto last = writtenTurn.find(path);
    if (last != writtenTurn.end() && *last > turn) return true;  // newer bytes are there
    if (!replaceFile(path, bytes)) return false;
    writtenTurn.insert(path, turn);
    return true;
}

// One thread takes the background writes in order; it ends with the program.
class Writer {
public:
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void add(Write w) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(w));
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            Write w = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            const bool ok = write(w.path, w.bytes, w.turn);
            if (w.done) {
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app, [done = std::move(w.done), ok] { done(ok); }, Qt::QueuedConnection);
            }
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Write> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Writer& writer() {
    static Writer instance;
    return instance;
}

}  // namespace

uint64_t takeTurn() {
    return ++lastTurn;
}

bool writeInTurn(const QString& path, const QByteArray& bytes, uint64_t turn) {
    return write(path, bytes, turn);
}

void writeInBackground(const QString& path, QByteArray bytes, uint64_t turn,
                       std::function<void(bool written)> done) {
    if (!QCoreApplication::instance()) {
        const bool ok = write(path, bytes, turn);
        if (done) done(ok);
        return;
    }
    writer().add({path, std::move(bytes), turn, std::move(done)});
}

void waitForBackgroundWrites() {
    writer().wait();
}

namespace {

void tell(const QString& path, bool written) {
    if (written)
        noteSaved(path);
    else
        showSaveError(path);
}

}  // namespace

void saveList(const QString& path, const QByteArray& bytes) {
    tell(path, writeInTurn(path, bytes, takeTurn()));
}

void saveListInBackground(const QString& path, QByteArray bytes) {
    writeInBackground(path, std::move(bytes), takeTurn(),
                      [path](bool written) { tell(path, written); });
}

}  // namespace pelorin::records

/*
 * Saves list files either on the calling thread or on one worker thread that starts with the first
 * background save, both through the same write function. Each save carries a turn from a global
 * counter, and write keeps, per path, the turn it last wrote and skips any older one. So the order
 * of turns decides which bytes stay, not the order in which writes reach the disk. One mutex held
 * around each file write makes an immediate write wait for a background write already in progress.
 * Callbacks of background writes are posted to the application object and run in its event loop.
 */
#include "PelorinCommon/list_file_writer.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "PelorinCommon/record_file.h"
#include "PelorinCommon/save_failures.h"

namespace pelorin::records {
namespace {

struct Write {
    QString path;
    QByteArray bytes;
    uint64_t turn;
    std::function<void(int error)> done;  // 0 when written
};

// Counter behind takeTurn; the first turn handed out is 1.
std::atomic<uint64_t> lastTurn{0};

// Held while a file is written; the turn each file was last written with.
std::mutex writing;
// Entries are never removed, and a path's value only grows, since older turns are skipped before
// insert.
QHash<QString, uint64_t> writtenTurn;

// 0 when written (or newer bytes are there), else the system error.
int write(const QString& path, const QByteArray& bytes, uint64_t turn) {
    std::lock_guard lock(writing);
    auto last = writtenTurn.find(path);
    // An equal turn is written again. For example, with 7 recorded, a write with turn 6 returns 0
    // without touching the file, while turn 7 or 8 replaces it.
    if (last != writtenTurn.end() && *last > turn) return 0;  // newer bytes are there
    int error = 0;
    // A failed write leaves the recorded turn unchanged.
    if (!replaceFile(path, bytes, &error)) return error;
    writtenTurn.insert(path, turn);
    return 0;
}

// One thread takes the background writes in order; it ends with the program.
class Writer {
public:
    // Runs at program exit as a function-local static. The worker finishes every queued write
    // before it returns, and join waits for it.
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
            // The thread is started under the lock on the first add, and it stays joinable until
            // the destructor, so only one is ever created.
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        // busy_ covers the write already taken off the queue, so wait does not return while that
        // write is still going to disk.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The queue can be empty here only when stopping_ is set, so a stop still finishes
            // every queued write first.
            if (queue_.empty()) return;
            Write w = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            // Unlocked during the disk write so that add can queue more writes meanwhile.
            lock.unlock();
            const int error = write(w.path, w.bytes, w.turn);
            if (w.done) {
                // With no application object left, the callback is dropped and never runs.
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app, [done = std::move(w.done), error] { done(error); },
                        Qt::QueuedConnection);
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

bool writeInTurn(const QString& path, const QByteArray& bytes, uint64_t turn, int* error) {
    const int failed = write(path, bytes, turn);
    if (error) *error = failed;
    return failed == 0;
}

namespace {

void writeLater(const QString& path, QByteArray bytes, uint64_t turn,
                std::function<void(int error)> done) {
    if (!QCoreApplication::instance()) {
        const int error = write(path, bytes, turn);
        if (done) done(error);
        return;
    }
    writer().add({path, std::move(bytes), turn, std::move(done)});
}

}  // namespace

void writeInBackground(const QString& path, QByteArray bytes, uint64_t turn,
                       std::function<void(bool written)> done) {
    writeLater(path, std::move(bytes), turn, [done = std::move(done)](int error) {
        if (done) done(error == 0);
    });
}

void waitForBackgroundWrites() {
    writer().wait();
}

namespace {

void tell(const QString& path, int error) {
    if (error == 0)
        NoteFileSaved(path);
    else
        TellFileSaveFailed(path, error);
}

}  // namespace

void saveList(const QString& path, const QByteArray& bytes) {
    int error = 0;
    writeInTurn(path, bytes, takeTurn(), &error);
    tell(path, error);
}

void saveListInBackground(const QString& path, QByteArray bytes) {
    writeLater(path, std::move(bytes), takeTurn(), [path](int error) { tell(path, error); });
}

}  // namespace pelorin::records

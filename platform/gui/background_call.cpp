#include "platform/gui/background_call.h"

#include <QCoreApplication>
#include <QPointer>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace gui {
namespace {

// The calls still running. Never destroyed: a call may end while the
// program exits.
struct Running {
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;
};

Running& running() {
    static auto* calls = new Running;
    return *calls;
}

void callEnded() {
    std::lock_guard guard(running().lock);
    --running().count;
    running().ended.notify_all();
}

}  // namespace

struct BackgroundCall::Outcome {
    int32_t result = 0;
    std::exception_ptr error;
};

BackgroundCall::BackgroundCall(QObject* parent) : QObject(parent) {}

BackgroundCall::~BackgroundCall() = default;

void BackgroundCall::start(std::function<int32_t()> work) {
    auto outcome = std::make_shared<Outcome>();
    {
        std::lock_guard guard(running().lock);
        ++running().count;
    }
    // Read only on the interface thread, where the object lives and dies.
    const QPointer<BackgroundCall> self(this);
    try {
        std::thread([work = std::move(work), outcome, self]() mutable {
            try {
                outcome->result = work();
            } catch (...) {
                outcome->error = std::current_exception();
            }
            // The caller's code and data go before the call counts as ended.
            work = nullptr;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [outcome, self] {
                    if (self) self->deliver(outcome);
                },
                Qt::QueuedConnection);
            callEnded();
        }).detach();
    } catch (...) {
        callEnded();  // no thread: the caller hears of it as a failed start
        throw;
    }
    pending_ = outcome;
}

void BackgroundCall::deliver(const std::shared_ptr<Outcome>& outcome) {
    if (pending_ != outcome) return;
    pending_.reset();
    error_ = outcome->error;
    const QPointer<BackgroundCall> alive(this);  // a handler may unload the owner
    Q_EMIT finished(outcome->result);
    if (alive) error_ = nullptr;
}

void BackgroundCall::rethrowError() const {
    if (error_) std::rethrow_exception(error_);
}

void WaitForBackgroundCalls() {
    std::unique_lock guard(running().lock);
    running().ended.wait(guard, [] { return running().count == 0; });
}

}  // namespace gui

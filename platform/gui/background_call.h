// A slow call (a mail sent to a server, a connection test) run on a thread
// beside the interface thread, its result told back there by a signal: the
// windows keep painting and taking input while the call waits on a peer.
#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace gui {

class BackgroundCall : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCall(QObject* parent = nullptr);
    ~BackgroundCall() override;

    // Runs `work` on a thread of its own; finished() follows on this object's
    // thread. A result nobody waits for any more (the object is gone, or was
    // started again) is dropped; the call itself runs to its end.
    void start(std::function<int32_t()> work);
    bool isRunning() const { return pending_ != nullptr; }
    // Within a finished() handler: rethrows what the call raised, if it did.
    void rethrowError() const;

Q_SIGNALS:
    void finished(int32_t result);

private:
    struct Outcome;
    void deliver(const std::shared_ptr<Outcome>& outcome);

    std::shared_ptr<Outcome> pending_;
    std::exception_ptr error_;
};

// Waits until every call started has returned. A call runs code of the
// library that started it, so the program must unload none before: the
// add-in's shut-down ends with this.
void WaitForBackgroundCalls();

}  // namespace gui

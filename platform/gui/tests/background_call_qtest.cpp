// A call beside the interface thread: its result comes back on the interface
// thread by the signal, an error it raised is rethrown there, a result whose
// owner is gone or was started again is dropped, and the add-in's shut-down
// waits for calls still running.
#include <QTest>
#include <atomic>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <thread>

#include "platform/gui/background_call.h"

class BackgroundCallTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultsAndErrorsComeBackOnTheInterfaceThread() {
        gui::BackgroundCall call;
        std::thread::id ranOn, toldOn;
        int32_t told = 0;
        QString error;
        connect(&call, &gui::BackgroundCall::finished, this, [&](int32_t result) {
            toldOn = std::this_thread::get_id();
            told = result;
            try {
                call.rethrowError();
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        });
        call.start([&] {
            ranOn = std::this_thread::get_id();
            return 7;
        });
        QVERIFY(call.isRunning());
        QVERIFY(QTest::qWaitFor([&] { return !call.isRunning(); }, 60000));
        QCOMPARE(told, 7);
        QVERIFY(ranOn != std::this_thread::get_id());
        QVERIFY(toldOn == std::this_thread::get_id());
        QVERIFY(error.isEmpty());

        call.start([]() -> int32_t { throw std::runtime_error("no library"); });
        QVERIFY(QTest::qWaitFor([&] { return !call.isRunning(); }, 60000));
        QCOMPARE(error, QStringLiteral("no library"));
    }

    void resultsNobodyWaitsForAreDroppedAndShutDownWaits() {
        std::binary_semaphore release{0};
        std::atomic<int> ended{0};
        auto work = [&] {
            release.acquire();
            ++ended;
            return 1;
        };
        int told = 0;
        auto gone = std::make_unique<gui::BackgroundCall>();
        connect(gone.get(), &gui::BackgroundCall::finished, this, [&] { ++told; });
        gone->start(work);
        gone.reset();
        gui::BackgroundCall restarted;
        connect(&restarted, &gui::BackgroundCall::finished, this,
                [&](int32_t r) { told += 10 * r; });
        restarted.start(work);
        restarted.start([] { return 2; });

        std::atomic<bool> waited{false};
        std::thread shutDown([&] {
            gui::WaitForBackgroundCalls();
            waited = true;
        });
        QTest::qWait(100);
        QVERIFY(!waited);  // two calls still hold it
        release.release();
        release.release();
        shutDown.join();
        QCOMPARE(ended.load(), 2);
        QVERIFY(QTest::qWaitFor([&] { return !restarted.isRunning(); }, 60000));
        QCoreApplication::sendPostedEvents();  // the dropped results come to nothing
        QCOMPARE(told, 20);
    }
};

QTEST_MAIN(BackgroundCallTest)
#include "background_call_qtest.moc"

// The new-mail queue's timer: mail queued while the filter timer runs does not
// put its tick off, so a steady stream of mail is drained while it arrives.
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/host/new_mail_queue.h"

class NewMailQueueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void steadyArrivalsDoNotPutTheTickOff() {
        formtest::FormProfile profile;
        auto mail = profile.deliver(formtest::FormProfile::message("stream"));
        QTimer* timer = MainForm::instance().FilterTimer;
        QCOMPARE(timer->interval(), 500);

        host::QueueNewMail(mail);
        QVERIFY(timer->isActive());
        // No events run here, so the tick cannot come in between.
        for (int n = 0; n < 4; ++n) {
            QThread::msleep(100);
            host::QueueNewMail(mail);
        }
        QVERIFY2(timer->remainingTime() <= 150,
                 qPrintable(QStringLiteral("next tick in %1 ms").arg(timer->remainingTime())));
        QCOMPARE(host::QueuedMailCount(), 5);

        timer->stop();
        host::ClearMailQueue();
        MainForm::unload();
    }
};

QTEST_MAIN(NewMailQueueTest)
#include "new_mail_queue_qtest.moc"

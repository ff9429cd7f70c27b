/*
 * Answers the modal widgets that come up while the code under test waits in exec(), by polling
 * every 5 ms from a timer that keeps firing inside that nested event loop. Each new active modal
 * widget takes the answer at the front of the queue. A widget with no answer queued, or not of the
 * class the answer expects, is recorded as a failure and sent Escape. lastAnswered_ stops the
 * polls from answering the same widget twice while it closes; it is cleared when that widget hides
 * or when no modal widget is active.
 */
#include "platform/testing/modal_dialog_driver.h"

#include <QApplication>
#include <QEvent>
#include <QTest>

namespace testsupport {

ModalDialogDriver::ModalDialogDriver() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

ModalDialogDriver::~ModalDialogDriver() = default;

void ModalDialogDriver::answerNext(std::function<void(QWidget*)> answer,
                                   const char* expectedClass) {
    queue_.push_back(Answer{std::move(answer), expectedClass});
}

QStringList ModalDialogDriver::failures() const {
    QStringList all = failures_;
    // Every answer still queued becomes a failure, because the dialog it was meant for never came
    // up.
    for (const Answer& a : queue_)
        all << QStringLiteral("an answer for a %1 was never used")
                   .arg(QLatin1String(a.expectedClass ? a.expectedClass : "modal dialog"));
    return all;
}

void ModalDialogDriver::poll() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
        lastAnswered_ = nullptr;
        return;
    }
    // Without this check, each 5 ms tick until the widget hides would take another answer from the
    // queue for the same dialog.
    if (dialog == lastAnswered_) return;  // the answer is still closing it
    if (queue_.empty()) return refuse(dialog, QStringLiteral("unexpected modal dialog"));
    // The answer is popped before its class is checked, so a refused answer is used up and later
    // answers still meet later dialogs.
    Answer answer = std::move(queue_.front());
    queue_.pop_front();
    if (answer.expectedClass && !dialog->inherits(answer.expectedClass)) {
        return refuse(dialog, QStringLiteral("a %1 was expected, not this modal dialog")
                                  .arg(QLatin1String(answer.expectedClass)));
    }
    // Marked before the answer runs, because an answer that processes events lets the timer fire
    // again while this dialog is still up.
    markAnswered(dialog);
    ++answered_;
    answer.run(dialog);
}

void ModalDialogDriver::markAnswered(QWidget* dialog) {
    lastAnswered_ = dialog;
    dialog->installEventFilter(this);
}

bool ModalDialogDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == lastAnswered_) {
        watched->removeEventFilter(this);
        lastAnswered_ = nullptr;
    }
    // Returning false lets every event through to the dialog, including the Hide that ends the
    // guard.
    return false;
}

void ModalDialogDriver::refuse(QWidget* dialog, const QString& why) {
    const QString failure =
        QStringLiteral("%1 \"%2\" (%3)")
            .arg(why, dialog->windowTitle(), QLatin1String(dialog->metaObject()->className()));
    failures_ << failure;
    qWarning("%s", qUtf8Printable(failure));
    // A refused widget is marked too, so it is refused once rather than on every tick until Escape
    // has closed it.
    markAnswered(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
}

}  // namespace testsupport

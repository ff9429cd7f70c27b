// Answers modal dialogs and message boxes from a test, in the order they come
// up, while the code under test waits in exec():
//
//   testsupport::ModalDialogDriver driver;
//   driver.answerNext<QDialog>([](QDialog* d) { d->accept(); });
//   form->ShowSomethingModal();          // returns once the answer closed it
//   QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
//
// While it lives, headless boxes and dialogs are shown (they would otherwise
// take their default answer, see platform/gui/headless.h). A modal widget that
// comes up with no answer queued, or of the wrong class, is a failure and is
// closed (Escape) so the test does not hang. Prefer gui::ScriptedMessageBoxes
// for MsgBox boxes; this driver is for real dialogs and the Qt box itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

#include "platform/gui/headless.h"

namespace testsupport {

class ModalDialogDriver : public QObject {
public:
    ModalDialogDriver();
    ~ModalDialogDriver() override;

    // Queues an answer for the next modal widget.
    void answerNext(std::function<void(QWidget*)> answer, const char* expectedClass = nullptr);
    // The same, for a widget of class Dialog (a failure when it is another).
    template <class Dialog>
    void answerNext(std::function<void(Dialog*)> answer) {
        answerNext([answer](QWidget* w) { answer(static_cast<Dialog*>(w)); },
                   Dialog::staticMetaObject.className());
    }

    int answered() const { return answered_; }
    // Unexpected dialogs, dialogs of the wrong class, answers never used.
    QStringList failures() const;

protected:
    // Forgets the answered dialog once it hides, so it can be answered again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Answer {
        std::function<void(QWidget*)> run;
        const char* expectedClass;
    };
    void poll();
    void refuse(QWidget* dialog, const QString& why);
    void markAnswered(QWidget* dialog);

    gui::HeadlessAnswerer answerer_;
    QTimer timer_;
    std::deque<Answer> queue_;
    QPointer<QWidget> lastAnswered_;
    QStringList failures_;
    int answered_ = 0;
};

}  // namespace testsupport

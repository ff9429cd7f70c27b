/*
 * Installs a handler through platform::SetMessageBoxHandler that shows native-style message box
 * requests with MsgBox. The handler turns the native type bits into a VB style, shows the box,
 * then maps the VB answer back to a native button ID. A request made off the application's thread
 * is sent to that thread, and the caller blocks until the user answers. Nothing is routed until
 * installNativeMessageBoxRoute has run.
 */
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/core/message_box.h"
#include "platform/gui/message_box_service.h"

namespace gui {
namespace {

// Reads three separate fields of the type: the low nibble picks the button set, the next nibble
// the icon, and the third the default button. For example, MB_YESNO with MB_ICONQUESTION and 0x100
// gives vbYesNo + vbQuestion + vbDefaultButton2. An unknown button nibble falls back to vbOKOnly,
// and unknown icon or default bits add nothing.
int styleFromNative(unsigned type) {
    int style = 0;
    switch (type & 0xF) {
        case platform::MB_OKCANCEL:
            style = vbOKCancel;
            break;
        case platform::MB_YESNO:
            style = vbYesNo;
            break;
        case platform::MB_RETRYCANCEL:
            style = vbRetryCancel;
            break;
        case 0x2:
            style = vbAbortRetryIgnore;
            break;  // MB_ABORTRETRYIGNORE
        case 0x3:
            style = vbYesNoCancel;
            break;  // MB_YESNOCANCEL
        default:
            style = vbOKOnly;
            break;
    }
    switch (type & 0xF0) {
        case platform::MB_ICONERROR:
            style += vbCritical;
            break;
        case platform::MB_ICONQUESTION:
            style += vbQuestion;
            break;
        case platform::MB_ICONEXCLAMATION:
            style += vbExclamation;
            break;
        case platform::MB_ICONINFORMATION:
            style += vbInformation;
            break;
        default:
            break;
    }
    switch (type & 0xF00) {
        case 0x100:
            style += vbDefaultButton2;
            break;  // MB_DEFBUTTON2
        case 0x200:
            style += vbDefaultButton3;
            break;  // MB_DEFBUTTON3
        default:
            break;
    }
    return style;
}

// vbOK and any answer not listed here come back as IDOK.
int answerToNative(int answer) {
    switch (answer) {
        case vbCancel:
            return platform::IDCANCEL;
        case vbAbort:
            return 3;  // IDABORT
        case vbRetry:
            return platform::IDRETRY;
        case vbIgnore:
            return 5;  // IDIGNORE
        case vbYes:
            return platform::IDYES;
        case vbNo:
            return platform::IDNO;
        default:
            return platform::IDOK;
    }
}

}  // namespace

void installNativeMessageBoxRoute() {
    platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption,
                                      unsigned type) {
        const QString prompt = QString::fromStdString(text);
        const QString title = QString::fromStdString(caption);
        const int style = styleFromNative(type);
        QCoreApplication* app = QCoreApplication::instance();
        int answer = vbOK;
        // The blocking connection is what lets the lambda capture answer by reference, because the
        // caller waits until it has been written. On the application's own thread, a blocking
        // queued call would wait on itself, so MsgBox is called directly there; it is also called
        // directly when there is no application instance.
        if (app && QThread::currentThread() != app->thread()) {
            // Widgets live on the user-interface thread; the caller waits there.
            QMetaObject::invokeMethod(
                app, [&] { answer = MsgBox(prompt, style, title); }, Qt::BlockingQueuedConnection);
        } else {
            answer = MsgBox(prompt, style, title);
        }
        return answerToNative(answer);
    });
}

}  // namespace gui

#include "platform/gui/modal_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include "platform/gui/headless.h"
#include "platform/gui/nested_events.h"
#include "platform/gui/window_placement.h"

namespace gui {
namespace {

// The texts a user would read on the dialog, in creation order.
QString visibleTexts(const QDialog* dialog) {
    QStringList texts;
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        // Children of a dialog not shown yet are hidden only implicitly.
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        else if (auto* edit = qobject_cast<const QLineEdit*>(w))
            text = edit->text();
        else
            text = w->property("Caption").toString();  // image buttons
        // "제목(&S):" reads "제목(S):"; "&&" is a real ampersand.
        text.replace(QLatin1String("&&"), QChar(1)).remove(u'&').replace(QChar(1), u'&');
        if (!text.isEmpty()) texts << text;
    }
    return texts.join(QStringLiteral(" | "));
}

}  // namespace

int ShowModal(QDialog* dialog, int headlessResult) {
    if (!dialog) return headlessResult;
    if (NobodyCanAnswer()) {
        LogUnanswered(dialog->windowTitle(), visibleTexts(dialog),
                      QStringLiteral("result %1").arg(headlessResult));
        dialog->setResult(headlessResult);
        return headlessResult;
    }
    if (quitPending()) {
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    StandOverActiveWindow(dialog);  // a dialog naming no window: over the one in use
    return dialog->exec();
}

void CloseModalWindows() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The innermost first: each one's own event loop returns in turn.
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal) modal->hide();
    }
}

}  // namespace gui

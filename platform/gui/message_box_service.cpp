/*
 * Maps MsgBox styles to Qt buttons, an icon and a default, and routes each MsgBox call to the
 * installed backend, or to the Qt dialog backend when none is installed. The Qt backend shows
 * nothing and answers at once in two cases: with the default button when nobody can answer, and
 * with the refusal when a quit is pending. Otherwise it runs a modal QMessageBox and maps the
 * clicked standard button back to an answer. The backend pointer is atomic, so it can be swapped
 * while MsgBox reads it.
 */
#include "platform/gui/message_box_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <atomic>

#include "platform/gui/headless.h"
#include "platform/gui/message_box_buttons.h"
#include "platform/gui/nested_events.h"
#include "platform/gui/window_placement.h"

namespace gui {
namespace detail {

std::vector<BoxButton> buttonsOf(int style) {
    using B = QMessageBox;
    // The low four bits pick the button set: vbYesNo + vbQuestion = 36 gives 4, which is Yes and
    // No; an unknown value gives OK alone.
    switch (style & 0xF) {
        case vbOKCancel:
            return {{B::Ok, vbOK}, {B::Cancel, vbCancel}};
        case vbAbortRetryIgnore:
            return {{B::Abort, vbAbort}, {B::Retry, vbRetry}, {B::Ignore, vbIgnore}};
        case vbYesNoCancel:
            return {{B::Yes, vbYes}, {B::No, vbNo}, {B::Cancel, vbCancel}};
        case vbYesNo:
            return {{B::Yes, vbYes}, {B::No, vbNo}};
        case vbRetryCancel:
            return {{B::Retry, vbRetry}, {B::Cancel, vbCancel}};
        default:
            return {{B::Ok, vbOK}};
    }
}

QMessageBox::Icon iconOf(int style) {
    // Bits 4–6 pick the icon from 16, 32, 48 or 64.
    switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int defaultAnswerOf(int style) {
    std::vector<BoxButton> buttons = buttonsOf(style);
    // Bits 8–11 give the default button's index, so vbDefaultButton2 (256) gives 1; an index past
    // the set falls back to the first button, as with vbOKOnly + vbDefaultButton3.
    size_t index = static_cast<size_t>((style >> 8) & 0xF);
    return buttons[index < buttons.size() ? index : 0].answer;
}

int refusalAnswerOf(int style) {
    std::vector<BoxButton> buttons = buttonsOf(style);
    // Cancel is tried first, then No, then Abort; a set holding none of them, such as OK alone,
    // gives its first button.
    for (int answer : {vbCancel, vbNo, vbAbort}) {
        for (const BoxButton& b : buttons) {
            if (b.answer == answer) return answer;
        }
    }
    return buttons.front().answer;
}

}  // namespace detail

namespace {

// Used only for log lines; any unlisted answer reads as "No".
QString answerName(int answer) {
    switch (answer) {
        case vbOK:
            return QStringLiteral("OK");
        case vbCancel:
            return QStringLiteral("Cancel");
        case vbAbort:
            return QStringLiteral("Abort");
        case vbRetry:
            return QStringLiteral("Retry");
        case vbIgnore:
            return QStringLiteral("Ignore");
        case vbYes:
            return QStringLiteral("Yes");
        default:
            return QStringLiteral("No");
    }
}

// The dialogs users see.
class QtMessageBoxes : public MessageBoxBackend {
public:
    int show(const ShownBox& box, QWidget* parent) override {
        if (NobodyCanAnswer()) {
            // Nobody could press a button: say it and take the default.
            const int answer = detail::defaultAnswerOf(box.style);
            LogUnanswered(box.title, box.prompt, answerName(answer));
            return answer;
        }
        // A program asked to quit shows no more questions: each is refused,
        // as closing it would, never answered with a default that acts.
        if (quitPending()) {
            const int answer = detail::refusalAnswerOf(box.style);
            LogUnanswered(box.title, box.prompt, answerName(answer));
            return answer;
        }
        QMessageBox dialog(parent);
        StandOverActiveWindow(&dialog);  // a box naming no window: over the one in use
        // A box without a title of its own carries the product's name, as
        // the system titles it with the program's (never a bare program file name).
        dialog.setWindowTitle(box.title.isEmpty() ? QStringLiteral("펠로린") : box.title);
        dialog.setTextFormat(Qt::PlainText);  // prompts are text, never markup
        dialog.setText(box.prompt);
        dialog.setIcon(detail::iconOf(box.style));
        const std::vector<detail::BoxButton> buttons = detail::buttonsOf(box.style);
        const int defaultAnswer = detail::defaultAnswerOf(box.style);
        for (const detail::BoxButton& b : buttons) {
            // Buttons are added in the set's order, and the one whose answer is the default
            // becomes the default button.
            dialog.addButton(b.button);
            if (b.answer == defaultAnswer) dialog.setDefaultButton(b.button);
        }
        dialog.exec();
        // If no button of the set was clicked, for example when the box closed without one, the
        // loop finds nothing and the refusal answer is returned.
        QAbstractButton* clicked = dialog.clickedButton();
        for (const detail::BoxButton& b : buttons) {
            if (clicked && dialog.standardButton(clicked) == b.button) return b.answer;
        }
        return detail::refusalAnswerOf(box.style);
    }
};

// Used whenever gBackend is null.
QtMessageBoxes gQtBoxes;
std::atomic<MessageBoxBackend*> gBackend{nullptr};

}  // namespace

int MsgBox(const QString& prompt, int style, const QString& title, QWidget* parent) {
    MessageBoxBackend* backend = gBackend.load();
    return (backend ? backend : &gQtBoxes)->show(ShownBox{prompt, style, title}, parent);
}

MessageBoxBackend* setMessageBoxBackend(MessageBoxBackend* backend) {
    // Returns the old backend so the caller can put it back.
    return gBackend.exchange(backend);
}

void DoEvents() {
    // Kept alive for the whole processEvents call; without an application object no events are
    // processed.
    const NestedEvents nested;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace gui

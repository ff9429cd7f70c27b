/*
 * Stands in as the message box backend for tests and answers boxes from a queue of expected
 * prompts. Each box shown is recorded and checked against the front expectation by prompt
 * substring. A failure is recorded, and the box is refused, when nothing is queued, the prompt
 * does not match, or the scripted answer is not a button of the box. failures() adds every
 * expectation still queued, so it is read after the code under test has run.
 */
#include <QtGlobal>
#include <algorithm>

#include "platform/gui/message_box_buttons.h"
#include "platform/gui/message_box_service.h"

namespace gui {
namespace {

QString describe(const ShownBox& box) {
    return QStringLiteral("\"%1\" (style %2, title \"%3\")")
        .arg(box.prompt)
        .arg(box.style)
        .arg(box.title);
}

}  // namespace

// The constructor puts this object in as the backend and keeps the one that was there before; the
// destructor restores that one.
ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(setMessageBoxBackend(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    setMessageBoxBackend(previous_);
}

void ScriptedMessageBoxes::expect(int answer, const QString& promptPart) {
    queue_.push_back(Expectation{answer, promptPart});
}

int ScriptedMessageBoxes::show(const ShownBox& box, QWidget*) {
    shown_.push_back(box);
    QString failure;
    // A mismatch leaves the expectation queued, so failures() reports it a second time as never
    // shown.
    if (queue_.empty()) {
        failure = QStringLiteral("unexpected message box ") + describe(box);
    } else if (!box.prompt.contains(queue_.front().promptPart)) {
        failure = QStringLiteral("message box %1 shown where one containing \"%2\" was expected")
                      .arg(describe(box), queue_.front().promptPart);
    } else {
        const int answer = queue_.front().answer;
        // The expectation is used up before the answer is checked, so a wrong answer does not hold
        // up the ones after it.
        queue_.pop_front();
        const std::vector<detail::BoxButton> buttons = detail::buttonsOf(box.style);
        if (std::any_of(buttons.begin(), buttons.end(),
                        [&](const detail::BoxButton& b) { return b.answer == answer; })) {
            return answer;
        }
        failure = QStringLiteral("scripted answer %1 is no button of message box %2")
                      .arg(answer)
                      .arg(describe(box));
    }
    unexpected_ << failure;
    qWarning("%s", qUtf8Printable(failure));
    // Every failure path answers with the box's refusal, so the code under test carries on as if
    // the user had cancelled.
    return detail::refusalAnswerOf(box.style);
}

QStringList ScriptedMessageBoxes::failures() const {
    QStringList all = unexpected_;
    for (const Expectation& e : queue_) {
        all << QStringLiteral("expected message box containing \"%1\" (answer %2) was never shown")
                   .arg(e.promptPart)
                   .arg(e.answer);
    }
    return all;
}

}  // namespace gui

// "Headless never blocks": without a display nobody can answer a message box
// or a modal dialog, so it is written to standard error with its default
// answer, and the default is taken. A test that answers dialogs itself (the
// modal-dialog driver of the test support) holds a HeadlessAnswerer while it
// lives, and then boxes and dialogs are shown and wait for it.
#pragma once

#include <QString>

namespace gui {

// No QApplication, or one on a platform without a screen (offscreen, minimal).
bool IsHeadless();

// True when a box or dialog shown now would wait for nobody: headless and no
// HeadlessAnswerer alive.
bool NobodyCanAnswer();

// Writes the unanswerable box or dialog and the answer taken to standard error.
void LogUnanswered(const QString& title, const QString& text, const QString& answer);

// While one lives, boxes and dialogs are shown headless too.
class HeadlessAnswerer {
public:
    HeadlessAnswerer();
    ~HeadlessAnswerer();
    HeadlessAnswerer(const HeadlessAnswerer&) = delete;
    HeadlessAnswerer& operator=(const HeadlessAnswerer&) = delete;
};

}  // namespace gui

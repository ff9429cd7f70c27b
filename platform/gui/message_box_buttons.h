// What a MsgBox style means: its buttons in order, its icon and its default.
#pragma once

#include <QMessageBox>
#include <vector>

namespace gui::detail {

struct BoxButton {
    QMessageBox::StandardButton button;
    int answer;  // MsgBoxResult
};

// The buttons of the style's button set, left to right.
std::vector<BoxButton> buttonsOf(int style);
QMessageBox::Icon iconOf(int style);
// The answer of the style's default button.
int defaultAnswerOf(int style);
// The answer that declines: Cancel, else No, else Abort, else OK. A box
// closed without a button and an unexpected scripted box get it.
int refusalAnswerOf(int style);

}  // namespace gui::detail

// Windows that stay above all others (the new-mail pop-up, the tray's pages).
#pragma once

#include <cstdint>

class QWidget;

namespace forms {

// Positions the window (left, top, width, height in screen twips) and shows
// it above all others.
void SetTopMostWindow(QWidget* window, int32_t left, int32_t top, int32_t width, int32_t height);

}  // namespace forms

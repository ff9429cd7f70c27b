/*
 * Marks a window to stay on top, converts its twip rectangle to pixels for the window's current
 * screen, and shows it; a null window is ignored.
 */
#include "PelorinOutlook/forms/top_most_window.h"

#include <QWidget>

#include "platform/gui/twips.h"

namespace forms {

void SetTopMostWindow(QWidget* window, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!window) return;
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setGeometry(gui::TwipsToPixels(left, top, width, height, window->screen()));
    window->show();
}

}  // namespace forms

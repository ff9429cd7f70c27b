// Every window of every program opens inside the available area of its
// screen (the screen less the panels and the tray): a window placed below or
// beside the screen, by its code or by a position stored in an earlier run,
// is moved in, and one larger than the area is made as large as the area
// allows. The check is made each time a window is shown, and once more when
// the window manager has framed it (the frame's size is known only then).
// Installed into every application object (window_services.cpp); nothing
// to call. A window the program never placed opens centred in the area.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace gui {

// Where a window's frame goes so that it lies inside `area`: moved in when it
// sticks out, and made as large as the area where it is larger. Returns the
// frame's new rectangle.
QRect FrameInsideArea(const QRect& frame, const QRect& area);

// Places one window (a top-level widget) inside its screen's available area now.
void KeepInsideScreen(QWidget* window);

}  // namespace gui

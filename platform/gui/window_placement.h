// Every window of every program opens inside the available area of its
// screen (the screen less the panels and the tray): a window placed below or
// beside the screen, by its code or by a position stored in an earlier run,
// is moved in, and one larger than the area is made as large as the area
// allows. The check is made each time a window is shown, and once more when
// the window manager has framed it (the frame's size is known only then).
// Installed into every application object (window_services.cpp); nothing
// to call. A window the program never placed opens centred over the window
// it belongs to (its parent's, or its transient parent), every time it is
// shown, and one that belongs to none centred in the area. Windows the
// window manager does not frame (menus, tool tips, the tray icon) are left
// where they are put.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace gui {

// Where a window's frame goes so that it lies inside `area`: moved in when it
// sticks out, and made as large as the area where it is larger. Returns the
// frame's new rectangle.
QRect FrameInsideArea(const QRect& frame, const QRect& area);

// The frame of the window a widget lies in, as the window system reports it
// now: QWidget's own copy (frameGeometry(), pos()) can keep the margins of
// before the window manager framed the window.
QRect WindowFrame(const QWidget* widget);

// A window without a parent (a message box or dialog that names no window)
// belongs to the window the user works in: the window system is told that
// it stands over the active window, and it opens centred over it.
void StandOverActiveWindow(QWidget* window);

// Places one window (a top-level widget) inside its screen's available area now.
void KeepInsideScreen(QWidget* window);

// Set on a window that KeepInsideScreen centred over its owner: the program
// did not place it, so it is placed over its owner again when next shown.
inline constexpr char kPlacedOverOwner[] = "gui_placedOverOwner";

}  // namespace gui

// What the window-placement probes share: waiting until the window manager
// has framed a window, reading the frame as the window system has it, and
// one line per window ("name|frame|area") that the test reads back.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace testsupport {

// Waits until the window is exposed and has its frame, and has settled.
void WaitUntilFramed(QWidget* window);

// The window's frame as the window system has it now (the widget's own copy
// may keep margins from before it was framed), after waiting up to 10 s for
// it to lie inside `area`: a busy machine puts a window right late.
QRect SettledFrame(QWidget* window, const QRect& area);

// The window's frame as the X server and the window manager have it, asked
// of them (xwininfo, xprop): Qt's copy can lag behind, as when an early
// notice put a window at 0,0 where it never was. Empty when not known.
QRect FrameOnDisplay(const QWidget* window);

// Whether a frame lies where wanted, give or take the few pixels by which
// frames' margins and a centre's rounding may differ.
bool NearlyAt(const QRect& frame, const QRect& wanted);

// FrameOnDisplay once it lies nearly at `wanted`, waiting up to 10 s (a busy
// window manager places a window shown again late), else as it is then.
QRect SettledFrameOnDisplay(const QWidget* window, const QRect& wanted);

// Prints "name|frame|area" for the window, its frame settled.
void ReportFrame(const QString& name, QWidget* window, const QRect& area);

QString RectText(const QRect& r);
QRect ParseRect(const QString& text);

}  // namespace testsupport

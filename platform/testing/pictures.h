// Pictures of windows for people to look at: written as PNG into the build
// folder's "test-pictures" directory.
#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Shows the widget if needed, lets it lay out, grabs it to <name>.png and
// returns the file's path (empty when it could not be written).
QString GrabPicture(QWidget* widget, const QString& name);

// Where the picture <name>.png goes (the folder is made).
QString PicturePath(const QString& name);

// The whole screen as the window system shows it (frames, panel and tray
// included) to <name>.png; returns the file's path (empty when not written).
QString GrabDesktopPicture(const QString& name);

}  // namespace testsupport

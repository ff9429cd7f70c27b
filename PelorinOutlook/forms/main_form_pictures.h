// The pictures MainForm holds: the program's icon, the toolbar faces and the
// tree's images, drawn here so that they need no image files.
#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace pictures {

QIcon ProgramIcon();
// Keyed "friend", "spammer", "option", "mail", "info", "filtering", "log",
// "tospam", "pl".
QHash<QString, QPixmap> ToolbarFaces();
// 1 open folder, 2 closed folder, 3 filter page, 4 unused, 5 option page,
// 6 other page.
QHash<int, QPixmap> TreeImages();

}  // namespace pictures

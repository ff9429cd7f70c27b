// The ten settings pages by their tree key: the frame's tree is built from
// this table, and the frame, MainForm's tree pane and the tray menu open
// pages through it.
#pragma once

#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace settings {

struct PageNode {
    QString key;
    QString text;
    QString parentKey;  // empty for a root
    int image;          // index into MainForm's TreeIconList
};

// The tree's nodes in their order of insertion.
const std::vector<PageNode>& PageNodes();
// The loaded page of this key, created (hidden) on first use; nullptr when
// the key has no page.
QWidget* LoadPage(const QString& key);
// Set on a page that is hidden and waiting to be unloaded.
inline constexpr const char* kUnloadingPage = "_settings_unloading";

// The outer size every page's window opens at, so that a switch of pages
// looks like one window: the largest any page asks for, grown to `pageHint`
// should a page ask for more than its .ui promised.
QSize PageWindowSize(const QSize& pageHint = {});

// The tree text of the key ("" when unknown).
QString PageText(const QString& key);
// The tray menu's way in: stores and closes the other pages, then shows the
// page centred on the screen.
void ShowPageCentred(const QString& key);

}  // namespace settings

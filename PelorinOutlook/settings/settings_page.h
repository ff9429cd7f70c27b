// The frame every settings page shares: the tree of the ten pages
// (MenuTree), the header (frmHelp: picture Image1, lbTitle and a second
// line lbTitle2), the page's own controls in tabFrame, OK and Cancel, and the
// link buttons (guide, help, spam report, update) with the "공지 사항" label.
//
// How to add a page (FrmX, tree key "M_X"):
//  1. settings/frm_x.ui: the root is a QWidget named `tabFrame` (its <class>
//     is FrmX); its windowTitle is the page's window title, and the dynamic
//     properties Title and Title2 (stdset="0") are the header's two lines;
//     NoCancel (bool) drops the Cancel button. Lay the page's controls out
//     inside it with Qt layouts.
//  2. settings/frm_x.h: `class FrmX : public SettingsPage` with
//     `std::unique_ptr<Ui::FrmX> ui;` and the page's public members.
//  3. Constructor: `SettingsPage(QStringLiteral("M_X"), forms::XFormId)`
//     (forms::NoOptionFormId for a page CloseOtherOptionForms leaves alone),
//     then `ui->setupUi(pageArea()); LoadFrame();`, then the page's get step
//     (settings in memory into the controls), then connect its controls.
//  4. Override StoreControls(): the controls into the settings in memory,
//     and WriteStored(): what the page edits to the disk (its settings
//     group, its list file). cmdOK_Click = StoreControls + WriteStored +
//     unload, so what the user confirmed survives a crash; Cancel,
//     AutoClose and the close box unload without storing.
//  5. settings_pages.cpp: put `&loadPage<FrmX>` in the key's row. The tree
//     here, MainForm's tree pane and the tray menu then open it.
//  6. settings/tests/frm_x_qtest.cpp: open it with settings::LoadPage, drive
//     it by object names, check what OK stores and what Cancel leaves, and
//     grab its picture (testsupport::GrabPicture) and look at it.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

#include "PelorinOutlook/forms/option_forms.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class SettingsFrame;
}

namespace settings {

// A page that CloseOtherOptionForms does not visit (the watched folders).
constexpr int NoOptionFormId = -1;

class SettingsPage : public QWidget {
    Q_OBJECT

public:
    ~SettingsPage() override;

    // The page's own node key in the tree ("M_Option").
    QString PageKey() const { return key_; }

    // Stores the page's controls and writes them to the disk, then unloads
    // the page. A page switch calls it too. Q_INVOKABLE: MainForm calls it
    // by name on the page it replaces.
    Q_INVOKABLE void cmdOK_Click();
    void cmdCancel_Click();
    void cmdGuide_Click();
    void cmdHelp_Click();
    void cmdCop_Click();
    void cmdUpdate_Click();
    void lbNotice_Click();
    // Unloads without storing.
    void AutoClose();
    // Selects the node with exactly this key; an unknown key changes nothing.
    void SelectTreeMenu(const QString& key);
    // Opens the node's page where this one stands and stores and closes this one.
    void MenuTree_NodeClick(QTreeWidgetItem* node);

protected:
    SettingsPage(const QString& key, int optionFormId, QWidget* parent = nullptr);

    // Where the page's own .ui is set up (ui->setupUi(pageArea())).
    QWidget* pageArea() const;
    QTreeWidget* menuTree() const;
    // The frame's load step: the tree (with the page's node selected), the
    // background picture, the window title and header from pageArea().
    void LoadFrame();
    // Shows MainForm when it is hidden, then this page when it is hidden.
    void showBesideMainForm();

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close box unloads the page without storing.
    void closeEvent(QCloseEvent* event) override;
    // The page picture, stretched over the window.
    void paintEvent(QPaintEvent* event) override;

    // The controls into the settings in memory.
    virtual void StoreControls() = 0;
    // What StoreControls changed, written to the disk at once (the page's
    // settings group, its file). Failures are told together in one box
    // after the page stored.
    virtual void WriteStored() {}

private:
    void MakeTreeMenu();
    void unload();

    std::unique_ptr<Ui::SettingsFrame> frame_;
    QString key_;
    QPixmap picture_;
    // The height the picture is drawn at: the page's opening height, so its
    // title band stays behind the header however tall the window is made.
    int pictureHeight_ = 0;
    std::unique_ptr<forms::OptionFormRegistration> registration_;
};

}  // namespace settings

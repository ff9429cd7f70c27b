// MainForm: the add-in's one long-lived window, normally hidden. It hosts the
// filter timer (500 ms, drains the new-mail queue) and the one-shot scan timer
// (1000 ms, the scan after start-up), receives the tray icon's mouse messages
// and pops up the tray menu, holds the toolbar's and the tree's pictures, and
// offers the settings tree pane, which places the chosen page to its right.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/core/window.h"

class QListWidget;
class QTimer;
class QTreeWidgetItem;

namespace Ui {
class MainForm;
}

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    // The one instance in the form list (gui::Load), created on first use.
    static MainForm& instance();
    static bool exists();
    // Unloads the instance (the shut-down).
    static void unload();

    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    QTimer* FilterTimer = nullptr;
    QTimer* OldFilterTimer = nullptr;
    // Toolbar faces by key ("friend", "spammer", "option", "mail", "info",
    // "filtering", "log", "tospam", "pl") and the tree's pictures 1 to 6.
    QHash<QString, QPixmap> MenuIconList;
    QHash<int, QPixmap> TreeIconList;
    QPointer<QWidget> CurrentPage;

    // The window handle the tray icon reports to, and the form's icon handle.
    platform::HWND hWnd();
    int32_t iconHandle();

    void SelectTreeMenu(const QString& key);
    void ShowForm(QWidget* form);
    void ShowGuideForm();
    void EnabledPelorin(bool flag);
    // Fills the list with the e-mail addresses of the contact folders.
    void GetOutlookContactList(QListWidget* EmailList);

    // A tray icon mouse message (513 left down ... 517 right up).
    void Form_MouseMove(int message);
    QMenu* trayMenu() const;
    // The tree node with this key, or nothing.
    QTreeWidgetItem* node(const QString& key) const;

    void cmdRun_Click();
    void cmdLog_Click();
    void cmdOnline_Click();
    void cmdEmail_Click();
    void cmdOption_Click();
    void cmdStart_Click();
    void cmdStop_Click();
    void MenuTree_NodeClick(QTreeWidgetItem* node);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void HideMainForm();
    QTreeWidgetItem* addNode(const QString& parentKey, const QString& key, const QString& text,
                             int image);

    std::unique_ptr<Ui::MainForm> ui;
    platform::HWND hWnd_ = 0;
    int32_t icon_ = 0;
};

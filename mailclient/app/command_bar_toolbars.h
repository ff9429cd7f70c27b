// Shows an explorer's command bars as toolbars of its window. The model's
// bars and buttons announce no changes, so the window compares them with
// what it shows after every event it raises and on a short timer, and
// follows captions, faces, styles, group lines, visibility and enabled state.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;

namespace mailclient::model {
class CommandBar;
class CommandBarButton;
class Explorer;
}  // namespace mailclient::model

namespace mailclient::app {

class CommandBarToolbars : public QObject {
    Q_OBJECT
public:
    CommandBarToolbars(QMainWindow* window, std::shared_ptr<model::Explorer> explorer);
    ~CommandBarToolbars() override;

    void sync();
    void stop();
    // The toolbar showing the bar named `name`, or null.
    QToolBar* toolbar(const QString& name) const;

private:
    struct Shown {
        std::weak_ptr<model::CommandBar> bar;
        QToolBar* toolbar = nullptr;
        std::vector<std::weak_ptr<model::CommandBarButton>> buttons;
        std::vector<QAction*> actions;     // one per button
        std::vector<QAction*> separators;  // one per button, null without a group line
        std::vector<qint64> faceKeys;
    };
    void rebuild(Shown& shown, const std::shared_ptr<model::CommandBar>& bar);
    void update(Shown& shown, const std::shared_ptr<model::CommandBar>& bar);
    static bool sameLayout(const Shown& shown, const std::shared_ptr<model::CommandBar>& bar);

    QMainWindow* window_;
    std::weak_ptr<model::Explorer> explorer_;
    std::vector<Shown> shown_;
    QTimer timer_;
};

}  // namespace mailclient::app

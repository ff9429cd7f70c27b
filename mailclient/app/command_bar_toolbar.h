// One command bar shown as a toolbar of an explorer window. It follows the
// bar's signals: shown or hidden, enabled, buttons added or deleted, and each
// button's caption, tooltip, face, style, group line, visibility and enabled
// state, changing only what changed, at once. A click runs the button.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;

namespace mailclient::model {
class CommandBar;
class CommandBarButton;
}  // namespace mailclient::model

namespace mailclient::app {

class CommandBarToolbar : public QObject {
    Q_OBJECT
public:
    CommandBarToolbar(QMainWindow* window, const std::shared_ptr<model::CommandBar>& bar,
                      QObject* parent);

    std::shared_ptr<model::CommandBar> bar() const { return bar_.lock(); }
    const model::CommandBar* barAddress() const { return barAddress_; }
    QToolBar* toolbar() const;
    // Stops following the bar and leaves the toolbar as it is.
    void detach();
    // Takes the toolbar off the window; both go once control returns to the event loop
    // (the toolbar may be the one whose button is being clicked).
    void dismiss();

private:
    struct Shown {
        std::weak_ptr<model::CommandBarButton> button;
        const model::CommandBarButton* address = nullptr;
        QAction* action = nullptr;
        QAction* separator = nullptr;  // the group line before the button, if any
    };
    void rebuild();
    void follow(const std::shared_ptr<model::CommandBarButton>& button);
    Shown* shownFor(const model::CommandBarButton* button);
    void showText(const Shown& shown, const model::CommandBarButton& button);
    void showFace(const Shown& shown, const model::CommandBarButton& button);
    void showStyle(const Shown& shown, const model::CommandBarButton& button);
    void showVisible(const Shown& shown, const model::CommandBarButton& button);

    QMainWindow* window_;
    std::weak_ptr<model::CommandBar> bar_;
    const model::CommandBar* barAddress_;
    QPointer<QToolBar> toolbar_;
    std::vector<Shown> shown_;
};

}  // namespace mailclient::app

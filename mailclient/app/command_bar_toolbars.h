// Shows an explorer's command bars as toolbars of its window: a toolbar
// appears when a bar is added and goes when it is deleted. The bars announce
// their changes, so an idle window does no work.
#pragma once

#include <QObject>
#include <memory>
#include <vector>

class QMainWindow;
class QToolBar;

namespace mailclient::model {
class CommandBar;
class CommandBars;
}  // namespace mailclient::model

namespace mailclient::app {

class CommandBarToolbar;

class CommandBarToolbars : public QObject {
    Q_OBJECT
public:
    // `bars` may be null (an explorer without command bars): no toolbars then.
    CommandBarToolbars(QMainWindow* window, const std::shared_ptr<model::CommandBars>& bars);
    ~CommandBarToolbars() override;

    // Stops following the bars (the window closes).
    void stop();
    // The toolbar showing the bar named `name`, or null.
    QToolBar* toolbar(const QString& name) const;

private:
    void barAdded(const std::shared_ptr<model::CommandBar>& bar);
    void barDeleted(const std::shared_ptr<model::CommandBar>& bar);

    QMainWindow* window_;
    std::weak_ptr<model::CommandBars> bars_;
    std::vector<CommandBarToolbar*> shown_;
};

}  // namespace mailclient::app

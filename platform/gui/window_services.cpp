// What every program's application object gets when it is made, without a
// call of its own (the mail client, the update programs, the tests): Qt's
// texts in Korean and windows that open inside the screen. Runs when the
// application object is created, or at once when this library is loaded
// into a program whose application object exists already.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "platform/gui/korean_translations.h"
#include "platform/gui/window_placement.h"

namespace gui {
namespace {

// Window kinds that are placed (menus, tool tips and pop-ups place themselves).
bool isPlacedWindow(const QWidget* widget) {
    if (!widget->isWindow()) return false;
    switch (widget->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Tool:
        case Qt::SplashScreen:
            return true;
        default:
            return false;
    }
}

constexpr char kFramePending[] = "gui_placeWhenFramed";

class WindowPlacementFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Paint) return false;
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!isPlacedWindow(widget)) return false;
        if (type == QEvent::Show) {
            KeepInsideScreen(widget);
            widget->setProperty(kFramePending, true);
        } else if (widget->property(kFramePending).toBool()) {
            // Painted: the window manager has framed it; its frame is known now.
            widget->setProperty(kFramePending, QVariant());
            KeepInsideScreen(widget);
        }
        return false;
    }
};

void setUpApplication() {
    LoadKoreanTranslations();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (!app->property("gui_windowPlacement").toBool()) {
            app->installEventFilter(new WindowPlacementFilter(app));
            app->setProperty("gui_windowPlacement", true);
        }
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(setUpApplication)

}  // namespace gui

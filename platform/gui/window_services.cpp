// What every program's application object gets when it is made, without a
// call of its own (the mail client, the update programs, the tests): Qt's
// texts in Korean and windows that open inside the screen. Runs when the
// application object is created, or at once when this library is loaded
// into a program whose application object exists already.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/gui/korean_translations.h"
#include "platform/gui/window_placement.h"

namespace gui {
namespace {

// Windows the window manager frames are placed. Menus, tool tips and pop-ups
// place themselves; a window that bypasses the window manager (the tray
// icon's, which the tray embeds and whose position is then inside the tray's
// socket) or lies inside another program's window is left where it is put.
bool isPlacedWindow(const QWidget* widget) {
    if (!widget->isWindow() || widget->windowFlags().testFlag(Qt::BypassWindowManagerHint))
        return false;
    if (const QWindow* handle = widget->windowHandle(); handle && handle->parent()) return false;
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
constexpr char kShownAt[] = "gui_shownAt";
// How long after showing a window the window manager may still move it, or
// its layout grow it (a busy machine does both after its first paint): a move
// that takes it out of the screen then is put right again, and so is a
// growth that leaves it room inside.
constexpr qint64 kSettlingMs = 3000;
constexpr char kRecheckPending[] = "gui_recheckPending";
constexpr int kRecheckMs = 250;

QElapsedTimer& clock() {
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer;
}

bool settling(const QWidget* widget) {
    const QVariant shownAt = widget->property(kShownAt);
    return shownAt.isValid() && clock().elapsed() - shownAt.toLongLong() < kSettlingMs;
}

QRect availableArea(const QWidget* widget, const QRect& frame) {
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = widget->screen();
    return screen ? screen->availableGeometry() : QRect();
}

bool outsideScreen(const QWidget* widget) {
    const QRect frame = widget->frameGeometry();
    const QRect area = availableArea(widget, frame);
    return !area.isEmpty() && !area.contains(frame);
}

// Grown, the window could still lie inside: it is moved there. A size the
// program asked for beyond the screen stays.
bool fitsScreen(const QWidget* widget) {
    const QRect frame = widget->frameGeometry();
    const QRect area = availableArea(widget, frame);
    return frame.width() <= area.width() && frame.height() <= area.height();
}

class WindowPlacementFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Paint && type != QEvent::Move &&
            type != QEvent::Resize && type != QEvent::Hide)
            return false;
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!isPlacedWindow(widget)) return false;
        if (type == QEvent::Hide) {
            // Placed over its owner by us, not by the program: over its
            // owner again the next time, wherever that is then.
            if (widget->property(kPlacedOverOwner).toBool()) {
                widget->setAttribute(Qt::WA_Moved, false);
                widget->setProperty(kPlacedOverOwner, QVariant());
            }
        } else if (type == QEvent::Show) {
            KeepInsideScreen(widget);
            widget->setProperty(kFramePending, true);
            widget->setProperty(kShownAt, clock().elapsed());
            // The frame's margins may reach Qt only after the window manager
            // has placed the window, with no event to say so: looked at once
            // more when it has settled.
            QTimer::singleShot(kSettlingMs / 2, widget, [widget] {
                if (widget->isVisible() && outsideScreen(widget)) KeepInsideScreen(widget);
            });
        } else if (type == QEvent::Paint && widget->property(kFramePending).toBool()) {
            // Painted: the window manager has framed it; its frame is known now.
            widget->setProperty(kFramePending, QVariant());
            KeepInsideScreen(widget);
        } else if (type == QEvent::Move && settling(widget) && outsideScreen(widget)) {
            putRightSoon(widget, false);
        } else if (type == QEvent::Resize && settling(widget) && outsideScreen(widget) &&
                   fitsScreen(widget)) {
            putRightSoon(widget, true);
        }
        return false;
    }

private:
    // The window system sometimes tells a window's place too early (0,0,
    // its place inside the window manager's frame) and its real place a
    // moment later: a window that seems to have left the screen is looked
    // at again shortly after, and put right only if it is still outside.
    static void putRightSoon(QWidget* widget, bool grown) {
        if (widget->property(kRecheckPending).toBool()) return;
        widget->setProperty(kRecheckPending, true);
        QTimer::singleShot(kRecheckMs, widget, [widget, grown] {
            widget->setProperty(kRecheckPending, QVariant());
            if (widget->isVisible() && outsideScreen(widget) && (!grown || fitsScreen(widget)))
                KeepInsideScreen(widget);
        });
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

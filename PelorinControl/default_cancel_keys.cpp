/*
 * Puts one event filter on a window. The filter turns the Return, Enter and Escape presses that no
 * child took into a Click on the window's visible Default or Cancel image button. windowKeyOf
 * sorts the key, buttonsOf lists the candidate buttons, and eventFilter takes the key once a
 * matching button is found.
 */
#include "PelorinControl/default_cancel_keys.h"

#include "PelorinControl/pl_image_button.h"

#include <QKeyEvent>
#include <QWidget>

namespace PelorinControl {

namespace {

enum class WindowKey { None, Default, Cancel };

WindowKey windowKeyOf(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    switch (key.key()) {
        case Qt::Key_Return:
            return modifiers == Qt::NoModifier ? WindowKey::Default : WindowKey::None;
        case Qt::Key_Enter:
            // The keypad's Enter carries KeypadModifier, so only that modifier is ignored; Shift
            // or Ctrl with Enter still gives None.
            return (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier ? WindowKey::Default
                                                                       : WindowKey::None;
        case Qt::Key_Escape:
            return modifiers == Qt::NoModifier ? WindowKey::Cancel : WindowKey::None;
        default:
            return WindowKey::None;
    }
}

}  // namespace

DefaultCancelKeys::DefaultCancelKeys(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

void DefaultCancelKeys::attach(QWidget* window) {
    // Buttons call attach from each Default or Cancel setter, each show and each parent change, so
    // this check keeps a window at a single filter.
    if (!window || window->findChild<DefaultCancelKeys*>(QString(), Qt::FindDirectChildrenOnly)) {
        return;
    }
    new DefaultCancelKeys(window);
}

QList<PLImageButton*> DefaultCancelKeys::buttonsOf(QWidget* window) {
    QList<PLImageButton*> buttons;
    if (!window) return buttons;
    // Not those of another window inside it (a child dialog).
    for (PLImageButton* button : window->findChildren<PLImageButton*>()) {
        if (button->window() == window->window()) buttons << button;
    }
    return buttons;
}

bool DefaultCancelKeys::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses delivered to the window itself arrive here, after a focused child left them
    // unaccepted.
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const WindowKey which = windowKeyOf(*key);
    if (which == WindowKey::None) return false;
    for (PLImageButton* button : buttonsOf(window_)) {
        const bool chosen = which == WindowKey::Default ? button->Default() : button->Cancel();
        // Buttons are tried in findChildren order. The first visible button with the matching flag
        // takes the key, and a hidden one leaves it to the next.
        if (!chosen || !button->isVisible()) continue;
        // The key belongs to the button even when it cannot be used now,
        // as it does for a dialog's own default button.
        if (!key->isAutoRepeat()) button->clickFromKey();
        key->accept();
        return true;
    }
    return false;
}

}  // namespace PelorinControl

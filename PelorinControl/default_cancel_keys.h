// Return/Enter and Escape for a window's Default and Cancel image buttons.
// One filter per window sees the keys that no control inside took (a line
// edit passes Return on, a focused image button keeps it) and raises Click
// on the window's Default or Cancel button, as a dialog does for its own
// buttons; a dialog then no longer rejects itself on Escape behind the
// Cancel button's back.
#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace PelorinControl {

class PLImageButton;

class DefaultCancelKeys : public QObject {
    Q_OBJECT

public:
    // Puts the filter on `window` once; it goes with the window. A window
    // that later becomes a page of another keeps its filter, which then
    // serves the keys that pass through the page.
    static void attach(QWidget* window);
    // The image buttons inside `window` that share its window.
    static QList<PLImageButton*> buttonsOf(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DefaultCancelKeys(QWidget* window);

    QWidget* window_;
};

}  // namespace PelorinControl

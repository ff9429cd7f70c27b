/*
 * Mirrors one model command bar as a QToolBar on a main window. The constructor creates the
 * toolbar, copies the bar's state, connects its signals and calls rebuild. rebuild makes one
 * action, with an optional separator, for each button, records it in a Shown entry and connects
 * the button's own signals through follow. A later property change finds its entry by the button's
 * raw address in shownFor and updates only that action. Adding, deleting or regrouping buttons
 * runs rebuild again.
 */
#include "mailclient/app/command_bar_toolbar.h"

#include "mailclient/model/command_bars.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace mailclient::app {

namespace {

// Left, right and bottom map to their areas; every other position, including values this switch
// does not know, puts the toolbar at the top.
Qt::ToolBarArea areaOf(int position) {
    switch (position) {
        case model::msoBarLeft:
            return Qt::LeftToolBarArea;
        case model::msoBarRight:
            return Qt::RightToolBarArea;
        case model::msoBarBottom:
            return Qt::BottomToolBarArea;
        default:
            return Qt::TopToolBarArea;
    }
}

// A face may come as an image, pixmap or icon; an icon is drawn at 16x16 to match the toolbar's
// icon size, and any other type gives a null pixmap, meaning no face.
QPixmap faceOf(const QVariant& face) {
    if (face.typeId() == QMetaType::QImage) return QPixmap::fromImage(face.value<QImage>());
    if (face.typeId() == QMetaType::QPixmap) return face.value<QPixmap>();
    if (face.typeId() == QMetaType::QIcon) return face.value<QIcon>().pixmap(16, 16);
    return {};
}

// An unlisted style lets the face decide: icon only when there is one, otherwise text only, so the
// button is not left blank.
Qt::ToolButtonStyle styleOf(int style, bool hasFace) {
    switch (style) {
        case model::msoButtonIcon:
            return Qt::ToolButtonIconOnly;
        case model::msoButtonCaption:
            return Qt::ToolButtonTextOnly;
        case model::msoButtonIconAndCaption:
            return Qt::ToolButtonTextBesideIcon;
        default:
            return hasFace ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly;
    }
}

}  // namespace

CommandBarToolbar::CommandBarToolbar(QMainWindow* window,
                                     const std::shared_ptr<model::CommandBar>& bar, QObject* parent)
    : QObject(parent), window_(window), bar_(bar), barAddress_(bar.get()) {
    toolbar_ = new QToolBar(bar->Name(), window_);
    // QMainWindow's saveState and restoreState identify toolbars by object name, here built from
    // the bar's name.
    toolbar_->setObjectName(QStringLiteral("commandBar:%1").arg(bar->Name()));
    toolbar_->setIconSize(QSize(16, 16));
    // The window's menu of toolbars names the bar as a toolbar, in Korean
    // around the name its add-in gave it.
    toolbar_->toggleViewAction()->setText(QStringLiteral("%1 도구 모음").arg(bar->Name()));
    window_->addToolBar(areaOf(bar->Position()), toolbar_);
    // Only the starting state is copied here; later changes arrive through the two connections
    // below.
    toolbar_->setVisible(bar->Visible());
    toolbar_->setEnabled(bar->Enabled());

    // The lambdas test toolbar_ because the QPointer turns null once the toolbar is deleted, while
    // the bar may still emit.
    connect(bar.get(), &model::CommandBar::VisibleChanged, this, [this](bool visible) {
        if (toolbar_) toolbar_->setVisible(visible);
    });
    connect(bar.get(), &model::CommandBar::EnabledChanged, this, [this](bool enabled) {
        if (toolbar_) toolbar_->setEnabled(enabled);
    });
    // Buttons added, deleted or starting a group change the layout: it is laid out again.
    connect(bar.get(), &model::CommandBar::ControlAdded, this, &CommandBarToolbar::rebuild);
    connect(bar.get(), &model::CommandBar::ControlDeleted, this, &CommandBarToolbar::rebuild);
    rebuild();
}

QToolBar* CommandBarToolbar::toolbar() const {
    return toolbar_;
}

void CommandBarToolbar::detach() {
    // If the bar has already gone, lock fails and there is nothing to disconnect from it.
    if (auto bar = bar_.lock()) disconnect(bar.get(), nullptr, this, nullptr);
    for (const Shown& shown : shown_)
        if (auto button = shown.button.lock()) disconnect(button.get(), nullptr, this, nullptr);
}

void CommandBarToolbar::dismiss() {
    detach();
    if (toolbar_) {
        window_->removeToolBar(toolbar_);
        toolbar_->hide();
        toolbar_->deleteLater();
    }
    deleteLater();
}

// Lookup is by address because the change handlers hold only a raw button pointer; with the
// toolbar gone every handler finds nothing and does nothing.
CommandBarToolbar::Shown* CommandBarToolbar::shownFor(const model::CommandBarButton* button) {
    if (!toolbar_) return nullptr;
    for (Shown& shown : shown_)
        if (shown.address == button) return &shown;
    return nullptr;
}

void CommandBarToolbar::rebuild() {
    auto bar = bar_.lock();
    // Nothing is laid out once the toolbar was deleted or the bar has expired.
    if (!toolbar_ || !bar) return;
    for (const Shown& shown : shown_) {
        if (auto button = shown.button.lock()) disconnect(button.get(), nullptr, this, nullptr);
        // Later: the action may be the one being triggered right now.
        for (QAction* action : {shown.action, shown.separator}) {
            if (!action) continue;
            toolbar_->removeAction(action);
            action->deleteLater();
        }
    }
    // All old actions and button connections are gone at this point, so the loop below gives each
    // button exactly one fresh set.
    shown_.clear();

    const auto& buttons = bar->buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& button = buttons[i];
        Shown shown;
        shown.button = button;
        shown.address = button.get();
        // A group line goes only before a button that is not first: for A, B (BeginGroup), C the
        // toolbar shows A | B C, and a group on A adds nothing.
        if (button->BeginGroup() && i > 0) shown.separator = toolbar_->addSeparator();
        shown.action = toolbar_->addAction(QString());
        std::weak_ptr<model::CommandBarButton> weak = button;
        // The slot holds a weak_ptr so the action does not keep the button alive; an expired or
        // deleted button ignores the click, and an exception from Execute stays inside the slot.
        connect(shown.action, &QAction::triggered, this, [weak] {
            if (auto b = weak.lock(); b && !b->isDeleted()) {
                try {
                    b->Execute();
                } catch (const std::exception&) {
                    // A click on a button that went away does nothing.
                }
            }
        });
        // showFace ends in showStyle, which needs the button widget that addAction above has
        // already created.
        showText(shown, *button);
        showFace(shown, *button);
        showVisible(shown, *button);
        shown.action->setEnabled(button->Enabled());
        // shownFor hands out pointers into shown_, valid only until the next rebuild clears it.
        shown_.push_back(shown);
        follow(button);
    }
}

void CommandBarToolbar::follow(const std::shared_ptr<model::CommandBarButton>& button) {
    using Button = model::CommandBarButton;
    Button* b = button.get();
    // onChange turns a show member into a slot that looks the button up when the signal arrives,
    // so a button dropped by a rebuild is skipped.
    auto onChange = [this, b](auto show) {
        return [this, b, show] {
            if (Shown* shown = shownFor(b)) (this->*show)(*shown, *b);
        };
    };
    connect(b, &Button::CaptionChanged, this, onChange(&CommandBarToolbar::showText));
    connect(b, &Button::TooltipTextChanged, this, onChange(&CommandBarToolbar::showText));
    connect(b, &Button::FaceChanged, this, onChange(&CommandBarToolbar::showFace));
    connect(b, &Button::StyleChanged, this, onChange(&CommandBarToolbar::showStyle));
    connect(b, &Button::VisibleChanged, this, onChange(&CommandBarToolbar::showVisible));
    connect(b, &Button::EnabledChanged, this, [this, b](bool enabled) {
        if (Shown* shown = shownFor(b)) shown->action->setEnabled(enabled);
    });
    // A changed group flag adds or removes a separator, so the whole bar is laid out again.
    connect(b, &Button::BeginGroupChanged, this, &CommandBarToolbar::rebuild);
}

void CommandBarToolbar::showText(const Shown& shown, const model::CommandBarButton& button) {
    shown.action->setText(button.Caption());
    // An empty tooltip falls back to the caption.
    shown.action->setToolTip(button.TooltipText().isEmpty() ? button.Caption()
                                                            : button.TooltipText());
}

void CommandBarToolbar::showFace(const Shown& shown, const model::CommandBarButton& button) {
    const QPixmap face = faceOf(button.face());
    shown.action->setIcon(face.isNull() ? QIcon() : QIcon(face));
    showStyle(shown, button);  // the default style depends on whether there is a face
}

void CommandBarToolbar::showStyle(const Shown& shown, const model::CommandBarButton& button) {
    // The default style depends on the icon showFace set; an action with no QToolButton widget
    // keeps its style.
    if (auto* tool = qobject_cast<QToolButton*>(toolbar_->widgetForAction(shown.action)))
        tool->setToolButtonStyle(styleOf(button.Style(), !shown.action->icon().isNull()));
}

void CommandBarToolbar::showVisible(const Shown& shown, const model::CommandBarButton& button) {
    shown.action->setVisible(button.Visible());
    // The separator hides with its button, so a hidden button leaves no stray group line.
    if (shown.separator) shown.separator->setVisible(button.Visible());
}

}  // namespace mailclient::app

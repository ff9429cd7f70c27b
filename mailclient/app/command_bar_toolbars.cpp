#include "mailclient/app/command_bar_toolbars.h"

#include "mailclient/model/command_bars.h"
#include "mailclient/model/explorers.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace mailclient::app {

namespace {

constexpr int kSyncIntervalMs = 100;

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

QPixmap faceOf(const QVariant& face) {
    if (face.typeId() == QMetaType::QImage) return QPixmap::fromImage(face.value<QImage>());
    if (face.typeId() == QMetaType::QPixmap) return face.value<QPixmap>();
    if (face.typeId() == QMetaType::QIcon) return face.value<QIcon>().pixmap(16, 16);
    return {};
}

// Identifies a face without converting it, so that an unchanged face is not set again.
qint64 faceKeyOf(const QVariant& face) {
    if (face.typeId() == QMetaType::QImage) return face.value<QImage>().cacheKey();
    if (face.typeId() == QMetaType::QPixmap) return face.value<QPixmap>().cacheKey();
    if (face.typeId() == QMetaType::QIcon) return face.value<QIcon>().cacheKey();
    return 0;
}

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

CommandBarToolbars::CommandBarToolbars(QMainWindow* window,
                                       std::shared_ptr<model::Explorer> explorer)
    : QObject(window), window_(window), explorer_(explorer) {
    timer_.setInterval(kSyncIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &CommandBarToolbars::sync);
    timer_.start();
}

CommandBarToolbars::~CommandBarToolbars() = default;

void CommandBarToolbars::stop() {
    timer_.stop();
}

QToolBar* CommandBarToolbars::toolbar(const QString& name) const {
    for (const Shown& shown : shown_)
        if (auto bar = shown.bar.lock(); bar && !bar->isDeleted() && bar->Name() == name)
            return shown.toolbar;
    return nullptr;
}

void CommandBarToolbars::sync() {
    auto explorer = explorer_.lock();
    std::vector<std::shared_ptr<model::CommandBar>> bars;
    if (explorer && explorer->isOpen()) {
        try {
            auto all = explorer->CommandBars();
            for (int i = 1; i <= all->Count(); ++i) bars.push_back(all->Item(i));
        } catch (const std::exception&) {
            bars.clear();
        }
    }
    // Bars that were deleted (or whose window closed) take their toolbar along.
    for (auto it = shown_.begin(); it != shown_.end();) {
        auto bar = it->bar.lock();
        if (bar && !bar->isDeleted() && std::find(bars.begin(), bars.end(), bar) != bars.end()) {
            ++it;
            continue;
        }
        window_->removeToolBar(it->toolbar);
        delete it->toolbar;
        it = shown_.erase(it);
    }
    for (const auto& bar : bars) {
        auto it = std::find_if(shown_.begin(), shown_.end(),
                               [&](const Shown& s) { return s.bar.lock() == bar; });
        if (it == shown_.end()) {
            Shown shown;
            shown.bar = bar;
            shown.toolbar = new QToolBar(bar->Name(), window_);
            shown.toolbar->setObjectName(QStringLiteral("commandBar:%1").arg(bar->Name()));
            shown.toolbar->setIconSize(QSize(16, 16));
            window_->addToolBar(areaOf(bar->Position()), shown.toolbar);
            shown_.push_back(std::move(shown));
            it = std::prev(shown_.end());
        }
        if (!sameLayout(*it, bar)) rebuild(*it, bar);
        update(*it, bar);
    }
}

bool CommandBarToolbars::sameLayout(const Shown& shown,
                                    const std::shared_ptr<model::CommandBar>& bar) {
    const auto& buttons = bar->buttons();
    if (buttons.size() != shown.buttons.size()) return false;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (shown.buttons[i].lock() != buttons[i]) return false;
        const bool group = buttons[i]->BeginGroup() && i > 0;
        if (group != (shown.separators[i] != nullptr)) return false;
    }
    return true;
}

void CommandBarToolbars::rebuild(Shown& shown, const std::shared_ptr<model::CommandBar>& bar) {
    shown.toolbar->clear();
    shown.buttons.clear();
    shown.actions.clear();
    shown.separators.clear();
    shown.faceKeys.clear();
    const auto& buttons = bar->buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& button = buttons[i];
        QAction* separator = nullptr;
        if (button->BeginGroup() && i > 0) separator = shown.toolbar->addSeparator();
        QAction* action = shown.toolbar->addAction(QString());
        std::weak_ptr<model::CommandBarButton> weak = button;
        connect(action, &QAction::triggered, this, [this, weak] {
            if (auto b = weak.lock(); b && !b->isDeleted()) {
                try {
                    b->Execute();
                } catch (const std::exception&) {
                    // A click on a button that went away does nothing.
                }
            }
            QTimer::singleShot(0, this, &CommandBarToolbars::sync);
        });
        shown.buttons.push_back(button);
        shown.actions.push_back(action);
        shown.separators.push_back(separator);
        shown.faceKeys.push_back(-1);
    }
}

void CommandBarToolbars::update(Shown& shown, const std::shared_ptr<model::CommandBar>& bar) {
    shown.toolbar->setVisible(bar->Visible());
    shown.toolbar->setEnabled(bar->Enabled());
    for (std::size_t i = 0; i < shown.actions.size(); ++i) {
        auto button = shown.buttons[i].lock();
        if (!button) continue;
        QAction* action = shown.actions[i];
        const QVariant faceValue = button->face();
        const qint64 faceKey = faceKeyOf(faceValue);
        if (faceKey != shown.faceKeys[i]) {
            const QPixmap face = faceOf(faceValue);
            action->setIcon(face.isNull() ? QIcon() : QIcon(face));
            shown.faceKeys[i] = faceKey;
        }
        if (action->text() != button->Caption()) action->setText(button->Caption());
        const QString tip =
            button->TooltipText().isEmpty() ? button->Caption() : button->TooltipText();
        if (action->toolTip() != tip) action->setToolTip(tip);
        action->setVisible(button->Visible());
        action->setEnabled(button->Enabled());
        if (shown.separators[i]) shown.separators[i]->setVisible(button->Visible());
        if (auto* tool = qobject_cast<QToolButton*>(shown.toolbar->widgetForAction(action)))
            tool->setToolButtonStyle(styleOf(button->Style(), !action->icon().isNull()));
    }
}

}  // namespace mailclient::app

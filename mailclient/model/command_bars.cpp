#include "mailclient/model/command_bars.h"

#include "mailclient/model/model_error.h"
#include "mailclient/model/model_services.h"

#include <algorithm>

namespace mailclient::model {

CommandBars::CommandBars(ModelServices* services) : services_(services) {}

std::shared_ptr<CommandBar> CommandBars::Item(int index) const {
    if (index < 1 || index > Count()) raiseOutOfBounds(index, Count());
    return bars_[std::size_t(index - 1)];
}

std::shared_ptr<CommandBar> CommandBars::Item(const QString& name) const {
    for (const auto& bar : bars_)
        if (bar->Name().compare(name, Qt::CaseInsensitive) == 0) return bar;
    raise(vb::kInvalidProcedureCall, QStringLiteral("No command bar \"%1\".").arg(name));
}

std::shared_ptr<CommandBar> CommandBars::Add(const QString& name, int position, bool,
                                             bool temporary) {
    for (const auto& bar : bars_)
        if (!name.isEmpty() && bar->Name().compare(name, Qt::CaseInsensitive) == 0)
            raise(vb::kInvalidProcedureCall,
                  QStringLiteral("A command bar named \"%1\" already exists.").arg(name));
    auto bar = std::make_shared<CommandBar>(this, name, position, temporary);
    bars_.push_back(bar);
    return bar;
}

void CommandBars::discardTemporary() {
    auto bars = bars_;
    for (const auto& bar : bars)
        if (bar->Temporary())
            bar->Delete();
        else {
            // Temporary buttons of a kept bar go as well.
            auto buttons = bar->buttons();
            for (const auto& b : buttons)
                if (b->Temporary()) b->Delete();
        }
}

void CommandBars::removed(CommandBar* bar) {
    bars_.erase(
        std::remove_if(bars_.begin(), bars_.end(), [bar](const auto& b) { return b.get() == bar; }),
        bars_.end());
}

int CommandBarControls::Count() const {
    return int(bar_->buttons().size());
}

std::shared_ptr<CommandBarButton> CommandBarControls::Item(int index) const {
    if (index < 1 || index > Count()) raiseOutOfBounds(index, Count());
    return bar_->buttons()[std::size_t(index - 1)];
}

std::shared_ptr<CommandBarButton> CommandBarControls::Add(int type, int, const QVariant&,
                                                          int before, bool temporary) {
    if (bar_->isDeleted()) raise(kOperationFailed, QStringLiteral("The command bar was deleted."));
    if (type != msoControlButton)
        raise(vb::kInvalidProcedureCall, QStringLiteral("Only buttons are supported."));
    auto button = std::make_shared<CommandBarButton>(bar_, temporary);
    auto& buttons = bar_->buttons();
    if (before >= 1 && before <= int(buttons.size()))
        buttons.insert(buttons.begin() + (before - 1), button);
    else
        buttons.push_back(button);
    return button;
}

CommandBar::CommandBar(CommandBars* bars, QString name, int position, bool temporary)
    : bars_(bars), name_(std::move(name)), position_(position), temporary_(temporary) {}

std::shared_ptr<CommandBarControls> CommandBar::Controls() {
    if (!controls_) controls_ = std::make_shared<CommandBarControls>(this);
    return controls_;
}

ModelServices* CommandBar::services() const {
    return bars_ ? bars_->services() : nullptr;
}

void CommandBar::Delete() {
    if (!bars_) raise(kOperationFailed, QStringLiteral("The command bar was deleted."));
    auto keep = shared_from_this();
    auto buttons = buttons_;
    for (const auto& b : buttons) b->Delete();
    CommandBars* bars = bars_;
    bars_ = nullptr;
    bars->removed(this);
}

CommandBarButton::CommandBarButton(CommandBar* bar, bool temporary)
    : bar_(bar), temporary_(temporary) {}

void CommandBarButton::check() const {
    if (!bar_) raise(kOperationFailed, QStringLiteral("The button was deleted."));
}

void CommandBarButton::setFaceId(int id) {
    check();
    faceId_ = id;
    face_ = {};
}

void CommandBarButton::PasteFace() {
    check();
    ModelServices* services = bar_->services();
    QVariant picture = services ? services->clipboardPicture() : QVariant();
    if (!picture.isValid() || picture.isNull())
        raise(kOperationFailed, QStringLiteral("The clipboard holds no picture."));
    face_ = picture;
}

void CommandBarButton::Delete() {
    check();
    auto keep = shared_from_this();
    CommandBar* bar = bar_;
    bar_ = nullptr;
    auto& buttons = bar->buttons();
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [this](const auto& b) { return b.get() == this; }),
                  buttons.end());
}

void CommandBarButton::Execute() {
    check();
    if (!visible_ || !enabled_) return;
    bool cancelDefault = false;
    Q_EMIT Click(shared_from_this(), &cancelDefault);
}

}  // namespace mailclient::model

/*
 * Keeps an explorer's command bars as a tree of shared pointers: CommandBars owns its bars in
 * order, each CommandBar owns its buttons, and CommandBarControls reads and adds to one bar's
 * button list. Children reach their parent through a raw back pointer, and clearing that pointer
 * is what marks a bar or button deleted. Deletion runs upward: a button clears its pointer and
 * asks its bar to drop it, while a bar first deletes each of its buttons and then asks the
 * collection to drop it, which emits BarDeleted.
 */
#include "mailclient/model/command_bars.h"

#include "mailclient/model/model_error.h"
#include "mailclient/model/model_services.h"

#include <algorithm>

namespace mailclient::model {

CommandBars::CommandBars(ModelServices* services) : services_(services) {}

std::shared_ptr<CommandBar> CommandBars::Item(int index) const {
    // Indices are 1-based, so with three bars 1 to 3 are valid and 0 or 4 raise the out-of-bounds
    // error.
    if (index < 1 || index > Count()) raiseOutOfBounds(index, Count());
    return bars_[std::size_t(index - 1)];
}

std::shared_ptr<CommandBar> CommandBars::Item(const QString& name) const {
    // Names compare case-insensitively and the first match wins; with no match the lookup raises
    // kInvalidProcedureCall.
    for (const auto& bar : bars_)
        if (bar->Name().compare(name, Qt::CaseInsensitive) == 0) return bar;
    raise(vb::kInvalidProcedureCall, QStringLiteral("명령 모음 \"%1\"이(가) 없습니다.").arg(name));
}

std::shared_ptr<CommandBar> CommandBars::Add(const QString& name, int position, bool,
                                             bool temporary) {
    // A duplicate name, ignoring case, raises; an empty name skips the check, so any number of
    // unnamed bars can exist.
    for (const auto& bar : bars_)
        if (!name.isEmpty() && bar->Name().compare(name, Qt::CaseInsensitive) == 0)
            raise(vb::kInvalidProcedureCall,
                  QStringLiteral("이름이 \"%1\"인 명령 모음이 이미 있습니다.").arg(name));
    auto bar = std::make_shared<CommandBar>(this, name, position, temporary);
    bars_.push_back(bar);
    Q_EMIT BarAdded(bar);
    return bar;
}

void CommandBars::discardTemporary() {
    // Iterates a copy because Delete ends in removed(), which erases from bars_ and would
    // invalidate an iterator over it.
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
    auto it =
        std::find_if(bars_.begin(), bars_.end(), [bar](const auto& b) { return b.get() == bar; });
    if (it == bars_.end()) return;
    // Unknown bars are ignored; gone holds the erased pointer so the bar stays alive while
    // BarDeleted handlers receive it.
    auto gone = *it;
    bars_.erase(it);
    Q_EMIT BarDeleted(gone);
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
    // Adding to a deleted bar raises kOperationFailed, and any type but msoControlButton raises
    // kInvalidProcedureCall.
    if (bar_->isDeleted()) raise(kOperationFailed, QStringLiteral("명령 모음이 삭제되었습니다."));
    if (type != msoControlButton)
        raise(vb::kInvalidProcedureCall, QStringLiteral("단추만 추가할 수 있습니다."));
    auto button = std::make_shared<CommandBarButton>(bar_, temporary);
    bar_->insertButton(button, before);
    return button;
}

CommandBar::CommandBar(CommandBars* bars, QString name, int position, bool temporary)
    : bars_(bars), name_(std::move(name)), position_(position), temporary_(temporary) {}

std::shared_ptr<CommandBarControls> CommandBar::Controls() {
    // Made on first use and cached, so every call returns the same controls object.
    if (!controls_) controls_ = std::make_shared<CommandBarControls>(this);
    return controls_;
}

void CommandBar::setVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Q_EMIT VisibleChanged(v);
}

void CommandBar::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    Q_EMIT EnabledChanged(e);
}

void CommandBar::insertButton(const std::shared_ptr<CommandBarButton>& button, int before) {
    int index = int(buttons_.size()) + 1;
    // Example: with three buttons, before 2 gives index 2 and the old second and third move to 3
    // and 4; before 0 or 5 gives index 4, an append.
    if (before >= 1 && before <= int(buttons_.size())) index = before;
    buttons_.insert(buttons_.begin() + (index - 1), button);
    Q_EMIT ControlAdded(button, index);
}

void CommandBar::removeButton(CommandBarButton* button) {
    auto it = std::find_if(buttons_.begin(), buttons_.end(),
                           [button](const auto& b) { return b.get() == button; });
    if (it == buttons_.end()) return;
    auto gone = *it;
    buttons_.erase(it);
    Q_EMIT ControlDeleted(gone);
}

ModelServices* CommandBar::services() const {
    return bars_ ? bars_->services() : nullptr;
}

void CommandBar::Delete() {
    // A second Delete raises. keep holds the bar because removed() erases the collection's
    // pointer, which may be its last owner; buttons are deleted from a copy since each erases
    // itself from buttons_.
    if (!bars_) raise(kOperationFailed, QStringLiteral("명령 모음이 삭제되었습니다."));
    auto keep = shared_from_this();
    auto buttons = buttons_;
    for (const auto& b : buttons) b->Delete();
    CommandBars* bars = bars_;
    // Cleared before removed() runs, so BarDeleted handlers already see isDeleted() true and
    // services() null.
    bars_ = nullptr;
    bars->removed(this);
}

CommandBarButton::CommandBarButton(CommandBar* bar, bool temporary)
    : bar_(bar), temporary_(temporary) {}

void CommandBarButton::check() const {
    if (!bar_) raise(kOperationFailed, QStringLiteral("단추가 삭제되었습니다."));
}

void CommandBarButton::setCaption(const QString& c) {
    if (caption_ == c) return;
    caption_ = c;
    Q_EMIT CaptionChanged(c);
}

void CommandBarButton::setTooltipText(const QString& t) {
    if (tooltip_ == t) return;
    tooltip_ = t;
    Q_EMIT TooltipTextChanged(t);
}

void CommandBarButton::setStyle(int s) {
    if (style_ == s) return;
    style_ = s;
    Q_EMIT StyleChanged(s);
}

void CommandBarButton::setBeginGroup(bool b) {
    if (beginGroup_ == b) return;
    beginGroup_ = b;
    Q_EMIT BeginGroupChanged(b);
}

void CommandBarButton::setVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Q_EMIT VisibleChanged(v);
}

void CommandBarButton::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    Q_EMIT EnabledChanged(e);
}

void CommandBarButton::setFaceId(int id) {
    check();
    // A FaceId replaces a pasted picture, so setting it changes the face then too.
    if (faceId_ == id && !face_.isValid()) return;
    faceId_ = id;
    face_ = {};
    Q_EMIT FaceChanged();
}

void CommandBarButton::PasteFace() {
    check();
    ModelServices* services = bar_->services();
    // Without services, or with no valid non-null picture on the clipboard, this raises
    // kOperationFailed; pasting an equal picture emits nothing.
    QVariant picture = services ? services->clipboardPicture() : QVariant();
    if (!picture.isValid() || picture.isNull())
        raise(kOperationFailed, QStringLiteral("클립보드에 그림이 없습니다."));
    if (face_ == picture) return;
    face_ = picture;
    Q_EMIT FaceChanged();
}

void CommandBarButton::Delete() {
    check();
    // keep holds the button while removeButton erases the bar's pointer; bar_ is cleared first so
    // a repeated Delete raises in check().
    auto keep = shared_from_this();
    CommandBar* bar = bar_;
    bar_ = nullptr;
    bar->removeButton(this);
}

void CommandBarButton::Execute() {
    check();
    // A hidden or disabled button returns silently without raising Click.
    if (!visible_ || !enabled_) return;
    bool cancelDefault = false;
    Q_EMIT Click(shared_from_this(), &cancelDefault);
}

}  // namespace mailclient::model

// Command bars of an explorer: bars with buttons, their faces pasted from
// the clipboard's picture, and the buttons' Click event. Every change that a
// window shows (a bar added, deleted or shown, a button added or deleted, a
// button's caption, face, style, group line, visibility or enabled state) is
// announced by a signal, once, and only when the value really changed, so a
// window follows the bars without polling them.
#pragma once

#include "mailclient/model/model_object.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace mailclient::model {

class CommandBar;
class CommandBarButton;
class ModelServices;

// Bar positions and control types.
enum BarPosition : int { msoBarLeft = 0, msoBarTop = 1, msoBarRight = 2, msoBarBottom = 3 };
enum ControlType : int { msoControlButton = 1 };
enum ButtonStyle : int { msoButtonIcon = 1, msoButtonCaption = 2, msoButtonIconAndCaption = 3 };

class CommandBars : public ModelObject, public std::enable_shared_from_this<CommandBars> {
    Q_OBJECT
public:
    explicit CommandBars(ModelServices* services);
    int Class() const override { return 100; }
    int Count() const { return int(bars_.size()); }
    std::shared_ptr<CommandBar> Item(int index) const;  // 1-based
    std::shared_ptr<CommandBar> Item(const QString& name) const;
    std::shared_ptr<CommandBar> Add(const QString& name, int position = msoBarTop,
                                    bool menuBar = false, bool temporary = false);
    // Drops the temporary bars (the window closes).
    void discardTemporary();
    void removed(CommandBar* bar);
    ModelServices* services() const { return services_; }

Q_SIGNALS:
    void BarAdded(std::shared_ptr<mailclient::model::CommandBar> bar);
    void BarDeleted(std::shared_ptr<mailclient::model::CommandBar> bar);

private:
    ModelServices* services_;
    std::vector<std::shared_ptr<CommandBar>> bars_;
};

class CommandBarControls : public ModelObject {
    Q_OBJECT
public:
    explicit CommandBarControls(CommandBar* bar) : bar_(bar) {}
    int Class() const override { return 101; }
    int Count() const;
    std::shared_ptr<CommandBarButton> Item(int index) const;  // 1-based
    std::shared_ptr<CommandBarButton> Add(int type = msoControlButton, int id = 1,
                                          const QVariant& parameter = {}, int before = 0,
                                          bool temporary = false);

private:
    CommandBar* bar_;
};

class CommandBar : public ModelObject, public std::enable_shared_from_this<CommandBar> {
    Q_OBJECT
public:
    CommandBar(CommandBars* bars, QString name, int position, bool temporary);
    int Class() const override { return 102; }

    QString Name() const { return name_; }
    int Position() const { return position_; }
    bool Temporary() const { return temporary_; }
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);
    std::shared_ptr<CommandBarControls> Controls();
    void Delete();
    bool isDeleted() const { return bars_ == nullptr; }

    const std::vector<std::shared_ptr<CommandBarButton>>& buttons() const { return buttons_; }
    // Puts a button before the 1-based position `before` (at the end when out of range).
    void insertButton(const std::shared_ptr<CommandBarButton>& button, int before);
    void removeButton(CommandBarButton* button);
    ModelServices* services() const;

Q_SIGNALS:
    void VisibleChanged(bool visible);
    void EnabledChanged(bool enabled);
    // `index` is the button's 1-based position among the bar's controls.
    void ControlAdded(std::shared_ptr<mailclient::model::CommandBarButton> control, int index);
    void ControlDeleted(std::shared_ptr<mailclient::model::CommandBarButton> control);

private:
    CommandBars* bars_;
    QString name_;
    int position_;
    bool temporary_;
    bool visible_ = false;
    bool enabled_ = true;
    std::shared_ptr<CommandBarControls> controls_;
    std::vector<std::shared_ptr<CommandBarButton>> buttons_;
};

class CommandBarButton : public ModelObject, public std::enable_shared_from_this<CommandBarButton> {
    Q_OBJECT
public:
    CommandBarButton(CommandBar* bar, bool temporary);
    int Class() const override { return 103; }

    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    int Style() const { return style_; }
    void setStyle(int s);
    int FaceId() const { return faceId_; }
    void setFaceId(int id);
    // The picture on the clipboard becomes the face; error when there is none.
    void PasteFace();
    QVariant face() const { return face_; }
    bool BeginGroup() const { return beginGroup_; }
    void setBeginGroup(bool b);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);
    QString Tag() const { return tag_; }
    void setTag(const QString& t) { tag_ = t; }
    QString TooltipText() const { return tooltip_; }
    void setTooltipText(const QString& t);
    bool Temporary() const { return temporary_; }
    void Delete();
    bool isDeleted() const { return bar_ == nullptr; }
    // What a user's click does: raises Click when the button is visible and enabled.
    void Execute();

Q_SIGNALS:
    void Click(std::shared_ptr<mailclient::model::CommandBarButton> control, bool* cancelDefault);
    void CaptionChanged(const QString& caption);
    void TooltipTextChanged(const QString& tooltipText);
    // FaceId was set or a picture was pasted: face() and FaceId() tell which.
    void FaceChanged();
    void StyleChanged(int style);
    void BeginGroupChanged(bool beginGroup);
    void VisibleChanged(bool visible);
    void EnabledChanged(bool enabled);

private:
    void check() const;
    CommandBar* bar_;
    bool temporary_;
    QString caption_, tag_, tooltip_;
    int style_ = 0;
    int faceId_ = 0;
    QVariant face_;
    bool beginGroup_ = false;
    bool visible_ = true;
    bool enabled_ = true;
};

}  // namespace mailclient::model

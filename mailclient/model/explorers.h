// Explorer windows as the model sees them: which folder each shows, what is
// selected, its command bars, and the events Activate, Close, FolderSwitch.
// The program that draws the windows drives these objects.
#pragma once

#include "mailclient/model/model_object.h"

#include <QString>
#include <memory>
#include <vector>

namespace mailclient::model {

class Application;
class CommandBars;
class Explorer;
class Item;
class MAPIFolder;

class Selection : public ModelObject {
    Q_OBJECT
public:
    explicit Selection(std::vector<std::shared_ptr<model::Item>> items);
    int Class() const override { return 74; }
    int Count() const { return int(items_.size()); }
    std::shared_ptr<model::Item> Item(int index) const;  // 1-based

private:
    std::vector<std::shared_ptr<model::Item>> items_;
};

class Explorers : public ModelObject, public std::enable_shared_from_this<Explorers> {
    Q_OBJECT
public:
    explicit Explorers(Application* application);
    int Class() const override { return 60; }

    int Count() const { return int(open_.size()); }
    std::shared_ptr<Explorer> Item(int index) const;  // 1-based
    // Opens a new explorer on the folder; raises NewExplorer.
    std::shared_ptr<Explorer> Add(const std::shared_ptr<MAPIFolder>& folder, int displayMode = 0);

    std::shared_ptr<Explorer> active() const;
    Application* application() const { return application_; }
    void activated(const std::shared_ptr<Explorer>& explorer);
    void closed(Explorer* explorer);
    void closeAll();

Q_SIGNALS:
    void NewExplorer(std::shared_ptr<mailclient::model::Explorer> explorer);

private:
    Application* application_;
    std::vector<std::shared_ptr<Explorer>> open_;
    std::weak_ptr<Explorer> active_;
};

class Explorer : public ModelObject, public std::enable_shared_from_this<Explorer> {
    Q_OBJECT
public:
    Explorer(std::weak_ptr<model::Explorers> explorers, std::shared_ptr<MAPIFolder> folder);
    ~Explorer() override;
    int Class() const override { return olExplorer; }

    QString Caption() const;
    std::shared_ptr<MAPIFolder> CurrentFolder() const { return folder_; }
    void setCurrentFolder(const std::shared_ptr<MAPIFolder>& folder);  // raises FolderSwitch
    std::shared_ptr<model::Selection> Selection() const;
    void setSelection(std::vector<std::shared_ptr<Item>> items);
    std::shared_ptr<model::CommandBars> CommandBars();
    // Makes this the active explorer; raises Activate.
    void Activate();
    // Closes the window: raises Close, leaves the explorers, drops temporary bars.
    void Close();
    bool isOpen() const { return open_; }

Q_SIGNALS:
    void ActivateEvent();
    void CloseEvent();
    void FolderSwitch();

private:
    std::weak_ptr<model::Explorers> explorers_;
    std::shared_ptr<MAPIFolder> folder_;
    std::vector<std::shared_ptr<Item>> selection_;
    std::shared_ptr<model::CommandBars> bars_;
    bool open_ = true;
};

}  // namespace mailclient::model

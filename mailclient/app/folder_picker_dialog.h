// The folder picker the name space's PickFolder shows.
#pragma once

#include <QDialog>
#include <memory>

namespace mailclient::model {
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace mailclient::app {

class FolderTree;

class FolderPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderPickerDialog(model::NameSpace& nameSpace, QWidget* parent = nullptr);
    std::shared_ptr<model::MAPIFolder> chosenFolder() const;

private:
    FolderTree* tree_;
};

}  // namespace mailclient::app

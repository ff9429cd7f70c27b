// What the model asks of the program: the clipboard's picture and a folder
// picker. Headless, the picker answers "cancelled".
#pragma once

#include "mailclient/model/model_services.h"

namespace mailclient::app {

class ClientServices : public model::ModelServices {
public:
    explicit ClientServices(bool windows) : windows_(windows) {}
    std::shared_ptr<model::MAPIFolder> pickFolder(model::NameSpace& nameSpace) override;
    QVariant clipboardPicture() override;

private:
    bool windows_;
};

}  // namespace mailclient::app

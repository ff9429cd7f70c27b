// What the model asks of the program around it: the folder picker and the
// clipboard's picture. The mail-client program shows real dialogs; a test
// answers from a script.
#pragma once

#include <QVariant>
#include <memory>

namespace mailclient::model {

class MAPIFolder;
class NameSpace;

class ModelServices {
public:
    virtual ~ModelServices() = default;
    // The folder the user picked, or nothing when cancelled.
    virtual std::shared_ptr<MAPIFolder> pickFolder(NameSpace& nameSpace) {
        (void)nameSpace;
        return nullptr;
    }
    // The picture on the clipboard (a QImage or QPixmap in a QVariant), or an
    // invalid QVariant when it holds none.
    virtual QVariant clipboardPicture() { return {}; }
};

}  // namespace mailclient::model

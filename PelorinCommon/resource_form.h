// The library's picture holder: the background picture that every settings
// page shows, drawn once when first asked for.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "platform/gui/form_list.h"

class ResourceForm : public QWidget {
    Q_OBJECT
public:
    static ResourceForm* Load();
    static void Unload();
    static bool IsLoaded() { return gui::Loaded<ResourceForm>() != nullptr; }

    const QPixmap& Picture() const { return picture_; }

private:
    friend ResourceForm* gui::Load<ResourceForm>();
    ResourceForm();
    static QPixmap DrawMainPicture();

    QPixmap picture_;
};

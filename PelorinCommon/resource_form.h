// The library's picture holder: the background picture that every settings
// page shows, drawn once when first asked for.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ResourceForm : public QWidget {
    Q_OBJECT
public:
    static ResourceForm* Load();
    static void Unload();
    static bool IsLoaded() { return !instance_.isNull(); }

    const QPixmap& Picture() const { return picture_; }

private:
    ResourceForm();
    static QPixmap DrawMainPicture();

    QPixmap picture_;
    static QPointer<ResourceForm> instance_;
};

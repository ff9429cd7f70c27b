/*
 * Answers the model's requests: a modal folder picker giving the chosen folder or null, and the
 * clipboard's image as a QVariant, empty when there is none.
 */
#include "mailclient/app/client_services.h"

#include "mailclient/app/folder_picker_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace mailclient::app {

std::shared_ptr<model::MAPIFolder> ClientServices::pickFolder(model::NameSpace& nameSpace) {
    if (!windows_) return nullptr;
    FolderPickerDialog dialog(nameSpace);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return dialog.chosenFolder();
}

QVariant ClientServices::clipboardPicture() {
    // Without a QGuiApplication there is no clipboard, so a null cast ends with no picture.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return {};
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return {};
    QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) return {};
    return QVariant::fromValue(image);
}

}  // namespace mailclient::app

// PelorinUpdater: shows the update window; the user starts the update there.
#include <QApplication>
#include <QDir>

#include "PelorinCommon/product_server.h"
#include "PelorinUpdater/update_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(programFolder);
    auto* form =
        new UpdateForm(programFolder, product_server::Url(product_server::kUpdateListBasePath));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return app.exec();
}

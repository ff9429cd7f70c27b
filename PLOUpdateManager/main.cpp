// PLOUpdateManager: started at log-on; decides whether an update is due,
// starts the updater when it is, and ends.
#include <QCoreApplication>

#include "PLOUpdateManager/update_manager.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UpdateManager manager(QCoreApplication::applicationDirPath());
    manager.Main();
    return 0;
}

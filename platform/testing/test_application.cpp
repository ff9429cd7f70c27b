#include "platform/testing/test_application.h"

#include <QApplication>

namespace testsupport {
namespace {

int argc = 1;
char name[] = "pelorin_test";
char* argv[] = {name, nullptr};

}  // namespace

QApplication& TestApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

QCoreApplication& TestCoreApplication() {
    if (QCoreApplication* app = QCoreApplication::instance()) return *app;
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace testsupport

#include "platform/testing/test_application.h"

#include <QApplication>
#include <memory>

namespace testsupport {
namespace {

int argc = 1;
char name[] = "pelorin_test";
char* argv[] = {name, nullptr};

// The application this support made, if any. EndTestApplication deletes it
// inside main; the static is only the fallback for a program that never calls it.
std::unique_ptr<QCoreApplication>& ownApplication() {
    static std::unique_ptr<QCoreApplication> app;
    return app;
}

}  // namespace

QApplication& TestApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    ownApplication().reset(app);
    return *app;
}

QCoreApplication& TestCoreApplication() {
    if (QCoreApplication* app = QCoreApplication::instance()) return *app;
    ownApplication() = std::make_unique<QCoreApplication>(argc, argv);
    return *ownApplication();
}

void EndTestApplication() {
    ownApplication().reset();
}

}  // namespace testsupport

// The application object of a test process, started once.
#pragma once

class QApplication;
class QCoreApplication;

namespace testsupport {

// A QApplication, on the offscreen platform unless the test run chose another.
QApplication& TestApplication();
// The application object already there, else a QCoreApplication: for tests
// of code without windows that needs an event loop, timers or sockets.
QCoreApplication& TestCoreApplication();

}  // namespace testsupport

// The application object of a test process, started once.
#pragma once

class QApplication;
class QCoreApplication;

namespace testsupport {

// A QApplication, on the offscreen platform unless the test run chose another.
// It is a function static, destroyed only after Qt's own globals at program
// exit, so a Qt Test program lets QTEST_MAIN own its application instead.
QApplication& TestApplication();
// The application object already there, else a QCoreApplication: for tests
// of code without windows that needs an event loop, timers or sockets.
QCoreApplication& TestCoreApplication();

}  // namespace testsupport

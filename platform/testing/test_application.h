// The application object of a test process, started once.
#pragma once

class QApplication;
class QCoreApplication;

namespace testsupport {

// A QApplication, on the offscreen platform unless the test run chose another.
// A Qt Test program lets QTEST_MAIN own its application instead.
QApplication& TestApplication();
// The application object already there, else a QCoreApplication: for tests
// of code without windows that needs an event loop, timers or sockets.
QCoreApplication& TestCoreApplication();
// Deletes the application one of the two above made; every GoogleTest
// program does this when its run ends (gtest_application_end.cpp). Left to
// the exit handlers, it would outlive Qt's own globals: the main thread's
// font and collator caches then leak and input devices crash in clean-up.
void EndTestApplication();

}  // namespace testsupport

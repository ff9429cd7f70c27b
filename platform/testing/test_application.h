// The application object of a test process, started once: a QApplication on
// the offscreen platform unless the test run chose another one.
#pragma once

class QApplication;

namespace testsupport {

QApplication& TestApplication();

}  // namespace testsupport

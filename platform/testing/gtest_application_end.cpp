// Ends the test application when a GoogleTest run ends, still inside main,
// so it goes before Qt's own globals do.
#include <gtest/gtest.h>

#include "platform/testing/test_application.h"

namespace {

class ApplicationEnd : public ::testing::Environment {
public:
    void TearDown() override { testsupport::EndTestApplication(); }
};

const ::testing::Environment* const kApplicationEnd =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnd);

}  // namespace

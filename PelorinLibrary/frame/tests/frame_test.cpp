/*
 * Checks SetMAPISession with the platform message box routed to a recorder: the call must return
 * 1, release the session exactly once and show one box, after which the previous handler is put
 * back.
 */
#include <gtest/gtest.h>

#include "PelorinLibrary/exports.h"
#include "platform/core/message_box.h"

namespace {

// Counts Release calls; its other methods only return fixed values.
struct CountingSession : IUnknown {
    int releases = 0;
    int32_t QueryInterface(const void*, void**) override { return -1; }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return static_cast<uint32_t>(++releases); }
};

}  // namespace

TEST(Frame, SetMAPISessionShowsItsBoxAndReleasesOnce) {
    std::vector<std::string> boxes;
    auto old = platform::SetMessageBoxHandler(
        [&](const std::string& text, const std::string& caption, unsigned type) {
            boxes.push_back(text + "|" + caption + "|" + std::to_string(type));
            return platform::IDOK;
        });
    CountingSession session;
    EXPECT_EQ(SetMAPISession(&session), 1);
    EXPECT_EQ(session.releases, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "oovxrc|oovxrc|0");
    platform::SetMessageBoxHandler(old);
}

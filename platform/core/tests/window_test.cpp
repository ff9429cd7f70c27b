/*
 * Checks that SendMessage runs the handler on the sending thread and returns its result, that a
 * destroyed handle returns 0, and that MessageBoxA converts CP949 text to UTF-8 for the installed
 * handler, returning IDYES when no handler is set.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/message_box.h"
#include "platform/core/codepage.h"
#include "platform/core/window.h"

using namespace platform;

TEST(Window, SendMessageCallsTheHandlerOnTheCallersThread) {
    std::thread::id seen;
    HWND w = RegisterWindow([&](unsigned msg, WPARAM wp, LPARAM lp) -> LRESULT {
        seen = std::this_thread::get_id();
        return msg + wp + lp;
    });
    ASSERT_NE(w, 0u);
    // WM_USER is 0x400, which is 1024; adding 10000 gives 11024, and the handler adds wp 2 and lp
    // 3, for 11029.
    std::thread t([&] { EXPECT_EQ(SendMessage(w, WM_USER + 10000, 2, 3), 11024 + 5); });
    auto caller = t.get_id();
    t.join();
    EXPECT_EQ(seen, caller);
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    // A destroyed handle returns 0 without calling the handler.
    EXPECT_EQ(SendMessage(w, 1, 0, 0), 0);
}

TEST(MessageBoxHook, RoutesToTheInstalledHandlerInUtf8) {
    std::string text, caption;
    unsigned type = 0;
    auto old = SetMessageBoxHandler([&](const std::string& t, const std::string& c, unsigned ty) {
        text = t;
        caption = c;
        type = ty;
        return IDOK;
    });
    // The text goes in as CP949 and must reach the handler as the original UTF-8 literal.
    EXPECT_EQ(MessageBoxA(0, codepage::utf8ToCp949("펠로린").c_str(), "oovxrc", MB_OK), IDOK);
    EXPECT_EQ(text, "펠로린");
    EXPECT_EQ(caption, "oovxrc");
    EXPECT_EQ(type, MB_OK);
    // Restoring the previous handler lets later calls get the default answer.
    SetMessageBoxHandler(old);
    // Without a handler the default answer comes back at once.
    EXPECT_EQ(MessageBoxA(0, "q", "t", MB_YESNO), IDYES);
}

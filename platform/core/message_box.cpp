#include "platform/core/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/core/codepage.h"

namespace platform {
namespace {

std::mutex gMutex;
MessageBoxHandler gHandler;

int defaultAnswer(unsigned type) {
    // The low four bits pick the button set: yes/no answers IDYES, retry/cancel answers IDRETRY,
    // and anything else answers IDOK.
    switch (type & 0xF) {
        case MB_YESNO: return IDYES;
        case MB_RETRYCANCEL: return IDRETRY;
        default: return IDOK;
    }
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(gMutex);
    // Returns the previous handler. Passing an empty handler removes the current one.
    std::swap(gHandler, handler);
    return handler;
}

int MessageBoxA(HWND, const char* text, const char* caption, unsigned type) {
    std::string textUtf8 = codepage::cp949ToUtf8(text ? text : "");
    std::string captionUtf8 = codepage::cp949ToUtf8(caption ? caption : "");
    MessageBoxHandler handler;
    {
        std::lock_guard lock(gMutex);
        // The handler is copied under the lock and called outside it, so it can block or call
        // SetMessageBoxHandler without deadlocking.
        handler = gHandler;
    }
    if (handler) return handler(textUtf8, captionUtf8, type);
    std::fprintf(stderr, "[%s] %s\n", captionUtf8.c_str(), textUtf8.c_str());
    return defaultAnswer(type);
}

}  // namespace platform

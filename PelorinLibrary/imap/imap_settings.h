// The two process-wide values that InitImapServer sets and the store reads:
// the host window that receives notifications and the mailbox root.
#pragma once

#include <chrono>
#include <string>

#include "platform/core/window.h"

namespace pelorin {

inline constexpr std::size_t kMailboxRootLimit = 254;

void SetImapHostWindow(platform::HWND window);
platform::HWND ImapHostWindow();

// Keeps at most 254 characters. Folder names are appended to it directly.
void SetMailboxRoot(const std::string& root);
std::string MailboxRoot();

// Receive time-outs of the client connections: a session waiting for its
// next command ends after the idle time-out (the protocol's autologout time,
// 30 minutes); a command line or literal that stops arriving half-way ends
// it after the stall time-out (60 seconds). Tests shorten them.
void SetImapTimeouts(std::chrono::milliseconds idle, std::chrono::milliseconds stall);
std::chrono::milliseconds ImapIdleTimeout();
std::chrono::milliseconds ImapStallTimeout();

}  // namespace pelorin

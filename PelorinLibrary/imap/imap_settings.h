// The two process-wide values that InitImapServer sets and the store reads:
// the host window that receives notifications and the mailbox root.
#pragma once

#include <string>

#include "platform/core/window.h"

namespace pelorin {

inline constexpr std::size_t kMailboxRootLimit = 254;

void SetImapHostWindow(platform::HWND window);
platform::HWND ImapHostWindow();

// Keeps at most 254 characters. Folder names are appended to it directly.
void SetMailboxRoot(const std::string& root);
std::string MailboxRoot();

}  // namespace pelorin

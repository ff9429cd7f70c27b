// What the IMAP server tells its host window: a message appended by a
// client, and a client clearing a message's \Flagged flag. The record's four
// texts live only during the synchronous call.
#pragma once

#include <string>

#include "platform/core/window.h"

namespace pelorin {

inline constexpr unsigned kImapHostMessage = platform::WM_USER + 10000;  // 11024

// Carried by address in the message's first parameter.
struct HostNotification {
    const char* texts[4];
};

// Sends {first, second, third, fourth} to the host window (when one is set);
// the result is ignored.
void NotifyHost(const std::string& first, const std::string& second, const std::string& third,
                const std::string& fourth);

// The From address that the header parser finds in the header bytes.
std::string SenderAddress(const std::string& header);

}  // namespace pelorin

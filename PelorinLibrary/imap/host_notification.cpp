/*
 * Passes IMAP events to the host: NotifyHost sends the host window the address of a stack record
 * holding four borrowed C strings, and SenderAddress returns the From address the header parser
 * finds.
 */
#include "PelorinLibrary/imap/host_notification.h"

#include "PelorinLibrary/header/parse_mail_text.h"
#include "PelorinLibrary/imap/imap_settings.h"

namespace pelorin {

void NotifyHost(const std::string& first, const std::string& second, const std::string& third,
                const std::string& fourth) {
    const platform::HWND window = ImapHostWindow();
    if (!window) return;
    HostNotification record{{first.c_str(), second.c_str(), third.c_str(), fourth.c_str()}};
    // The record may live on the stack because the call returns only after the window has handled
    // the message.
    platform::SendMessage(window, kImapHostMessage, reinterpret_cast<platform::WPARAM>(&record), 0);
}

std::string SenderAddress(const std::string& header) {
    HeaderInfo info;
    ParseMailText(header, 0, static_cast<int64_t>(header.size()), info);
    return info.fromEmail;
}

}  // namespace pelorin

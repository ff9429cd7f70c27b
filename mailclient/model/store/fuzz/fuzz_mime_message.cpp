// Feeds arbitrary messages to the model's MIME reading: every text the
// object model asks of a mail, whether it is a meeting request, then a
// rewrite after a subject change, which must read as a message again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mailclient/model/store/meeting_request.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/store_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mailclient::store;
    std::string rewritten;
    (void)isMeetingRequestMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        MimeMessage message =
            MimeMessage::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)message.subject();
        (void)message.sender();
        (void)message.replyTo();
        (void)message.recipients();
        (void)message.headerBlock();
        (void)message.body();
        const std::string html = message.htmlBody();
        (void)htmlToText(html);
        const auto attachments = message.attachments();
        for (std::size_t i = 0; i < attachments.size() && i < 8; ++i)
            (void)message.attachmentContent(i);
        (void)message.importance();
        (void)message.readReceiptRequested();
        message.setSubject("fuzz");
        rewritten = message.serialize();
    } catch (const StoreError&) {
        return 0;  // not a message: refused as the model refuses it
    }
    // What the model writes back is a message again.
    try {
        MimeMessage again = MimeMessage::parse(rewritten);
        (void)again.subject();
        (void)again.body();
    } catch (const StoreError&) {
        __builtin_trap();
    }
    return 0;
}

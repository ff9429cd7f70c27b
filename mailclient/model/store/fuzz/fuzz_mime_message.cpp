// Feeds arbitrary messages to the model's MIME reading: every text the
// object model asks of a mail, whether it is a meeting request, then a
// rewrite after a subject change, which must read as a message again. The
// same bytes parsed from a file (as a large mail is) must read the same.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mailclient/model/store/meeting_request.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/store_error.h"
#include "platform/core/html_text.h"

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
        (void)platform::htmlToText(html);
        const auto attachments = message.attachments();
        for (std::size_t i = 0; i < attachments.size() && i < 8; ++i)
            (void)message.attachmentContent(i);
        const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (fd >= 0 && ::write(fd, data, size) == ssize_t(size)) {
            std::optional<MimeMessage> fromFile;
            try {
                fromFile.emplace(MimeMessage::parseFile(
                    fd, std::string_view(reinterpret_cast<const char*>(data), size)));
            } catch (const StoreError&) {
                __builtin_trap();  // the bytes parsed
            }
            const auto fileAttachments = fromFile->attachments();
            if (fromFile->body() != message.body() || fromFile->htmlBody() != html ||
                fileAttachments.size() != attachments.size())
                __builtin_trap();
            for (std::size_t i = 0; i < attachments.size(); ++i)
                if (fileAttachments[i].size != attachments[i].size) __builtin_trap();
        } else if (fd >= 0) {
            ::close(fd);
        }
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

// Feeds arbitrary messages to the model's MIME reading: every text the
// object model asks of a mail, whether it is a meeting request. The same
// bytes parsed from a file (as a large mail is) must read the same. Then
// rewrites: after a subject change the message is always written, its header
// ended by the empty line, and reads again as the same message with the new
// subject (every other line of its header kept, its body as before), from
// memory and from its file alike; after a body change it is written with
// every field but those the change makes anew, or refused with nothing written.
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailclient/model/store/header_block.h"
#include "mailclient/model/store/header_fields.h"
#include "mailclient/model/store/meeting_request.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/store_error.h"
#include "platform/core/html_text.h"

namespace {

using namespace mailclient::store;

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The lines of a header block (CR LF separated), without a leading mbox
// "From " line (which GMime drops), but the Subject fields with their folds, read as
// splitHeaderFields reads them: a line without a colon leaves the field before it going on.
std::vector<std::string_view> linesButSubject(std::string_view block) {
    block = withoutMboxLine(block);
    std::vector<std::string_view> out;
    bool anyField = false, inSubject = false;
    for (std::size_t pos = 0; !block.empty() && pos <= block.size();) {
        std::size_t end = block.find("\r\n", pos);
        if (end == std::string_view::npos) end = block.size();
        const std::string_view line = block.substr(pos, end - pos);
        pos = end + 2;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && anyField) {
            if (!inSubject) out.push_back(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view name = line.substr(0, colon);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.remove_suffix(1);
            anyField = true;
            inSubject = equalsNoCase(name, "Subject");
            if (inSubject) continue;
        }
        out.push_back(line);
    }
    return out;
}

bool notSubjectOrMime(std::string_view name) {
    return !equalsNoCase(name, "Subject") && !equalsNoCase(name, "MIME-Version") &&
           !(name.size() >= 8 && strncasecmp(name.data(), "Content-", 8) == 0);
}

std::string_view bodyOf(std::string_view bytes) {
    return bytes.substr(headerBoundsOf(bytes).body);
}

// A text without CRs and without white space at its end: GMime writes a
// message with LF line ends and ends a last part's text with one.
std::string text(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// A subject change is always written; it changes the Subject field alone.
void checkSubjectChange(std::string_view bytes, MimeMessage& message,
                        std::optional<MimeMessage>& fromFile) {
    const std::string before = message.headerBlock();
    const std::string body = message.body();
    const std::size_t attachments = message.attachments().size();
    std::string unchanged, rewritten;
    try {
        unchanged = MimeMessage::parse(bytes).serialize();
        message.setSubject("fuzz");
        rewritten = message.serialize();
    } catch (const StoreError&) {
        __builtin_trap();  // the message parsed; it is written back
    }
    if (fromFile) {
        fromFile->setSubject("fuzz");
        if (fromFile->serialize() != rewritten) __builtin_trap();
    }
    if (!headerBoundsOf(unchanged).ended || !headerBoundsOf(rewritten).ended) __builtin_trap();
    std::optional<MimeMessage> again;
    try {
        again.emplace(MimeMessage::parse(rewritten));
    } catch (const StoreError&) {
        __builtin_trap();
    }
    const std::string after = again->headerBlock();
    if (again->subject() != "fuzz" || subjectOf(after) != "fuzz") __builtin_trap();
    if (linesButSubject(after) != linesButSubject(before)) __builtin_trap();
    // The body as it was, or as GMime writes the unchanged message; read as
    // it was (but for the line ends GMime writes).
    if (bodyOf(rewritten) != bodyOf(bytes) && bodyOf(rewritten) != bodyOf(unchanged))
        __builtin_trap();
    if (text(again->body()) != text(body) || again->attachments().size() != attachments)
        __builtin_trap();
}

// A body change is written with every field but Subject, Content-* and
// MIME-Version as it was, or refused with nothing written.
void checkBodyChange(std::string_view bytes) {
    MimeMessage message = MimeMessage::parse(bytes);
    const std::string before = message.headerBlock();
    message.setBody("fuzz body");
    std::string written;
    try {
        written = message.serialize();
    } catch (const StoreError&) {
        if (message.canWriteBack()) __builtin_trap();
        return;
    }
    if (!message.canWriteBack() || !headerBoundsOf(written).ended) __builtin_trap();
    std::optional<MimeMessage> again;
    try {
        again.emplace(MimeMessage::parse(written));
    } catch (const StoreError&) {
        __builtin_trap();
    }
    if (again->body() != "fuzz body") __builtin_trap();
    if (splitHeaderFields(again->headerBlock(), notSubjectOrMime) !=
        splitHeaderFields(withoutMboxLine(before), notSubjectOrMime))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)isMeetingRequestMessage(bytes);
    std::optional<MimeMessage> message, fromFile;
    try {
        message.emplace(MimeMessage::parse(bytes));
        (void)message->subject();
        (void)message->sender();
        (void)message->replyTo();
        (void)message->recipients();
        (void)message->headerBlock();
        (void)message->body();
        const std::string html = message->htmlBody();
        (void)platform::htmlToText(html);
        const auto attachments = message->attachments();
        for (std::size_t i = 0; i < attachments.size() && i < 8; ++i)
            (void)message->attachmentContent(i);
        const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (fd >= 0 && ::write(fd, data, size) == ssize_t(size)) {
            try {
                fromFile.emplace(MimeMessage::parseFile(fd, bytes));
            } catch (const StoreError&) {
                __builtin_trap();  // the bytes parsed
            }
            const auto fileAttachments = fromFile->attachments();
            if (fromFile->body() != message->body() || fromFile->htmlBody() != html ||
                fileAttachments.size() != attachments.size())
                __builtin_trap();
            for (std::size_t i = 0; i < attachments.size(); ++i)
                if (fileAttachments[i].size != attachments[i].size) __builtin_trap();
        } else if (fd >= 0) {
            ::close(fd);
        }
        (void)message->importance();
        (void)message->readReceiptRequested();
    } catch (const StoreError&) {
        return 0;  // not a message: refused as the model refuses it
    }
    checkSubjectChange(bytes, *message, fromFile);
    checkBodyChange(bytes);
    return 0;
}

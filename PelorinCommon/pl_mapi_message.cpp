#include "PelorinCommon/pl_mapi_message.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "mailclient/model/item.h"
#include "platform/core/codepage.h"
#include "platform/core/library.h"
#include "platform/core/paths.h"
#include "platform/vb/skip_errors.h"
#include "platform/vb/vb.h"

namespace {

// The exports the reader calls, bound by name the first time one is needed.
struct MapiExports {
    int32_t (*GetMailMessage)(const char*) = nullptr;
    int32_t (*GetMailStringSize)(int32_t, int32_t) = nullptr;
    int32_t (*GetMailStringData)(int32_t, int32_t, char*, int32_t) = nullptr;
    int32_t (*ReleaseMessage)(int32_t) = nullptr;
    int32_t (*OpenRecipients)(int32_t) = nullptr;
    int32_t (*GetRecipientsCount)(int32_t, PLMapiMessage::RecipientCount*) = nullptr;
    int32_t (*GotoFirstRecipients)(int32_t) = nullptr;
    int32_t (*GetNextRecipient)(int32_t, int32_t, char*, int32_t*, char*, int32_t*) = nullptr;
};

// A library that cannot be found is looked for again at the next call, as a
// declared function of a missing library fails each time it is called.
const MapiExports* mapi() {
    static MapiExports exports;
    static bool bound = false;
    if (bound) return &exports;
    platform::HMODULE module = platform::LoadLibraryA("PelorinMapi");
    if (!module) return nullptr;
    auto bind = [module](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            platform::GetProcAddress(module, name));
        return slot != nullptr;
    };
    bool ok = bind(exports.GetMailMessage, "GetMailMessage") &&
              bind(exports.GetMailStringSize, "GetMailStringSize") &&
              bind(exports.GetMailStringData, "GetMailStringData") &&
              bind(exports.ReleaseMessage, "ReleaseMessage") &&
              bind(exports.OpenRecipients, "OpenRecipients") &&
              bind(exports.GetRecipientsCount, "GetRecipientsCount") &&
              bind(exports.GotoFirstRecipients, "GotoFirstRecipients") &&
              bind(exports.GetNextRecipient, "GetNextRecipient");
    if (!ok) {
        platform::FreeLibrary(module);
        exports = {};
        return nullptr;
    }
    bound = true;
    return &exports;
}

using platform::codepage::isAscii;

// Text from the system code page, kept up to its first zero byte.
QString fromCodePage(const char* buffer, std::size_t size) {
    std::string_view bytes(buffer, size);
    bytes = bytes.substr(0, bytes.find('\0'));
    // ASCII is the same in the code page and in Latin-1: most texts (the
    // whole header of most mails) need no converter and no UTF-8 pass.
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromStdString(platform::codepage::cp949ToUtf8(bytes));
}

}  // namespace

PLMapiMessage::PLMapiMessage() {
    vb::SkipErrors([] {
        std::error_code ec;
        std::filesystem::current_path(platform::paths::appDir(), ec);
    });
}

PLMapiMessage::~PLMapiMessage() {
    ReleaseMailInfo();
}

bool PLMapiMessage::libraryAvailable() {
    return mapi() != nullptr;
}

void PLMapiMessage::ReadMailString(int32_t id, QString& text) {
    vb::SkipErrors([&] {
        const MapiExports* api = mapi();
        if (!api) return;
        int32_t size = api->GetMailStringSize(m_Handle, id);
        if (size < 0) return;
        std::string buffer(std::size_t(size), '\0');
        api->GetMailStringData(m_Handle, id, buffer.data(), size);
        text = fromCodePage(buffer.data(), buffer.size());
    });
}

bool PLMapiMessage::OpenMessage(const std::shared_ptr<mailclient::model::Item>& Mail) {
    m_Handle = -1;
    vb::SkipErrors([&] {
        const MapiExports* api = mapi();
        if (!api || !Mail) return;
        std::string id = platform::codepage::utf8ToCp949(Mail->EntryID().toStdString());
        m_Handle = api->GetMailMessage(id.c_str());
    });
    if (m_Handle < 0) {
        m_Handle = -1;
        return false;
    }
    IsOpenMail = true;
    return true;
}

bool PLMapiMessage::GetMailInfo(const std::shared_ptr<mailclient::model::Item>& Mail) {
    if (IsOpenMail) return false;
    Item = Mail;
    bcccount = cccount = tocount = -1;
    if (!OpenMessage(Mail)) return false;
    ReadMailString(1, FromName);
    ReadMailString(2, FromEmail);
    ReadMailString(4, MailHeader);
    ReadMailString(7, ReplyTo);
    PLOpenRecipient();
    PLGotoFirstRecipients();
    PLGetNextRecipient(MAPI_TO, toEmail, toName);
    MailHeaderParsing(MailHeader, SenderServer);
    return true;
}

bool PLMapiMessage::GetContactInfo(const std::shared_ptr<mailclient::model::Item>& Mail) {
    if (IsOpenMail) return false;
    if (!OpenMessage(Mail)) return false;
    ReadMailString(8, EmailAddress1);
    ReadMailString(10, EmailAddress2);
    ReadMailString(11, EmailAddress3);
    return true;
}

bool PLMapiMessage::PLOpenRecipient() {
    if (m_Handle < 0) return false;
    if (IsOpenRecipient) return true;
    bool opened = false;
    vb::SkipErrors([&] {
        const MapiExports* api = mapi();
        if (!api || api->OpenRecipients(m_Handle) != 1) return;
        RecipientCount counts;
        api->GetRecipientsCount(m_Handle, &counts);
        tocount = counts.tocount;
        cccount = counts.cccount;
        bcccount = counts.bcccount;
        IsOpenRecipient = true;
        opened = true;
    });
    return opened;
}

void PLMapiMessage::PLGotoFirstRecipients() {
    vb::SkipErrors([&] {
        if (const MapiExports* api = mapi()) api->GotoFirstRecipients(m_Handle);
    });
}

bool PLMapiMessage::PLGetNextRecipient(RecipientType RType, QString& Email, QString& Name) {
    if (m_Handle < 0) return false;
    int32_t result = 0;
    vb::SkipErrors([&] {
        const MapiExports* api = mapi();
        if (!api) return;
        char email[100] = {};
        char name[50] = {};
        int32_t emailSize = sizeof email;
        int32_t nameSize = sizeof name;
        result = api->GetNextRecipient(m_Handle, RType, email, &emailSize, name, &nameSize);
        Name = fromCodePage(name, sizeof name);
        Email = fromCodePage(email, sizeof email);
    });
    return result == 1;
}

void PLMapiMessage::ReleaseMailInfo() {
    if (m_Handle < 0) return;
    IsOpenMail = false;
    IsOpenRecipient = false;
    vb::SkipErrors([&] {
        if (const MapiExports* api = mapi()) api->ReleaseMessage(m_Handle);
    });
    m_Handle = -1;
    FromName.clear();
    FromEmail.clear();
    toName.clear();
    toEmail.clear();
    SenderServer.clear();
    ReplyTo.clear();
    tocount = bcccount = cccount = -1;
    MailHeader.clear();
    EmailAddress1.clear();
    EmailAddress2.clear();
    EmailAddress3.clear();
    Item.reset();
}

namespace {

// True when the line starts with "received:" in any letter case, as
// line.left(9).toLower() == "received:" says, without building the lowered copy
// for the plain ASCII starts that nearly every header line has.
bool startsWithReceived(QStringView line) {
    static constexpr char kWord[] = "received:";
    if (line.size() < 9) return false;
    for (qsizetype i = 0; i < 9; ++i) {
        const char16_t c = line[i].unicode();
        if (c >= 0x80) return line.left(9).toString().toLower() == QLatin1String(kWord);
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
        if (lower != char16_t(kWord[i])) return false;
    }
    return true;
}

}  // namespace

void PLMapiMessage::MailHeaderParsing(const QString& Header, QString& SendServer) {
    // Lines end at CR LF; a CR or LF alone is part of its line. The scan looks
    // at each unit once instead of searching for the line end from every line.
    const char16_t* text = reinterpret_cast<const char16_t*>(Header.utf16());
    const QStringView header(Header);
    const qsizetype size = Header.size();
    qsizetype start = 0;
    for (;;) {
        // The CRs are found by Qt's vectorised search, then checked for an LF.
        qsizetype end = start;
        for (;;) {
            end = header.indexOf(u'\r', end);
            if (end < 0) {
                end = size;
                break;
            }
            if (end + 1 < size && text[end + 1] == u'\n') break;
            ++end;
        }
        const QStringView line(text + start, end - start);
        if (startsWithReceived(line)) {
            SendServer += QLatin1Char(' ');
            if (line.size() > 14) SendServer += line.sliced(14);
        }
        if (end == size) break;
        start = end + 2;
    }
}

/*
 * Binds exports of two native libraries by name at first use and calls them with texts converted
 * from Qt strings to the system code page. Modules that load are kept for the whole process. A
 * missing library or export becomes the declared-function run-time error, and each wrapper keeps
 * its resolved address in its own function-local atomic. The address-book helpers drive the load,
 * move-next, read and clear calls in order, decoding each address back from the code page.
 */
#include "PelorinCommon/native_exports.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/core/library.h"
#include "platform/vb/vb.h"

namespace native {
namespace {

constexpr int32_t kDllEntryPointNotFound = 453;

// Libraries stay loaded once found: the bound addresses must not vanish.
platform::HMODULE loadedLibrary(const char* library) {
    static std::mutex lock;
    static std::vector<std::pair<std::string, platform::HMODULE>> loaded;
    std::lock_guard guard(lock);
    // Linear search by name; the list grows by one entry per distinct library that loads.
    for (const auto& [name, module] : loaded)
        if (name == library) return module;
    platform::HMODULE module = platform::LoadLibraryA(library);
    // Failed loads are not stored, so the next call tries to load the library again.
    if (module) loaded.emplace_back(library, module);
    return module;
}

// The export as a typed function, or the run-time error a declared function raises.
template <typename Fn>
Fn require(const char* library, const char* name) {
    platform::HMODULE module = loadedLibrary(library);
    if (!module)
        vb::Err().Raise(vb::kFileNotFound,
                        QStringLiteral("File not found: ") + QString::fromLatin1(library));
    void* address = platform::GetProcAddress(module, name);
    if (!address)
        vb::Err().Raise(kDllEntryPointNotFound,
                        QStringLiteral("Can't find DLL entry point %1 in %2")
                            .arg(QString::fromLatin1(name), QString::fromLatin1(library)));
    // The cast does not check anything: Fn must match the export's real signature.
    return reinterpret_cast<Fn>(address);
}

// A declared function binds once; a failed lookup is tried again next call.
template <typename Fn>
Fn bound(std::atomic<Fn>& slot, const char* library, const char* name) {
    // Acquire pairs with the release store below, so a thread that sees the address sees a
    // complete one. Two threads binding at once resolve the export from the same cached module.
    Fn fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        // If require raises, the slot stays null and the next call looks the name up again.
        fn = require<Fn>(library, name);
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}

std::string systemText(const QString& text) {
    // toStdString gives UTF-8, which is converted to code page 949 bytes.
    return platform::codepage::utf8ToCp949(text.toStdString());
}

}  // namespace

void* FindExport(const char* library, const char* name) {
    platform::HMODULE module = loadedLibrary(library);
    return module ? platform::GetProcAddress(module, name) : nullptr;
}

int32_t SendWarnMail(const QString& server, int32_t port, const QString& from, const QString& to,
                     const QString& subject, const QString& body) {
    using Fn =
        int32_t (*)(const char*, int32_t, const char*, const char*, const char*, const char*);
    static std::atomic<Fn> fn{nullptr};
    Fn call = bound(fn, kPelorinLibrary, "SendWarnMail");
    // The converted strings are temporaries that live until this full expression ends, so their
    // c_str pointers stay valid through the call.
    return call(systemText(server).c_str(), port, systemText(from).c_str(), systemText(to).c_str(),
                systemText(subject).c_str(), systemText(body).c_str());
}

int32_t MailServerTest(const QString& server, int32_t port) {
    using Fn = int32_t (*)(const char*, int32_t);
    static std::atomic<Fn> fn{nullptr};
    return bound(fn, kPelorinLibrary, "MailServerTest")(systemText(server).c_str(), port);
}

int32_t LoadWabContent() {
    using Fn = int32_t (*)();
    static std::atomic<Fn> fn{nullptr};
    return bound(fn, kPelorinLibrary, "LoadWabContent")();
}

int32_t MoveNextEmail() {
    using Fn = int32_t (*)();
    static std::atomic<Fn> fn{nullptr};
    return bound(fn, kPelorinLibrary, "MoveNextEmail")();
}

int32_t GetWabEmail(char* buffer, int32_t size) {
    using Fn = int32_t (*)(char*, int32_t);
    static std::atomic<Fn> fn{nullptr};
    return bound(fn, kPelorinLibrary, "GetWabEmail")(buffer, size);
}

void ClearWabContent() {
    using Fn = void (*)();
    static std::atomic<Fn> fn{nullptr};
    bound(fn, kPelorinLibrary, "ClearWabContent")();
}

QString GetWabEmailText(int32_t size) {
    // A size below 1 gives empty text without calling the library.
    if (size < 1) return {};
    std::string buffer(static_cast<size_t>(size), '\0');
    int32_t length = GetWabEmail(buffer.data(), size);
    if (length < 1) return {};
    // GetWabEmail gives the address's full length, which may exceed the buffer. For example, a
    // size of 64 and an 80-byte address keep only the first 64 bytes.
    buffer.resize(static_cast<size_t>(std::min(length, size)));
    return QString::fromStdString(platform::codepage::cp949ToUtf8(buffer));
}

void ForEachWabEmail(int32_t size, const std::function<void(const QString&)>& visit) {
    try {
        // Any nonzero result counts as opened; the loop stops at the first MoveNextEmail result
        // other than 1.
        if (LoadWabContent() != 0) {
            while (MoveNextEmail() == 1) {
                const QString address = GetWabEmailText(size);
                // A std::exception thrown by visit also ends the walk and is recorded below.
                if (!address.isEmpty()) visit(address);
            }
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    // A separate try, so ClearWabContent runs even after the walk failed, and its own failure is
    // recorded too.
    try {
        ClearWabContent();
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

int32_t RegularExpression(const char* text, const char* pattern) {
    using Fn = int32_t (*)(const char*, const char*);
    static std::atomic<Fn> fn{nullptr};
    return bound(fn, kPelorinLibrary, "RegularExpression")(text, pattern);
}

int16_t OutlookLogon() {
    using Fn = int16_t (*)();
    static std::atomic<Fn> fn{nullptr};
    return bound(fn, kPelorinMapi, "OutlookLogon")();
}

void OutlookLogoff() {
    using Fn = void (*)();
    static std::atomic<Fn> fn{nullptr};
    bound(fn, kPelorinMapi, "OutlookLogoff")();
}

int32_t OpenMsgStoreList() {
    using Fn = int32_t (*)();
    static std::atomic<Fn> fn{nullptr};
    return bound(fn, kPelorinMapi, "OpenMsgStoreList")();
}

}  // namespace native

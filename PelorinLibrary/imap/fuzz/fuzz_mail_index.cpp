// Feeds arbitrary folder indexes ("mail.vsm") to the mailbox store: the
// record reader round-trips every record it reads, and a folder loads from
// the index whatever it holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "PelorinLibrary/imap/mail_index_format.h"
#include "PelorinLibrary/imap/mail_store.h"

namespace {

// One mailbox root for the whole run, with a folder holding two messages.
const std::string& Root() {
    static const std::string root = [] {
        char pattern[] = "/tmp/fuzz-mail-index-XXXXXX";
        std::string made = ::mkdtemp(pattern);
        std::filesystem::create_directory(made + "/Box");
        for (const char* name : {"mesg00000001.msg", "mesg00000002.msg"})
            std::ofstream(made + "/Box/" + name) << "Subject: s\r\n\r\nbody\r\n";
        return made + "/";
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelorin;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= kIndexHeaderSize) {
        const long last = ParseIndexNumber(bytes.substr(0, kIndexHeaderSize));
        if (last < 0 || last > 999999) __builtin_trap();
        for (std::size_t at = kIndexHeaderSize; at + kIndexRecordSize <= bytes.size();
             at += kIndexRecordSize) {
            const MessageEntry entry = ParseIndexRecord(bytes.substr(at, kIndexRecordSize));
            const std::string record = FormatIndexRecord(entry);
            if (record.size() != static_cast<std::size_t>(kIndexRecordSize)) __builtin_trap();
            const MessageEntry again = ParseIndexRecord(record);
            if (again.uid != entry.uid || again.fileName != entry.fileName ||
                again.flags.ToByte() != entry.flags.ToByte())
                __builtin_trap();
        }
    }
    std::ofstream(Root() + "Box/mail.vsm", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    MailStore store(Root());
    store.Load("Box");
    // Every entry names one of the two files, each at most once.
    if (store.Count() > 2) __builtin_trap();
    for (int n = 1; n <= store.Count(); ++n)
        if (store.MessageSize(*store.EntryAt(n)) < 0) __builtin_trap();
    return 0;
}

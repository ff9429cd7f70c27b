// The header-record exports: make, read and release records by handle.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/guard.h"
#include "PelorinLibrary/header/header_table.h"
#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/parse_mail_text.h"

namespace {

using pelorin::EqualsIgnoreCase;
using pelorin::HeaderInfo;
using pelorin::HeaderTable;

// Lets the unique_ptr close the mail file on every return and when an exception passes through.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Clamps a field's length to the int32 range the exports return.
int32_t LengthOf(const std::string& text) {
    return static_cast<int32_t>(
        std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max()));
}

// Reserves a table slot first, so a full table fails before the file is opened; every later
// failure releases that slot again and leaves no record behind. Only a regular file is parsed,
// with its stat size as the end of the range.
int32_t MakeRecord(const char* path) {
    auto& table = HeaderTable::Instance();
    int32_t handle = table.Add(std::make_unique<HeaderInfo>());
    if (handle < 0) return -1;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        table.Release(handle);
        return -1;
    }
    // An exception from the parser frees the slot and travels on to MakeHeaderInfo, which turns it
    // into -1.
    try {
        pelorin::ParseMailText(file.get(), 0, static_cast<int64_t>(info.st_size),
                               *table.Find(handle));
    } catch (...) {
        table.Release(handle);
        throw;
    }
    return handle;
}

}  // namespace

int32_t MakeHeaderInfo(const char* mailFilePath) {
    if (!mailFilePath) return -1;
    try {
        return MakeRecord(mailFilePath);
    } catch (...) {
        // No exception crosses the boundary: an exhausted heap is a failure.
        return -1;
    }
}

// Release ignores handles out of range, so this returns 0 for any handle, open or not.
int32_t ReleaseHeaderInfo(int32_t handle) {
    HeaderTable::Instance().Release(handle);
    return 0;
}

// Only fromname, fromemail and subject are readable, case ignored; any other name, a closed handle
// or a null name gives 0, the same as an empty field.
int32_t GetHeader_DataSize(int32_t handle, const char* fieldName) {
    return pelorin::guarded([&]() -> int32_t {
        const HeaderInfo* record = HeaderTable::Instance().Find(handle);
        if (!record || !fieldName) return 0;
        if (EqualsIgnoreCase(fieldName, "fromname")) return LengthOf(record->fromName);
        if (EqualsIgnoreCase(fieldName, "fromemail")) return LengthOf(record->fromEmail);
        if (EqualsIgnoreCase(fieldName, "subject")) return LengthOf(record->subject);
        return 0;
    });
}

// Returns the count of text bytes written: a 5-byte subject gives 3 for size 3, and 5 for size 10,
// where strncpy also zero-fills the five bytes after the text.
int32_t GetHeader_Data(int32_t handle, const char* fieldName, char* buffer, int32_t size) {
    return pelorin::guarded([&]() -> int32_t {
        const HeaderInfo* record = HeaderTable::Instance().Find(handle);
        if (!record || !fieldName || !buffer || size <= 0) return 0;
        const std::string* text = nullptr;
        if (EqualsIgnoreCase(fieldName, "fromemail"))
            text = &record->fromEmail;
        else if (EqualsIgnoreCase(fieldName, "fromname"))
            text = &record->fromName;
        else if (EqualsIgnoreCase(fieldName, "subject"))
            text = &record->subject;
        if (!text) return 0;
        // strncpy: at most size bytes, no terminator when the text fills them.
        std::strncpy(buffer, text->c_str(), static_cast<std::size_t>(size));
        return std::min(LengthOf(*text), size);
    });
}

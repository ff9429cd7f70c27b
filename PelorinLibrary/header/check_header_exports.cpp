// The CheckHeader_* exports: CompareData on one field of a header record.
// Mode 1 lowers the stored field in place, as CompareData does with its text.
#include <string>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/guard.h"
#include "PelorinLibrary/header/header_table.h"

namespace {

using Field = std::string pelorin::HeaderInfo::*;

// Looks the handle up in the header table and runs CompareData on the member the pointer selects;
// an unknown handle or a null pattern gives 0, as does any exception the guard catches. The
// field's own storage is passed, so mode 1 lowers the stored text and later reads of that field
// see it lowered.
int32_t CheckField(int32_t handle, Field field, char* pattern, int32_t mode) {
    return pelorin::guarded([&]() -> int32_t {
        pelorin::HeaderInfo* record = pelorin::HeaderTable::Instance().Find(handle);
        if (!record || !pattern) return 0;
        std::string& text = record->*field;
        return CompareData(text.data(), pattern, mode);
    });
}

}  // namespace

// The five exports differ only in the member they pass: From name, From address, To name, To
// address or subject.
int32_t CheckHeader_FromName(int32_t handle, char* pattern, int32_t mode) {
    return CheckField(handle, &pelorin::HeaderInfo::fromName, pattern, mode);
}

int32_t CheckHeader_FromEmail(int32_t handle, char* pattern, int32_t mode) {
    return CheckField(handle, &pelorin::HeaderInfo::fromEmail, pattern, mode);
}

int32_t CheckHeader_ToName(int32_t handle, char* pattern, int32_t mode) {
    return CheckField(handle, &pelorin::HeaderInfo::toName, pattern, mode);
}

int32_t CheckHeader_ToEmail(int32_t handle, char* pattern, int32_t mode) {
    return CheckField(handle, &pelorin::HeaderInfo::toEmail, pattern, mode);
}

int32_t CheckHeader_Subject(int32_t handle, char* pattern, int32_t mode) {
    return CheckField(handle, &pelorin::HeaderInfo::subject, pattern, mode);
}

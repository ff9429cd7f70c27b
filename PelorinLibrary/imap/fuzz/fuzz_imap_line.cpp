// Feeds arbitrary command lines to the session's line handling: the
// tokenizer, then the sequence sets and mailbox names that dispatch makes of
// the tokens.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PelorinLibrary/imap/command_tokenizer.h"
#include "PelorinLibrary/imap/mailbox_name.h"
#include "PelorinLibrary/imap/sequence_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto tokens = pelorin::TokenizeCommandLine(line);
    if (tokens.size() > pelorin::kTokenLimit) __builtin_trap();
    if (!tokens.empty() && size >= pelorin::kTokenizableLineLimit) __builtin_trap();
    for (const std::string& token : tokens) {
        if (token.size() > size) __builtin_trap();
        const auto set = pelorin::SequenceSet::Parse(token);
        for (const auto& [low, high] : set.Ranges())
            if (low != -1 && high != -1 && low > high) __builtin_trap();
        set.Matches(1, 1, true);
        const std::string name = pelorin::NormaliseMailboxName(token);
        if (name.size() > token.size()) __builtin_trap();
        // A name let through to the store holds no NUL, which would cut the
        // path the system sees.
        if (pelorin::IsUsableMailboxArgument(token) && name.find('\0') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}

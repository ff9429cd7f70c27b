#include "PelorinLibrary/match/regexp.h"

#include <climits>
#include <cstring>

#include "PelorinLibrary/match/dbcs.h"
#include "PelorinLibrary/match/regexp_compiler.h"
#include "PelorinLibrary/match/regexp_start_bytes.h"

namespace pelorin::match {

int RegExp::Compile(const char* pattern) {
    if (pattern == nullptr) return 0;
    compiledOnce_ = true;
    size_t size = 0;
    if (!sizeProgram(pattern, size).accepted) return 0;
    // The old program goes first (its storage is reused): should the
    // allocation fail, searches find nothing until a compilation succeeds.
    program_.clear();
    firstByte_ = 0;
    anchored_ = false;
    requiredLength_ = 0;
    program_.assign(size, 0);
    const CompileResult result = emitProgram(pattern, program_);
    if (!result.accepted) {
        program_.clear();
        return 0;
    }
    computeHints(result.startsWithRepetition);
    knownStartBytes_ = computeStartBytes(program_, startBytes_);
    return 1;
}

// With a single top-level alternative: a leading literal gives the first
// byte to look for, a leading ^ anchors, and a leading repetition makes the
// longest literal that every match passes through worth checking first.
void RegExp::computeHints(bool startsWithRepetition) {
    const size_t first = 0;  // the top-level BRANCH
    const size_t next = nextOf(program_, first);
    if (next == SIZE_MAX || program_[next] != END) return;
    const size_t lead = operandOf(first);
    if (program_[lead] == EXACTLY) {
        firstByte_ = program_[operandOf(lead)];
    } else if (program_[lead] == BOL) {
        anchored_ = true;
    }
    if (!startsWithRepetition) return;
    // Only the nodes on the main chain: a literal inside an alternative or an
    // optional piece is not required.
    for (size_t s = lead; s != SIZE_MAX; s = nextOf(program_, s)) {
        if (program_[s] != EXACTLY) continue;
        const size_t len = std::strlen(operandText(program_, s));
        if (len >= requiredLength_) {
            requiredAt_ = operandOf(s);
            requiredLength_ = len;
        }
    }
}

std::string_view RegExp::requiredLiteral() const {
    if (requiredLength_ == 0) return {};
    return {reinterpret_cast<const char*>(program_.data() + requiredAt_), requiredLength_};
}

int RegExp::captureStart(int n) const {
    return n >= 0 && n < kCaptureSlots ? starts_[n] : -1;
}
int RegExp::captureEnd(int n) const {
    return n >= 0 && n < kCaptureSlots ? ends_[n] : -1;
}

int RegExp::Search(const char* text) {
    lastMatch_.clear();
    gaveUp_ = false;
    for (int i = 0; i < kCaptureSlots; ++i) starts_[i] = ends_[i] = -1;
    if (text == nullptr || !compiledOnce_ || program_.empty()) return -1;
    if (requiredLength_ > 0) {
        const auto* literal = reinterpret_cast<const char*>(program_.data() + requiredAt_);
        if (dbcs::findLiteral(text, literal, requiredLength_) == nullptr) return -1;
    }
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(INT32_MAX)) return -1;
    matcher_.begin(program_, text, static_cast<uint32_t>(length));

    uint32_t end = 0;
    auto found = [&](uint32_t start) {
        starts_[0] = static_cast<int>(start);
        ends_[0] = static_cast<int>(end);
        for (int i = 1; i < kCaptureSlots; ++i) {
            const uint32_t s = matcher_.groupStart(i);
            const uint32_t e = matcher_.groupEnd(i);
            starts_[i] = s == RegExpMatcher::kUnset ? -1 : static_cast<int>(s);
            ends_[i] = e == RegExpMatcher::kUnset ? -1 : static_cast<int>(e);
        }
        lastMatch_.assign(text + start, end - start);
        return static_cast<int>(start);
    };

    if (anchored_) {
        if (matcher_.tryAt(0, end)) return found(0);
    } else if (firstByte_ != 0) {
        for (const char* p = dbcs::findByte(text, firstByte_); p != nullptr;
             p = dbcs::findByte(p + dbcs::charLength(p), firstByte_)) {
            const auto start = static_cast<uint32_t>(p - text);
            if (matcher_.tryAt(start, end)) return found(start);
            if (matcher_.exhausted()) break;
        }
    } else {
        // Every character boundary, the terminator's position included: a try
        // never starts on the trail byte of a double-byte character.
        for (uint32_t start = 0;; start += static_cast<uint32_t>(dbcs::charLength(text + start))) {
            const auto byte = static_cast<unsigned char>(text[start]);
            if (!knownStartBytes_ || startBytes_.test(byte)) {
                if (matcher_.tryAt(start, end)) return found(start);
                if (matcher_.exhausted()) break;
            }
            if (byte == 0) break;
        }
    }
    gaveUp_ = matcher_.exhausted();
    return -1;
}

}  // namespace pelorin::match

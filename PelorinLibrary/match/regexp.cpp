#include "PelorinLibrary/match/regexp.h"

#include <algorithm>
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
    sets_.clear();
    startLiterals_.clear();
    firstByte_ = 0;
    anchored_ = false;
    requiredLength_ = 0;
    passedLiterals_.clear();
    leadRepeat_ = SIZE_MAX;
    program_.assign(size, 0);
    const CompileResult result = emitProgram(pattern, program_);
    if (!result.accepted) {
        program_.clear();
        return 0;
    }
    sets_.build(program_);
    computeHints(result.startsWithRepetition);
    findLeadRepeat();
    knownStartBytes_ = computeStartBytes(program_, startBytes_);
    startLiterals_.build(program_);
    for (int b = 0; b < 256; ++b) stopsScan_[b] = b == 0 || startBytes_.test(b);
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
        passedLiterals_.push_back(Literal{operandOf(s), len});
        if (len >= requiredLength_) {
            requiredAt_ = operandOf(s);
            requiredLength_ = len;
        }
    }
    // The required literal itself is looked for first, on its own terms.
    passedLiterals_.erase(std::remove_if(passedLiterals_.begin(), passedLiterals_.end(),
                                         [&](const Literal& l) { return l.at == requiredAt_; }),
                          passedLiterals_.end());
}

// Walks past group openings and choices of a single alternative from the
// start of the program; a STAR or PLUS found there begins every match.
void RegExp::findLeadRepeat() {
    size_t node = 0;
    for (;;) {
        const uint8_t op = program_[node];
        if (isOpen(op)) {
            node = nextOf(program_, node);
        } else if (op == BRANCH) {
            const size_t next = nextOf(program_, node);
            if (next != SIZE_MAX && program_[next] == BRANCH) return;
            node = operandOf(node);
        } else {
            break;
        }
        if (node == SIZE_MAX) return;
    }
    if (program_[node] == STAR || program_[node] == PLUS) leadRepeat_ = node;
}

// The required literal must start on a character boundary, as searches have
// always looked for it. The other literals a match passes through are only
// looked for as bytes anywhere: a '.' may end inside a double-byte
// character, so a literal after it need not start on a boundary.
bool RegExp::holdsRequiredLiterals(const char* text, size_t length) const {
    if (requiredLength_ == 0) return true;
    const auto* required = reinterpret_cast<const char*>(program_.data() + requiredAt_);
    if (dbcs::findLiteral(text, text + length, required, requiredLength_) == nullptr) return false;
    if (!shortcuts_) return true;
    for (const Literal& literal : passedLiterals_) {
        const auto* needle = program_.data() + literal.at;
        if (memmem(text, length, needle, literal.length) == nullptr) return false;
    }
    return true;
}

// The first character boundary at or after `from` (itself one) whose byte
// may begin a match, or the terminator's position.
uint32_t RegExp::nextCandidate(const char* text, uint32_t from) const {
    const char* p = text + from;
    for (;;) {
        const char* q = p;
        while (!stopsScan_[static_cast<unsigned char>(*q)]) ++q;
        if (*q == 0 || dbcs::startsCharacter(p, q)) return static_cast<uint32_t>(q - text);
        p = q + 1;  // q is the trail byte of a double-byte character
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

// Inlined into both callers: a call between them would cost the compiled
// pattern's searches of short texts a measurable share.
[[gnu::always_inline]] inline int RegExp::find(const char* text, RegExpMatcher& matcher,
                                               uint32_t& end, bool& gaveUp) const {
    gaveUp = false;
    if (text == nullptr || !compiledOnce_ || program_.empty()) return -1;
    // An anchored pattern is decided at the first bytes most of the time,
    // before the text's length is even counted.
    if (shortcuts_ && anchored_ && startLiterals_.known() && !startLiterals_.anyAt(program_, text))
        return -1;
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(INT32_MAX)) return -1;
    if (!holdsRequiredLiterals(text, length)) return -1;
    matcher.begin(program_, sets_, text, static_cast<uint32_t>(length));
    matcher.setLookahead(shortcuts_);

    const bool scanStarts = shortcuts_ && knownStartBytes_;
    const size_t leadRepeat = shortcuts_ ? leadRepeat_ : SIZE_MAX;
    if (shortcuts_ && anchored_) {
        if (matcher.tryAt(0, end)) return 0;
    } else if (shortcuts_ && firstByte_ != 0) {
        for (const char* p = dbcs::findByte(text, firstByte_); p != nullptr;
             p = dbcs::findByte(p + dbcs::charLength(p), firstByte_)) {
            const auto start = static_cast<uint32_t>(p - text);
            if (matcher.tryAt(start, end)) return static_cast<int>(start);
            if (matcher.exhausted()) break;
        }
    } else {
        // Every character boundary, the terminator's position included (unless
        // the bytes a match begins with are known): a try never starts on the
        // trail byte of a double-byte character.
        for (uint32_t start = 0;;) {
            if (scanStarts) {
                start = nextCandidate(text, start);
                if (text[start] == 0) break;
                // No literal that every match begins with starts here.
                if (startLiterals_.known() && !startLiterals_.anyAt(program_, text + start)) {
                    start += static_cast<uint32_t>(dbcs::charLength(text + start));
                    continue;
                }
            }
            if (matcher.tryAt(start, end)) return static_cast<int>(start);
            if (matcher.exhausted() || text[start] == 0) break;
            uint32_t next = start + static_cast<uint32_t>(dbcs::charLength(text + start));
            // A failed try whose leading repetition ran to runEnd tried the
            // rest of the pattern at every position up to there; a try from
            // inside the run would try a subset of them again. The run may
            // end inside a double-byte character (a repeated byte takes a
            // lead byte alone): the next try is the first boundary after it.
            if (leadRepeat != SIZE_MAX) {
                const uint32_t runEnd = matcher.runEnd(leadRepeat, start);
                while (next < runEnd) next += static_cast<uint32_t>(dbcs::charLength(text + next));
            }
            start = next;
        }
    }
    gaveUp = matcher.exhausted();
    return -1;
}

int RegExp::Search(const char* text) {
    lastMatch_.clear();
    gaveUp_ = false;
    for (int i = 0; i < kCaptureSlots; ++i) starts_[i] = ends_[i] = -1;
    uint32_t end = 0;
    const int start = find(text, matcher_, end, gaveUp_);
    if (start < 0) return -1;
    starts_[0] = start;
    ends_[0] = static_cast<int>(end);
    for (int i = 1; i < kCaptureSlots; ++i) {
        const uint32_t s = matcher_.groupStart(i);
        const uint32_t e = matcher_.groupEnd(i);
        starts_[i] = s == RegExpMatcher::kUnset ? -1 : static_cast<int>(s);
        ends_[i] = e == RegExpMatcher::kUnset ? -1 : static_cast<int>(e);
    }
    lastMatch_.assign(text + start, end - static_cast<uint32_t>(start));
    return start;
}

bool RegExp::matches(const char* text, RegExpMatcher& matcher) const {
    uint32_t end = 0;
    bool gaveUp = false;
    return find(text, matcher, end, gaveUp) >= 0;
}

}  // namespace pelorin::match

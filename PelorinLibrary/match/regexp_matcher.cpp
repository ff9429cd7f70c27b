#include "PelorinLibrary/match/regexp_matcher.h"

#include <cstring>

#include "PelorinLibrary/match/dbcs.h"

namespace pelorin::match {
namespace {

// Bytes below 0x80 are never lead bytes: a run of them is counted byte by
// byte with one table lookup each, before the character-wise count.
uint32_t singleByteRun(const ByteSet& set, bool members, const char* p) {
    uint32_t n = 0;
    for (auto c = static_cast<unsigned char>(p[0]); c != 0 && c < 0x80 && set.has(c) == members;
         c = static_cast<unsigned char>(p[++n])) {
    }
    return n;
}

}  // namespace

void RegExpMatcher::begin(const Program& program, const ByteSets& sets, const char* text,
                          uint32_t length) {
    program_ = &program;
    sets_ = &sets;
    text_ = text;
    length_ = length;
    steps_ = kBaseSteps + kStepsPerByte * length;
    exhausted_ = false;
}

bool RegExpMatcher::spend(uint64_t n) {
    if (steps_ < n) {
        steps_ = 0;
        exhausted_ = true;
        return false;
    }
    steps_ -= n;
    return true;
}

bool RegExpMatcher::push(Kind kind, size_t node, uint32_t pos) {
    if (frames_.size() >= kMaxFrames) {
        exhausted_ = true;
        return false;
    }
    frames_.push_back(Frame{kind, 0, static_cast<uint16_t>(node), pos, 0, 0,
                            static_cast<uint32_t>(trail_.size())});
    return true;
}

// Sets a capture, remembering its old value while a choice point could still
// take the match back to before this moment.
bool RegExpMatcher::setCapture(uint32_t slot, uint32_t pos) {
    if (!frames_.empty()) {
        if (trail_.size() >= kMaxTrail) {
            exhausted_ = true;
            return false;
        }
        trail_.push_back(Undo{captures_[slot], slot});
    }
    captures_[slot] = pos;
    return true;
}

void RegExpMatcher::unwindTrail(uint32_t height) {
    while (trail_.size() > height) {
        captures_[trail_.back().slot] = trail_.back().value;
        trail_.pop_back();
    }
}

// Bytes taken by one character at pos that belongs to (ANYOF) or stays out of
// (ANYBUT) the set, or 0. A double-byte character is one character and
// belongs to a set when both of its bytes do.
size_t RegExpMatcher::setStep(size_t node, uint32_t pos) const {
    const char* p = text_ + pos;
    if (*p == 0) return 0;
    const ByteSet& set = sets_->of(node);
    const size_t len = dbcs::charLength(p);
    const bool member = set.has(static_cast<unsigned char>(p[0])) &&
                        (len == 1 || set.has(static_cast<unsigned char>(p[1])));
    return member == ((*program_)[node] == ANYOF) ? len : 0;
}

uint32_t RegExpMatcher::runEnd(size_t node, uint32_t start) const {
    const Program& prog = *program_;
    const size_t operand = operandOf(node);
    const char* p = text_ + start;
    uint32_t n = 0;
    switch (prog[operand]) {
        case ANY:
            return length_;
        case EXACTLY: {
            const char c = operandText(prog, operand)[0];
            while (p[n] == c) ++n;
            break;
        }
        case ANYOF:
        case ANYBUT:
            n = singleByteRun(sets_->of(operand), prog[operand] == ANYOF, p);
            for (size_t len; (len = setStep(operand, start + n)) != 0;)
                n += static_cast<uint32_t>(len);
            break;
        default:
            break;
    }
    return start + n;
}

// The first alternative, from `branch` on, that may match at pos. One that
// begins with a literal whose first byte is not the text's would fail at
// once, so it is passed over without a choice point. SIZE_MAX when none.
size_t RegExpMatcher::viableAlternative(size_t branch, uint32_t pos) const {
    const Program& prog = *program_;
    const auto byte = static_cast<uint8_t>(text_[pos]);
    for (size_t alt = branch; alt != SIZE_MAX && prog[alt] == BRANCH; alt = nextOf(prog, alt)) {
        const size_t first = operandOf(alt);
        if (!lookahead_ || prog[first] != EXACTLY || prog[operandOf(first)] == byte) return alt;
    }
    return SIZE_MAX;
}

// Enters the first viable alternative of the choice at `branch`, leaving a
// choice point at the next viable one. False when none may match here, or
// when the stack is full (then exhausted_ is set).
bool RegExpMatcher::enterBranch(size_t branch, uint32_t pos, size_t& scan) {
    const Program& prog = *program_;
    const size_t alt = viableAlternative(branch, pos);
    if (alt == SIZE_MAX) return false;
    const size_t next = nextOf(prog, alt);
    if (next != SIZE_MAX && prog[next] == BRANCH) {
        const size_t later = viableAlternative(next, pos);
        if (later != SIZE_MAX && !push(kChoice, later, pos)) return false;
    }
    scan = operandOf(alt);
    return true;
}

// Counts the longest run of the STAR/PLUS operand at pos and pushes the frame
// that tries it from the longest down.
bool RegExpMatcher::beginRepeat(size_t node, uint32_t pos) {
    const Program& prog = *program_;
    const size_t operand = operandOf(node);
    const char* p = text_ + pos;
    uint32_t n = 0;
    uint32_t base = 0;
    bool bounded = false;
    switch (prog[operand]) {
        case ANY:
            n = length_ - pos;
            break;
        case EXACTLY: {
            const char c = operandText(prog, operand)[0];
            while (p[n] == c) ++n;
            break;
        }
        case ANYOF:
        case ANYBUT: {
            n = singleByteRun(sets_->of(operand), prog[operand] == ANYOF, p);
            bool recording = false;
            base = static_cast<uint32_t>(boundaries_.size());
            for (size_t len; (len = setStep(operand, pos + n)) != 0;) {
                if (len == 2 && !recording) {
                    // From the first double-byte character on, record where
                    // each character of the run ends.
                    recording = true;
                    if (boundaries_.size() + n + 1 > kMaxBoundaries) {
                        exhausted_ = true;
                        return false;
                    }
                    for (uint32_t b = 0; b <= n; ++b) boundaries_.push_back(b);
                }
                n += static_cast<uint32_t>(len);
                if (recording) {
                    if (boundaries_.size() >= kMaxBoundaries) {
                        exhausted_ = true;
                        return false;
                    }
                    boundaries_.push_back(n);
                }
            }
            bounded = recording;
            break;
        }
        default:
            break;
    }
    if (!spend(n) || !push(kRepeat, node, pos)) return false;
    Frame& frame = frames_.back();
    frame.bounded = bounded ? 1 : 0;
    frame.base = base;
    frame.count = bounded ? static_cast<uint32_t>(boundaries_.size()) - base - 1 : n;
    return true;
}

// Moves the repeat frame to its next count (the current one when fresh) whose
// continuation may match; false when no count is left.
bool RegExpMatcher::pickRepeat(Frame& frame, bool fresh, uint32_t& pos) {
    const Program& prog = *program_;
    const uint32_t least = prog[frame.node] == PLUS ? 1 : 0;
    const size_t after = nextOf(prog, frame.node);
    const int want = (after != SIZE_MAX && prog[after] == EXACTLY)
                         ? static_cast<unsigned char>(operandText(prog, after)[0])
                         : -1;
    for (;;) {
        if (!fresh) {
            if (frame.count <= least) return false;
            --frame.count;
        }
        fresh = false;
        if (frame.count < least) return false;
        if (!spend(1)) return false;
        const uint32_t k = frame.bounded ? boundaries_[frame.base + frame.count] : frame.count;
        if (want >= 0 && static_cast<unsigned char>(text_[frame.pos + k]) != want) continue;
        pos = frame.pos + k;
        return true;
    }
}

// Resumes at the most recent choice point that still has something to try.
bool RegExpMatcher::backtrack(size_t& scan, uint32_t& pos) {
    const Program& prog = *program_;
    while (!frames_.empty() && !exhausted_) {
        Frame& top = frames_.back();
        unwindTrail(top.trail);
        if (top.kind == kChoice) {
            if (!spend(1)) return false;
            const size_t alternative = top.node;  // found viable when pushed
            pos = top.pos;
            frames_.pop_back();
            return enterBranch(alternative, pos, scan);
        }
        if (pickRepeat(top, false, pos)) {
            scan = nextOf(prog, top.node);
            return true;
        }
        if (top.bounded) boundaries_.resize(top.base);
        frames_.pop_back();
    }
    return false;
}

bool RegExpMatcher::tryAt(uint32_t start, uint32_t& end) {
    const Program& prog = *program_;
    captures_.fill(kUnset);
    frames_.clear();
    trail_.clear();
    boundaries_.clear();
    size_t scan = 0;
    uint32_t pos = start;
    for (;;) {
        if (exhausted_ || !spend(1)) return false;
        const uint8_t op = prog[scan];
        bool ok = true;
        switch (op) {
            case END:
                end = pos;
                return true;
            case BOL:
                ok = pos == 0;
                break;
            case EOL:
                ok = text_[pos] == 0;
                break;
            case ANY:
                ok = text_[pos] != 0;
                if (ok) ++pos;
                break;
            case ANYOF:
            case ANYBUT: {
                const size_t len = setStep(scan, pos);
                ok = len != 0;
                pos += static_cast<uint32_t>(len);
                break;
            }
            case EXACTLY: {
                const char* literal = operandText(prog, scan);
                const char* at = text_ + pos;
                uint32_t n = 0;
                while (literal[n] != 0 && at[n] == literal[n]) ++n;
                ok = literal[n] == 0;
                if (ok) pos += n;
                break;
            }
            case BRANCH:
                if (enterBranch(scan, pos, scan)) continue;
                if (exhausted_) return false;
                ok = false;
                break;
            case BACK:
            case NOTHING:
                break;
            case STAR:
            case PLUS:
                if (!beginRepeat(scan, pos)) return false;
                if (pickRepeat(frames_.back(), true, pos)) {
                    scan = nextOf(prog, scan);
                    if (scan != SIZE_MAX) continue;
                }
                ok = false;
                break;
            default:
                if (isOpen(op)) {
                    if (!setCapture(op - OPEN, pos)) return false;
                } else if (isClose(op)) {
                    if (!setCapture(kCaptureSlots + op - CLOSE, pos)) return false;
                } else {
                    ok = false;  // an unknown opcode fails the match
                }
                break;
        }
        if (ok) {
            scan = nextOf(prog, scan);
            if (scan != SIZE_MAX) continue;
        }
        if (!backtrack(scan, pos)) return false;
    }
}

void RegExpMatcher::freeScratch(size_t keep) {
    auto trim = [keep](auto& storage) {
        if (storage.capacity() <= keep) return;
        storage.clear();
        storage.shrink_to_fit();
    };
    trim(frames_);
    trim(trail_);
    trim(boundaries_);
}

}  // namespace pelorin::match

// Runs a node program against a text by backtracking, without recursion.
//
// Choice points live on an explicit stack on the heap, so no text or pattern
// can overflow the thread's stack. Every node visited, every byte counted by a
// STAR or PLUS and every backtrack spends one step of a budget that grows
// with the text (kBaseSteps + kStepsPerByte per byte); the stack and the
// boundary record are capped as well. A search that runs out ends as "no
// match", so a pathological pattern on a long text finishes in bounded time
// and memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "PelorinLibrary/match/regexp_program.h"
#include "PelorinLibrary/match/regexp_sets.h"

namespace pelorin::match {

class RegExpMatcher {
public:
    static constexpr uint64_t kBaseSteps = 1u << 20;
    static constexpr uint64_t kStepsPerByte = 64;
    static constexpr size_t kMaxFrames = 1u << 22;
    static constexpr size_t kMaxBoundaries = 1u << 22;
    static constexpr size_t kMaxTrail = 1u << 22;
    static constexpr uint32_t kUnset = UINT32_MAX;

    // Starts a search of `text` (of `length` bytes, below 4 GB) with a fresh
    // budget. `sets` holds the membership tables of the program's sets.
    void begin(const Program& program, const ByteSets& sets, const char* text, uint32_t length);

    // Matches the program at `start`; on success `end` is where the match ended.
    bool tryAt(uint32_t start, uint32_t& end);

    // Whether alternatives that begin with a literal the text does not hold
    // are passed over (on by default; see viableAlternative).
    void setLookahead(bool on) { lookahead_ = on; }

    // Where the longest run of the STAR or PLUS node's operand from `start`
    // ends (a character boundary).
    uint32_t runEnd(size_t node, uint32_t start) const;

    // The budget or a memory cap ran out: the search must stop.
    bool exhausted() const { return exhausted_; }

    // Frees scratch storage that grew beyond `keep` entries, so that an idle
    // matcher does not hold what one long text once needed.
    // Called after every search of a cached pattern: the check is inline.
    void trimScratch(size_t keep) {
        if (frames_.capacity() > keep || trail_.capacity() > keep || boundaries_.capacity() > keep)
            freeScratch(keep);
    }

    uint32_t groupStart(int n) const { return captures_[n]; }
    uint32_t groupEnd(int n) const { return captures_[kCaptureSlots + n]; }

private:
    enum Kind : uint8_t { kChoice, kRepeat };

    // One entry of the backtrack stack.
    struct Frame {
        Kind kind;
        uint8_t bounded;  // kRepeat: the run is recorded in boundaries_
        uint16_t node;    // kChoice: the next alternative; kRepeat: the STAR/PLUS node
        uint32_t pos;     // kChoice: where to retry; kRepeat: where the run starts
        uint32_t count;   // kRepeat: bytes (or boundary index) being tried
        uint32_t base;    // kRepeat: first boundary of the run
        uint32_t trail;   // height of trail_ when the frame was pushed
    };

    // A capture value to restore on backtracking (slot 0-9 starts, 10-19 ends).
    struct Undo {
        uint32_t value;
        uint32_t slot;
    };

    void freeScratch(size_t keep);
    bool spend(uint64_t n);
    bool push(Kind kind, size_t node, uint32_t pos);
    bool setCapture(uint32_t slot, uint32_t pos);
    void unwindTrail(uint32_t height);
    size_t setStep(size_t node, uint32_t pos) const;
    size_t viableAlternative(size_t branch, uint32_t pos) const;
    bool enterBranch(size_t branch, uint32_t pos, size_t& scan);
    bool beginRepeat(size_t node, uint32_t pos);
    bool pickRepeat(Frame& frame, bool fresh, uint32_t& pos);
    bool backtrack(size_t& scan, uint32_t& pos);

    const Program* program_ = nullptr;
    const ByteSets* sets_ = nullptr;
    const char* text_ = nullptr;
    uint32_t length_ = 0;
    uint64_t steps_ = 0;
    bool exhausted_ = false;
    bool lookahead_ = true;
    std::vector<Frame> frames_;
    std::vector<Undo> trail_;
    // Character boundaries of runs that hold double-byte characters, so that
    // backing off never stops inside one.
    std::vector<uint32_t> boundaries_;
    // Starts in 0-9, ends in 10-19.
    std::array<uint32_t, 2 * kCaptureSlots> captures_{};
};

}  // namespace pelorin::match

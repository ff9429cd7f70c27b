// A backtracking regular-expression object on 8-bit text in the system code
// page (949).
//
// Syntax: | alternatives; ( ) groups 1 to 9; * + ? repetitions; . any byte;
// ^ and $ the beginning and end of the text; [set] and [^set] with ranges;
// \c the byte (or double-byte character) c as a literal. A pattern is
// compiled in two passes into a program of nodes; the search uses a
// first-byte hint, an anchored flag, a required literal, the start bytes or
// start literals of a match and the run of a leading repetition to keep the
// number of tries small (see setShortcuts).
//
// Double-byte characters: tries start only on character boundaries; literal
// runs, the first-byte hint and the required literal work on whole
// characters; a bracket set is a set of bytes, and a
// double-byte character of the text belongs to it when both its bytes do
// (so [^...] takes or leaves a Korean character whole). '.' is one byte.
//
// Limits: a program longer than 32,767 bytes is refused; a search that
// exhausts its step budget or memory caps (see RegExpMatcher) finds nothing;
// texts of 2 GB or more find nothing.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PelorinLibrary/match/regexp_matcher.h"
#include "PelorinLibrary/match/regexp_program.h"
#include "PelorinLibrary/match/regexp_sets.h"
#include "PelorinLibrary/match/regexp_start_literals.h"

namespace pelorin::match {

class RegExp {
public:
    // 1 compiled, 0 refused. A refused pattern leaves the previous program.
    int Compile(const char* pattern);
    // Byte offset of the leftmost match, or -1.
    int Search(const char* text);
    // Whether `text` holds a match, with `matcher` as the search storage.
    // Changes nothing in this object (no last match, no captures), so one
    // compiled pattern can be searched from several threads at once, each
    // with its own matcher.
    bool matches(const char* text, RegExpMatcher& matcher) const;

    bool compiledOnce() const { return compiledOnce_; }
    const Program& program() const { return program_; }
    uint8_t firstByte() const { return firstByte_; }
    bool anchored() const { return anchored_; }
    std::string_view requiredLiteral() const;
    // The matched bytes of the last successful search ("" otherwise).
    const std::string& lastMatch() const { return lastMatch_; }
    // Offsets of capture n (0 the whole match, 1 to 9 the groups) after a
    // successful search, or -1 when the group took no part.
    int captureStart(int n) const;
    int captureEnd(int n) const;
    // The last search stopped because it ran out of its budget.
    bool gaveUp() const { return gaveUp_; }
    // With shortcuts off, a search is the plain backtracking search at every
    // character boundary after the required-literal check (which decides some
    // answers: see holdsRequiredLiterals): no other literal prefilter,
    // first-byte or start-byte scan, anchoring, skip over a leading run or
    // lookahead into alternatives. Answers are the same either way; tests
    // compare them.
    void setShortcuts(bool on) { shortcuts_ = on; }
    // Frees search storage beyond `keep` entries (see RegExpMatcher).
    void trimScratch(size_t keep) { matcher_.trimScratch(keep); }

private:
    struct Literal {
        size_t at;  // operand offset in program_
        size_t length;
    };

    void computeHints(bool startsWithRepetition);
    void findLeadRepeat();
    bool holdsRequiredLiterals(const char* text, size_t length) const;
    uint32_t nextCandidate(const char* text, uint32_t from) const;
    // The search itself: the start of the leftmost match (its end in `end`)
    // or -1, `gaveUp` when the budget ran out.
    int find(const char* text, RegExpMatcher& matcher, uint32_t& end, bool& gaveUp) const;

    Program program_;
    bool compiledOnce_ = false;
    uint8_t firstByte_ = 0;
    bool anchored_ = false;
    size_t requiredAt_ = 0;  // operand offset in program_
    size_t requiredLength_ = 0;
    // The other literals that every match passes through: a text that does
    // not hold one of them cannot match.
    std::vector<Literal> passedLiterals_;
    // The STAR or PLUS node a match begins with (after group openings), or
    // SIZE_MAX: a failed try there rules out every start inside its run.
    size_t leadRepeat_ = SIZE_MAX;
    // Without a first-byte hint: the bytes a match can begin with, if known.
    bool knownStartBytes_ = false;
    std::bitset<256> startBytes_;
    // startBytes_ as a table with the terminator marked, for the scan.
    std::array<bool, 256> stopsScan_{};
    ByteSets sets_;
    StartLiterals startLiterals_;
    std::string lastMatch_;
    bool gaveUp_ = false;
    bool shortcuts_ = true;
    int starts_[kCaptureSlots] = {};
    int ends_[kCaptureSlots] = {};
    RegExpMatcher matcher_;
};

}  // namespace pelorin::match

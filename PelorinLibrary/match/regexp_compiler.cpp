#include "PelorinLibrary/match/regexp_compiler.h"

#include <cstring>

#include "PelorinLibrary/match/dbcs.h"

namespace pelorin::match {
namespace {

// What a parsed piece of pattern can do.
constexpr int kWorst = 0;
constexpr int kHasWidth = 1;  // can not match the empty string
constexpr int kSimple = 2;    // matches exactly one character: may go under STAR/PLUS
constexpr int kSpStart = 4;   // starts with a * or + repetition

constexpr size_t kNone = SIZE_MAX;
constexpr char kMeta[] = "^$.[()|?+*\\";

struct Refused {};

bool isRepeat(char c) {
    return c == '*' || c == '+' || c == '?';
}

// Recursive-descent parser. With no output buffer it only counts bytes; with
// one it writes the nodes. Nesting is bounded by the nine groups allowed.
class Parser {
public:
    Parser(const char* pattern, Program* out) : parse_(pattern), out_(out) {}

    CompileResult run() {
        CompileResult result;
        try {
            int flags = kWorst;
            expression(false, flags);
            result.accepted = true;
            result.startsWithRepetition = (flags & kSpStart) != 0;
        } catch (const Refused&) {
        }
        return result;
    }

    size_t size() const { return size_; }

private:
    bool emitting() const { return out_ != nullptr; }

    void put(uint8_t b) {
        if (emitting()) {
            if (pos_ >= out_->size()) throw Refused{};
            (*out_)[pos_++] = b;
        } else {
            ++size_;
            if (size_ > kMaxProgramSize) throw Refused{};
        }
    }

    size_t node(uint8_t op) {
        const size_t at = emitting() ? pos_ : kNone;
        put(op);
        put(0);
        put(0);
        return at;
    }

    // Puts a node of `op` in front of the operand that starts at `operand`.
    void insert(uint8_t op, size_t operand) {
        if (!emitting()) {
            size_ += kNodeHeader;
            if (size_ > kMaxProgramSize) throw Refused{};
            return;
        }
        if (pos_ + kNodeHeader > out_->size()) throw Refused{};
        uint8_t* p = out_->data();
        std::memmove(p + operand + kNodeHeader, p + operand, pos_ - operand);
        pos_ += kNodeHeader;
        p[operand] = op;
        p[operand + 1] = 0;
        p[operand + 2] = 0;
    }

    // Links the last node of the chain that starts at p to val.
    void tail(size_t p, size_t val) {
        if (!emitting() || p == kNone) return;
        size_t last = p;
        for (size_t next = nextOf(*out_, last); next != SIZE_MAX; next = nextOf(*out_, last)) {
            last = next;
        }
        const size_t offset = (*out_)[last] == BACK ? last - val : val - last;
        (*out_)[last + 1] = static_cast<uint8_t>(offset & 0xFF);
        (*out_)[last + 2] = static_cast<uint8_t>(offset >> 8);
    }

    // tail() on the operand of a BRANCH; nothing for other nodes.
    void operandTail(size_t p, size_t val) {
        if (!emitting() || p == kNone || (*out_)[p] != BRANCH) return;
        tail(operandOf(p), val);
    }

    // Alternatives separated by |, optionally inside a numbered group.
    size_t expression(bool group, int& flags) {
        flags = kHasWidth;
        size_t ret = kNone;
        int number = 0;
        if (group) {
            if (nextGroup_ >= kCaptureSlots) throw Refused{};
            number = nextGroup_++;
            ret = node(static_cast<uint8_t>(OPEN + number));
        }
        int branchFlags = kWorst;
        size_t br = branch(branchFlags);
        if (group) {
            tail(ret, br);
        } else {
            ret = br;
        }
        if (!(branchFlags & kHasWidth)) flags &= ~kHasWidth;
        flags |= branchFlags & kSpStart;
        while (*parse_ == '|') {
            ++parse_;
            br = branch(branchFlags);
            tail(ret, br);
            if (!(branchFlags & kHasWidth)) flags &= ~kHasWidth;
            flags |= branchFlags & kSpStart;
        }
        const size_t ender = node(group ? static_cast<uint8_t>(CLOSE + number) : END);
        tail(ret, ender);
        if (emitting()) {
            for (size_t b = ret; b != SIZE_MAX; b = nextOf(*out_, b)) operandTail(b, ender);
        }
        if (group) {
            if (*parse_ != ')') throw Refused{};
            ++parse_;
        } else if (*parse_ != 0) {
            throw Refused{};  // a ) without its (
        }
        return ret;
    }

    size_t branch(int& flags) {
        flags = kWorst;
        const size_t ret = node(BRANCH);
        size_t chain = kNone;
        bool first = true;
        while (*parse_ != 0 && *parse_ != '|' && *parse_ != ')') {
            int pieceFlags = kWorst;
            const size_t latest = piece(pieceFlags);
            flags |= pieceFlags & kHasWidth;
            if (first) {
                flags |= pieceFlags & kSpStart;
            } else {
                tail(chain, latest);
            }
            chain = latest;
            first = false;
        }
        if (first) node(NOTHING);
        return ret;
    }

    size_t piece(int& flags) {
        int atomFlags = kWorst;
        const size_t ret = atom(atomFlags);
        const char op = *parse_;
        if (!isRepeat(op)) {
            flags = atomFlags;
            return ret;
        }
        // A loop over something that can match nothing would never advance.
        if (!(atomFlags & kHasWidth) && op != '?') throw Refused{};
        flags = op == '+' ? (kHasWidth | kSpStart) : op == '*' ? kSpStart : kWorst;
        const bool simple = (atomFlags & kSimple) != 0;
        if (op == '*' && simple) {
            insert(STAR, ret);
        } else if (op == '*') {
            // x* as (x BACK | NOTHING)
            insert(BRANCH, ret);
            operandTail(ret, node(BACK));
            operandTail(ret, ret);
            tail(ret, node(BRANCH));
            tail(ret, node(NOTHING));
        } else if (op == '+' && simple) {
            insert(PLUS, ret);
        } else if (op == '+') {
            // x+ as x (BACK to x | NOTHING)
            const size_t loop = node(BRANCH);
            tail(ret, loop);
            tail(node(BACK), ret);
            tail(loop, node(BRANCH));
            tail(ret, node(NOTHING));
        } else {
            // x? as (x | NOTHING) NOTHING
            insert(BRANCH, ret);
            tail(ret, node(BRANCH));
            const size_t nothing = node(NOTHING);
            tail(ret, nothing);
            operandTail(ret, nothing);
        }
        ++parse_;
        if (isRepeat(*parse_)) throw Refused{};
        return ret;
    }

    size_t atom(int& flags) {
        flags = kWorst;
        const char c = *parse_;
        switch (c) {
            case '^':
                ++parse_;
                return node(BOL);
            case '$':
                ++parse_;
                return node(EOL);
            case '.':
                ++parse_;
                flags = kHasWidth | kSimple;
                return node(ANY);
            case '[':
                ++parse_;
                flags = kHasWidth | kSimple;
                return set();
            case '(': {
                ++parse_;
                int groupFlags = kWorst;
                const size_t ret = expression(true, groupFlags);
                flags |= groupFlags & (kHasWidth | kSpStart);
                return ret;
            }
            case 0:
            case '|':
            case ')':
            case '?':
            case '+':
            case '*':
                throw Refused{};  // a repetition with nothing to repeat
            case '\\': {
                ++parse_;
                if (*parse_ == 0) throw Refused{};
                // An escaped double-byte character is taken whole.
                return literal(dbcs::charLength(parse_), flags);
            }
            default:
                return literal(literalRunLength(), flags);
        }
    }

    // The run of literal bytes up to the next metacharacter; when a repetition
    // follows a run of several characters, its last character is left to be
    // the repeated atom (a whole double-byte character, never half of one).
    size_t literalRunLength() const {
        const size_t run = dbcs::spanUntilAny(parse_, kMeta);
        if (!isRepeat(parse_[run])) return run;
        size_t lastStart = 0;
        for (size_t at = 0; at < run; at += dbcs::charLength(parse_ + at)) lastStart = at;
        return lastStart > 0 ? lastStart : run;
    }

    size_t literal(size_t length, int& flags) {
        if (length == 0) throw Refused{};
        flags = kHasWidth | (length == 1 ? kSimple : 0);
        const size_t ret = node(EXACTLY);
        for (size_t i = 0; i < length; ++i) put(static_cast<uint8_t>(*parse_++));
        put(0);
        return ret;
    }

    size_t set() {
        uint8_t op = ANYOF;
        if (*parse_ == '^') {
            op = ANYBUT;
            ++parse_;
        }
        const size_t ret = node(op);
        if (*parse_ == ']' || *parse_ == '-') put(static_cast<uint8_t>(*parse_++));
        while (*parse_ != 0 && *parse_ != ']') {
            if (*parse_ != '-') {
                put(static_cast<uint8_t>(*parse_++));
                continue;
            }
            ++parse_;
            if (*parse_ == ']' || *parse_ == 0) {
                put('-');
                continue;
            }
            // The range's first byte is already a member.
            const int from = static_cast<unsigned char>(parse_[-2]) + 1;
            const int to = static_cast<unsigned char>(*parse_);
            if (from > to + 1) throw Refused{};
            for (int b = from; b <= to; ++b) put(static_cast<uint8_t>(b));
            ++parse_;
        }
        put(0);
        if (*parse_ != ']') throw Refused{};
        ++parse_;
        return ret;
    }

    const char* parse_;
    Program* out_;
    size_t pos_ = 0;
    size_t size_ = 0;
    int nextGroup_ = 1;
};

}  // namespace

CompileResult sizeProgram(const char* pattern, size_t& size) {
    Parser parser(pattern, nullptr);
    const CompileResult result = parser.run();
    size = parser.size();
    return result;
}

CompileResult emitProgram(const char* pattern, Program& program) {
    return Parser(pattern, &program).run();
}

}  // namespace pelorin::match

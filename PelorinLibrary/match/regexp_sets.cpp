#include "PelorinLibrary/match/regexp_sets.h"

namespace pelorin::match {

void ByteSets::build(const Program& program) {
    clear();
    index_.assign(program.size(), 0);
    // Nodes lie one after the other: a header, then a zero-terminated operand
    // for literals and sets; the operands of BRANCH, STAR and PLUS are the
    // nodes that follow.
    for (size_t node = 0; node + kNodeHeader <= program.size();) {
        const uint8_t op = program[node];
        size_t at = operandOf(node);
        if (op == ANYOF || op == ANYBUT) {
            ByteSet set;
            for (; at < program.size() && program[at] != 0; ++at) set.add(program[at]);
            index_[node] = static_cast<uint16_t>(sets_.size());
            sets_.push_back(set);
            ++at;
        } else if (op == EXACTLY) {
            while (at < program.size() && program[at] != 0) ++at;
            ++at;
        }
        node = at;
    }
}

void ByteSets::clear() {
    sets_.clear();
    index_.clear();
}

}  // namespace pelorin::match

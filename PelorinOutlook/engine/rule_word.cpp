/*
 * Makes a word used outside any list: folded, with no word set (id -1) and no number read.
 */
#include "PelorinOutlook/engine/rule_word.h"

#include "PelorinOutlook/engine/matchable_text.h"

namespace engine {

RuleWord LooseRuleWord(const QString& word) {
    return RuleWord{word, FoldLetterCase(word), nullptr, -1, std::nullopt};
}

}  // namespace engine

// The lines of every message of the SpamAssassin corpus, as raw bytes.
#pragma once

#include <string>
#include <vector>

struct CorpusLines {
    std::vector<std::string> lines;
    size_t bytes = 0;
};

// Reads $PELORIN_SOURCE_DIR/build/corpus (or the source tree's); empty when
// the corpus is missing.
const CorpusLines& corpusLines();

/*
 * Loads the corpus once, on the first call of corpusLines, into a function-local static. It reads
 * every .txt file one directory below the data root, sorted by path so the line order is the same
 * on each run. Lines are split with any carriage return dropped. Missing directories give an empty
 * corpus, not an error.
 */
#include "corpus_lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

CorpusLines load() {
    CorpusLines corpus;
    const char* env = std::getenv("PELORIN_SOURCE_DIR");
    const fs::path root = fs::path(env ? env : PELORIN_SOURCE_DIR) / "build" / "corpus" /
                          "node_modules" / "@stdlib" / "datasets-spam-assassin" / "data";
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return corpus;
    std::vector<fs::path> files;
    for (const auto& dir : fs::directory_iterator(root, ec)) {
        if (!dir.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(dir.path(), ec)) {
            if (file.path().extension() == ".txt") files.push_back(file.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The exports take zero-terminated texts.
            line.resize(std::strlen(line.c_str()));
            corpus.bytes += line.size();
            corpus.lines.push_back(std::move(line));
        }
    }
    return corpus;
}

}  // namespace

const CorpusLines& corpusLines() {
    static const CorpusLines corpus = load();
    return corpus;
}

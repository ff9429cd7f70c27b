/*
 * Scans the line one character at a time. Quoted strings and parenthesised lists each take every
 * character, spaces included, until the closing quote or until the parenthesis that brings the
 * depth back to zero. Outside them, spaces end plain words.
 */
#include "PelorinLibrary/imap/command_tokenizer.h"

namespace pelorin {

std::vector<std::string> TokenizeCommandLine(std::string_view line) {
    std::vector<std::string> tokens;
    if (line.size() >= kTokenizableLineLimit) return tokens;
    std::string current;
    bool inToken = false;
    bool inQuote = false;
    int depth = 0;
    auto finish = [&] {
        tokens.push_back(std::move(current));
        current.clear();
        inToken = false;
    };
    for (char c : line) {
        // Stops at the token limit even in the middle of a token. The final finish is then skipped
        // as well, so a tenth token is never made.
        if (tokens.size() >= kTokenLimit) break;
        if (inQuote) {
            current += c;
            if (c == '"') {
                inQuote = false;
                finish();
            }
            continue;
        }
        if (depth > 0) {
            current += c;
            if (c == '(') ++depth;
            // A quote inside a list is not special, so a ')' inside a quoted string there still
            // counts toward closing the list.
            if (c == ')' && --depth == 0) finish();
            continue;
        }
        if (c == ' ') {
            if (inToken) finish();
            continue;
        }
        if (c == '"' || c == '(') {
            // A quote or a parenthesis starts the token anew, also in the
            // middle of a plain word.
            current.assign(1, c);
            inToken = true;
            if (c == '"')
                inQuote = true;
            else
                depth = 1;
            continue;
        }
        current += c;
        inToken = true;
    }
    // An unclosed quote or list at the end of the line still becomes a token holding what it
    // collected.
    if (inToken && tokens.size() < kTokenLimit) finish();
    return tokens;
}

}  // namespace pelorin

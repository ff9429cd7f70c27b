// The corpus mails and a realistic load of lists and rules picked from them:
// real senders of the ham as friends, real senders and domains of the spam as
// spammers and on the online black list, words, phrases, mailers, link hosts
// and regular expressions that occur in the corpus as rules. Every stage of
// the check decides some mails with it; the rest goes through the full scan.
// The same mix is written out as text files for the peers' equivalent
// scripts (peer_filters.py).
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace benchengine {

struct CorpusMail {
    std::string folder;  // the corpus folder: "easy-ham-1", "spam-2", ...
    std::string text;    // the mail without its mbox "From " line
};

// The corpus in file order; empty when it is missing.
std::vector<CorpusMail> readCorpus();

struct AddressEntry {
    QString text;  // "a@b", "@domain" or "address, name"
    uint8_t flag;  // SpammerEntry or FriendEntry
};

struct RuleEntry {
    uint8_t kind;  // BlockRule or PassRule
    uint8_t grade;
    QString property;  // comma-joined property codes
    uint8_t condition;
    QString word;
};

// 1,000 address entries (600 of the user, 400 on the online black list) and
// 200 rules (100 block and 20 pass rules of the user, 80 online rules).
struct ListMix {
    std::vector<AddressEntry> user, black;
    std::vector<RuleEntry> rules, online;
    // The special filters turned on: "NoSubject", "FileExist", "Japanese", "Chinese".
    std::vector<std::string> specialFilters;
};

ListMix corpusMix(const std::vector<CorpusMail>& mails);

// Writes the mix as tab-separated lines ("user", "black", "rule", "online"
// records) to `file`, with the special filters it turns on.
void writeMix(const ListMix& mix, const std::filesystem::path& file);

}  // namespace benchengine

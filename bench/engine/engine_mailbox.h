// The mailbox the engine's benchmarks run on: the SpamAssassin corpus in the
// Inbox of a temporary profile and two loads of 1,000 address entries and 200
// rules (words, domains, servers, headers, bodies, sizes, link hosts and
// regular expressions): the synthetic one, which hardly any mail hits, so
// that nearly every mail goes through the full scan, and the corpus mix
// (corpus_mix.h), in which every stage decides some mails. The four spam
// folders beside the Inbox are made when a benchmark first asks for them.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <vector>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "bench/engine/corpus_mix.h"

namespace mailclient::model {
class Application;
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace benchengine {

// A load of lists and rules the check can be given.
struct Lists {
    PelorinEmail emails, black;
    PelorinFilter rules, online;
    // Makes these the lists the check reads.
    void publish();
};

struct Mailbox {
    std::shared_ptr<mailclient::model::Application> app;
    std::shared_ptr<mailclient::model::NameSpace> nameSpace;
    std::vector<QString> entryIds;  // the corpus in the Inbox, in file order
    Lists synthetic;                // published at first
    Lists corpus;                   // the corpus mix
    ListMix mix;                    // what `corpus` was filled from
};

// The benchmarks' temporary folder (home and profile), made on first use.
std::filesystem::path root();
// Made on first use; empty entryIds when the corpus is missing.
Mailbox& mailbox();

// The four spam folders beside the Inbox (default, advertising, adult, virus).
struct SpamFolders {
    std::shared_ptr<mailclient::model::MAPIFolder> folders[4];
};
// Made on first use.
SpamFolders& spamFolders();
// Makes them the check's spam folders; nullptr: none.
void useSpamFolders(const SpamFolders* folders);
// Moves what they hold back into the Inbox; the number moved.
int putBack(const SpamFolders& folders);

}  // namespace benchengine

// The mailbox the engine's benchmarks run on: the SpamAssassin corpus in the
// Inbox of a temporary profile, 1,000 address entries and 200 rules (words,
// domains, servers, headers, bodies, sizes, link hosts and regular
// expressions) published to the check, and no spam folders, so that no mail
// is moved unless a benchmark makes them.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <vector>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"

namespace mailclient::model {
class Application;
class NameSpace;
}  // namespace mailclient::model

namespace benchengine {

struct Mailbox {
    std::shared_ptr<mailclient::model::Application> app;
    std::shared_ptr<mailclient::model::NameSpace> nameSpace;
    std::vector<QString> entryIds;  // the corpus in the Inbox, in file order
    PelorinEmail emails, black;
    PelorinFilter rules, online;
};

// The benchmarks' temporary folder (home and profile), made on first use.
std::filesystem::path root();
// Made on first use; empty entryIds when the corpus is missing.
Mailbox& mailbox();

}  // namespace benchengine

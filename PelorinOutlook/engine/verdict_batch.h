// Verdicts applied together. Moving and marking each judged mail alone costs
// two commits of the profile database (and a journal) per mail; a batch
// writes the moves and marks of all its mails in two commits.
//
// While a batch is open, ApplyFilterResult keeps each verdict in it. Apply()
// (called by itself when kMostKept verdicts wait or the first has waited
// kLongestKeptMs, and at the end of the batch) moves and marks the kept mails
// together, then counts, processes and lists each as ApplyFilterResult does,
// in the order they were judged. A mail whose own step failed is tried alone,
// so that a spam folder that has gone is made again as for one mail; a
// failure of the database as a whole leaves every kept mail unjudged where it
// lies, for a later scan. A kill at any point leaves each mail either
// unjudged where it lay or moved with all its marks.
//
// The event loop may run while verdicts wait (the runs let it run after each
// mail): a mail whose verdict waits counts as judged (Keeps), and a hit is
// counted on its list entry found again by its identity. At shut-down the
// kept verdicts are dropped, their mails left to be judged at the next start.
#pragma once

#include <QElapsedTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "PelorinOutlook/engine/check_result.h"

namespace engine {

class VerdictBatch {
public:
    static constexpr std::size_t kMostKept = 64;
    static constexpr int kLongestKeptMs = 100;

    // `settled` hears of each kept mail when its verdict was applied (true)
    // or left the mail unjudged (false).
    explicit VerdictBatch(std::function<void(bool applied)> settled = {});
    ~VerdictBatch();
    VerdictBatch(const VerdictBatch&) = delete;
    VerdictBatch& operator=(const VerdictBatch&) = delete;

    // The innermost open batch, or none.
    static VerdictBatch* Open();
    // Whether an open batch keeps a verdict for the mail.
    static bool Keeps(const std::string& entryId);

    // Keeps the prepared verdict of the reader's item (result is taken).
    void Keep(VerdictReader& reader, const std::shared_ptr<mailclient::model::Item>& item,
              CheckResult& result);
    // Applies the kept verdicts now.
    void Apply();
    std::size_t Kept() const { return kept_.size(); }

    // Lets the event loop run between two mails (DoEvents), first applying
    // the kept verdicts when they have waited long enough.
    void ProcessEvents();

private:
    struct KeptVerdict;
    void dropAtShutDown();

    std::vector<std::unique_ptr<KeptVerdict>> kept_;
    std::unordered_set<std::string> keptIds_;
    std::function<void(bool)> settled_;
    VerdictBatch* outer_;
    QElapsedTimer sinceFirstKept_;
};

}  // namespace engine

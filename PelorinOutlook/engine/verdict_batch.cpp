#include "PelorinOutlook/engine/verdict_batch.h"

#include <exception>
#include <optional>
#include <utility>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/verdict_steps.h"
#include "mailclient/model/item.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/skip_errors.h"

namespace engine {
namespace {

using namespace verdict_steps;

VerdictBatch* innermost = nullptr;

}  // namespace

// A kept verdict with what applying it needs from the reader, which is
// released before the batch is applied.
struct VerdictBatch::KeptVerdict : VerdictReader {
    ItemPtr item;
    QString fromName, fromEmail;
    CheckResult result;

    std::shared_ptr<mailclient::model::Item> Item() override { return item; }
    QString FromName() override { return fromName; }
    QString FromEmail() override { return fromEmail; }
};

VerdictBatch::VerdictBatch(std::function<void(bool applied)> settled)
    : settled_(std::move(settled)), outer_(innermost) {
    innermost = this;
}

VerdictBatch::~VerdictBatch() {
    dropAtShutDown();
    Apply();
    innermost = outer_;
}

VerdictBatch* VerdictBatch::Open() {
    return innermost;
}

bool VerdictBatch::Keeps(const std::string& entryId) {
    for (const VerdictBatch* batch = innermost; batch; batch = batch->outer_)
        if (batch->keptIds_.count(entryId)) return true;
    return false;
}

// A shut-down that ran while the event loop did has released the lists,
// folders and settings the kept verdicts need: they are dropped, and their
// mails, unjudged, are judged at the next start.
void VerdictBatch::dropAtShutDown() {
    if (ShuttingDown == vb::False) return;
    kept_.clear();
    keptIds_.clear();
}

void VerdictBatch::Keep(VerdictReader& reader, const std::shared_ptr<mailclient::model::Item>& item,
                        CheckResult& result) {
    // A mail judged twice before its first verdict was applied (queued
    // twice) keeps the first: it is moved, counted and listed once.
    if (Keeps(item->entryId())) {
        result = CheckResult{};
        result.kept = true;
        return;
    }
    auto kept = std::make_unique<KeptVerdict>();
    kept->item = item;
    vb::SkipErrors([&] { kept->fromName = reader.FromName(); });
    vb::SkipErrors([&] { kept->fromEmail = reader.FromEmail(); });
    kept->result = std::move(result);
    result = CheckResult{};
    result.verdict = kept->result.verdict;
    result.kept = true;
    if (kept_.empty()) sinceFirstKept_.start();
    keptIds_.insert(item->entryId());
    kept_.push_back(std::move(kept));
    if (kept_.size() >= kMostKept || sinceFirstKept_.elapsed() >= kLongestKeptMs) Apply();
}

void VerdictBatch::Apply() {
    if (kept_.empty()) return;
    std::vector<std::unique_ptr<KeptVerdict>> batch = std::move(kept_);
    kept_.clear();
    keptIds_.clear();

    // One step per mail that has where to go; spam without a spam folder
    // goes the way of one mail, which makes the folders again.
    std::vector<mailclient::model::Item::MarkedMove> moves;
    std::vector<std::optional<std::size_t>> stepOf(batch.size());
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const std::optional<FolderPtr> target = FirstTarget(batch[k]->result);
        if (!target) continue;
        stepOf[k] = moves.size();
        moves.push_back({batch[k]->item, *target, MarksOf(batch[k]->result)});
    }
    std::vector<std::exception_ptr> errors;
    bool storeFailed = false;
    QString storeFailure;
    try {
        errors = mailclient::model::Item::MoveMarkedTogether(moves);
    } catch (const std::exception& e) {
        vb::recordError(e);
        storeFailed = true;
        storeFailure = vb::Err().Description;
    }

    // In the order the mails were judged: the counts, the processing and the
    // result rows.
    for (std::size_t k = 0; k < batch.size(); ++k) {
        KeptVerdict& kept = *batch[k];
        bool moved = false;
        if (storeFailed) {
            kept.result.failure = storeFailure;
        } else if (stepOf[k] && !errors[*stepOf[k]]) {
            moved = true;
        } else {
            if (stepOf[k]) {
                try {
                    std::rethrow_exception(errors[*stepOf[k]]);
                } catch (const std::exception& e) {
                    vb::recordError(e);
                    kept.result.failure = vb::Err().Description;
                }
            }
            // Alone, as ApplyFilterResult does it.
            moved = MoveAndMark(kept.item, kept, kept.result, MarksOf(kept.result));
        }
        FinishVerdict(kept, kept.item, kept.result, moved);
        if (settled_) settled_(moved);
    }
}

void VerdictBatch::ProcessEvents() {
    if (!kept_.empty() && sinceFirstKept_.elapsed() >= kLongestKeptMs) Apply();
    gui::DoEvents();
    dropAtShutDown();
}

}  // namespace engine

// The verdict record of one check and the application of the verdict to the
// mail: moving, marking, processing, counting and listing.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/scoped_hook.h"
#include "platform/vb/vb.h"

namespace mailclient::model {
class Item;
class MAPIFolder;
}  // namespace mailclient::model

namespace engine {

// MailVerdict.
enum MailVerdict : int32_t { VerdictNormal = 1, VerdictPass = 2, VerdictSpam = 3 };

// ProcessOption.
enum ProcessOptionCode : int16_t {
    ProcessKeep = 0,
    ProcessHideHtmlImages = 1,
    ProcessDeleteAttachments = 2,
    ProcessDeleteContent = 3,
};

// One check's verdict, filled by the check stages.
struct CheckResult {
    int16_t matched = vb::False;                                  // the stage now running has hit
    int32_t verdict = VerdictNormal;                              // 1 normal, 2 pass, 3 spam
    std::shared_ptr<mailclient::model::MAPIFolder> targetFolder;  // where pass/spam mail goes
    int32_t process = 0;  // the rule's ProcessOption; < 1: global setting
    QString comment;      // why the stage hit
    QString filterName;   // the deciding stage's name
    // The deciding stage counts its hit on the list entry at once, or, with
    // countHitLater, leaves the count in countHit for ApplyFilterResult, which
    // counts it only when the verdict reached the mail (a mail whose verdict
    // failed is judged, and counted, again later).
    bool countHitLater = false;
    std::function<void()> countHit;
    // Set by ApplyFilterResult: the mail was moved and marked by the verdict.
    bool applied = false;
    // Set by ApplyFilterResult: the open VerdictBatch keeps the verdict and
    // applies it later.
    bool kept = false;
    // Set when the verdict could not reach the mail: why (the description of
    // the error the move met).
    QString failure;
};

// A CheckResult with its start values: the target is the default spam folder.
CheckResult NewCheckResult();

// What applying a verdict needs from the message reader opened on the mail.
// The check pipeline's reader implements it (or is wrapped by an adapter).
class VerdictReader {
public:
    virtual ~VerdictReader() = default;
    // The mail item the reader was opened on (taken again after a move that
    // gave no item).
    virtual std::shared_ptr<mailclient::model::Item> Item() = 0;
    virtual QString FromName() = 0;
    virtual QString FromEmail() = 0;
};

// Moves and marks the reader's mail by the verdict in one step, then
// processes spam, counts the verdict and adds its result row. A mail whose
// move or marks fail is left as it was (unmarked, unread, where it lay) and
// not counted or listed, so that a later scan judges it again; a spam folder
// that has gone is made again first. Turns an undecided mail into spam in
// the friend-only modes. While a VerdictBatch is open the batch keeps the
// verdict and applies it with the others (see verdict_batch.h). Never throws.
void ApplyFilterResult(VerdictReader& reader, CheckResult& result);

// Applies (apply true) or undoes (apply false, option ignored) a processing
// option on the item; the caller saves the item. Never throws.
void ApplyProcessOption(const std::shared_ptr<mailclient::model::Item>& item, bool apply,
                        int16_t option, const QString& reason);

// Breaks (hide true) or restores the ".jpg"/".gif" names in the HTML body.
void HideHtmlImages(const std::shared_ptr<mailclient::model::Item>& item, bool hide);

// Replaces the item's attachments by a copy of the whole mail; keepText keeps
// the plain text (the HTML is dropped), otherwise both bodies are emptied.
// Stops at the first failure.
void KeepOriginalAsAttachment(const std::shared_ptr<mailclient::model::Item>& item, bool keepText);

// Run counters (reset by a batch run; the checked counter belongs to it).
struct RunCounters {
    int16_t checked = 0;
    int16_t pass = 0;
    int16_t normal = 0;
    int16_t spam = 0;
};
RunCounters& Counters();

// One row of the result list.
struct FilterResultRow {
    QString fromName;
    QString fromEmail;
    QString subject;
    QString filterName;
    QString comment;
    QString entryId;
};

// Where ApplyFilterResult hands each row; the result-list form installs its
// AddFilterResult here. Without a sink the rows are kept in RecordedFilterResults().
// Returns the sink it replaced; FilterResultSinkScope installs one while it lives.
using FilterResultSink = std::function<void(const FilterResultRow&)>;
FilterResultSink SetFilterResultSink(FilterResultSink sink);
using FilterResultSinkScope = platform::ScopedHook<FilterResultSink, &SetFilterResultSink>;
std::vector<FilterResultRow>& RecordedFilterResults();

// Names of the marks on a checked mail.
inline constexpr const char* kCheckedMileage = "PL";
inline constexpr const char* kFilterProperty = "PelorinFilter";
inline constexpr const char* kCommentProperty = "PelorinComment";
inline constexpr const char* kChangeProperty = "PelorinChange";

}  // namespace engine

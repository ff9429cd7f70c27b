// Applying a verdict to the mail: friend-only modes, the move with the read
// and checked marks, processing, the counters and the result row.
#include "PelorinOutlook/engine/check_result.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "PelorinOutlook/engine/hit_count_saves.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/unjudged_mail_notice.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "PelorinOutlook/engine/verdict_steps.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/vb/skip_errors.h"

namespace engine {
namespace {

using verdict_steps::ItemPtr;

void countUp(int16_t& counter) {
    if (counter < INT16_MAX) ++counter;
}

FilterResultSink& sink() {
    static FilterResultSink instance;
    return instance;
}

// The spam folder of the same kind as `folder` after InitSpamFolders has made
// the missing ones again: the default one for any other folder.
FolderPtr* spamFolderSlot(const FolderPtr& folder) {
    for (FolderPtr* slot : {&DefaultSpamFolder, &AdvSpamFolder, &AdultSpamFolder, &VirusSpamFolder})
        if (folder && *slot && (*slot == folder || (*slot)->EntryID() == folder->EntryID()))
            return slot;
    return &DefaultSpamFolder;
}

bool folderExists(const FolderPtr& folder) {
    try {
        return folder && OutlookNameSpace && OutlookNameSpace->GetFolderFromID(folder->EntryID());
    } catch (const std::exception&) {
        return false;
    }
}

FolderPtr parentOf(const ItemPtr& item) {
    return std::dynamic_pointer_cast<mailclient::model::MAPIFolder>(item->Parent());
}

// Moves the item to `target` (nothing: leaves it in its folder) and marks
// it in one step of the store; the moved item replaces it, or the reader's
// item when the move gave none. False, with the item as it was and why in
// `failure`, when the step failed.
bool moveMarked(ItemPtr& item, VerdictReader& reader, const FolderPtr& target,
                const mailclient::model::ItemMarks& marks, QString& failure) {
    try {
        ItemPtr moved = item->MoveMarked(target ? target : parentOf(item), marks);
        item = moved ? moved : reader.Item();
        return true;
    } catch (const std::exception& e) {
        vb::recordError(e);
        failure = vb::Err().Description;
        return false;
    }
}

// Applies move and marks. Spam whose folder has gone (removed by another
// program) or was never made gets the spam folders made again, as at
// start-up, and is moved into the new one; pass mail whose folder has gone
// is marked where it is.
bool moveAndMark(ItemPtr& item, VerdictReader& reader, CheckResult& result,
                 const mailclient::model::ItemMarks& marks) {
    const bool spam = result.verdict == VerdictSpam;
    FolderPtr target;
    if (spam)
        target = result.targetFolder ? result.targetFolder : DefaultSpamFolder;
    else if (result.verdict == VerdictPass)
        target = result.targetFolder;
    if (!(spam && !target) && moveMarked(item, reader, target, marks, result.failure)) return true;
    if (target && folderExists(target)) return false;
    if (spam) {
        FolderPtr* slot = spamFolderSlot(target);
        InitSpamFolders();
        target = *slot ? *slot : DefaultSpamFolder;
        if (!target) return false;
    } else {
        target.reset();
    }
    return moveMarked(item, reader, target, marks, result.failure);
}

}  // namespace

CheckResult NewCheckResult() {
    CheckResult result;
    result.targetFolder = DefaultSpamFolder;
    return result;
}

RunCounters& Counters() {
    static RunCounters counters;
    return counters;
}

FilterResultSink SetFilterResultSink(FilterResultSink s) {
    return std::exchange(sink(), std::move(s));
}

std::vector<FilterResultRow>& RecordedFilterResults() {
    static std::vector<FilterResultRow> rows;
    return rows;
}

namespace verdict_steps {

void PrepareVerdict(CheckResult& result) {
    result.applied = false;
    result.kept = false;
    if (result.verdict == VerdictNormal && Option_OnlyFriend_Use != vb::False) {
        result.verdict = VerdictSpam;
        result.comment = QStringLiteral("친구목록만허용");
    }
    if (result.verdict == VerdictNormal && Option_FriendPass_Use != vb::False) {
        result.verdict = VerdictSpam;
        result.comment = QStringLiteral("친구목록/통과만허용");
    }
}

mailclient::model::ItemMarks MarksOf(const CheckResult& result) {
    // The checked mark, why, and for spam the read mark go with the move in
    // one step: a mail is never marked without being moved (it would stay in
    // the Inbox, passed over by every scan), nor moved without its marks.
    mailclient::model::ItemMarks marks;
    marks.mileage = QString::fromLatin1(kCheckedMileage);
    if (result.verdict == VerdictSpam && Option_Spam_Read != vb::False) marks.unread = false;
    marks.textProperties = {{QString::fromLatin1(kFilterProperty), result.filterName},
                            {QString::fromLatin1(kCommentProperty), result.comment}};
    return marks;
}

std::optional<FolderPtr> FirstTarget(const CheckResult& result) {
    if (result.verdict == VerdictSpam) {
        FolderPtr target = result.targetFolder ? result.targetFolder : DefaultSpamFolder;
        if (!target) return std::nullopt;
        return target;
    }
    if (result.verdict == VerdictPass) return result.targetFolder;
    return FolderPtr();
}

bool MoveAndMark(ItemPtr& item, VerdictReader& reader, CheckResult& result,
                 const mailclient::model::ItemMarks& marks) {
    return item && moveAndMark(item, reader, result, marks);
}

void FinishVerdict(VerdictReader& reader, ItemPtr& item, CheckResult& result, bool moved) {
    if (!moved) {
        NoteMailUnjudged(result.failure);
        result.targetFolder.reset();
        return;
    }
    NoteMailJudged();
    result.applied = true;
    if (result.countHit) {
        vb::SkipErrors([&] { result.countHit(); });
        NoteHitCounted();
    }

    switch (result.verdict) {
        case VerdictNormal:
            countUp(Counters().normal);
            break;
        case VerdictPass:
            countUp(Counters().pass);
            break;
        case VerdictSpam:
            countUp(Counters().spam);
            if (result.process < 1) {
                if (Option_Process_NewIndex > 0)
                    ApplyProcessOption(item, true, Option_Process_NewIndex,
                                       QStringLiteral("전체처리옵션"));
            } else {
                ApplyProcessOption(item, true, static_cast<int16_t>(result.process),
                                   result.comment);
            }
            vb::SkipErrors([&] { item->Save(); });
            break;
        default:
            break;
    }
    // The result row; a failure here ends the procedure.
    try {
        FilterResultRow row;
        row.fromName = reader.FromName();
        row.fromEmail = reader.FromEmail();
        row.subject = item ? item->Subject() : QString();
        row.filterName = result.filterName;
        row.comment = result.comment;
        row.entryId = item ? item->EntryID() : QString();
        if (sink())
            sink()(row);
        else
            RecordedFilterResults().push_back(row);
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    result.targetFolder.reset();
}

}  // namespace verdict_steps

void ApplyFilterResult(VerdictReader& reader, CheckResult& result) {
    using namespace verdict_steps;
    ItemPtr item;
    vb::SkipErrors([&] { item = reader.Item(); });
    PrepareVerdict(result);
    if (item && VerdictBatch::Open()) {
        VerdictBatch::Open()->Keep(reader, item, result);
        return;
    }
    const mailclient::model::ItemMarks marks = MarksOf(result);
    const bool moved = MoveAndMark(item, reader, result, marks);
    FinishVerdict(reader, item, result, moved);
}

}  // namespace engine

// Applying a verdict to the mail: friend-only modes, moves, the read mark,
// processing, the checked marks, the counters and the result row.
#include "PelorinOutlook/engine/check_result.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "PelorinOutlook/engine/mail_marks.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/store_write_group.h"
#include "mailclient/model/user_properties.h"
#include "platform/vb/skip_errors.h"

namespace engine {
namespace {

using ItemPtr = std::shared_ptr<mailclient::model::Item>;

void countUp(int16_t& counter) {
    if (counter < INT16_MAX) ++counter;
}

FilterResultSink& sink() {
    static FilterResultSink instance;
    return instance;
}

// Moves the item; the moved item replaces it, or the reader's item when the
// move gave none.
void moveItem(ItemPtr& item, VerdictReader& reader, const FolderPtr& target) {
    ItemPtr moved = item->Move(target);
    item = moved ? moved : reader.Item();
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

void ApplyFilterResult(VerdictReader& reader, CheckResult& result) {
    ItemPtr item;
    vb::SkipErrors([&] { item = reader.Item(); });

    if (result.verdict == VerdictNormal && Option_OnlyFriend_Use != vb::False) {
        result.verdict = VerdictSpam;
        result.comment = QStringLiteral("친구목록만허용");
    }
    if (result.verdict == VerdictNormal && Option_FriendPass_Use != vb::False) {
        result.verdict = VerdictSpam;
        result.comment = QStringLiteral("친구목록/통과만허용");
    }

    switch (result.verdict) {
        case VerdictNormal:
            countUp(Counters().normal);
            break;
        case VerdictPass:
            if (result.targetFolder && item)
                vb::SkipErrors([&] { moveItem(item, reader, result.targetFolder); });
            countUp(Counters().pass);
            break;
        case VerdictSpam: {
            const FolderPtr target = result.targetFolder ? result.targetFolder : DefaultSpamFolder;
            vb::SkipErrors([&] {
                if (!item || !target) return;
                auto parent =
                    std::dynamic_pointer_cast<mailclient::model::MAPIFolder>(item->Parent());
                if (!parent || parent->EntryID() != target->EntryID())
                    moveItem(item, reader, target);
            });
            countUp(Counters().spam);
            if (result.process < 1) {
                if (Option_Process_NewIndex > 0)
                    ApplyProcessOption(item, true, Option_Process_NewIndex,
                                       QStringLiteral("전체처리옵션"));
            } else {
                ApplyProcessOption(item, true, static_cast<int16_t>(result.process),
                                   result.comment);
            }
            break;
        }
        default:
            break;
    }

    if (item) {
        // The marks go to the database in one commit; each still fails alone.
        std::optional<mailclient::model::StoreWriteGroup> marks;
        vb::SkipErrors([&] { marks.emplace(item->session()); });
        vb::SkipErrors([&] { item->setMileage(QString::fromLatin1(kCheckedMileage)); });
        // Spam is marked read with the other marks, after its move: a mail read
        // but not yet moved and marked would be passed over by the start-up scan,
        // which looks at unread mail only, and stay in the Inbox for good.
        if (result.verdict == VerdictSpam && Option_Spam_Read != vb::False)
            vb::SkipErrors([&] { item->setUnRead(false); });
        vb::SkipErrors([&] {
            SetUserProperty(item, QString::fromLatin1(kFilterProperty), mailclient::model::olText,
                            result.filterName);
        });
        vb::SkipErrors([&] {
            SetUserProperty(item, QString::fromLatin1(kCommentProperty), mailclient::model::olText,
                            result.comment);
        });
        vb::SkipErrors([&] { item->Save(); });
        if (marks) vb::SkipErrors([&] { marks->commit(); });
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

}  // namespace engine

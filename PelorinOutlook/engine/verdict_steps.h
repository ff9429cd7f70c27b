// The steps of applying one verdict (ApplyFilterResult), shared with the
// batch that applies many together (VerdictBatch).
#pragma once

#include <memory>
#include <optional>

#include "PelorinOutlook/engine/check_result.h"
#include "mailclient/model/item.h"

namespace engine::verdict_steps {

using ItemPtr = std::shared_ptr<mailclient::model::Item>;
using FolderPtr = std::shared_ptr<mailclient::model::MAPIFolder>;

// Turns an undecided mail into spam in the friend-only modes; clears the
// applied and kept flags.
void PrepareVerdict(CheckResult& result);
// The marks the verdict gives the mail with its move.
mailclient::model::ItemMarks MarksOf(const CheckResult& result);
// Where the verdict's move goes first: a folder, none for the folder the mail
// lies in, or nothing at all for spam without a spam folder (MoveAndMark
// makes the spam folders again for it).
std::optional<FolderPtr> FirstTarget(const CheckResult& result);
// Moves and marks the item in one step; when that fails for a folder that has
// gone, makes the spam folders again (spam) or marks it where it lies (pass)
// and tries once more. False, the item as it was and why in result.failure,
// when it could not.
bool MoveAndMark(ItemPtr& item, VerdictReader& reader, CheckResult& result,
                 const mailclient::model::ItemMarks& marks);
// After the move (moved true): counts the hit and the verdict, processes spam
// and adds the result row. Without it: the mail is left unjudged (and the
// user told when that keeps happening, unjudged_mail_notice.h).
void FinishVerdict(VerdictReader& reader, ItemPtr& item, CheckResult& result, bool moved);

}  // namespace engine::verdict_steps

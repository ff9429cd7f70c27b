/*
 * Decides whether a mail is spam by running filter stages in a fixed order: spammer list,
 * same-Exchange sender, pass rules, friend list, block rules, special filter, then the online
 * blacklist and online rules. The first stage that sets result.matched fixes the verdict and
 * filter name, and the later stages don't run. Address lists are checked through AddressListIndex
 * and rule lists through RuleListPlan; each check leaves the list's cursor where an entry-by-entry
 * walk would and counts the hit either at once or after the verdict is applied. Values read from
 * the mail are cached in a MailValueCache, so rules that share a property read it only once per
 * check. ApplyFilterResult then acts on the result through a ReaderView.
 */
#include "PelorinOutlook/engine/check_mail.h"

#include <exception>
#include <functional>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/address_list_index.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/judged_body.h"
#include "PelorinOutlook/engine/link_hosts.h"
#include "PelorinOutlook/engine/native_regex.h"
#include "PelorinOutlook/engine/rule_list_plan.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/special_filter.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/vb/skip_errors.h"

namespace engine {
namespace {

// Any value other than vb::False turns a feature on, not only vb::True.
bool on(VbBool option) {
    return option != vb::False;
}

// Spaces only (or nothing): such a value hits no condition but "blank".
bool isBlank(const QString& value) {
    for (QChar c : value)
        if (c != u' ') return false;
    return true;
}

// The reader as the verdict's application sees it.
class ReaderView : public VerdictReader {
public:
    // Holds a reference, so the view must not outlive the reader; CheckMail keeps both on its
    // stack.
    explicit ReaderView(PLMapiMessage& reader) : reader_(reader) {}
    std::shared_ptr<mailclient::model::Item> Item() override { return reader_.Item; }
    QString FromName() override { return reader_.FromName; }
    QString FromEmail() override { return reader_.FromEmail; }

private:
    PLMapiMessage& reader_;
};

mailclient::model::Item& itemOf(PLMapiMessage& reader) {
    // Properties that need the mail item throw here when the reader has none. CheckFilterList
    // moves the cursor and rethrows, and the error reaches the SkipErrors wrapper around the stage
    // in CheckMail.
    if (!reader.Item) throw vb::Error(91, QStringLiteral("Object variable not set"));
    return *reader.Item;
}

const MatchableText& cached(std::optional<MatchableText>& slot,
                            const std::function<QString()>& read) {
    // read runs only on a slot's first use in one check; later rules get the same MatchableText.
    if (!slot) slot.emplace(read());
    return *slot;
}

// Walks the recipients of one type: the address, then the name, of each.
bool matchRecipients(PLMapiMessage& reader, PLMapiMessage::RecipientType type, int16_t condition,
                     const QString& word) {
    // If the recipients can't be opened, no recipient condition hits.
    if (!reader.PLOpenRecipient()) return false;
    // Restarts the walk so that each call sees every recipient, not only those after the point
    // where an earlier call stopped.
    reader.PLGotoFirstRecipients();
    QString email, name;
    while (reader.PLGetNextRecipient(type, email, name)) {
        if (MatchText(email, word, condition) || MatchText(name, word, condition)) return true;
    }
    return false;
}

// Walks a rule part's property codes; `test` says whether one code hits.
// The fast batch check evaluates only the cheap codes.
template <typename Test>
bool anyPropertyHits(const std::vector<int16_t>& codes, bool fastOnly, Test test) {
    for (const int16_t code : codes) {
        // In fast mode every code greater than PropSubject is skipped, except PropFileName.
        // fastOnly is true only for mail that isn't new.
        if (fastOnly && code > PropSubject && code != PropFileName) continue;
        if (test(code)) return true;
    }
    return false;
}

// Counts a stage's hit on entry `number` of the list, now or, when the result
// asks for it, when the verdict has been applied. The event loop may run in
// between (a batch of verdicts) and the user edit the list: the entry is
// found again by its identity, and a deleted one counts nothing. The list
// objects live until shut-down, which drops waiting verdicts.
template <typename List>
void countHit(List& list, int16_t number, CheckResult& result) {
    // Without countHitLater the count is added at once, on the record the caller has just sought.
    if (!result.countHitLater) return list.AddCurrentCount();
    // The record's Index is kept as its identity because positions can shift if the user edits the
    // list before the deferred count runs.
    const int32_t identity = list.DataAt(number).Index;
    result.countHit = [&list, number, identity] {
        int16_t at = number;
        // Fast path: the entry still sits at its old position. Otherwise a linear search by
        // identity; for example, an entry at 3 is found at 2 after an earlier entry was removed.
        if (at >= list.DataCount() || list.DataAt(at).Index != identity) {
            at = -1;
            for (int16_t n = 0; n < list.DataCount() && at < 0; ++n)
                if (list.DataAt(n).Index == identity) at = n;
        }
        // An entry that was removed, or marked deleted, since the check counts nothing.
        if (at < 0 || list.DataAt(at).Del != vb::False) return;
        // AddCurrentCount works on the cursor, so the cursor is moved to the entry first.
        list.SeekData(at);
        list.AddCurrentCount();
    };
}

}  // namespace

bool MatchText(const QString& value, const QString& word, int16_t condition) {
    try {
        // Blank is tested before the spaces test. It hits only an empty value, so "   " isn't
        // blank here, while a spaces-only value hits nothing under every other condition.
        if (condition == CondBlank) return value.isEmpty();
        if (isBlank(value)) return false;
        switch (condition) {
            case CondContains:
                return value.contains(word, Qt::CaseInsensitive);
            case CondEquals:
                return value.compare(word, Qt::CaseInsensitive) == 0;
            case CondRegex:
                return NativeRegularExpression(value, word);
            default:
                return false;
        }
    } catch (const std::exception& e) {
        // A failing match, such as a bad regular expression, is recorded and counts as no hit
        // instead of stopping the check.
        vb::recordError(e);
        return false;
    }
}

bool MatchText(const MatchableText& value, const QString& word, int16_t condition) {
    // Wraps the plain word in a LooseRuleWord so that the prepared-word overload does the
    // matching.
    return MatchText(value, LooseRuleWord(word), condition);
}

bool MatchText(const MatchableText& value, const RuleWord& word, int16_t condition) {
    try {
        if (condition == CondBlank) return value.isEmpty();
        if (value.blank()) return false;
        switch (condition) {
            case CondContains:
                // A word prepared with a set is looked up among the text's words; otherwise it is
                // searched as a folded substring.
                return word.set ? value.containsWord(*word.set, word.id)
                                : value.containsFolded(word.folded);
            case CondEquals:
                return value.text().compare(word.text, Qt::CaseInsensitive) == 0;
            case CondRegex:
                return NativeRegularExpression(value.text(), word.text);
            default:
                return false;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
        return false;
    }
}

bool CompareNumber(int32_t value, int32_t wordValue, int16_t condition) {
    switch (condition) {
        case CondEquals:
            return value == wordValue;
        case CondAtLeast:
            return value >= wordValue;
        case CondAtMost:
            return value <= wordValue;
        // High, normal and low are fixed at 2, 1 and 0, and Yes and No at 1 and 0; wordValue is
        // ignored for these conditions.
        case CondHigh:
            return value == 2;
        case CondNormal:
        case CondYes:
            return value == 1;
        case CondLow:
        case CondNo:
            return value == 0;
        default:
            return false;
    }
}

namespace {

int16_t emailPatternCondition(const QString& pattern) {
    // These are the same rules as AddressListIndex: "@x" must be contained, and anything else, "@"
    // alone included, must equal the value.
    return pattern.startsWith(u'@') && pattern.size() > 1 ? CondContains : CondEquals;
}

}  // namespace

bool MatchEmailPattern(const QString& fromName, const QString& fromEmail, const QString& pattern) {
    const int16_t condition = emailPatternCondition(pattern);
    return MatchText(fromName, pattern, condition) || MatchText(fromEmail, pattern, condition);
}

void CheckEmailList(PelorinEmail& list, uint8_t flag, const QString& fromName,
                    const QString& fromEmail, CheckResult& result) {
    result.matched = vb::False;
    // When both are blank, nothing is looked up and the cursor is not moved.
    if (isBlank(fromName) && isBlank(fromEmail)) return;
    // The index answers what a walk over the entries in order would: the
    // first live entry of the flag that hits (MatchEmailPattern's rules).
    const int16_t hit = AddressListIndex::of(list).firstHit(flag, fromName, fromEmail);
    // The cursor ends where that walk would leave it: on the hit, or on the
    // last record.
    list.SeekData(hit >= 0 ? hit : int16_t(list.DataCount() - 1));
    if (hit < 0) return;
    countHit(list, hit, result);
    result.matched = vb::True;
    // The comment comes from the current record, which is why the cursor is moved onto the hit
    // first.
    result.comment = list.Filter_Email();
}

bool MatchMailProperty(PLMapiMessage& reader, int16_t property, int16_t condition,
                       const QString& word, MailValueCache& cache) {
    return MatchMailProperty(reader, property, condition, LooseRuleWord(word), cache);
}

bool MatchMailProperty(PLMapiMessage& reader, int16_t property, int16_t condition,
                       const RuleWord& word, MailValueCache& cache) {
    const QString& text = word.text;
    auto subject = [&]() -> const MatchableText& {
        return cached(cache.subject, [&] { return itemOf(reader).Subject(); });
    };
    auto body = [&]() -> const MatchableText& {
        return cached(cache.body, [&] { return JudgedBody(itemOf(reader)); });
    };
    auto html = [&]() -> const MatchableText& {
        return cached(cache.htmlBody, [&] { return JudgedHtmlBody(itemOf(reader)); });
    };
    auto number = [&] {
        // Parsed once and stored on the word, so later number properties of the same rule reuse
        // it.
        if (!word.number) word.number = vb::CLng(text);
        return *word.number;
    };

    switch (property) {
        case PropFromName:
        case PropFromEmail:
        case PropFromDomain:
            // The three sender codes test the same two values, so a domain code also tests the
            // whole name and the whole address.
            return MatchText(cached(cache.fromName, [&] { return reader.FromName; }), word,
                             condition) ||
                   MatchText(cached(cache.fromEmail, [&] { return reader.FromEmail; }), word,
                             condition);
        case PropSenderServer:
            return MatchText(cached(cache.senderServer, [&] { return reader.SenderServer; }), word,
                             condition);
        case PropHeader:
            return MatchText(cached(cache.header, [&] { return reader.MailHeader; }), word,
                             condition);
        case PropSubject:
            return MatchText(subject(), word, condition);
        case PropBody: {
            const MatchableText& h = html();
            // The HTML body is preferred; the plain body is used only when the HTML is empty.
            return MatchText(h.isEmpty() ? body() : h, word, condition);
        }
        case PropPlainBody:
            return MatchText(body(), word, condition);
        case PropToName:
        case PropToEmail:
        case PropToDomain:
            // Every To code goes through the same walk, which tests the address and the name
            // whatever the code asks for.
            return matchRecipients(reader, PLMapiMessage::MAPI_TO, condition, text);
        case PropCcEmail:
            return matchRecipients(reader, PLMapiMessage::MAPI_CC, condition, text);
        case PropBccEmail:
            return matchRecipients(reader, PLMapiMessage::MAPI_BCC, condition, text);
        case PropCcCount:
        case PropBccCount:
        case PropToCount: {
            // The counts are read from the reader after PLOpenRecipient, so a failed open gives no
            // hit.
            if (!reader.PLOpenRecipient()) return false;
            const int32_t count = property == PropCcCount    ? reader.cccount
                                  : property == PropBccCount ? reader.bcccount
                                                             : reader.tocount;
            return CompareNumber(count, number(), condition);
        }
        case PropMailSize:
            return CompareNumber(itemOf(reader).Size(), number(), condition);
        case PropFileCount:
            return CompareNumber(itemOf(reader).Attachments()->Count(), number(), condition);
        case PropFileSize:
        case PropFileName: {
            auto attachments = itemOf(reader).Attachments();
            // Attachments are 1-based and walked from last to first; the first hit ends the walk.
            for (int i = attachments->Count(); i >= 1; --i) {
                auto attachment = attachments->Item(i);
                const bool hit = property == PropFileSize
                                     ? CompareNumber(attachment->Size(), number(), condition)
                                     : MatchText(attachment->FileName(), text, condition);
                if (hit) return true;
            }
            return false;
        }
        case PropImportance:
            // Importance is compared against fixed levels, so 0 is passed as the word's value.
            return CompareNumber(itemOf(reader).Importance(), 0, condition);
        case PropReadReceipt:
            return CompareNumber(itemOf(reader).ReadReceiptRequested() ? 1 : 0, 0, condition);
        case PropLinkHosts:
            // Hosts are taken from the HTML body once per check and reused by later rules.
            if (!cache.linkHosts) cache.linkHosts.emplace(GetLinkHosts(html().text()));
            // Link hosts are always searched for the word, whatever the rule's condition.
            return MatchText(*cache.linkHosts, word, CondContains);
        default:
            // Property 21 (Reply-To) reads no value, like any unknown code.
            return false;
    }
}

std::shared_ptr<mailclient::model::MAPIFolder> GetFolderByCode(const QString& folder) {
    FolderPtr found;
    // Codes "1" to "4" choose the spam folders. Any code is also tried as an EntryID, and a folder
    // found that way replaces the coded one. "5" finds a folder only as an ID, else null.
    if (folder == u"1")
        found = DefaultSpamFolder;
    else if (folder == u"2")
        found = AdvSpamFolder;
    else if (folder == u"3")
        found = AdultSpamFolder;
    else if (folder == u"4")
        found = VirusSpamFolder;
    try {
        if (OutlookNameSpace) {
            if (auto byId = OutlookNameSpace->GetFolderFromID(folder)) found = byId;
        }
    } catch (const std::exception&) {
        // Not an EntryID: the folder found by the code stands.
    }
    return found;
}

void CheckFilterList(PelorinFilter& list, uint8_t kind, PLMapiMessage& reader, CheckResult& result,
                     bool isNewMail, MailValueCache& cache) {
    result.matched = vb::False;
    result.process = 0;
    // Only mail that isn't new may use the fast check, and then only when the option is on.
    const bool fastOnly = !isNewMail && on(Option_Filtering_Fast);
    // The live rules in list order, prepared once per change of the list.
    const RuleListPlan& plan = RuleListPlan::of(list);
    for (const PlannedRule& rule : plan.rules()) {
        // Rules of another kind, or graded above Option_Filter_NewGrade, are passed over.
        if (rule.kind != kind || rule.grade > Option_Filter_NewGrade) continue;
        bool hit;
        try {
            hit = anyPropertyHits(rule.codes, fastOnly, [&](int16_t code) {
                return MatchMailProperty(reader, code, rule.condition, rule.word, cache);
            });
            // An expanded rule needs both parts to hit, and both parts use the same cache.
            if (hit && rule.expand) {
                hit = anyPropertyHits(rule.codes2, false, [&](int16_t code) {
                    return MatchMailProperty(reader, code, rule.condition2, rule.word2, cache);
                });
            }
        } catch (...) {
            // The cursor stays on the rule that failed, as a walk leaves it.
            list.SeekData(rule.number);
            throw;
        }
        if (!hit) continue;
        list.SeekData(rule.number);
        result.matched = vb::True;
        result.process = list.Filter_Process();
        // An empty comment falls back to the rule's word.
        result.comment = list.Filter_Comment().isEmpty() ? rule.word.text : list.Filter_Comment();
        result.targetFolder = GetFolderByCode(list.Filter_Folder());
        // Follows SeekData, so an immediate count lands on this rule.
        countHit(list, rule.number, result);
        return;
    }
    // No rule hit: the cursor ends on the last record, as a walk leaves it.
    list.SeekData(int16_t(list.DataCount() - 1));
}

bool CheckMail(PLMapiMessage& reader, bool isNewMail, bool* applied) {
    // Set up front so that an early return with filtering off still reports applied as true.
    if (applied) *applied = true;
    CheckResult result = NewCheckResult();
    // Counts are deferred until the verdict has been applied; see countHit.
    result.countHitLater = true;
    MailValueCache cache;
    // With filtering off, the mail counts as not spam and nothing is applied.
    if (!on(Option_Filter_Use)) return false;

    // With either friend option on, the spammer list is skipped and no stage after the friend list
    // runs.
    const bool friendOnly = on(Option_OnlyFriend_Use) || on(Option_FriendPass_Use);
    auto decided = [&](int32_t verdict, const QString& filterName) {
        // Each check resets matched first, so a stage that hit nothing leaves it False and the
        // next stage runs.
        if (result.matched == vb::False) return false;
        result.verdict = verdict;
        result.filterName = filterName;
        return true;
    };

    // The first stage that hits decides; the later ones don't run.
    [&] {
        if (on(SpammerListUse) && !friendOnly && UserEmailList) {
            vb::SkipErrors([&] {
                CheckEmailList(*UserEmailList, SpammerEntry, reader.FromName, reader.FromEmail,
                               result);
            });
            if (decided(VerdictSpam, kSpammerListFilter)) return;
        }
        // A sender address that contains "/" passes without any list. The target folder is cleared
        // so the mail is not moved.
        if (on(Option_SFilter_Exchange) && reader.FromEmail.contains(u'/')) {
            result.matched = vb::True;
            result.comment = kSameExchangeComment;
            result.targetFolder.reset();
            if (decided(VerdictPass, kSpecialFilter)) return;
        }
        // Pass rules are skipped when only friends may pass.
        if (on(PassRuleUse) && !on(Option_OnlyFriend_Use) && UserFilterList) {
            vb::SkipErrors([&] {
                CheckFilterList(*UserFilterList, PassRule, reader, result, isNewMail, cache);
            });
            if (decided(VerdictPass, kPassRuleFilter)) return;
        }
        if (on(FriendListUse) && UserEmailList) {
            vb::SkipErrors([&] {
                CheckEmailList(*UserEmailList, FriendEntry, reader.FromName, reader.FromEmail,
                               result);
            });
            // A friend hit moves nothing: its target folder is cleared before the verdict is
            // fixed.
            if (result.matched != vb::False) result.targetFolder.reset();
            if (decided(VerdictPass, kFriendListFilter)) return;
        }
        if (friendOnly) return;
        if (on(BlockRuleUse) && UserFilterList) {
            vb::SkipErrors([&] {
                CheckFilterList(*UserFilterList, BlockRule, reader, result, isNewMail, cache);
            });
            if (decided(VerdictSpam, kBlockRuleFilter)) return;
        }
        vb::SkipErrors([&] { CheckSpecialFilter(reader, result); });
        if (decided(VerdictSpam, kSpecialFilter)) return;
        // The online list and rules run only when the online option is on.
        if (!on(Option_Online_Use)) return;
        if (OnlineBlackList) {
            vb::SkipErrors([&] {
                CheckEmailList(*OnlineBlackList, SpammerEntry, reader.FromName, reader.FromEmail,
                               result);
            });
            if (decided(VerdictSpam, kOnlineFilter)) return;
        }
        if (OnlineFilterList) {
            vb::SkipErrors([&] {
                CheckFilterList(*OnlineFilterList, BlockRule, reader, result, isNewMail, cache);
            });
            if (decided(VerdictSpam, kOnlineFilter)) return;
        }
    }();

    ReaderView view(reader);
    // Also runs when no stage hit, with the verdict that NewCheckResult set.
    ApplyFilterResult(view, result);
    // Reports applied if the result was either applied or kept.
    if (applied) *applied = result.applied || result.kept;
    return result.verdict == VerdictSpam;
}

}  // namespace engine

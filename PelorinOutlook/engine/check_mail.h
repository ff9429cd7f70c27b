// The check of one mail: the stages in their fixed order (spammer list,
// same-Exchange pass, pass rules, friend list, block rules, special rules,
// online list, online rules); the first stage that hits decides, then the
// verdict is applied.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "PelorinOutlook/engine/matchable_text.h"
#include "PelorinOutlook/engine/rule_word.h"

class PelorinEmail;
class PelorinFilter;
class PLMapiMessage;

namespace mailclient::model {
class MAPIFolder;
}

namespace engine {

struct CheckResult;

// Values of the mail read once per check and shared by every rule that tests
// them, the link hosts of the HTML body (property 24) among them.
struct MailValueCache {
    std::optional<MatchableText> linkHosts;
    std::optional<MatchableText> subject;
    std::optional<MatchableText> body;
    std::optional<MatchableText> htmlBody;
    std::optional<MatchableText> header;
    std::optional<MatchableText> senderServer;
    std::optional<MatchableText> fromName;
    std::optional<MatchableText> fromEmail;
};

// Judges the reader's mail (already opened with GetMailInfo) and applies the
// verdict. True when the mail is spam. isNewMail is false for a batch run,
// where the fast check may skip the costly properties. `applied` (when
// given) tells whether the mail is settled: false when its verdict could not
// be applied and the mail was left to be judged again. With a VerdictBatch
// open, a kept verdict counts as settled here; the batch tells its outcome.
bool CheckMail(PLMapiMessage& reader, bool isNewMail, bool* applied = nullptr);

// One address-list stage: entries of the flag against the sender's name and
// address; a hit counts on the entry (see CheckResult::countHitLater) and
// puts its text into the comment.
void CheckEmailList(PelorinEmail& list, uint8_t flag, const QString& fromName,
                    const QString& fromEmail, CheckResult& result);
// "@domain" is contained in the name or address; any other text equals the
// whole name or address (letter case ignored).
bool MatchEmailPattern(const QString& fromName, const QString& fromEmail, const QString& pattern);

// One rule-list stage: live rules of the kind whose grade is not above the
// current grade; the first that hits sets the result and counts.
void CheckFilterList(PelorinFilter& list, uint8_t kind, PLMapiMessage& reader, CheckResult& result,
                     bool isNewMail, MailValueCache& cache);
// One property code of the mail under one condition. Throws what the mail
// client or a number conversion of the word throws.
bool MatchMailProperty(PLMapiMessage& reader, int16_t property, int16_t condition,
                       const QString& word, MailValueCache& cache);
// The same for a word prepared with its rule list.
bool MatchMailProperty(PLMapiMessage& reader, int16_t property, int16_t condition,
                       const RuleWord& word, MailValueCache& cache);
// The text conditions 1 to 4 (3 is the empty value; a blank value hits no
// other condition).
bool MatchText(const QString& value, const QString& word, int16_t condition);
// The same for a value that many rules test.
bool MatchText(const MatchableText& value, const QString& word, int16_t condition);
bool MatchText(const MatchableText& value, const RuleWord& word, int16_t condition);
// The numeric conditions 2 and 5 to 11.
bool CompareNumber(int32_t value, int32_t wordValue, int16_t condition);

// A rule's target folder: "1" to "4" are the spam folders (default,
// advertising, adult, malicious); any text that is a folder's EntryID names
// that folder; otherwise nothing.
std::shared_ptr<mailclient::model::MAPIFolder> GetFolderByCode(const QString& folder);

}  // namespace engine

// The fixed vocabulary of a rule: which part of a mail is tested (property
// codes), how (condition codes), what is done to spam (processing options),
// and the display texts the rule editor and the rule list show for them.
#pragma once

#include <QString>
#include <cstdint>

namespace engine {

// Property codes: the part of a mail a rule part tests.
enum PropertyCode : int16_t {
    PropFromName = 1,
    PropFromEmail = 2,
    PropFromDomain = 3,
    PropSenderServer = 4,
    PropToName = 5,
    PropToEmail = 6,
    PropToDomain = 7,
    PropSubject = 8,
    PropBody = 9,
    PropHeader = 10,
    PropMailSize = 11,
    PropFileCount = 12,
    PropFileSize = 13,
    PropFileName = 14,
    PropImportance = 15,
    PropReadReceipt = 16,
    PropCcEmail = 17,
    PropBccEmail = 18,
    PropCcCount = 19,
    PropBccCount = 20,
    PropReplyTo = 21,
    PropToCount = 22,
    PropPlainBody = 23,
    PropLinkHosts = 24,
};

// Condition codes: how a value is compared with the rule's word.
enum ConditionCode : int16_t {
    CondContains = 1,
    CondEquals = 2,
    CondBlank = 3,
    CondRegex = 4,
    CondAtLeast = 5,
    CondAtMost = 6,
    CondHigh = 7,
    CondNormal = 8,
    CondLow = 9,
    CondYes = 10,
    CondNo = 11,
};

// Rule kinds (FilterDataType.Filter) and address-list flags (EmailData.Flag).
enum FilterKind : uint8_t { BlockRule = 0, PassRule = 1 };
enum EmailFlag : uint8_t { SpammerEntry = 0, FriendEntry = 1 };

// Names of the stages that decide a mail.
inline const QString kSpammerListFilter = QStringLiteral("스패머목록");
inline const QString kSpecialFilter = QStringLiteral("특수필터");
inline const QString kPassRuleFilter = QStringLiteral("개인통과규칙");
inline const QString kFriendListFilter = QStringLiteral("친구목록");
inline const QString kBlockRuleFilter = QStringLiteral("개인차단규칙");
inline const QString kOnlineFilter = QStringLiteral("온라인필터");

// Display texts; "" for a code outside the table (property 24 has none).
QString GetPropertyName(int16_t code);
QString GetConditionName(int16_t code);
QString GetProcessName(int16_t code);

}  // namespace engine

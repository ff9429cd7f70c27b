/*
 * Checks a rule read from a list file against the code tables: numbers by their upper bounds,
 * property lists by parsing each comma-separated code.
 */
#include "PelorinCommon/rule_record_check.h"

#include <QStringView>

#include "PelorinCommon/pelorin_filter.h"

namespace pelorin::records {

namespace {
constexpr int kLastPropertyCode = 24;
constexpr int kLastConditionCode = 11;
constexpr int kLastProcessOption = 3;
constexpr int kLastGrade = 3;
constexpr int kLastKind = 1;
}  // namespace

bool isPropertyList(const QString& properties) {
    if (properties.isEmpty()) return true;
    for (QStringView piece : QStringView(properties).split(u',')) {
        const QStringView code = piece.trimmed();
        // An empty piece, as in "1,,2" or after a trailing comma, fails; so does "007", which is
        // over two characters though it would parse as 7.
        if (code.isEmpty() || code.size() > 2) return false;
        bool numeric = false;
        const int value = code.toInt(&numeric);
        if (!numeric || value < 1 || value > kLastPropertyCode) return false;
    }
    return true;
}

bool isRuleInTables(const FilterDataType& rule) {
    // Both conditions share one table, and both property lists must pass isPropertyList, where an
    // empty list counts as none.
    return rule.Filter <= kLastKind && rule.Grade <= kLastGrade &&
           rule.Condition <= kLastConditionCode && rule.Condition2 <= kLastConditionCode &&
           rule.Process <= kLastProcessOption && isPropertyList(rule.Property) &&
           isPropertyList(rule.Property2);
}

}  // namespace pelorin::records

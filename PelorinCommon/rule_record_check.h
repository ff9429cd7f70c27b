// Whether a rule read from a rule-list file speaks the rule vocabulary: a
// damaged or foreign file shows itself by codes outside their tables.
#pragma once

#include <QString>

struct FilterDataType;

namespace pelorin::records {

// True when the rule's kind (0 block, 1 pass), grade (0 to 3), conditions
// (1 to 11, or 0 for none), processing option (0 to 3) and property lists
// (empty, or property codes 1 to 24 joined by commas) are all in their tables.
bool isRuleInTables(const FilterDataType& rule);

// A property list as the rule editor and the online rules store it: empty,
// or decimal property codes 1 to 24 joined by commas (spaces around a code
// are allowed).
bool isPropertyList(const QString& properties);

}  // namespace pelorin::records

// The procedures that edit the user's rule list ("filter.dat";
// engine::UserFilterList) and keep a list view of one kind (0 block, 1 pass)
// in step with it. A row shows the rule's word, where it looks ("검색위치"),
// whether its second part applies ("조합", "O" or "X") and its hit count, in
// black for a rule in use and light grey for one switched off; its Tag is the
// rule's number (list_view_rows.h). The list object takes each change before
// the view shows it.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace lists {

// Colours of a rule row: in use, and switched off.
inline const QColor kRuleInUseColor{0, 0, 0};
inline const QColor kRuleUnusedColor{204, 204, 204};

// Clears the view and lists every live rule of the kind. Errors of the list
// object reach the caller (the page's load step handles them).
void LoadFilterList(uint8_t kind, QTreeWidget* list);

// ":" and the display name of each comma-separated property code, in order
// ("8,9" gives ":메일제목:메일본문", no spaces; "" gives "").
QString GetConditionText(const QString& propertyList);

// Refuses a rule the list already holds ("이미 필터가 존재합니다."), adds it
// with an empty comment and count 0, and, when a view is given, its row.
// True (-1) when added.
int16_t AddFilterItem(uint8_t kind, uint8_t grade, const QString& propertyList, uint8_t condition,
                      const QString& word, const QString& propertyList2, uint8_t condition2,
                      const QString& word2, uint8_t process, int16_t expand, int16_t use,
                      int16_t flag, const QString& folder, QTreeWidget* list);
// The same test against the other rules, then changes rule `number` (empty
// comment, hit count kept) and the row tagged with it, when a view is given.
// True (-1) when changed.
int16_t EditFilterItem(uint8_t kind, int16_t number, uint8_t grade, const QString& propertyList,
                       uint8_t condition, const QString& word, const QString& propertyList2,
                       uint8_t condition2, const QString& word2, uint8_t process, int16_t expand,
                       int16_t use, int16_t flag, const QString& folder, QTreeWidget* list);
// A simple rule: grade 0, no second part, processing by the global option,
// not detailed.
int16_t AddFilter(uint8_t kind, const QString& propertyList, uint8_t condition, const QString& word,
                  const QString& folder, int16_t use, QTreeWidget* list);
int16_t EditFilter(uint8_t kind, int16_t number, const QString& propertyList, uint8_t condition,
                   const QString& word, const QString& folder, int16_t use, QTreeWidget* list);
// Deletes rule `number` from the list object (the caller removes its row).
void DeleteFilterItem(int16_t number);

}  // namespace lists

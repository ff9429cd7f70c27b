/*
 * Procedures that check, add, edit and delete rules in the shared rule list object and mirror each
 * change into a QTreeWidget. Each procedure reaches the list through userRules, which throws when
 * engine::UserFilterList is null. Add, edit and delete catch std::exception, record it and show
 * the shared error box, while LoadFilterList lets it reach its caller. addRuleRow builds rows and
 * showRule refreshes them, and a row finds its rule only through its Tag number. The duplicate
 * test always runs before the list is changed, and the view is touched only after the list has
 * taken the change.
 */
#include "PelorinOutlook/lists/filter_list_module.h"

#include <QBrush>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <exception>

#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace lists {

namespace {

// Column indexes of a rule row; the colour loop in showRule runs from WordColumn to CountColumn,
// so it covers exactly these four.
enum RuleColumn : int { WordColumn = 0, ConditionColumn = 1, ExpandColumn = 2, CountColumn = 3 };
// Error number userRules raises with the "Object variable not set" message.
constexpr int32_t kObjectNotSet = 91;

// Error-box text shared by a failed add and a failed edit.
const QString kCannotAdd = QStringLiteral("이메일을 추가할 수 없었습니다.");

// Every procedure goes through here, so a missing list object becomes an exception inside the try
// blocks instead of a null dereference; LoadFilterList has no try, so there the exception
// propagates.
PelorinFilter& userRules() {
    if (!engine::UserFilterList)
        throw vb::Error(kObjectNotSet, QStringLiteral("Object variable not set"));
    return *engine::UserFilterList;
}

// Information box with the shared title, used by both add and edit when the duplicate test hits.
void showDuplicateRule() {
    gui::MsgBox(QStringLiteral("이미 필터가 존재합니다."), gui::vbInformation,
                engine::kMessageBoxTitle);
}

// Word, place and combination columns and the colour; the count column is
// the caller's.
void showRule(QTreeWidgetItem* row, const QString& word, const QString& propertyList,
              int16_t expand, int16_t use) {
    row->setText(WordColumn, word);
    row->setText(ConditionColumn, GetConditionText(propertyList));
    // Any value other than False counts as set, not only vb::True.
    row->setText(ExpandColumn, expand != vb::False ? QStringLiteral("O") : QStringLiteral("X"));
    // One brush for all four columns, so the count set by the caller takes the same colour.
    const QBrush colour(use != vb::False ? kRuleInUseColor : kRuleUnusedColor);
    for (int column = WordColumn; column <= CountColumn; ++column)
        row->setForeground(column, colour);
}

// AddRow gets no column texts, so the count is set here and showRule fills the other three; the
// Tag is the rule's number.
QTreeWidgetItem* addRuleRow(QTreeWidget* list, int16_t number, const QString& word,
                            const QString& propertyList, int16_t expand, int16_t use,
                            int32_t count) {
    QTreeWidgetItem* row = AddRow(list, {}, number);
    row->setText(CountColumn, QString::number(count));
    showRule(row, word, propertyList, expand, use);
    return row;
}

}  // namespace

void LoadFilterList(uint8_t kind, QTreeWidget* list) {
    // Cleared before the list is read, so a missing list object leaves the view empty when the
    // exception leaves.
    list->clear();
    PelorinFilter& rules = userRules();
    rules.MoveFirst();
    while (rules.GetNextData() != vb::False) {
        // Deleted rules and rules of the other kind get no row, and their numbers are skipped, so
        // Tags can have gaps (0 and 3 when rules 1 and 2 are left out).
        if (rules.Filter_Del() != vb::False || rules.Filter_Filter() != kind) continue;
        addRuleRow(list, rules.Filter_Number(), rules.Filter_Word(), rules.Filter_Property(),
                   rules.Filter_Expand(), rules.Filter_Use(), rules.Filter_Count());
    }
}

QString GetConditionText(const QString& propertyList) {
    QString text;
    // Returns early because splitting an empty string yields one empty element, which would
    // otherwise add a ":" entry.
    if (propertyList.isEmpty()) return text;
    // "8,9" splits into "8" and "9"; each passes through vb::Val to a code and GetPropertyName,
    // giving ":메일제목:메일본문".
    for (const QString& code : propertyList.split(u','))
        text += u':' + engine::GetPropertyName(static_cast<int16_t>(vb::Val(code)));
    return text;
}

int16_t AddFilterItem(uint8_t kind, uint8_t grade, const QString& propertyList, uint8_t condition,
                      const QString& word, const QString& propertyList2, uint8_t condition2,
                      const QString& word2, uint8_t process, int16_t expand, int16_t use,
                      int16_t flag, const QString& folder, QTreeWidget* list) {
    try {
        PelorinFilter& rules = userRules();
        if (rules.CheckSameInsertFilter(kind, word, propertyList, propertyList2, word2, expand,
                                        condition, condition2) != vb::False) {
            showDuplicateRule();
            return vb::False;
        }
        // The argument order differs from this procedure's: the word comes before the condition,
        // and the comment is empty. The final 0 is the starting hit count.
        const int16_t number =
            rules.AddFilterData(kind, grade, propertyList, word, condition, propertyList2, word2,
                                condition2, process, folder, QString(), flag, use, expand, 0);
        // A negative number means the list refused the rule, and the flow falls through to the
        // error box.
        if (number >= 0) {
            // A null view is allowed; the rule is still stored.
            if (list) addRuleRow(list, number, word, propertyList, expand, use, 0);
            return vb::True;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    engine::ShowErrorMessage(kCannotAdd);
    return vb::False;
}

// Without a view there is no row to follow the rule: the change itself
// stands, so it is reported as made.
int16_t EditFilterItem(uint8_t kind, int16_t number, uint8_t grade, const QString& propertyList,
                       uint8_t condition, const QString& word, const QString& propertyList2,
                       uint8_t condition2, const QString& word2, uint8_t process, int16_t expand,
                       int16_t use, int16_t flag, const QString& folder, QTreeWidget* list) {
    try {
        PelorinFilter& rules = userRules();
        if (rules.CheckSameEditFilter(kind, number, word, propertyList, propertyList2, word2,
                                      expand, condition, condition2) != vb::False) {
            showDuplicateRule();
            return vb::False;
        }
        // The last argument is -1 where the add passes a count of 0, and the rule's hit count
        // stays as it was.
        if (rules.EditFilterDataByNumber(number, kind, grade, propertyList, word, condition,
                                         propertyList2, word2, condition2, process, folder,
                                         QString(), flag, use, expand, -1) != vb::False) {
            if (list) {
                // The first row found whose Tag matches is refreshed; its count column is left
                // alone because the count does not change.
                for (QTreeWidgetItem* row : RowsLastToFirst(list)) {
                    if (RowTag(row) != number) continue;
                    showRule(row, word, propertyList, expand, use);
                    break;
                }
            }
            return vb::True;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    // A False from the edit also lands here, with the add text.
    engine::ShowErrorMessage(kCannotAdd);
    return vb::False;
}

int16_t AddFilter(uint8_t kind, const QString& propertyList, uint8_t condition, const QString& word,
                  const QString& folder, int16_t use, QTreeWidget* list) {
    // Grade 0, an empty second part, process 0, and expand and flag both False.
    return AddFilterItem(kind, 0, propertyList, condition, word, QString(), 0, QString(), 0,
                         vb::False, use, vb::False, folder, list);
}

int16_t EditFilter(uint8_t kind, int16_t number, const QString& propertyList, uint8_t condition,
                   const QString& word, const QString& folder, int16_t use, QTreeWidget* list) {
    return EditFilterItem(kind, number, 0, propertyList, condition, word, QString(), 0, QString(),
                          0, vb::False, use, vb::False, folder, list);
}

// A missing list object or an unknown number is recorded and reported; the caller's view is never
// touched here.
void DeleteFilterItem(int16_t number) {
    try {
        userRules().DelFilterDataByNumber(number);
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorMessage(QStringLiteral("필터를 삭제하지 못했습니다."));
    }
}

}  // namespace lists

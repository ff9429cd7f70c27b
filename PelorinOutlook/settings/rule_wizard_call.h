// How the private rules page opens the rule wizard: for a new rule of the
// kind, or for rule `number`, with the view whose rows the wizard's OK adds
// or changes (through lists/filter_list_module.h). The wizard is modal,
// owned by `owner`.
#pragma once

#include <cstdint>

class QTreeWidget;
class QWidget;

namespace settings {

void OpenRuleWizardToInsert(QWidget* owner, bool block, uint8_t kind, QTreeWidget* list);
void OpenRuleWizardToEdit(QWidget* owner, bool block, uint8_t kind, int16_t number,
                          QTreeWidget* list);

}  // namespace settings

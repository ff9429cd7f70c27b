#include "PelorinOutlook/settings/rule_wizard_call.h"

#include <QString>

#include "PelorinOutlook/host/not_built_yet.h"

namespace settings {

// The rule wizard (FilterWizardForm) comes with its own change; until then
// both ways in say so.
void OpenRuleWizardToInsert(QWidget*, bool, uint8_t, QTreeWidget*) {
    host::ShowNotBuiltYet(QStringLiteral("FilterWizardForm"));
}

void OpenRuleWizardToEdit(QWidget*, bool, uint8_t, int16_t, QTreeWidget*) {
    host::ShowNotBuiltYet(QStringLiteral("FilterWizardForm"));
}

}  // namespace settings

#include "PelorinOutlook/settings/rule_wizard_call.h"

#include <QWidget>

#include "PelorinOutlook/forms/filter_wizard_form.h"
#include "platform/gui/form_list.h"
#include "platform/gui/modal_dialog.h"
#include "platform/vb/vb.h"

namespace settings {
namespace {

// The wizard, loaded and placed over the page that opens it; it stays a
// window of its own.
forms::FilterWizardForm* wizardOver(QWidget* owner) {
    auto* wizard = gui::Load<forms::FilterWizardForm>();
    if (owner && wizard->parentWidget() != owner) wizard->setParent(owner, wizard->windowFlags());
    return wizard;
}

}  // namespace

void OpenRuleWizardToInsert(QWidget* owner, bool block, uint8_t kind, QTreeWidget* list) {
    forms::FilterWizardForm* wizard = wizardOver(owner);
    wizard->SetInsertFilter(block ? vb::True : vb::False, kind, list);
    gui::ShowModal(wizard);
}

void OpenRuleWizardToEdit(QWidget* owner, bool block, uint8_t kind, int16_t number,
                          QTreeWidget* list) {
    forms::FilterWizardForm* wizard = wizardOver(owner);
    wizard->SetEditFilterInfo(block ? vb::True : vb::False, kind, number, list);
    gui::ShowModal(wizard);
}

}  // namespace settings

/*
 * Backs the private rules page: two tree views, one for block rules (kind 0) and one for pass
 * rules (kind 1), each filled from the rule list by lists::LoadFilterList and each with insert,
 * edit and remove buttons. Insert and edit hand the view to the rule wizard, which changes its
 * rows on the wizard's OK. Remove deletes the selected rules and their rows here. OK stores no
 * controls, and WriteStored saves the user rule list to its file when that list exists.
 */
#include "PelorinOutlook/settings/private_filter_form.h"

#include <QTreeWidget>

#include "PelorinCommon/message_box_title.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/lists/filter_list_module.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "PelorinOutlook/settings/rule_wizard_call.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"
#include "ui_private_filter_form.h"

namespace settings {
namespace {

using PelorinControl::PLImageButton;

// This kind goes both to LoadFilterList and to the wizard calls, so block and pass rules stay in
// separate lists.
constexpr uint8_t kBlockRules = 0;
constexpr uint8_t kPassRules = 1;

void setColumnWidths(QTreeWidget* list) {
    list->setColumnWidth(0, 190);
    list->setColumnWidth(1, 150);
    list->setColumnWidth(2, 45);
}

}  // namespace

PrivateFilterForm::PrivateFilterForm()
    : SettingsPage(QStringLiteral("M_Filter_Private"), forms::PrivateFilterFormId),
      ui(std::make_unique<Ui::PrivateFilterForm>()) {
    // The page's controls must be set up in tabFrame before LoadFrame, which reads that widget's
    // title and header properties.
    ui->setupUi(pageArea());
    setColumnWidths(ui->lvBLList);
    setColumnWidths(ui->lvPAList);
    connect(ui->cmdBLInsert, &PLImageButton::Click, this, &PrivateFilterForm::cmdBLInsert_Click);
    connect(ui->cmdPAInsert, &PLImageButton::Click, this, &PrivateFilterForm::cmdPAInsert_Click);
    connect(ui->cmdBLEdit, &PLImageButton::Click, this, &PrivateFilterForm::cmdBLEdit_Click);
    connect(ui->cmdPAEdit, &PLImageButton::Click, this, &PrivateFilterForm::cmdPAEdit_Click);
    connect(ui->cmdBLRemove, &PLImageButton::Click, this, &PrivateFilterForm::cmdBLRemove_Click);
    connect(ui->cmdPARemove, &PLImageButton::Click, this, &PrivateFilterForm::cmdPARemove_Click);
    // A double-click on a row edits it as the Edit button does; editSelected still requires the
    // current row to be selected.
    connect(ui->lvBLList, &QTreeWidget::itemDoubleClicked, this,
            &PrivateFilterForm::cmdBLEdit_Click);
    connect(ui->lvPAList, &QTreeWidget::itemDoubleClicked, this,
            &PrivateFilterForm::cmdPAEdit_Click);
    // LoadFrame builds the tree and header first; only then are both views filled from the rule
    // list.
    LoadFrame();
    lists::LoadFilterList(kPassRules, ui->lvPAList);
    lists::LoadFilterList(kBlockRules, ui->lvBLList);
    ui->FilterTab->setCurrentIndex(0);
}

PrivateFilterForm::~PrivateFilterForm() {
    // The views go; the rule list keeps every rule.
    ui->lvBLList->clear();
    ui->lvPAList->clear();
}

// The tab is selected before the page is shown, so the page opens on it.
void PrivateFilterForm::ShowPage(int16_t page) {
    ui->FilterTab->setCurrentIndex(page);
    showBesideMainForm();
}

void PrivateFilterForm::cmdBLInsert_Click() {
    OpenRuleWizardToInsert(this, true, kBlockRules, ui->lvBLList);
}

void PrivateFilterForm::cmdPAInsert_Click() {
    OpenRuleWizardToInsert(this, false, kPassRules, ui->lvPAList);
}

void PrivateFilterForm::cmdBLEdit_Click() {
    editSelected(true, kBlockRules, ui->lvBLList);
}

void PrivateFilterForm::cmdPAEdit_Click() {
    editSelected(false, kPassRules, ui->lvPAList);
}

// The row's tag is handed to the wizard as the rule's number, together with the view whose row the
// wizard changes.
void PrivateFilterForm::editSelected(bool block, uint8_t kind, QTreeWidget* list) {
    // Without a selected row there is nothing to edit.
    QTreeWidgetItem* row = list->currentItem();
    if (!row || !row->isSelected()) return;
    OpenRuleWizardToEdit(this, block, kind, lists::RowTag(row), list);
}

void PrivateFilterForm::cmdBLRemove_Click() {
    removeSelected(ui->lvBLList);
}

void PrivateFilterForm::cmdPARemove_Click() {
    removeSelected(ui->lvPAList);
}

// Only Cancel stops it; any other answer goes on. Rows are visited from last to first, and for
// each selected row the rule with the row's tag is deleted from the rule list before the row
// itself is deleted.
void PrivateFilterForm::removeSelected(QTreeWidget* list) {
    if (gui::MsgBox(QStringLiteral("정말 삭제하시겠습니까?"), gui::vbOKCancel,
                    pelorin::kMessageBoxTitle) == gui::vbCancel)
        return;
    for (QTreeWidgetItem* row : lists::RowsLastToFirst(list)) {
        if (!row->isSelected()) continue;
        lists::DeleteFilterItem(lists::RowTag(row));
        delete row;
    }
}

// When engine::UserFilterList is null, nothing is written.
void PrivateFilterForm::WriteStored() {
    // The wizard and the delete button changed the rule list itself.
    if (engine::UserFilterList) engine::UserFilterList->SaveFilterFile();
}

}  // namespace settings

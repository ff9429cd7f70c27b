// "차단 규칙" / "통과 규칙": the modal dialog in which the user writes a new
// private rule or changes one of the user's rule list. Tab 0 writes a simple
// rule (one mail part, a word it equals or contains, a target folder), tab 1
// a detailed one (ticked mail parts, a condition fitting their kind, a word,
// a processing option, a target folder) and tab 2 its optional second
// condition. OK checks the active tab, stores the rule through the rule-list
// procedures (which refuse duplicates and keep the caller's view in step) and
// closes the dialog.
//
// How the private rules page uses it:
//   auto* wizard = gui::Load<forms::FilterWizardForm>();
//   wizard->SetInsertFilter(vb::True, 0, ui->lvBLList);      // or SetEditFilterInfo
//   gui::ShowModal(wizard);
// OK and Cancel unload the dialog, so the next use starts afresh; when nobody
// could answer (headless) it stays loaded, and the next Set* call starts it
// afresh all the same.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class FilterWizardForm;
}

namespace forms {

class FilterWizardForm : public QDialog {
    Q_OBJECT
public:
    explicit FilterWizardForm(QWidget* parent = nullptr);
    ~FilterWizardForm() override;

    // Edit mode for rule `number` of the user's rule list; `block` (-1 for
    // the block list) picks the caption, `list` is the view whose row
    // follows the change. The rule is read into the controls at once.
    void SetEditFilterInfo(int16_t block, uint8_t kind, int32_t number, QTreeWidget* list);
    // Insert mode for a new rule of `kind` (0 block, 1 pass), in use.
    void SetInsertFilter(int16_t block, int16_t kind, QTreeWidget* list);

    // Handlers, under the names the controls' events have.
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdFindFolder_Click();
    void cmdFolder_Click();
    void cbExpand_Click();
    void cbProcess_Click();
    void lbDetailHelp_Click();
    // The tab that was left is `previousTab`.
    void FilterTab_Click(int previousTab);
    // The user ticked or unticked a row of lvProperty(index).
    void lvProperty_ItemCheck(int index, QTreeWidgetItem* row);
    // A condition of cbCondition(index) was selected.
    void cbCondition_Click(int index);

    // Fills cbCondition(index) with the conditions the part's kind takes and
    // sets the value label and word box beside it; parts without a kind
    // (Reply-To, plain body, link hosts) leave them as they are.
    void SetConditionsForProperty(int index, int16_t propertyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The form's load: controls to their first state, for a new rule.
    void Form_Load();
    void loadRule();
    bool CheckSimpleRule();
    bool CheckDetailRule();
    // Shows the folder picker until a mail folder below a store's top is
    // picked or it is cancelled; shows the pick in both folder boxes.
    void chooseFolder();
    void showFolder(const QString& path, const QString& entryId);

    // lvProperty(i), cbCondition(i), lbValue(i), tbWord(i) of the arrays.
    QTreeWidget* lvProperty(int index) const;
    QComboBox* cbCondition(int index) const;
    QLabel* lbValue(int index) const;
    QLineEdit* tbWord(int index) const;
    // The word box that condition `index` governs (tbWord(index + 1)).
    QLineEdit* conditionWord(int index) const;
    void setWordBox(QLineEdit* word, bool enabled);

    // Ticks without the user's reactions; colours and ghosting of the rows.
    void tickRow(QTreeWidgetItem* row, bool ticked);
    void untickAll(QTreeWidget* list);
    void paintRow(QTreeWidgetItem* row);
    void ghostExclusiveRows(QTreeWidget* list, bool ghosted);
    QTreeWidgetItem* rowOfCode(QTreeWidget* list, int16_t code) const;
    QString tickedCodes(QTreeWidget* list) const;

    void storeRule();

    std::unique_ptr<Ui::FilterWizardForm> ui;
    bool editMode_ = false;
    uint8_t kind_ = 0;
    int16_t number_ = 0;
    int16_t block_ = 0;
    QPointer<QTreeWidget> list_;
    int16_t detailed_ = 0;
    int currentTab_ = 0;
    bool programTicking_ = false;
};

}  // namespace forms

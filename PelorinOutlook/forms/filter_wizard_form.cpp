/*
 * Drives the rule dialog. Form_Load resets every control for a new rule, and the two Set* entry
 * points record the mode, kind, number and target view before calling it again. For an edit,
 * loadRule then copies the stored rule from the engine's user rule list into both tabs. The two
 * tick lists of the detailed tabs share row helpers that tick, colour and ghost rows, while
 * programTicking_ keeps their itemChanged handler from taking those changes for the user's.
 * Picking a part refills its condition box, whose choice enables or clears the word box it
 * governs. OK checks the active tab, and storeRule hands its values to the rule-list procedures.
 */
#include "PelorinOutlook/forms/filter_wizard_form.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <array>
#include <initializer_list>
#include <utility>

#include "PelorinCommon/check_box_value.h"
#include "PelorinCommon/help_forms.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/lists/filter_list_module.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_object.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/list_view.h"
#include "platform/gui/message_box_service.h"
#include "platform/gui/twips.h"
#include "platform/gui/window_placement.h"
#include "platform/vb/skip_errors.h"
#include "platform/vb/vb.h"
#include "ui_filter_wizard_form.h"

namespace forms {
namespace {

namespace model = mailclient::model;

// Indices of FilterTab's three pages; ExpandTab is enabled only while cbExpand is checked, and
// Form_Load starts with it disabled.
enum Tab : int { SimpleTab = 0, DetailTab = 1, ExpandTab = 2 };

// Shown in both folder boxes for a new rule, with no entry ID as their tag until a folder is
// picked.
const QString kNoFolderText = QStringLiteral("[기본지정폴더]");
const QString kTextValue = QStringLiteral("문자열");
// Texts for lbValue beside a condition box: text parts show kTextValue, number parts kNumberValue,
// and other kinds an empty label.
const QString kNumberValue = QStringLiteral("숫자");
const QString kNumberTag = QStringLiteral("1");
// Word-box tags set by SetConditionsForProperty; CheckDetailRule demands a Long number only of a
// box tagged kNumberTag.
const QString kTextTag = QStringLiteral("0");

// The mail parts of the simple rule's drop-down, and the rows of both
// detailed lists, in their order.
constexpr std::array<int16_t, 6> kSimpleParts = {2, 4, 6, 8, 10, 9};
// Row order of lvProperty(0) and lvProperty(1). Each row's tag is its code as decimal text, which
// rowOfCode finds and tickedCodes joins; ticking the rows for 2 and 8 yields "2,8".
constexpr std::array<int16_t, 16> kDetailParts = {2, 4,  6,  21, 17, 22, 19, 8,
                                                  9, 10, 14, 11, 12, 13, 15, 16};

// Parts that exclude every other part of their list.
bool isExclusivePart(int16_t code) {
    // Ticking any of these codes clears every other row of its list, and a non-exclusive tick
    // clears them (lvProperty_ItemCheck).
    switch (code) {
        case 11:
        case 12:
        case 13:
        case 15:
        case 16:
        case 19:
        case 20:
        case 22:
            return true;
        default:
            return false;
    }
}

// What a part's value is compared as, and so which conditions it takes.
enum class PartKind { Text, Number, Level, YesNo, None };

// Codes 1 to 10, 14, 17 and 18 are text. A code matched nowhere, such as 21 of kDetailParts, gives
// None, and SetConditionsForProperty then leaves the condition box untouched.
PartKind kindOfPart(int16_t code) {
    if ((code >= 1 && code <= 10) || code == 14 || code == 17 || code == 18) return PartKind::Text;
    switch (code) {
        case 11:
        case 12:
        case 13:
        case 19:
        case 20:
        case 22:
            return PartKind::Number;
        case 15:
            return PartKind::Level;
        case 16:
            return PartKind::YesNo;
        default:
            return PartKind::None;
    }
}

// Conditions that compare with a word; the others (blank, the levels, yes
// and no) take none.
bool conditionTakesWord(int code) {
    // cbCondition_Click passes the selected condition here; a false result makes setWordBox clear
    // and disable the word box.
    return code == 1 || code == 2 || code == 4 || code == 5 || code == 6;
}

// Selects the last item whose value is `value`; none leaves the selection.
void selectByValue(QComboBox* box, int value) {
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i).toInt() == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

int selectedValue(const QComboBox* box) {
    // An empty box or no selection reads as 0, and storeRule would pass that 0 on as the condition
    // or process code.
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

void fillConditions(QComboBox* box, std::initializer_list<int16_t> codes) {
    // The caller blocks the box's signals, so the refill does not fire cbCondition_Click for each
    // added item.
    box->clear();
    for (int16_t code : codes) box->addItem(engine::GetConditionName(code), code);
}

int16_t codeOf(const QTreeWidgetItem* row) {
    // Reads back the decimal code Form_Load wrote as the row's tag; a tag that is not a number
    // converts to 0.
    return static_cast<int16_t>(gui::listview::Tag(row).toInt());
}

// Whether a row is drawn ghosted, and the tick its colour shows.
constexpr int kGhostedRole = Qt::UserRole + 10;
// kGhostedRole marks exclusive rows dimmed by ghostExclusiveRows. kShownTickRole holds the tick
// paintRow last drew, so the itemChanged handler can tell a changed tick from a change of colour
// or data.
constexpr int kShownTickRole = Qt::UserRole + 11;

const QColor kTickedColor{255, 0, 0};
// Ticked rows are red and unticked rows black; ghosting only lightens these two colours.
const QColor kUntickedColor{0, 0, 0};

QColor dimmed(const QColor& colour) {
    // Blends each channel two thirds of the way toward 204 with integer division: red 255 becomes
    // (255 + 408) / 3 = 221, and black 0 becomes 136.
    return QColor((colour.red() + 2 * 204) / 3, (colour.green() + 2 * 204) / 3,
                  (colour.blue() + 2 * 204) / 3);
}

bool isTicked(const QTreeWidgetItem* row) {
    return row->checkState(0) == Qt::Checked;
}

QString tagOf(const QWidget* widget) {
    // Form state kept in a dynamic "Tag" property: the number or text marker of the word boxes and
    // the folder entry ID of the folder boxes.
    return widget->property("Tag").toString();
}

void setTag(QWidget* widget, const QString& tag) {
    widget->setProperty("Tag", tag);
}

// A word the check can compare with a count or size: a number that fits a
// Long. A bigger one would stop the check of every later rule of its list
// with an overflow, so it is refused like a word of letters.
bool isNumberWord(const QString& word) {
    if (!vb::IsNumeric(word)) return false;
    try {
        // Only whether this throws matters; the converted value is dropped.
        vb::CLng(word);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace

// Every handler is connected before Form_Load runs. Form_Load blocks the signals it must not
// trigger and calls those handlers by hand.
FilterWizardForm::FilterWizardForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FilterWizardForm>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);  // OK and Cancel unload the dialog
    connect(ui->cmdOK, &PelorinControl::PLImageButton::Click, this, &FilterWizardForm::cmdOK_Click);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &FilterWizardForm::cmdCancel_Click);
    connect(ui->cmdFindFolder, &PelorinControl::PLImageButton::Click, this,
            &FilterWizardForm::cmdFindFolder_Click);
    connect(ui->cmdFolder, &PelorinControl::PLImageButton::Click, this,
            &FilterWizardForm::cmdFolder_Click);
    connect(ui->cbExpand, &QCheckBox::toggled, this, &FilterWizardForm::cbExpand_Click);
    connect(ui->cbProcess, &QComboBox::currentIndexChanged, this,
            &FilterWizardForm::cbProcess_Click);
    ui->lbDetailHelp->installEventFilter(this);  // a label that clicks
    // Qt reports only the new index, so currentTab_ keeps the tab being left and FilterTab_Click
    // receives that previous tab.
    connect(ui->FilterTab, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = currentTab_;
        currentTab_ = index;
        FilterTab_Click(previous);
    });
    // Both condition boxes and both tick lists get the same handlers, told apart by the captured
    // index i.
    for (int i = 0; i < 2; ++i) {
        connect(cbCondition(i), &QComboBox::currentIndexChanged, this,
                [this, i] { cbCondition_Click(i); });
        // One column: the part name with its check box.
        lvProperty(i)->setColumnCount(1);
        connect(lvProperty(i), &QTreeWidget::itemChanged, this,
                [this, i](QTreeWidgetItem* row, int) {
                    // Colours change rows too; only a changed tick by the user counts.
                    if (programTicking_ || row->data(0, kShownTickRole).toBool() == isTicked(row))
                        return;
                    lvProperty_ItemCheck(i, row);
                });
    }
    // Runs before any Set* call, so a dialog shown without one starts as a new simple rule; block_
    // is still 0, which gives the pass caption.
    Form_Load();
}

FilterWizardForm::~FilterWizardForm() = default;

QTreeWidget* FilterWizardForm::lvProperty(int index) const {
    // Any index other than 0 maps to the second control of each pair; tbWord likewise maps 2 and
    // above to tbWord_2.
    return index == 0 ? ui->lvProperty_0 : ui->lvProperty_1;
}

QComboBox* FilterWizardForm::cbCondition(int index) const {
    return index == 0 ? ui->cbCondition_0 : ui->cbCondition_1;
}

QLabel* FilterWizardForm::lbValue(int index) const {
    return index == 0 ? ui->lbValue_0 : ui->lbValue_1;
}

QLineEdit* FilterWizardForm::tbWord(int index) const {
    return index == 0 ? ui->tbWord_0 : index == 1 ? ui->tbWord_1 : ui->tbWord_2;
}

QLineEdit* FilterWizardForm::conditionWord(int index) const {
    // Condition 0 governs tbWord_1 of the detailed tab and condition 1 governs tbWord_2 of the
    // expand tab; tbWord_0 belongs to the simple tab alone.
    return tbWord(index + 1);
}

void FilterWizardForm::Form_Load() {
    {
        // Blocked so the tab switch does not run FilterTab_Click, which would copy words or tick
        // rows from the previous state; currentTab_ is set by hand instead.
        const QSignalBlocker quiet(ui->FilterTab);
        ui->FilterTab->setTabEnabled(SimpleTab, true);
        ui->FilterTab->setTabEnabled(DetailTab, true);
        ui->FilterTab->setCurrentIndex(SimpleTab);
        ui->FilterTab->setTabEnabled(ExpandTab, false);
        currentTab_ = SimpleTab;
    }
    // Reads block_ as it stands, so the Set* calls assign block_ before they call Form_Load.
    setWindowTitle(block_ != vb::False ? QStringLiteral("차단 규칙") : QStringLiteral("통과 규칙"));

    ui->cbProperty->clear();
    for (int16_t code : kSimpleParts) ui->cbProperty->addItem(engine::GetPropertyName(code), code);
    // Subject is the starting part of a new simple rule.
    selectByValue(ui->cbProperty, engine::PropSubject);

    ui->cbDCondition->clear();
    ui->cbDCondition->addItem(QStringLiteral("단어와 일치하면"), int(engine::CondEquals));
    ui->cbDCondition->addItem(QStringLiteral("단어를 포함하면"), int(engine::CondContains));
    selectByValue(ui->cbDCondition, engine::CondContains);
    // Its longest choice stays whole however narrow the window is made.
    ui->cbDCondition->setMinimumWidth(ui->cbDCondition->sizeHint().width());

    {
        const QSignalBlocker quiet(ui->cbProcess);
        ui->cbProcess->clear();
        // Process options 0 to 3 carry their own code as item data.
        for (int16_t option = 0; option <= 3; ++option)
            ui->cbProcess->addItem(engine::GetProcessName(option), option);
    }
    // The first addItem already made index 0 current while signals were blocked, so this selection
    // changes nothing and fires nothing; cbProcess_Click is therefore called directly to set the
    // folder controls.
    selectByValue(ui->cbProcess, 0);
    cbProcess_Click();

    for (int i = 0; i < 2; ++i) {
        QTreeWidget* list = lvProperty(i);
        // The guard stays on while rows are built because setCheckState and setForeground fire
        // itemChanged. The previous value is restored rather than cleared, so guards nested inside
        // tickRow and paintRow keep working.
        const bool wasTicking = std::exchange(programTicking_, true);
        list->clear();
        for (int16_t code : kDetailParts) {
            // The row's tag is the code as text, read back by codeOf, rowOfCode and tickedCodes.
            QTreeWidgetItem* row = gui::listview::AddRow(list, engine::GetPropertyName(code), {},
                                                         QString::number(code));
            gui::listview::SetCheckable(row, true);
            // Room for Hangul's full height beside the check box.
            row->setSizeHint(0, QSize(0, list->fontMetrics().height() + 6));
            row->setCheckState(0, Qt::Unchecked);
            paintRow(row);
        }
        programTicking_ = wasTicking;
        // Every part in view at once, none cut: the list asks for the
        // height of all its rows.
        const int rows = list->topLevelItemCount();
        // All rows share the size hint set above, so the first row's height times the row count
        // gives the list's height. For example, 16 rows of 22 pixels plus a 1-pixel frame on each
        // side ask for 354.
        const int rowHeight = rows > 0 ? list->sizeHintForRow(0) : 0;
        list->setMinimumHeight(rows * rowHeight + 2 * list->frameWidth());
        // Subject starts ticked and the first row current in both lists, and both condition boxes
        // are filled for Subject.
        tickRow(rowOfCode(list, engine::PropSubject), true);
        list->setCurrentItem(list->topLevelItem(0));
        SetConditionsForProperty(i, engine::PropSubject);
    }
    // tbWord_0 is never tagged; only the detailed word boxes go through the number check.
    setTag(ui->tbWord_1, kTextTag);
    setTag(ui->tbWord_2, kTextTag);

    for (int i = 0; i < 3; ++i) tbWord(i)->clear();
    showFolder(kNoFolderText, QString());
    {
        const QSignalBlocker quiet(ui->cbExpand);
        ui->cbExpand->setChecked(false);
    }
    ui->cbUse->setChecked(false);
    // Reset so a reused dialog does not keep the last rule's flag; only loadRule sets it.
    detailed_ = vb::False;
    ui->tbWord_0->setFocus();
}

void FilterWizardForm::SetEditFilterInfo(int16_t block, uint8_t kind, int32_t number,
                                         QTreeWidget* list) {
    // Mode and target are stored before Form_Load, which reads block_ for the caption; loadRule
    // then overwrites the fresh controls with the stored rule.
    editMode_ = true;
    kind_ = kind;
    number_ = static_cast<int16_t>(number);
    block_ = block;
    list_ = list;
    Form_Load();
    loadRule();
}

void FilterWizardForm::SetInsertFilter(int16_t block, int16_t kind, QTreeWidget* list) {
    editMode_ = false;
    kind_ = static_cast<uint8_t>(kind);
    block_ = block;
    list_ = list;
    Form_Load();
    // Form_Load leaves cbUse unchecked, so it is ticked afterwards and a new rule starts in use.
    ui->cbUse->setChecked(true);
}

// Reads rule `number_` into both tabs; each step goes on past its errors.
void FilterWizardForm::loadRule() {
    // A throw ends only its own SkipErrors block and the next block still runs, so a field that
    // fails to load leaves its controls as Form_Load set them while the others load.
    PelorinFilter* rules = engine::UserFilterList;
    vb::SkipErrors([&] {
        untickAll(lvProperty(0));
        untickAll(lvProperty(1));
        // Without a rule list, the throw ends this block after the lists are unticked, and the
        // return below skips every later block.
        if (!rules) throw vb::Error(91, QStringLiteral("Object variable not set"));
        rules->GetFilterByNumber(number_);
        detailed_ = rules->Filter_Flag();
    });
    if (!rules) return;
    vb::SkipErrors([&] {
        // The stored parts are comma-separated codes. Each is ticked in lvProperty(0) and also
        // selected in cbProperty, so for "2,8" the simple box ends on the last code, 8, and the
        // conditions are filled for 8.
        for (const QString& piece : rules->Filter_Property().split(u',', Qt::SkipEmptyParts)) {
            const auto code = static_cast<int16_t>(vb::Val(piece));
            selectByValue(ui->cbProperty, code);
            if (QTreeWidgetItem* row = rowOfCode(lvProperty(0), code)) tickRow(row, true);
            // Each refill resets the condition box to its default, which is why the stored
            // condition is selected only in a later block.
            SetConditionsForProperty(0, code);
        }
    });
    vb::SkipErrors([&] {
        const QString second = rules->Filter_Property2();
        if (second.isEmpty()) return;
        for (const QString& piece : second.split(u',', Qt::SkipEmptyParts)) {
            const auto code = static_cast<int16_t>(vb::Val(piece));
            if (QTreeWidgetItem* row = rowOfCode(lvProperty(1), code)) tickRow(row, true);
            SetConditionsForProperty(1, code);
        }
    });
    vb::SkipErrors([&] {
        // The single stored condition serves both the simple box and the first detailed box; a
        // value a box lacks leaves that box on the default chosen when it was filled.
        selectByValue(ui->cbDCondition, rules->Filter_Condition());
        selectByValue(cbCondition(0), rules->Filter_Condition());
        // The second condition is applied only when the rule has its expand flag; otherwise
        // condition 1 stays at its part's default.
        if (rules->Filter_Expand() != vb::False)
            selectByValue(cbCondition(1), rules->Filter_Condition2());
        selectByValue(ui->cbProcess, rules->Filter_Process());
    });
    vb::SkipErrors([&] {
        // If the stored entry ID finds no folder or the lookup throws, it falls back to the
        // default spam folder for BlockRule and to the inbox otherwise. With no folder at all, the
        // boxes keep the Form_Load text.
        engine::FolderPtr folder;
        vb::SkipErrors([&] {
            // A nested block, so a failing lookup falls back instead of ending the outer block.
            if (engine::OutlookNameSpace)
                folder = engine::OutlookNameSpace->GetFolderFromID(rules->Filter_Folder());
        });
        if (!folder) {
            if (kind_ == engine::BlockRule)
                folder = engine::DefaultSpamFolder;
            else if (engine::OutlookNameSpace)
                folder = engine::OutlookNameSpace->GetDefaultFolder(model::olFolderInbox);
        }
        if (folder) showFolder(engine::GetFolderPath(folder), folder->EntryID());
    });
    vb::SkipErrors([&] {
        // The single stored word fills both the simple and the detailed box. The condition's own
        // signal ran before the word was set, so cbCondition_Click(0) is called again to clear
        // tbWord_1 if the loaded condition takes no word.
        tbWord(0)->setText(rules->Filter_Word());
        tbWord(1)->setText(rules->Filter_Word());
        tbWord(2)->setText(rules->Filter_Word2());
        cbCondition_Click(0);
    });
    vb::SkipErrors([&] {
        // Blocked so the check does not run cbExpand_Click; the tab is enabled by hand just below,
        // and the second word box is set only while the expansion is on.
        const QSignalBlocker quiet(ui->cbExpand);
        ui->cbExpand->setChecked(rules->Filter_Expand() != vb::False);
        ui->FilterTab->setTabEnabled(ExpandTab, ui->cbExpand->isChecked());
        if (ui->cbExpand->isChecked()) cbCondition_Click(1);
    });
    vb::SkipErrors([&] { ui->cbUse->setChecked(rules->Filter_Use() != vb::False); });
    // A detailed rule opens on the detailed tab with the simple tab disabled. The tab switch fires
    // FilterTab_Click with the simple tab as the one left, which copies nothing in edit mode.
    if (detailed_ != vb::False) {
        ui->FilterTab->setCurrentIndex(DetailTab);
        ui->FilterTab->setTabEnabled(SimpleTab, false);
        lvProperty(0)->setFocus();
    } else {
        ui->FilterTab->setCurrentIndex(SimpleTab);
        ui->tbWord_0->setFocus();
    }
}

// Called for each part ticked, clicked or loaded, so the box reflects the last part handled, not
// all ticked parts together.
void FilterWizardForm::SetConditionsForProperty(int index, int16_t propertyCode) {
    QComboBox* conditions = cbCondition(index);
    QLineEdit* word = conditionWord(index);
    const PartKind kind = kindOfPart(propertyCode);
    if (kind == PartKind::None) return;
    {
        // Blocked so the refill and default selection fire nothing; cbCondition_Click runs once at
        // the end instead.
        const QSignalBlocker quiet(conditions);
        switch (kind) {
            case PartKind::Text:
                fillConditions(conditions,
                               {engine::CondEquals, engine::CondContains, engine::CondBlank});
                selectByValue(conditions, engine::CondContains);
                break;
            case PartKind::Number:
                fillConditions(conditions,
                               {engine::CondEquals, engine::CondAtLeast, engine::CondAtMost});
                selectByValue(conditions, engine::CondEquals);
                break;
            case PartKind::Level:
                fillConditions(conditions, {engine::CondHigh, engine::CondNormal, engine::CondLow});
                selectByValue(conditions, engine::CondHigh);
                break;
            case PartKind::YesNo:
                fillConditions(conditions, {engine::CondYes, engine::CondNo});
                selectByValue(conditions, engine::CondYes);
                break;
            case PartKind::None:
                break;
        }
    }
    lbValue(index)->setText(kind == PartKind::Text     ? kTextValue
                            : kind == PartKind::Number ? kNumberValue
                                                       : QString());
    // This tag drives CheckDetailRule's number check. Ticking a Number part such as 11 tags the
    // word box kNumberTag, and a word like "12ab" is then refused.
    setTag(word, kind == PartKind::Number ? kNumberTag : kTextTag);
    cbCondition_Click(index);
}

void FilterWizardForm::cbCondition_Click(int index) {
    // With nothing selected, as in an empty box, the word box stays as it is.
    if (cbCondition(index)->currentIndex() < 0) return;
    setWordBox(conditionWord(index), conditionTakesWord(selectedValue(cbCondition(index))));
}

void FilterWizardForm::setWordBox(QLineEdit* word, bool enabled) {
    // Disabling also clears the text, so a word typed before switching to a condition without a
    // word is not stored.
    if (!enabled) word->clear();
    word->setEnabled(enabled);
}

// Keeps one list's ticks consistent. With Subject ticked, ticking 11 unticks Subject and ghosts
// every exclusive row; ticking Subject afterwards unticks 11 and removes the ghosting.
void FilterWizardForm::lvProperty_ItemCheck(int index, QTreeWidgetItem* row) {
    QTreeWidget* list = lvProperty(index);
    const bool ticked = isTicked(row);
    const int16_t code = codeOf(row);
    // The guard covers the whole rearrangement, since untickAll and tickRow change other rows
    // whose itemChanged must not re-enter this handler.
    const bool wasTicking = std::exchange(programTicking_, true);
    if (isExclusivePart(code)) {
        untickAll(list);
        tickRow(row, ticked);
        ghostExclusiveRows(list, ticked);
    } else {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* other = list->topLevelItem(i);
            if (isExclusivePart(codeOf(other))) tickRow(other, false);
        }
        ghostExclusiveRows(list, false);
        tickRow(row, ticked);
    }
    programTicking_ = wasTicking;
    // The conditions follow the part just clicked, whether it ended ticked or not.
    SetConditionsForProperty(index, code);
}

void FilterWizardForm::tickRow(QTreeWidgetItem* row, bool ticked) {
    // A null row, as rowOfCode gives for a code not in the list, is ignored.
    if (!row) return;
    const bool wasTicking = std::exchange(programTicking_, true);
    row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    paintRow(row);
    programTicking_ = wasTicking;
}

void FilterWizardForm::untickAll(QTreeWidget* list) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) tickRow(list->topLevelItem(i), false);
}

void FilterWizardForm::paintRow(QTreeWidgetItem* row) {
    // setForeground and setData fire itemChanged, hence the guard. Recording the painted tick in
    // kShownTickRole lets the handler ignore this row until the user changes its tick again.
    const bool wasTicking = std::exchange(programTicking_, true);
    const QColor colour = isTicked(row) ? kTickedColor : kUntickedColor;
    row->setForeground(0, row->data(0, kGhostedRole).toBool() ? dimmed(colour) : colour);
    row->setData(0, kShownTickRole, isTicked(row));
    programTicking_ = wasTicking;
}

void FilterWizardForm::ghostExclusiveRows(QTreeWidget* list, bool ghosted) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // Only rows of exclusive codes are ghosted; the flag is stored before paintRow reads it.
        if (!isExclusivePart(codeOf(row))) continue;
        const bool wasTicking = std::exchange(programTicking_, true);
        row->setData(0, kGhostedRole, ghosted);
        programTicking_ = wasTicking;
        paintRow(row);
    }
}

// Null when no row carries that code's tag.
QTreeWidgetItem* FilterWizardForm::rowOfCode(QTreeWidget* list, int16_t code) const {
    return gui::listview::FindByTag(list, QString::number(code));
}

// Tags of ticked rows are joined in list order, not tick order; no ticks give empty text, which
// CheckDetailRule refuses.
QString FilterWizardForm::tickedCodes(QTreeWidget* list) const {
    QStringList codes;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (isTicked(list->topLevelItem(i))) codes << gui::listview::Tag(list->topLevelItem(i));
    return codes.join(u',');
}

void FilterWizardForm::cbExpand_Click() {
    // This only unlocks the tab; storeRule and CheckDetailRule read the checkbox itself to decide
    // the expansion.
    ui->FilterTab->setTabEnabled(ExpandTab, ui->cbExpand->isChecked());
}

void FilterWizardForm::cbProcess_Click() {
    const bool keepsMail = selectedValue(ui->cbProcess) != 3;  // 3 deletes the mail at once
    // Only tbFolder and cmdFolder follow the option; tbMoveFolder and cmdFindFolder are not
    // touched here.
    ui->tbFolder->setEnabled(keepsMail);
    ui->cmdFolder->setEnabled(keepsMail);
}

// Carries the shared word across tabs. Leaving the detailed or expand tab copies tbWord_1 into the
// simple box. Leaving the simple tab for a new rule ticks its part in lvProperty(0), beside any
// earlier ticks, and copies the simple word into tbWord_1. In edit mode the simple tab passes
// nothing on.
void FilterWizardForm::FilterTab_Click(int previousTab) {
    if (previousTab == DetailTab || previousTab == ExpandTab) {
        tbWord(0)->setText(tbWord(1)->text());
    } else if (previousTab == SimpleTab && !editMode_) {
        tickRow(rowOfCode(lvProperty(0), static_cast<int16_t>(selectedValue(ui->cbProperty))),
                true);
        tbWord(1)->setText(tbWord(0)->text());
    }
}

// A failing call of the mail client ends the choice; nothing changes.
void FilterWizardForm::cmdFindFolder_Click() {
    vb::SkipErrors([this] { chooseFolder(); });
}

// Same picker as cmdFindFolder_Click; either button fills both folder boxes through showFolder.
void FilterWizardForm::cmdFolder_Click() {
    vb::SkipErrors([this] { chooseFolder(); });
}

void FilterWizardForm::chooseFolder() {
    if (!engine::OutlookNameSpace) return;
    // Loops until an acceptable folder is picked or the picker is cancelled. Each refusal shows
    // its message and reopens the picker, and a folder failing both tests shows both messages
    // first.
    for (;;) {
        const engine::FolderPtr folder = engine::OutlookNameSpace->PickFolder();
        if (!folder) return;
        bool refused = false;
        // Item type 0 is mail; a folder for any other item type is refused.
        if (folder->DefaultItemType() != 0) {
            gui::MsgBox(QStringLiteral("메일폴더함이 아닙니다.다시 선택해주세요"), gui::vbOKOnly,
                        QString(), this);
            refused = true;
        }
        const auto parent = folder->Parent();
        // A folder whose parent is missing or is not a folder sits at the top of its store and is
        // refused.
        if (!parent || parent->Class() != model::olFolder) {
            gui::MsgBox(QStringLiteral("최상위 폴더는 선택할 수 없습니다."), gui::vbOKOnly,
                        QString(), this);
            refused = true;
        }
        if (refused) continue;
        showFolder(engine::GetFolderPath(folder), folder->EntryID());
        return;
    }
}

void FilterWizardForm::showFolder(const QString& path, const QString& entryId) {
    // Both tabs share the folder. The path is shown from its start, and the entry ID goes into the
    // Tag that storeRule reads: tbFolder's for a detailed rule, tbMoveFolder's for a simple one.
    for (QLineEdit* box : {ui->tbMoveFolder, ui->tbFolder}) {
        box->setText(path);
        box->setCursorPosition(0);
        setTag(box, entryId);
    }
}

bool FilterWizardForm::eventFilter(QObject* watched, QEvent* event) {
    // Events of other objects go to QDialog. Other events of the label pass on because it returns
    // false.
    if (watched != ui->lbDetailHelp) return QDialog::eventFilter(watched, event);
    bool clicked = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        clicked = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::KeyPress) {
        // Its own keys, before the window's Default button sees Return.
        const int key = static_cast<QKeyEvent*>(event)->key();
        clicked = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (!clicked) return false;
    // Consumed here, so Return does not also press the dialog's OK.
    event->accept();
    lbDetailHelp_Click();
    return true;
}

void FilterWizardForm::lbDetailHelp_Click() {
    // Where PelorinUtil's ShowPrivateHelp shows it: 500 twips right of and
    // below the dialog's corner.
    const QPoint corner = gui::WindowFrame(this).topLeft();
    // The frame's pixel corner is turned into twips and offset: at (100, 50) with 15 twips per
    // pixel, the help form opens at (2000, 1250).
    PrivateHelpForm::ShowAt(float(corner.x() * gui::TwipsPerPixelX() + 500),
                            float(corner.y() * gui::TwipsPerPixelY() + 500));
}

bool FilterWizardForm::CheckSimpleRule() {
    // Only the simple word is required; after Trim, a word of spaces alone counts as empty.
    if (vb::Trim(tbWord(0)->text()).isEmpty()) {
        engine::ShowInfoMessage(QStringLiteral("필터링할 단어를 넣어주세요."));
        return false;
    }
    return true;
}

bool FilterWizardForm::CheckDetailRule() {
    // Checks run in order, parts, then words, then numbers, and the first failure shows its
    // message. The second tab's checks apply only while cbExpand is ticked, and a disabled word
    // box needs no word.
    const bool expand = DataModule::CheckBoxValue(ui->cbExpand) == 1;
    auto refuse = [](const QString& message) {
        engine::ShowInfoMessage(message);
        return false;
    };
    if (tickedCodes(lvProperty(0)).isEmpty())
        return refuse(QStringLiteral("검색할 위치를 선택하세요."));
    if (expand && tickedCodes(lvProperty(1)).isEmpty())
        return refuse(QStringLiteral("추가검색조건의 위치를 선택하세요."));
    if (tbWord(1)->isEnabled() && vb::Trim(tbWord(1)->text()).isEmpty())
        return refuse(QStringLiteral("필터링할 단어를 넣어주세요."));
    if (expand && tbWord(2)->isEnabled() && vb::Trim(tbWord(2)->text()).isEmpty())
        return refuse(QStringLiteral("추가검색조건의 단어를 넣어주세요."));
    if (tagOf(tbWord(1)) == kNumberTag && !isNumberWord(tbWord(1)->text()))
        return refuse(QStringLiteral("단어에는 숫자만 넣어주세요."));
    if (expand && tagOf(tbWord(2)) == kNumberTag && !isNumberWord(tbWord(2)->text()))
        return refuse(QStringLiteral("추가검색조건의 단어에는 숫자만 넣어주세요."));
    return true;
}

void FilterWizardForm::cmdOK_Click() {
    // Any tab but the simple one, the expand tab included, counts as a detailed rule.
    const bool detailedTab = ui->FilterTab->currentIndex() != SimpleTab;
    if (detailedTab ? !CheckDetailRule() : !CheckSimpleRule()) return;
    storeRule();
}

// Stores the checked rule and closes the dialog, whether the rule-list
// procedures took it or refused it (they said why).
void FilterWizardForm::storeRule() {
    // The detailed rule reads tbWord_1, tbWord_2 and tbFolder's tag; the simple rule reads
    // tbWord_0, cbProperty and tbMoveFolder's tag.
    const int16_t use = DataModule::GetCheckValue(ui->cbUse);
    // list_ is a QPointer, so a view destroyed while the dialog was open reaches the procedures as
    // null.
    QTreeWidget* list = list_.data();
    int16_t stored = vb::False;
    if (ui->FilterTab->currentIndex() != SimpleTab) {
        const QString properties = tickedCodes(lvProperty(0));
        const QString properties2 = tickedCodes(lvProperty(1));
        const auto condition = static_cast<uint8_t>(selectedValue(cbCondition(0)));
        const auto condition2 = static_cast<uint8_t>(selectedValue(cbCondition(1)));
        const auto process = static_cast<uint8_t>(selectedValue(ui->cbProcess));
        // Any CheckBoxValue above zero counts as expanded.
        const int16_t expand = DataModule::CheckBoxValue(ui->cbExpand) > 0 ? vb::True : vb::False;
        const QString folder = tagOf(ui->tbFolder);
        const QString word = tbWord(1)->text();
        const QString word2 = tbWord(2)->text();
        stored = editMode_ ? lists::EditFilterItem(kind_, number_, 0, properties, condition, word,
                                                   properties2, condition2, word2, process, expand,
                                                   use, vb::True, folder, list)
                           : lists::AddFilterItem(kind_, 0, properties, condition, word,
                                                  properties2, condition2, word2, process, expand,
                                                  use, vb::True, folder, list);
    } else {
        // A simple rule has one part, its code as text, such as "8".
        const QString property = QString::number(selectedValue(ui->cbProperty));
        const auto condition = static_cast<uint8_t>(selectedValue(ui->cbDCondition));
        const QString word = tbWord(0)->text();
        const QString folder = tagOf(ui->tbMoveFolder);
        stored = editMode_ ? lists::EditFilter(kind_, number_, property, condition, word, folder,
                                               use, list)
                           : lists::AddFilter(kind_, property, condition, word, folder, use, list);
    }
    // Closes whatever the procedures return; the result code only tells the caller whether a rule
    // was stored.
    done(stored != vb::False ? QDialog::Accepted : QDialog::Rejected);
    // Dropped after closing, so a dialog kept loaded holds no view until the next Set* call sets
    // one.
    list_.clear();
}

void FilterWizardForm::cmdCancel_Click() {
    // Cancel stores nothing and returns Rejected.
    reject();
    list_.clear();
}

}  // namespace forms

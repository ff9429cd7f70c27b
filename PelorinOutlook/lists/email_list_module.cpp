/*
 * Keeps the list pages' tree views in step with the user e-mail list object. The view functions
 * load the live rows of one flag, then validate, add, edit, reset counts and delete, tagging each
 * row with its entry number. The view-free functions add or remove friend and spammer entries. All
 * of them reach the shared engine::UserEmailList through userList(), which throws when it is
 * unset. Every walk restarts the list's one cursor with MoveFirst before GetNextData. Failures are
 * recorded, and most of them are also reported in a message box.
 */
#include "PelorinOutlook/lists/email_list_module.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <exception>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace lists {

namespace {

// Longest accepted text, counted on the untrimmed string.
constexpr int kMaxEntryLength = 60;
// Second column of a row, holding the entry's count.
constexpr int kCountColumn = 1;
// Error number thrown with "Object variable not set" when no list object is loaded.
constexpr int32_t kObjectNotSet = 91;

const QString kBadFormat = QStringLiteral(
    "[',\"] 문자가 있거나 문자열 길이가 올바르지 않습니다.\r\n또한 , 는 한개만 들어갈 수 "
    "있습니다.");
const QString kDuplicate = QStringLiteral("이미 같은 값이 존재합니다.");

// Throws instead of returning null, so each caller's catch handles a missing list like any other
// failure.
PelorinEmail& userList() {
    if (!engine::UserEmailList)
        throw vb::Error(kObjectNotSet, QStringLiteral("Object variable not set"));
    return *engine::UserEmailList;
}

bool sameIgnoringCase(const QString& a, const QString& b) {
    return vb::StrComp(a, b, vb::Compare::Text) == 0;
}

// Matches the first column ignoring case, unlike listRefuses, which matches the text exactly.
bool viewShows(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (sameIgnoringCase(list->topLevelItem(i)->text(0), text)) return true;
    return false;
}

// The list object answers 0 both for a refused text and for the first
// position, so a refusal is told apart beforehand: a blank text, or a live
// entry of the flag with the identical text (what the list object refuses).
bool listRefuses(PelorinEmail& emails, uint8_t flag, const QString& text) {
    // The cursor restarts here, so a caller walking the list must not rely on its position
    // afterwards.
    if (vb::Trim(text).isEmpty()) return true;
    emails.MoveFirst();
    while (emails.GetNextData() != vb::False) {
        if (emails.Filter_Del() == vb::False && emails.Filter_Flag() == flag &&
            emails.Filter_Email() == text)
            return true;
    }
    return false;
}

// Adds the entry unless the list object refuses it; its number, or -1.
int16_t addEntry(uint8_t flag, const QString& text) {
    // The list object is fetched before the check, so a missing list throws rather than adding.
    PelorinEmail& emails = userList();
    if (listRefuses(emails, flag, text)) return -1;
    return emails.AddEmailData(text, flag, 0);
}

void showBadFormat() {
    gui::MsgBox(kBadFormat, gui::vbExclamation, engine::kMessageBoxTitle);
}

void showDuplicate() {
    gui::MsgBox(kDuplicate, gui::vbInformation, engine::kMessageBoxTitle);
}

}  // namespace

// "a,b" passes: one comma, not at either end. "a,,b" fails with two commas, ",a" fails with a
// leading comma, and a text of 61 characters fails on length.
int16_t ValidateEmailText(const QString& text) {
    const bool valid = !vb::Trim(text).isEmpty() && text.size() <= kMaxEntryLength &&
                       !text.contains(u'\'') && !text.contains(u'"') && text.count(u',') < 2 &&
                       !text.startsWith(u',') && !text.endsWith(u',');
    return vb::fromBool(valid);
}

void LoadEmailList(uint8_t flag, QTreeWidget* list) {
    try {
        // The view is cleared first, so it ends up empty if the list object is missing.
        list->clear();
        PelorinEmail& emails = userList();
        emails.MoveFirst();
        while (emails.GetNextData() != vb::False) {
            // Deleted entries and entries of other flags are skipped; each row is tagged with the
            // entry's number.
            if (emails.Filter_Del() != vb::False || emails.Filter_Flag() != flag) continue;
            AddRow(list, {emails.Filter_Email(), QString::number(emails.Filter_Count())},
                   emails.Filter_Number());
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorMessage(QStringLiteral("이메일을 로드할 수 없었습니다."));
    }
}

// showMessages silences only the format and duplicate boxes. A failed add from the list object, or
// a thrown error, still shows the error message.
int16_t AddEmailItem(uint8_t flag, const QString& text, QTreeWidget* list, bool showMessages) {
    try {
        if (ValidateEmailText(text) == vb::False) {
            if (showMessages) showBadFormat();
            return vb::False;
        }
        // The list object may hold the text without the view showing it (a
        // sender action added it while the page was open): a row for it would
        // point at another entry.
        if (viewShows(list, text) || listRefuses(userList(), flag, text)) {
            if (showMessages) showDuplicate();
            return vb::False;
        }
        const int16_t number = userList().AddEmailData(text, flag, 0);
        if (number >= 0) {
            // A new entry's count starts at "0", and its row is selected.
            QTreeWidgetItem* row = AddRow(list, {text, QStringLiteral("0")}, number);
            SelectNewRow(list, row);
            return vb::True;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    engine::ShowErrorMessage(QStringLiteral("이메일을 추가할 수 없었습니다."));
    return vb::False;
}

void RemoveEmailFromView(const QString& text, QTreeWidget* list) {
    try {
        // Walks from the last row and removes only the first match found there; the list entry
        // goes by the row's tag.
        for (QTreeWidgetItem* row : RowsLastToFirst(list)) {
            if (!sameIgnoringCase(row->text(0), text)) continue;
            userList().DelEmailDataByNumber(RowTag(row));
            delete row;
            break;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    // Events are processed even after an error, so the removed row is repainted either way.
    gui::DoEvents();
}

// Only the view is checked for duplicates here; the entry is changed by number with the flag given
// and -1 as the count.
int16_t EditEmailItem(uint8_t flag, int16_t number, const QString& text, QTreeWidget* list) {
    try {
        if (ValidateEmailText(text) == vb::False) {
            showBadFormat();
            return vb::False;
        }
        if (viewShows(list, text)) {
            showDuplicate();
            return vb::False;
        }
        if (userList().EditEmailDataByNumber(number, text, flag, -1) != vb::False) return vb::True;
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    engine::ShowErrorMessage(QStringLiteral("이메일을 수정할 수 없었습니다."));
    return vb::False;
}

void ResetEmailCount(uint8_t, QTreeWidget* list) {
    try {
        // Only selected rows are reset, in both the list object and the view. An error midway
        // leaves the rows before it already reset.
        for (QTreeWidgetItem* row : RowsLastToFirst(list)) {
            if (!row->isSelected()) continue;
            userList().SetCountByNumber(RowTag(row), 0);
            row->setText(kCountColumn, QStringLiteral("0"));
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorMessage(QStringLiteral("이메일 카운터를 초기화 할 수 없었습니다."));
    }
}

void DeleteEmailItem(uint8_t, QTreeWidget* list) {
    try {
        // Selected rows are deleted from the last to the first. An error midway keeps the
        // deletions already made and reports the failure.
        for (QTreeWidgetItem* row : RowsLastToFirst(list)) {
            if (!row->isSelected()) continue;
            userList().DelEmailDataByNumber(RowTag(row));
            delete row;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorMessage(QStringLiteral("이메일을 삭제할 수 없었습니다."));
    }
}

// Deleted entries keep their positions and are counted, but never matched: a
// text removed and added again would otherwise be "removed" from its old,
// already deleted entry and stay in the list.
void RemoveEmailData(uint8_t flag, const QString& text) {
    try {
        PelorinEmail& emails = userList();
        emails.MoveFirst();
        // The position counts every entry, deleted ones included, and is used as the entry number;
        // only the first live match is removed.
        for (int16_t position = 0; emails.GetNextData() != vb::False; ++position) {
            if (emails.Filter_Del() != vb::False) continue;
            if (emails.Filter_Flag() != flag || emails.Filter_Email() != text) continue;
            emails.DelEmailDataByNumber(position);
            return;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

int16_t AddFriendEmail(const QString& text) {
    try {
        // True only when addEntry gives a number of 0 or more; a blank text or an identical live
        // entry gives False.
        return vb::fromBool(addEntry(engine::FriendEntry, text) >= 0);
    } catch (const std::exception& e) {
        vb::recordError(e);
        return vb::False;
    }
}

int16_t AddSpammerEmail(const QString& text) {
    try {
        // Same as AddFriendEmail, for the spammer flag.
        return vb::fromBool(addEntry(engine::SpammerEntry, text) >= 0);
    } catch (const std::exception& e) {
        vb::recordError(e);
        return vb::False;
    }
}

void RemoveFriendEmail(const QString& text) {
    // A text that is not in the list as a live friend entry changes nothing.
    RemoveEmailData(engine::FriendEntry, text);
}

void RemoveSpammerEmail(const QString& text) {
    RemoveEmailData(engine::SpammerEntry, text);
}

}  // namespace lists

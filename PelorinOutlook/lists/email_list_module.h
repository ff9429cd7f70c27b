// The procedures that edit the user's address list ("email.dat", friends and
// spammers; engine::UserEmailList) and keep a list view of one flag in step
// with it. A row shows the entry text and its hit count and carries the
// entry's number as its Tag (list_view_rows.h). Every change goes to the list
// object first and to the view only once the object took it.
//
// Refused input is answered with boxes titled "펠로린"; failures of the list
// object or the view go through the shared error box. No procedure throws.
#pragma once

#include <QString>
#include <cstdint>

class QTreeWidget;

namespace lists {

// Entry text format: not blank, at most 60 characters, no quote characters,
// at most one comma and none at either end. True (-1) or False (0).
int16_t ValidateEmailText(const QString& text);

// Clears the view and lists every live entry of the flag (1 friend, 0 spammer).
void LoadEmailList(uint8_t flag, QTreeWidget* list);
// Validates, refuses a text the view already shows (any letter case) or the
// list already holds, adds the entry with count 0 and its row, and selects
// the row. With showMessages false the refusals are silent (the import).
// True (-1) when added.
int16_t AddEmailItem(uint8_t flag, const QString& text, QTreeWidget* list, bool showMessages);
// Deletes the entry of the last row showing the text (any letter case) and
// removes that row.
void RemoveEmailFromView(const QString& text, QTreeWidget* list);
// The text of entry `number` after an edit in place: validated, refused when
// any row (the edited one too) shows it in any letter case; the count stays.
// True (-1) when the new text may stand.
int16_t EditEmailItem(uint8_t flag, int16_t number, const QString& text, QTreeWidget* list);
// For every selected row: the count of its entry and the row's count go to 0.
void ResetEmailCount(uint8_t flag, QTreeWidget* list);
// Deletes every selected row and its entry.
void DeleteEmailItem(uint8_t flag, QTreeWidget* list);

// The list object alone, for the sender actions on selected mails.
// Deletes the first live entry of the flag with exactly this text.
void RemoveEmailData(uint8_t flag, const QString& text);
// Adds a friend (spammer) entry with count 0; True (-1) when it was added,
// False for a blank text or one the list already holds for that flag.
int16_t AddFriendEmail(const QString& text);
int16_t AddSpammerEmail(const QString& text);
void RemoveFriendEmail(const QString& text);
void RemoveSpammerEmail(const QString& text);

}  // namespace lists

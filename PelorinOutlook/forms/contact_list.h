// Filling a list with the addresses of the user's contacts.
#pragma once

class QListWidget;

namespace forms {

// Adds every contact's first e-mail address of every contact folder of the
// name space (engine::OutlookNameSpace), folder by folder, depth first.
void FillContactList(QListWidget* list);

}  // namespace forms

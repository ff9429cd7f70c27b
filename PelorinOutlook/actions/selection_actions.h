// The toolbar's actions on the mails selected in an explorer, as plain
// functions of the selection (in the selection's order). An empty selection
// does nothing; an error ends the action quietly (it is recorded in Err).
#pragma once

#include <memory>
#include <vector>

namespace mailclient::model {
class Item;
}

namespace actions {

using Selection = std::vector<std::shared_ptr<mailclient::model::Item>>;

// "친구로추가" and "스패머로추가": every selected item in order (items that
// are not mails are skipped by the action itself).
void AddSelectedSendersToFriendList(const Selection& selection);
void AddSelectedSendersToSpammerList(const Selection& selection);
// "제목으로차단": the selected mails from the last to the first.
void BlockSelectedSubjects(const Selection& selection);
// "경고메일": the warning-mail dialog for the sender of the first selected
// item, when it is a mail.
void SendWarningToFirstSender(const Selection& selection);
// "메일정보": the mail-information window for the first selected item, when
// it is a mail.
void ShowFirstMailInfo(const Selection& selection);

}  // namespace actions

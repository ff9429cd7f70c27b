// Adding a mail's sender to the friend or the spammer list, as the check
// log's buttons ask for it. The actions live with the toolbar's sender
// actions, which install them here while they exist; until then the buttons
// say in a box that the action is not there yet.
#pragma once

#include <functional>
#include <memory>

namespace mailclient::model {
class Item;
}

namespace forms {

// True when the action did its work on the mail.
using SenderAction = std::function<bool(const std::shared_ptr<mailclient::model::Item>&)>;

struct SenderActions {
    SenderAction addToFriends;   // AddSenderToFriendList
    SenderAction addToSpammers;  // AddSenderToSpammerList
};

// The actions installed now (empty functions when none are).
const SenderActions& InstalledSenderActions();

// Installs the actions while it lives; the previous ones come back after.
class SenderActionsHook {
public:
    explicit SenderActionsHook(SenderActions actions);
    ~SenderActionsHook();
    SenderActionsHook(const SenderActionsHook&) = delete;
    SenderActionsHook& operator=(const SenderActionsHook&) = delete;

private:
    SenderActions previous_;
};

}  // namespace forms

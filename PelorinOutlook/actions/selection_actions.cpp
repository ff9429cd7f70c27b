#include "PelorinOutlook/actions/selection_actions.h"

#include <exception>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/actions/sender_actions.h"
#include "PelorinOutlook/forms/mail_info_form.h"
#include "PelorinOutlook/forms/send_mail_form.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mail_item.h"
#include "platform/gui/form_list.h"
#include "platform/vb/vb.h"

namespace actions {
namespace {

namespace model = mailclient::model;

// The toolbar's actions show no error of their own: the first error ends
// the action and stays in Err.
template <class Action>
void endQuietlyOnError(Action&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

}  // namespace

void AddSelectedSendersToFriendList(const Selection& selection) {
    endQuietlyOnError([&] {
        for (const auto& item : selection) AddSenderToFriendList(item);
    });
}

void AddSelectedSendersToSpammerList(const Selection& selection) {
    endQuietlyOnError([&] {
        for (const auto& item : selection) AddSenderToSpammerList(item);
    });
}

void BlockSelectedSubjects(const Selection& selection) {
    endQuietlyOnError([&] {
        for (auto it = selection.rbegin(); it != selection.rend(); ++it)
            if (*it && (*it)->Class() == model::olMail) AddSubjectToSpamFilter(*it);
    });
}

void SendWarningToFirstSender(const Selection& selection) {
    if (selection.empty()) return;
    const auto& first = selection.front();
    auto mail = std::dynamic_pointer_cast<model::MailItem>(first);
    if (!mail) return;
    endQuietlyOnError([&] {
        PLMapiMessage reader;
        reader.GetMailInfo(first);
        try {
            gui::Load<forms::SendMailForm>()->SetMailContent(reader.FromEmail, reader.toEmail,
                                                             reader.SenderServer, mail);
        } catch (...) {
            // A dialog that could not be filled is not shown.
            gui::Unload<forms::SendMailForm>();
            reader.ReleaseMailInfo();
            throw;
        }
        reader.ReleaseMailInfo();
    });
}

void ShowFirstMailInfo(const Selection& selection) {
    if (selection.empty()) return;
    const auto& first = selection.front();
    endQuietlyOnError([&] {
        if (first && first->Class() == model::olMail)
            gui::Load<forms::MailInfoForm>()->ShowMailInfo(first);
    });
}

}  // namespace actions

#include "PelorinOutlook/actions/selection_actions.h"

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/actions/list_saves.h"
#include "PelorinOutlook/actions/sender_actions.h"
#include "PelorinOutlook/forms/mail_info_form.h"
#include "PelorinOutlook/forms/send_mail_form.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mail_item.h"
#include "platform/gui/form_list.h"
#include "platform/vb/skip_errors.h"

namespace actions {

namespace model = mailclient::model;

// The toolbar's actions show no error of their own: under the go-on guard the
// first error ends the action and stays in Err. The lists are written once,
// when the action ends (also after an error: what was done stands).
void AddSelectedSendersToFriendList(const Selection& selection) {
    ListSaves saves;
    vb::SkipErrors([&] {
        for (const auto& item : selection) AddSenderToFriendList(item);
    });
}

void AddSelectedSendersToSpammerList(const Selection& selection) {
    ListSaves saves;
    vb::SkipErrors([&] {
        for (const auto& item : selection) AddSenderToSpammerList(item);
    });
}

void BlockSelectedSubjects(const Selection& selection) {
    ListSaves saves;
    vb::SkipErrors([&] {
        for (auto it = selection.rbegin(); it != selection.rend(); ++it)
            if (*it && (*it)->Class() == model::olMail) AddSubjectToSpamFilter(*it);
    });
}

void SendWarningToFirstSender(const Selection& selection) {
    if (selection.empty()) return;
    const auto& first = selection.front();
    auto mail = std::dynamic_pointer_cast<model::MailItem>(first);
    if (!mail) return;
    vb::SkipErrors([&] {
        PLMapiMessage reader;  // its end closes the message
        reader.GetMailInfo(first);
        try {
            gui::Load<forms::SendMailForm>()->SetMailContent(reader.FromEmail, reader.toEmail,
                                                             reader.SenderServer, mail);
        } catch (...) {
            gui::Unload<forms::SendMailForm>();  // a window that could not be filled is not kept
            throw;
        }
        reader.ReleaseMailInfo();
    });
}

void ShowFirstMailInfo(const Selection& selection) {
    if (selection.empty()) return;
    const auto& first = selection.front();
    vb::SkipErrors([&] {
        if (first && first->Class() == model::olMail)
            gui::Load<forms::MailInfoForm>()->ShowMailInfo(first);
    });
}

}  // namespace actions

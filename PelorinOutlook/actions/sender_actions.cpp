#include "PelorinOutlook/actions/sender_actions.h"

#include <QString>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/actions/list_saves.h"
#include "PelorinOutlook/actions/sender_entry.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/forms/to_block_filter.h"
#include "PelorinOutlook/forms/to_friend_form.h"
#include "PelorinOutlook/forms/to_spammer_form.h"
#include "PelorinOutlook/lists/email_list_module.h"
#include "PelorinOutlook/lists/filter_list_module.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mail_item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/form_list.h"
#include "platform/gui/modal_dialog.h"
#include "platform/vb/skip_errors.h"
#include "platform/vb/vb.h"

namespace actions {
namespace {

namespace model = mailclient::model;

constexpr int32_t kObjectNotSet = 91;
constexpr uint8_t kBlockRule = 0;
constexpr uint8_t kContains = 1;
const QString kSubjectProperty = QStringLiteral("8");

bool isMail(const ItemPtr& item) {
    return item && item->Class() == model::olMail;
}

// Closes the reader's message on every way out of an action.
struct ReleaseOnExit {
    PLMapiMessage& reader;
    ~ReleaseOnExit() { reader.ReleaseMailInfo(); }
};

// The list procedures refuse only a blank entry or one the list already
// holds; an entry outside the list's text format (a comma at either end, two
// commas, quotes, too long: an address without "@" in domain form, a name
// with a comma) is not added either.
void addEntry(int16_t (*add)(const QString&), const QString& entry) {
    if (lists::ValidateEmailText(entry) != vb::False) add(entry);
}

// What differs between the friend and the spammer action.
struct SenderRoad {
    int16_t& ask;
    int16_t& format;
    int16_t& withName;
    int16_t (*add)(const QString&);
    void (*removeFromOther)(const QString&);
    void (*moveMail)(const ItemPtr&);
};

// The entry the user confirmed in the dialog, or nothing after Cancel.
template <class Dialog>
bool askForEntry(const PLMapiMessage& reader, QString* entry) {
    ListSaves::WriteNow();  // what earlier mails changed, before the wait
    auto* dialog = gui::Load<Dialog>();
    dialog->SetEmailInfo(reader.FromEmail, reader.FromName);
    gui::ShowModal(dialog, QDialog::Rejected);
    const bool accepted = dialog->Accepted() != vb::False;
    *entry = dialog->EntryText();
    gui::Unload<Dialog>();
    return accepted;
}

template <class Dialog>
int16_t addSender(const ItemPtr& item, const SenderRoad& road) {
    if (!isMail(item)) return vb::False;
    ListSaves saves;  // first: the lists are written after the message is closed
    PLMapiMessage reader;
    ReleaseOnExit release{reader};
    reader.GetMailInfo(item);

    QString entry;
    if (road.ask != vb::False) {
        if (!askForEntry<Dialog>(reader, &entry)) return vb::True;
    } else {
        entry = ComposeSenderEntry(reader.FromEmail, reader.FromName, road.format, road.withName);
    }
    addEntry(road.add, entry);
    road.removeFromOther(entry);
    road.moveMail(item);
    return vb::True;
}

void moveToInbox(const ItemPtr& item) {
    vb::SkipErrors([&] {
        if (!engine::OutlookNameSpace)
            vb::Err().Raise(kObjectNotSet, QStringLiteral("Object variable not set"));
        item->Move(engine::OutlookNameSpace->GetDefaultFolder(model::olFolderInbox));
    });
}

void markReadAndMoveToSpamFolder(const ItemPtr& item) {
    vb::SkipErrors([&] { item->setUnRead(false); });
    vb::SkipErrors([&] { item->Move(engine::DefaultSpamFolder); });
}

}  // namespace

int16_t AddSenderToFriendList(const ItemPtr& item) {
    return addSender<forms::ToFriendForm>(
        item,
        {engine::Option_ToFriend_Ask, engine::Option_ToFriend_Format, engine::Option_ToFriend_Name,
         &lists::AddFriendEmail, &lists::RemoveSpammerEmail, &moveToInbox});
}

int16_t AddSenderToSpammerList(const ItemPtr& item) {
    return addSender<forms::ToSpammerForm>(
        item, {engine::Option_ToSpammer_Ask, engine::ToSpammerFormat, engine::ToSpammerName,
               &lists::AddSpammerEmail, &lists::RemoveFriendEmail, &markReadAndMoveToSpamFolder});
}

int16_t AddSubjectToSpamFilter(const ItemPtr& item) {
    if (!isMail(item)) return vb::False;
    ListSaves saves;  // first: the lists are written after the message is closed
    PLMapiMessage reader;
    ReleaseOnExit release{reader};
    reader.GetMailInfo(item);

    int16_t answer = vb::True;
    QString subject;
    if (engine::Option_ToBlock_Ask != vb::False) {
        ListSaves::WriteNow();  // what earlier mails changed, before the wait
        auto* dialog = gui::Load<forms::ToBlockFilter>();
        answer = dialog->ShowToSpamMail(std::dynamic_pointer_cast<model::MailItem>(item),
                                        item->Subject(), reader.FromEmail);
        subject = dialog->m_Subject;
        gui::Unload<forms::ToBlockFilter>();
    } else {
        subject = item->Subject();
    }
    if (answer == vb::False) return answer;

    markReadAndMoveToSpamFolder(item);
    // The rule is in use and names no folder of its own: its mail goes to the
    // default spam folder.
    if (engine::Option_ToBlock_Subject != vb::False && !vb::Trim(subject).isEmpty())
        lists::AddFilter(kBlockRule, kSubjectProperty, kContains, subject, QString(), vb::True,
                         nullptr);
    if (engine::Option_ToBlock_Email != vb::False) lists::AddSpammerEmail(reader.FromEmail);
    return answer;
}

}  // namespace actions

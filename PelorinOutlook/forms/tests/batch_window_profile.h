// What the batch-run windows' tests run on: a form profile with an explorer
// on the Inbox, the default spam folder and a spammer entry, so that a run
// finds normal mail and spam.
#pragma once

#include <memory>
#include <string>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/host/filtering_progress.h"
#include "PelorinOutlook/host/main_module.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"

namespace formtest {

class BatchWindowProfile : public FormProfile {
public:
    BatchWindowProfile() {
        auto inbox = engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderInbox);
        auto top = std::dynamic_pointer_cast<mailclient::model::MAPIFolder>(inbox->Parent());
        engine::DefaultSpamFolder = top->Folders()->Add(engine::kDefaultSpamFolderName);
        emails_.InitPelorinEmail(QString::fromStdString((home() / "email.dat").string()));
        emails_.AddEmailData(QStringLiteral("spam@bad.example"), engine::SpammerEntry, 0);
        engine::UserEmailList = &emails_;
        host::OutlookApplication = application().shared_from_this();
        application().Explorers()->Add(inbox)->Activate();
        engine::Option_Filtering_Folder = 0;
        engine::Option_Filtering_SubFolder = vb::False;
        engine::Option_Filtering_Again = vb::False;
        engine::Option_Filtering_ReadMail = vb::True;
        engine::Option_Filtering_AutoClose = vb::False;
    }
    ~BatchWindowProfile() {
        application().Explorers()->closeAll();
        host::OutlookApplication.reset();
        host::BatchRunning = vb::False;
        engine::UserEmailList = nullptr;
        engine::DefaultSpamFolder.reset();
    }

    // `normal` mails from a stranger and `spam` from the spammer, spam first.
    void deliverMails(int normal, int spam) {
        for (int i = 0; i < spam; ++i)
            deliver(message("광고 " + std::to_string(i), "Bad <spam@bad.example>"));
        for (int i = 0; i < normal; ++i) deliver(message("안부 " + std::to_string(i)));
    }

private:
    PelorinEmail emails_;
};

}  // namespace formtest

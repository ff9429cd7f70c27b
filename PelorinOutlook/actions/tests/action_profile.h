// A temporary Pelorin home with one mail profile (the default folders and the
// spam folders), the user's lists on files in it, and the add-in's module
// state pointed at them: what the actions on selected mails work on. Used
// from Qt Test's init() and cleanup().
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "mailclient/model/application.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/library.h"
#include "platform/core/paths.h"

namespace actiontest {

namespace model = mailclient::model;
using ItemPtr = std::shared_ptr<model::Item>;
using FolderPtr = std::shared_ptr<model::MAPIFolder>;

// A sample mail of tests/data, as bytes.
inline std::string sampleMail(const char* name) {
    QFile file(QString::fromLocal8Bit(qgetenv("PELORIN_SOURCE_DIR")) +
               QStringLiteral("/PelorinOutlook/actions/tests/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// A short mail from `from` with the subject.
inline std::string mailFrom(const std::string& from, const std::string& subject) {
    static int serial = 0;
    return "Received: from mx.example.com (mx.example.com [10.0.0.1]) by here\n"
           "Date: Tue, 3 Mar 2026 09:59:00 +0900\nFrom: " +
           from + "\nTo: me@mydomain.kr\nSubject: " + subject + "\nMessage-ID: <" +
           std::to_string(++serial) + "@example.com>\n\nHello.\n";
}

class ActionProfile {
public:
    void setUp() {
        root_ = std::make_unique<QTemporaryDir>();
        const std::string root = root_->path().toStdString();
        setenv("PELORIN_HOME", (root + "/home").c_str(), 1);
        platform::paths::setHome(root + "/home");
        setenv("PELORIN_MAIL_PROFILE", (root + "/profile").c_str(), 1);
        mailclient::store::createDefaultProfile(root + "/profile",
                                                mailclient::store::kDefaultStoreName);
        logOffMailAccess();

        app = model::Application::create(root + "/profile");
        ns = app->GetNamespace(QStringLiteral("MAPI"));
        engine::OutlookNameSpace = ns;
        inbox = ns->GetDefaultFolder(model::olFolderInbox);
        auto top = std::dynamic_pointer_cast<model::MAPIFolder>(inbox->Parent());
        engine::DefaultSpamFolder = top->Folders()->Add(engine::kDefaultSpamFolderName);

        engine::SetDefaultOptions();
        engine::LoadUIOptions();  // the fresh registry's defaults
        emails.InitPelorinEmail(filePath("email.dat"));
        rules.InitPelorinFilter(filePath("filter.dat"));
        engine::UserEmailList = &emails;
        engine::UserFilterList = &rules;
    }

    void tearDown() {
        engine::UserEmailList = nullptr;
        engine::UserFilterList = nullptr;
        engine::DefaultSpamFolder = nullptr;
        engine::OutlookNameSpace = nullptr;
        inbox = nullptr;
        ns = nullptr;
        app = nullptr;
        logOffMailAccess();
        unsetenv("PELORIN_MAIL_PROFILE");
        root_.reset();
    }

    QString filePath(const QString& name) const { return root_->filePath(name); }

    ItemPtr deliver(const std::string& bytes, FolderPtr folder = nullptr) {
        if (!folder) folder = inbox;
        auto info = app->session().profile().addMessage(folder->entryId(), bytes, false);
        return ns->GetItemFromID(QString::fromStdString(info.entryId));
    }

    // The name of the folder that holds the item now.
    static QString folderOf(const ItemPtr& item) {
        auto parent = std::dynamic_pointer_cast<model::MAPIFolder>(item->Parent());
        return parent ? parent->Name() : QString();
    }

    // The live entries of the address list, as "F:text" (friend) or "S:text".
    static QStringList entriesOf(PelorinEmail& list) {
        QStringList out;
        list.MoveFirst();
        while (list.GetNextData() != 0)
            if (list.Filter_Del() == 0)
                out << (list.Filter_Flag() == 1 ? QStringLiteral("F:") : QStringLiteral("S:")) +
                           list.Filter_Email();
        return out;
    }

    // The list as its file holds it after the shut-down's save.
    QStringList savedEntries() {
        emails.SaveEmailFile();
        PelorinEmail reread;
        reread.InitPelorinEmail(filePath("email.dat"));
        reread.LoadEmailFile();
        return entriesOf(reread);
    }

    std::shared_ptr<model::Application> app;
    std::shared_ptr<model::NameSpace> ns;
    FolderPtr inbox;
    PelorinEmail emails;
    PelorinFilter rules;

private:
    // Ends the mail-access library's log-on, so that its next message logs
    // on to the profile named by PELORIN_MAIL_PROFILE.
    static void logOffMailAccess() {
        if (platform::HMODULE module = platform::LoadLibraryA("PelorinMapi"))
            if (auto logoff =
                    reinterpret_cast<void (*)()>(platform::GetProcAddress(module, "OutlookLogoff")))
                logoff();
    }

    std::unique_ptr<QTemporaryDir> root_;
};

}  // namespace actiontest

// A temporary Pelorin home with one mail profile ("개인 폴더" with its default
// folders), opened through the mail client's object model, with the engine's
// name space pointed at it and the mail-access library logged on to it.
// For the window tests of the add-in (Qt Test).
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PelorinCommon/native_exports.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "mailclient/model/application.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/paths.h"

namespace formtest {

using ItemPtr = std::shared_ptr<mailclient::model::Item>;

class FormProfile {
public:
    FormProfile() {
        const std::filesystem::path root = dir_.path().toStdString();
        setenv("PELORIN_HOME", (root / "home").c_str(), 1);
        platform::paths::setHome(root / "home");
        mailclient::store::createDefaultProfile(root / "mail",
                                                mailclient::store::kDefaultStoreName);
        setenv("PELORIN_MAIL_PROFILE", (root / "mail").c_str(), 1);
        logOffMailAccess();
        app_ = mailclient::model::Application::create(root / "mail");
        engine::OutlookNameSpace = app_->GetNamespace(QStringLiteral("MAPI"));
        inbox_ = engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderInbox);
    }
    ~FormProfile() {
        logOffMailAccess();
        engine::OutlookNameSpace.reset();
        inbox_.reset();
        app_.reset();
        unsetenv("PELORIN_MAIL_PROFILE");
    }
    FormProfile(const FormProfile&) = delete;
    FormProfile& operator=(const FormProfile&) = delete;

    // Puts a message into the folder (the Inbox when none is given) and
    // returns its item.
    ItemPtr deliver(const std::string& bytes,
                    std::shared_ptr<mailclient::model::MAPIFolder> folder = nullptr) {
        if (!folder) folder = inbox_;
        auto info = app_->session().profile().addMessage(folder->entryId(), bytes, false);
        return engine::OutlookNameSpace->GetItemFromID(QString::fromStdString(info.entryId));
    }

    std::filesystem::path home() const {
        return std::filesystem::path(dir_.path().toStdString()) / "home";
    }
    mailclient::model::Application& application() { return *app_; }

    static std::string message(const std::string& subject,
                               const std::string& from = "Kim <kim@example.com>",
                               const std::string& body = "Hello there.\n",
                               const std::string& extraHeaders = "") {
        static int serial = 0;
        return "From: " + from + "\nTo: Lee <lee@example.org>\nSubject: " + subject +
               "\nMessage-ID: <" + std::to_string(++serial) + "@example.com>\n" + extraHeaders +
               "\n" + body;
    }

private:
    // The mail-access library keeps its log-on: the next reader logs on to
    // the profile named by PELORIN_MAIL_PROFILE.
    static void logOffMailAccess() {
        try {
            native::OutlookLogoff();
        } catch (const std::exception&) {
        }
    }

    QTemporaryDir dir_;
    std::shared_ptr<mailclient::model::Application> app_;
    std::shared_ptr<mailclient::model::MAPIFolder> inbox_;
};

}  // namespace formtest

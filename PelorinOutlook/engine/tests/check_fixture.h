// A temporary mail profile with the spam folders, empty lists and known
// settings, for the tests of the message reader and the check of a mail.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/settings_start_values.h"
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
#include "platform/testing/test_application.h"

namespace engine::testing {

namespace model = mailclient::model;
namespace store = mailclient::store;

inline QCoreApplication& qtApp() {
    return testsupport::TestCoreApplication();
}

// Ends the mail-access library's log-on, so that the next message it opens
// logs on to the profile named by PELORIN_MAIL_PROFILE.
inline void logOffMailAccess() {
    if (platform::HMODULE module = platform::LoadLibraryA("PelorinMapi"))
        if (auto logoff =
                reinterpret_cast<void (*)()>(platform::GetProcAddress(module, "OutlookLogoff")))
            logoff();
}

// The settings the check reads, at the values the tests start from: the
// stored defaults, with every special content rule off.
inline void resetCheckSettings() {
    RestoreSettingsStartValues();
    // The checks start with the two language rules off.
    Option_SFilter_Japanese = Option_SFilter_Chinese = vb::False;
}

// A message with the given headers (one "Name: value" per line, LF ends) and body.
inline std::string message(const std::string& headers, const std::string& body = "Hello.\n") {
    return "Received: from mx.example.com (mx.example.com [10.0.0.1]) by here\n"
           "Date: Tue, 3 Mar 2026 09:59:00 +0900\n" +
           headers + "\n" + body;
}

struct Outcome {
    bool spam = false;
    QString filterName;
    QString comment;
    QString folder;  // where the mail is after the check
};

class CheckFixture : public ::testing::Test {
public:
    void SetUp() override {
        qtApp();
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("pelorin-engine-" + std::to_string(random()) + std::to_string(random()));
        profileDir_ = root_ / "profile";
        std::filesystem::create_directories(profileDir_);
        setenv("PELORIN_HOME", (root_ / "home").c_str(), 1);
        platform::paths::setHome(root_ / "home");
        setenv("PELORIN_MAIL_PROFILE", profileDir_.c_str(), 1);
        store::createDefaultProfile(profileDir_, store::kDefaultStoreName);
        logOffMailAccess();

        app = model::Application::create(profileDir_);
        ns = app->GetNamespace(QStringLiteral("MAPI"));
        OutlookNameSpace = ns;
        inbox = ns->GetDefaultFolder(model::olFolderInbox);
        auto top = std::dynamic_pointer_cast<model::MAPIFolder>(inbox->Parent());
        DefaultSpamFolder = top->Folders()->Add(kDefaultSpamFolderName);
        AdvSpamFolder = top->Folders()->Add(kAdvSpamFolderName);
        AdultSpamFolder = top->Folders()->Add(kAdultSpamFolderName);
        VirusSpamFolder = top->Folders()->Add(kVirusSpamFolderName);

        resetCheckSettings();
        emails.InitPelorinEmail(QString::fromStdString((root_ / "email.dat").string()));
        black.InitPelorinEmail(QString::fromStdString((root_ / "black.dat").string()));
        rules.InitPelorinFilter(QString::fromStdString((root_ / "filter.dat").string()));
        online.InitPelorinFilter(QString::fromStdString((root_ / "online.dat").string()));
        UserEmailList = &emails;
        OnlineBlackList = &black;
        UserFilterList = &rules;
        OnlineFilterList = &online;
        sink_.emplace([this](const FilterResultRow& row) { rows.push_back(row); });
    }

    void TearDown() override {
        sink_.reset();
        UserEmailList = OnlineBlackList = nullptr;
        UserFilterList = OnlineFilterList = nullptr;
        DefaultSpamFolder = AdvSpamFolder = AdultSpamFolder = VirusSpamFolder = nullptr;
        OutlookNameSpace = nullptr;
        inbox = nullptr;
        ns = nullptr;
        app = nullptr;
        logOffMailAccess();
        unsetenv("PELORIN_MAIL_PROFILE");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::shared_ptr<model::Item> deliver(const std::string& bytes) {
        auto info = app->session().profile().addMessage(inbox->entryId(), bytes, false);
        return ns->GetItemFromID(QString::fromStdString(info.entryId));
    }

    // Delivers the message to the Inbox and checks it.
    Outcome check(const std::string& bytes, bool isNewMail = true) {
        auto item = deliver(bytes);
        Outcome out;
        PLMapiMessage reader;
        EXPECT_TRUE(reader.GetMailInfo(item));
        const size_t before = rows.size();
        out.spam = CheckMail(reader, isNewMail);
        reader.ReleaseMailInfo();
        if (rows.size() > before) {
            out.filterName = rows.back().filterName;
            out.comment = rows.back().comment;
        }
        if (auto parent = std::dynamic_pointer_cast<model::MAPIFolder>(item->Parent()))
            out.folder = parent->Name();
        return out;
    }

    // Adds a one-part rule; its position in the list.
    int16_t addRule(PelorinFilter& list, uint8_t kind, const QString& property, uint8_t condition,
                    const QString& word, uint8_t grade = 0, const QString& folder = {},
                    const QString& comment = {}) {
        return list.AddFilterData(kind, grade, property, word, condition, {}, {}, 0, 0, folder,
                                  comment, vb::False, vb::True, vb::False, 0);
    }

    std::shared_ptr<model::Application> app;
    std::shared_ptr<model::NameSpace> ns;
    std::shared_ptr<model::MAPIFolder> inbox;
    PelorinEmail emails, black;
    PelorinFilter rules, online;
    std::vector<FilterResultRow> rows;

private:
    std::optional<FilterResultSinkScope> sink_;
    std::filesystem::path root_;
    std::filesystem::path profileDir_;
};

}  // namespace engine::testing

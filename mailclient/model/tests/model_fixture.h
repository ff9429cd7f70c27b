// The fixture of the object-model tests: a fresh profile with the default
// folders, an application on it and services whose answers a test sets.
#pragma once

#include "mailclient/model/application.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_services.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/paths.h"
#include "platform/testing/test_application.h"
#include "platform/vb/vb.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>

namespace mailclient::testing {

using namespace mailclient::model;
namespace store = mailclient::store;

inline QCoreApplication& qtApp() {
    return testsupport::TestCoreApplication();
}

class PictureServices : public model::ModelServices {
public:
    QVariant picture;
    // Weak: the session owns these services and a folder owns its session,
    // so a strong answer would keep the session alive for good.
    std::weak_ptr<MAPIFolder> picked;
    QVariant clipboardPicture() override { return picture; }
    std::shared_ptr<MAPIFolder> pickFolder(NameSpace&) override { return picked.lock(); }
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        platform::paths::setHome(temp.path() / "home");
        store::createDefaultProfile(temp.path() / "mail", store::kDefaultStoreName);
        services = std::make_shared<PictureServices>();
        app = Application::create(temp.path() / "mail", services);
        ns = app->GetNamespace("MAPI");
        inbox = ns->GetDefaultFolder(olFolderInbox);
    }
    std::shared_ptr<Item> deliver(const std::shared_ptr<MAPIFolder>& folder,
                                  const std::string& bytes, bool seen = false) {
        auto info = app->session().profile().addMessage(folder->entryId(), bytes, seen);
        return ns->GetItemFromID(QString::fromStdString(info.entryId));
    }
    TempDir temp;
    std::shared_ptr<PictureServices> services;
    std::shared_ptr<Application> app;
    std::shared_ptr<NameSpace> ns;
    std::shared_ptr<MAPIFolder> inbox;
};

inline int errorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace mailclient::testing

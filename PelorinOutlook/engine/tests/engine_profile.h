// A temporary Pelorin home with one mail profile ("개인 폴더" with the default
// folders), opened through the mail client's object model, and the engine's
// module state pointed at it. Shared by the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <QCoreApplication>
#include <QFile>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "mailclient/model/application.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/paths.h"
#include "platform/testing/test_application.h"

namespace enginetest {

namespace fs = std::filesystem;
using mailclient::model::Item;
using mailclient::model::MAPIFolder;
using ItemPtr = std::shared_ptr<Item>;
using FolderPtr = std::shared_ptr<MAPIFolder>;

inline void ensureQtApplication() {
    testsupport::TestCoreApplication();
}

// Runs /usr/bin/python3 with a script and one argument; returns the exit
// code and what it printed.
inline int runPython(const std::string& script, const std::string& argument, std::string* output) {
    // A random number in the file name keeps parallel runs apart. A file that already has that
    // name is overwritten, because std::ofstream truncates it.
    const fs::path scriptPath =
        fs::temp_directory_path() /
        ("pelorin-engine-" + std::to_string(std::random_device{}()) + ".py");
    std::ofstream(scriptPath) << script;
    // The script path and the argument are each wrapped in single quotes for the shell. "2>&1"
    // merges the script's error output into the text read back, so a Python traceback reaches
    // *output.
    const std::string command =
        "/usr/bin/python3 '" + scriptPath.string() + "' '" + argument + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::string text;
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe)) text += buffer.data();
    // pclose returns a wait status rather than the exit code, and -1 stands in when the pipe never
    // opened. The script file is removed in either case.
    const int status = pipe ? pclose(pipe) : -1;
    fs::remove(scriptPath);
    if (output) *output = text;
    // A script that ends with sys.exit(3) yields 3. A script killed by a signal, or a pipe that
    // never opened, yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the whole file in binary mode, so CR LF pairs and CP949 bytes come back unchanged. A
// missing file gives an empty string.
inline std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The random Message-ID keeps two messages with the same subject distinct. Headers end in LF only,
// and the blank line separates them from the body.
inline std::string simpleMessage(const std::string& subject,
                                 const std::string& from = "Kim <kim@example.com>") {
    return "From: " + from + "\nTo: lee@example.org\nSubject: " + subject + "\nMessage-ID: <" +
           std::to_string(std::random_device{}()) + "@example.com>\n\nHello there.\n";
}

// Each test gets a fresh directory, profile, application and engine globals in SetUp. TearDown
// clears the globals and deletes the directory, so no state crosses tests through the folders.
class EngineProfile : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        std::random_device random;
        // Two random numbers are concatenated to make a clash between runs unlikely.
        dir_ = fs::temp_directory_path() /
               ("pelorin-engineb-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(dir_);
        // The platform home is pointed into the temporary directory before the profile is created
        // or any option is read. Settings and spam-folder files then land there and not in the
        // user's home.
        platform::paths::setHome(dir_ / "home");
        mailclient::store::createDefaultProfile(dir_ / "mail",
                                                mailclient::store::kDefaultStoreName);
        app_ = mailclient::model::Application::create(dir_ / "mail");
        // The engine globals are cleared before new ones are assigned, so nothing from a previous
        // test survives if a step below throws.
        resetEngineState();
        engine::OutlookNameSpace = app_->GetNamespace(QStringLiteral("MAPI"));
        engine::InboxFolder =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderInbox);
        engine::DeletedItemsFolder =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderDeletedItems);
        // The root folder is derived from the Inbox, so the Inbox must be assigned first.
        engine::RootFolder = engine::GetRootFolder(engine::InboxFolder);
        // The options are loaded for the default client version. Settings tests call InitOptions
        // again with other version strings.
        engine::InitOptions(QString::fromLatin1(mailclient::model::kDefaultVersion));
    }

    // Engine pointers go first, then the application, then the directory. remove_all reports
    // through ec instead of throwing, so a leftover file cannot fail the test.
    void TearDown() override {
        resetEngineState();
        app_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // All eight module pointers are cleared, including the four spam folders that SetUp never sets
    // but tests may create.
    static void resetEngineState() {
        engine::OutlookNameSpace.reset();
        engine::InboxFolder.reset();
        engine::DeletedItemsFolder.reset();
        engine::RootFolder.reset();
        engine::DefaultSpamFolder.reset();
        engine::AdvSpamFolder.reset();
        engine::AdultSpamFolder.reset();
        engine::VirusSpamFolder.reset();
    }

    // The message is stored, then the folder's 1-based collection is searched from Count down to 1
    // for the entry id that addMessage returned. If it is not found, a non-fatal failure is
    // recorded and nullptr is returned, so callers may get null.
    ItemPtr deliver(const FolderPtr& folder, const std::string& bytes) {
        auto info = app_->session().profile().addMessage(folder->entryId(), bytes, false);
        auto items = folder->Items();
        for (int n = items->Count(); n >= 1; --n)
            if (items->Item(n)->entryId() == info.entryId) return items->Item(n);
        ADD_FAILURE() << "delivered message not found";
        return nullptr;
    }

    // Returns the path of the stored message file, so a test can read or change its raw bytes.
    fs::path messageFile(const ItemPtr& item) {
        return app_->session().profile().message(item->entryId()).path;
    }

    // Sub-folder names of a folder, in collection order.
    static QStringList subFolderNames(const FolderPtr& folder) {
        QStringList names;
        auto folders = folder->Folders();
        // Folder collections here are 1-based, so the loop runs from 1 through Count inclusive.
        for (int n = 1; n <= folders->Count(); ++n) names << folders->Item(n)->Name();
        return names;
    }

    fs::path dir_;
    std::shared_ptr<mailclient::model::Application> app_;
};

}  // namespace enginetest

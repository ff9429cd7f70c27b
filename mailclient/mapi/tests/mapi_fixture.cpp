/*
 * Shared test support for the library's tests. TempProfile makes a profile under a random
 * temporary directory, sends the library's environment variable and home there, and logs off and
 * on so that the library reads them again. Its destructor logs off, clears both variables and
 * deletes the directory. The helpers read texts and recipient walks through the exported calls,
 * and cp converts UTF-8 expectations to code page 949.
 */
#include "mapi_fixture.h"

#include "mailclient/model/store/store_error.h"
#include "pelorin_mapi.h"
#include "platform/core/codepage.h"

#include <cstdlib>
#include <random>

namespace mailclient::mapi::testing {

TempProfile::TempProfile() {
    std::random_device random;
    // Two random numbers in the name keep parallel runs apart.
    root_ = std::filesystem::temp_directory_path() /
            ("pelorin-mapi-" + std::to_string(random()) + std::to_string(random()));
    dir_ = root_ / "profile";
    std::filesystem::create_directories(dir_);
    // The default store is created before Profile opens the directory.
    store::createDefaultProfile(dir_, store::kDefaultStoreName);
    profile_ = std::make_unique<store::Profile>(dir_);
    setenv("PELORIN_MAIL_PROFILE", dir_.c_str(), 1);
    setenv("PELORIN_HOME", (root_ / "home").c_str(), 1);  // never the user's own registry
    OutlookLogoff();
    OutlookLogon();
}

TempProfile::~TempProfile() {
    // Logging off first releases the library's open messages before the files are removed.
    OutlookLogoff();
    profile_.reset();
    unsetenv("PELORIN_MAIL_PROFILE");
    unsetenv("PELORIN_HOME");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

std::string TempProfile::folderId(const std::string& name) {
    // Only the first store's direct subfolders are searched. A name that is not found throws
    // NotFound.
    store::FolderInfo top = profile_->stores().front();
    for (const store::FolderInfo& sub : profile_->subFolders(top.entryId))
        if (sub.name == name) return sub.entryId;
    throw store::StoreError(store::StoreErrorKind::NotFound, name);
}

std::string TempProfile::addMail(const std::string& bytes, const std::string& folder) {
    return profile_->addMessage(folderId(folder), bytes, false).entryId;
}

// The size includes the zero, and -1 means the text is missing. The copy is cut at the first zero,
// which drops the terminator.
std::optional<std::string> mailString(int32_t handle, int32_t stringId) {
    int32_t size = GetMailStringSize(handle, stringId);
    if (size < 0) return std::nullopt;
    std::string buffer(std::size_t(size), '\0');
    GetMailStringData(handle, stringId, buffer.data(), size);
    return buffer.substr(0, buffer.find('\0'));
}

std::vector<Walked> walkRecipients(int32_t handle, int32_t type) {
    std::vector<Walked> out;
    // It rewinds every type, then reads until GetNextRecipient returns anything other than 1.
    GotoFirstRecipients(handle);
    for (;;) {
        char email[PELORIN_MAPI_EMAIL_SIZE] = {};
        char name[PELORIN_MAPI_NAME_SIZE] = {};
        int32_t emailSize = sizeof email, nameSize = sizeof name;
        if (GetNextRecipient(handle, type, email, &emailSize, name, &nameSize) != 1) break;
        out.push_back({email, name});
        // Past 10000 entries the walk stops, so that a cursor that never finishes gives a finite
        // result.
        if (out.size() > 10000) break;  // a walk that never ends is a fault too
    }
    return out;
}

// The tests compare against this conversion because the library's texts are in code page 949.
std::string cp(const std::string& utf8) {
    return platform::codepage::utf8ToCp949(utf8);
}

}  // namespace mailclient::mapi::testing

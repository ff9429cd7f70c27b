// Temporary profiles for the library's tests, and reading texts the way the
// message reader does.
#pragma once

#include "mailclient/model/store/profile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mailclient::mapi::testing {

// A fresh profile with the default folders in a temporary directory, made the
// library's profile (PELORIN_MAIL_PROFILE) and logged on; removed at the end.
class TempProfile {
public:
    TempProfile();
    ~TempProfile();
    const std::filesystem::path& dir() const { return dir_; }
    store::Profile& profile() { return *profile_; }
    std::string folderId(const std::string& name);
    std::string addMail(const std::string& bytes, const std::string& folder = store::kInboxName);

private:
    std::filesystem::path root_;
    std::filesystem::path dir_;
    std::unique_ptr<store::Profile> profile_;
};

// A text by string id: size, then data, kept up to the first zero; nothing
// for a negative size.
std::optional<std::string> mailString(int32_t handle, int32_t stringId);

struct Walked {
    std::string email;
    std::string name;
};
// Every recipient of a type, from the first, with the callers' buffer sizes.
std::vector<Walked> walkRecipients(int32_t handle, int32_t type);

// UTF-8 to the system code page.
std::string cp(const std::string& utf8);

}  // namespace mailclient::mapi::testing

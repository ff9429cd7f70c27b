// Which profile the library opens at log-on.
#pragma once

#include <filesystem>

namespace mailclient::mapi {

// Environment variable naming the profile directory; it wins over the rest.
inline constexpr const char* kProfileEnvironment = "PELORIN_MAIL_PROFILE";
// Registry value (HKCU) naming the profile directory.
inline constexpr const char* kProfileKey = "Software\\Pelorin\\MailClient";
inline constexpr const char* kProfileValue = "Profile";

// The environment's profile, else the registry's, else the default profile.
std::filesystem::path profileDirectory();
// The same without creating anything: a home without a registry yet names
// its default profile.
std::filesystem::path profileLocation();

}  // namespace mailclient::mapi

// Where Pelorin keeps its files at run time.
//
// PELORIN_HOME (default ~/.local/share/pelorin, overridden by the environment
// or by a program's --home option) holds app/ (the installed deliverables and
// their data files), registry/ (the hive files) and mail/ (the default mail
// profile). Each folder is created on first use.
#pragma once

#include <filesystem>

namespace platform::paths {

std::filesystem::path home();
// Overrides the home for this process (a program's --home option).
void setHome(const std::filesystem::path& dir);

std::filesystem::path appDir();
std::filesystem::path registryDir();
std::filesystem::path mailDir();

// The same places without creating anything, for programs that must first
// tell whether a home is there at all.
std::filesystem::path homeLocation();
std::filesystem::path registryLocation();
std::filesystem::path mailLocation();

}  // namespace platform::paths

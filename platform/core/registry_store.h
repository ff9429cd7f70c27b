// The hive files on disk: locked reads and atomic, locked changes.
//
// Readers take a shared flock on "<hive>.lock" next to the hive file; a
// change takes it exclusively, re-reads the file, applies itself and writes a
// temporary file that is renamed over the hive, so concurrent processes and
// threads never lose each other's changes and never see half a file.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/core/registry_hive.h"

namespace platform::reg {

enum class Hive { CurrentUser, LocalMachine };

// "HKCU" or "HKLM".
const char* hiveName(Hive hive);
// <registryDir>/HKCU.reg or HKLM.reg, under the current PELORIN_HOME.
std::filesystem::path hivePath(Hive hive);

// True when this process may replace the hive file (for HKLM, the stand-in
// for administrator rights).
bool hiveWritable(Hive hive);

// Calls `use` with the hive as stored now, under a shared lock.
void readHive(Hive hive, const std::function<void(const Key& root)>& use);

// Calls `change` with the hive under an exclusive lock. When it returns
// ERROR_SUCCESS and sets `changed`, the hive is written back; a failing write
// turns into an error result.
LONG changeHive(Hive hive, const std::function<LONG(Key& root, bool& changed)>& change);

}  // namespace platform::reg

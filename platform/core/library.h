// Loading a library by name at first call, as the deliverables bind the native
// library and the mail-access library.
//
// A Windows-style name ("PelorinLibrary.dll", "PelorinMapi") is mapped to the
// shared-object name ("libPelorinLibrary.so", "libPelorinMapi.so"). The search
// follows the order the callers rely on: the current directory first (callers
// make the add-in's folder current before the first call), then the add-in's
// folder (paths::appDir()), then the folder of the module that holds this
// code, then the system's library path. Names with a slash are loaded as given.
#pragma once

#include <string>

namespace platform {

using HMODULE = void*;

std::string sharedObjectName(const std::string& name);
HMODULE LoadLibraryA(const char* name);
void* GetProcAddress(HMODULE module, const char* symbol);
void FreeLibrary(HMODULE module);

}  // namespace platform

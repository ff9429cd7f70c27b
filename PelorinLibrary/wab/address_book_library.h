// Which address-book library file to load.
#pragma once

#include <string>

namespace pelorin::wab {

// The default value of HKLM "Software\Microsoft\WAB\DLLPath" (at most 260
// bytes), or our own address-book library when it is missing or empty. A
// bare file name is looked for next to this library first, then on the
// library path; the result is ready for dlopen.
std::string addressBookLibraryPath();

// A registry value or default name turned into what dlopen should get.
std::string resolveLibraryName(const std::string& name);

}  // namespace pelorin::wab

// Small steps of writing files that several savers share.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Writes all `size` bytes to `fd`, going on after short writes and
// interruptions; false (with errno saying why) when a write fails or writes
// nothing.
bool WriteAll(int fd, const char* data, std::size_t size);

// The local time as "YYYYMMDD-HHMMSS", for the names of files kept aside.
std::string FileTimeStamp();

}  // namespace platform

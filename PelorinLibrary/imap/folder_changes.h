// How often this process has changed each folder: its message files, its
// index, or the folder tree above it. A session compares the count it saw at
// its last load with the current one to tell, without reading the folder
// again, whether its view is still current.
#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// The count for the folder at the directory (folder changes and tree
// changes together: it only ever grows).
uint64_t FolderChanges(const std::string& directory);
// Counts one change of the folder at the directory; returns the new count.
uint64_t NoteFolderChange(const std::string& directory);
// Counts a change of the folder tree (a folder created, renamed or removed),
// which may put another folder at any loaded folder's path.
void NoteFolderTreeChange();

}  // namespace pelorin

// File-system helpers of the mailbox store.
#pragma once

#include <string>
#include <vector>

namespace pelorin {

// root + name, where a first level spelled INBOX in any letter case names
// the existing directory of that spelling (the mailbox name INBOX is
// case-insensitive, the file system is not).
std::string FolderPath(const std::string& root, const std::string& folder);

bool IsDirectory(const std::string& path);
// Whether a level of the folder's path below the root is a symbolic link,
// which would lead the path out of the store.
bool LeadsThroughLink(const std::string& root, const std::string& folder);
bool FileExists(const std::string& path);

// Writes the bytes to a temporary file beside path, then renames it into
// place: a crash leaves the old file or the new one, never half of one.
bool ReplaceFile(const std::string& path, const std::string& bytes);

// Copies source to target through a temporary file renamed into place.
// With overwrite false, an existing target makes the copy fail.
bool CopyFileBytes(const std::string& source, const std::string& target, bool overwrite);

// Names of the regular files in dir matching "mesg????????.msg", in the
// order the directory gives them.
std::vector<std::string> ListMessageFiles(const std::string& dir);

// Hands out the next message file name of dir ("mesg%08ld.msg"): one above
// both the highest number among its files and the highest number ever handed
// out there, which "mesgnum.vsm" in dir keeps ("%08ld"). A name freed by a
// deletion is thus never given to another message, so a session that still
// lists the deleted message finds its file gone instead of reading, changing
// or deleting a newer mail. The files are listed only when the number file
// is missing or damaged or the name after it is taken, so that handing out
// a name does not cost more in a larger folder. Empty when the number cannot
// be recorded. Callers hold the store mutex.
std::string TakeMessageFileName(const std::string& dir);

// The file's first bytes up to and including the CR LF CR LF that ends its
// header (the whole file when there is none); false when it cannot be read.
// A header that has not ended within platform::kMailHeaderLimit bytes is cut
// to its whole lines within the limit.
bool ReadMessageHeader(const std::string& path, std::string* header);
// The same from an open file, read from its start whatever its position.
void ReadHeaderFrom(int fd, std::string* header);

// Removes what writers killed half-way left under the mailbox root: the
// receiving files of APPEND ("append.<pid>.<n>.temp") and the temporary
// index and message files of the folders ("<name>.tmp<pid>") whose process
// is gone, and the older shared "append.temp" once it is an hour old.
void RemoveStaleStoreFiles(const std::string& root);

// Sub-directory names of dir (not "." or ".."), in directory order.
std::vector<std::string> ListSubdirectories(const std::string& dir);

}  // namespace pelorin

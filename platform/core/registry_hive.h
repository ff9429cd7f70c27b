// The in-memory form of one registry hive and its text file format.
//
// A hive file is plain ASCII, one line per key header or value:
//
//   ; Pelorin registry hive HKCU, format 2
//   [Software\Pelorin20\Outlook]
//   "Option_Update_Check"="2026-12-12 %BF%C0%C8%C4 1:10:00"
//   "Count"=dword:0000001f
//   @="the default value"
//   "Blob"=hex(3):01,ff
//   ; end of hive
//
// A file whose first line carries ", format 2" is whole only with its end
// line, so a file cut at a line end is told from a short one. Files written
// before the end line (first line without the tag) are read as they are.
// Key paths separate names with "\"; names and texts are stored byte for
// byte, with '%', '"' and every byte outside printable ASCII written as %HH
// (so CP949 text survives exactly). A header creates its key and the keys
// above it; an empty leaf key gets a header of its own so it persists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/registry.h"

namespace platform::reg {

// Key and value names compare without regard to ASCII case, as on Windows.
// The second byte of a CP949 double-byte character is never folded.
int compareNames(std::string_view a, std::string_view b);
inline bool sameName(std::string_view a, std::string_view b) {
    return compareNames(a, b) == 0;
}

// Splits "A\B\C" into its names; empty names (doubled or outer "\") are dropped.
std::vector<std::string> splitPath(std::string_view path);

struct Value {
    std::string name;  // empty: the key's default value
    DWORD type = REG_NONE;
    std::string data;  // REG_SZ without its terminating NUL; REG_DWORD as 4 little-endian bytes
};

struct Key {
    std::string name;
    std::vector<Value> values;  // in the order they were first set
    std::vector<Key> subKeys;   // sorted by compareNames

    Key* findSubKey(std::string_view name);
    const Key* findSubKey(std::string_view name) const;
    // Returns the existing sub-key of that name or a new one.
    Key& subKey(std::string_view name, bool* created = nullptr);
    bool removeSubKey(std::string_view name);

    const Value* findValue(std::string_view name) const;
    void setValue(std::string_view name, DWORD type, std::string data);
    bool removeValue(std::string_view name);

    // The key at `path` below this one, or null.
    Key* find(const std::vector<std::string>& path);
    const Key* find(const std::vector<std::string>& path) const;
};

std::string serialize(const Key& root, std::string_view hiveName);

// What a parse found wrong with a hive file.
struct ParseReport {
    int unreadableLines = 0;  // lines whose setting was lost
    int firstBadLine = 0;     // 1-based; 0 when every line was read
    std::string firstReason;
    // Key paths (as stored) under which lines could not be read, each once,
    // in file order; "" stands for a key whose own header was unreadable.
    std::vector<std::string> damagedKeys;
    // The file ends inside its structure: in the middle of a line, before
    // its end line, or it is empty.
    bool cut = false;
    std::string lastKey;  // the path of the last key header read
    bool whole() const { return unreadableLines == 0 && !cut; }
};
// Reads every whole line that can be read into `root` (values after an
// unreadable key header are skipped up to the next header: their key is not
// known). Returns report.whole().
bool parse(std::string_view text, Key& root, ParseReport& report);

}  // namespace platform::reg

/*
 * Tests the registry emulation through Win32-style calls and the registry:: helpers, using hive
 * files in a fresh temporary PELORIN_HOME for each test. The fixture creates the directory and
 * points the variable at it before each test, then unsets it and deletes the tree afterward, so
 * files such as HKCU.reg never carry over between tests. The tests cover byte-exact round trips
 * with an ASCII-only file format, query buffer rules, concurrent writers, killed writers, corrupt
 * hives, enumeration, deletion, access rights and a changed home.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/core/registry.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The one key path every test uses; one test reopens it with different letter case to show that
// key lookup ignores case.
const char* kKey = "Software\\Pelorin20\\Outlook";

// Reads the whole file in binary mode so the tests can check hive text and set-aside corrupt
// copies byte for byte.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test gets its own PELORIN_HOME, as programs started with another home do.
class Registry : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in the writable array with a unique name and creates the
    // directory. Setting PELORIN_HOME with overwrite 1 sends every registry call in the test
    // there.
    void SetUp() override {
        char tmpl[] = "/tmp/pelorin-registry-XXXXXX";
        home_ = ::mkdtemp(tmpl);
        ::setenv("PELORIN_HOME", home_.c_str(), 1);
    }
    // Uses the error_code overload so a failed removal does not throw out of teardown.
    void TearDown() override {
        ::unsetenv("PELORIN_HOME");
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    // Each root has its own hive file in the registry subfolder of the home, for example HKCU.reg
    // or HKLM.reg.
    fs::path hiveFile(const char* name) const { return home_ / "registry" / name; }

    // Records a failure with EXPECT, not ASSERT, because ASSERT cannot be used in a function that
    // returns a value. The handle stays 0 if the call did not set it, and the caller must close
    // it.
    HKEY create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // The size counts the terminating NUL, so "z" is stored as 2 bytes. EnumeratesKeysAndValues
    // checks that number.
    static LONG setString(HKEY key, const char* name, const std::string& value) {
        return RegSetValueExA(key, name, 0, REG_SZ,
                              reinterpret_cast<const unsigned char*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
    }

    fs::path home_;
};

TEST_F(Registry, ValuesRoundTripByteForByte) {
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    // REG_SZ cases get their NUL added to the stored size and expect it back. The cases cover
    // CP949 text, control and high bytes, an empty string, the default value with an empty name, a
    // DWORD and a type-3 blob that holds a NUL.
    const std::vector<Case> cases = {
        {"Korean", REG_SZ, codepage::utf8ToCp949("똠방각하 펠로린 스팸 필터")},
        {"Awkward", REG_SZ, std::string("quote\" percent% 100%25 tab\t cr\r nl\n end\x7f\xff")},
        {"Empty", REG_SZ, ""},
        {"", REG_SZ, "the default value"},
        {"Count", REG_DWORD, std::string("\x1f\x00\x00\x80", 4)},
        {"Blob", 3, std::string("\x00\x01\xfe", 3)},
    };
    HKEY key = create(HKEY_CURRENT_USER, kKey);
    for (const Case& c : cases) {
        // The bool (c.type == REG_SZ) adds 1 only for strings, so "Empty" is stored as a single
        // NUL byte.
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type,
                                 reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                 static_cast<DWORD>(c.bytes.size() + (c.type == REG_SZ))),
                  ERROR_SUCCESS)
            << c.name;
    }
    RegCloseKey(key);

    // The file stays plain ASCII text, whatever the values hold.
    for (unsigned char ch : readAll(hiveFile("HKCU.reg"))) {
        // Only newline and 0x20 through 0x7e may appear in the file, so the writer must escape
        // tabs, CR, quotes and every high byte, including the CP949 text.
        ASSERT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << int(ch);
    }
    // Opening the key with different letter case must reach the same key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\pelorin20\\OUTLOOK", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    for (const Case& c : cases) {
        unsigned char buf[256];
        DWORD size = sizeof buf, type = 0;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, buf, &size), ERROR_SUCCESS)
            << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        std::string expected = c.bytes + (c.type == REG_SZ ? std::string(1, '\0') : "");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), expected) << c.name;
    }
    // Value names are case-insensitive too; the default value has a null or empty name.
    EXPECT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, "korean"), cases[0].bytes);
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The stored bytes 1f 00 00 80, read little-endian, give 0x8000001f.
    EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, kKey, "Count"), 0x8000001fu);
    RegCloseKey(key);
}

TEST_F(Registry, QueryFollowsTheBufferRules) {
    const std::string text(200, 'x');  // 201 bytes with its NUL
    ASSERT_TRUE(registry::writeString(HKEY_CURRENT_USER, kKey, "Long", text));
    ASSERT_TRUE(registry::writeDword(HKEY_CURRENT_USER, kKey, "Number", 7));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);

    struct Case {
        const char* name;
        bool withBuffer;
        DWORD size;
        LONG rc;
        DWORD sizeAfter;
    };
    // On success or ERROR_MORE_DATA, size becomes the full stored size: 201 for the string and 4
    // for the DWORD. With no buffer, the call only reports the size. For a missing value, size
    // stays at the 500 passed in.
    const Case cases[] = {
        {"Long", false, 0, ERROR_SUCCESS, 201},     // size query
        {"Long", true, 200, ERROR_MORE_DATA, 201},  // one byte short
        {"Long", true, 201, ERROR_SUCCESS, 201},    // exact fit
        {"Long", true, 500, ERROR_SUCCESS, 201},    // room to spare
        {"Number", true, 3, ERROR_MORE_DATA, 4},
        {"Number", true, 4, ERROR_SUCCESS, 4},
        {"Missing", true, 500, ERROR_FILE_NOT_FOUND, 500},
    };
    for (const Case& c : cases) {
        // The buffer is filled with 0xAA so that any write beyond the given size shows up.
        std::vector<unsigned char> buf(600, 0xAA);
        DWORD size = c.size;
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr,
                                   c.withBuffer ? buf.data() : nullptr, &size),
                  c.rc)
            << c.name << " " << c.size;
        EXPECT_EQ(size, c.sizeAfter) << c.name << " " << c.size;
        // For the 200-byte case, buf[200] must still be 0xAA, so a refused query writes nothing
        // past the buffer.
        if (c.rc == ERROR_MORE_DATA) EXPECT_EQ(buf[c.size], 0xAA) << "wrote past the buffer";
    }
    unsigned char buf[4];
    // A data buffer with no size pointer is refused instead of being written with no known limit.
    EXPECT_EQ(RegQueryValueExA(key, "Long", nullptr, nullptr, buf, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

// Two forked children each write 150 strings, split between two threads by parity, then overwrite
// one DWORD named by their prefix 150 times. The parent then expects all 300 strings and the last
// DWORD value, 149, for each prefix.
TEST_F(Registry, TwoProcessesWritingOneKeyLoseNothing) {
    constexpr int kWrites = 150;
    std::vector<pid_t> children;
    for (const char* prefix : {"A", "B"}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child branch ends in _exit, so it never returns into the test runner. Its exit
        // status is 1 if any write failed.
        if (pid == 0) {
            // Two threads per process: the lock serialises threads as well.
            std::atomic<int> failures = 0;
            // Starting from first and stepping by 2, thread 0 writes A0, A2 and so on, and thread
            // 1 writes A1, A3 and so on. The counter is atomic because both threads add to it.
            auto writer = [&](int first) {
                for (int i = first; i < kWrites; i += 2) {
                    std::string n = std::string(prefix) + std::to_string(i);
                    failures += !registry::writeString(HKEY_CURRENT_USER, kKey, n, "value " + n);
                }
            };
            std::thread even(writer, 0), odd(writer, 1);
            even.join();
            odd.join();
            for (int i = 0; i < kWrites; ++i) {
                failures += !registry::writeDword(HKEY_CURRENT_USER, kKey, prefix, i);
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kWrites; ++i) {
            std::string n = std::string(prefix) + std::to_string(i);
            EXPECT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, n), "value " + n);
        }
        // Each process writes 0 to 149 in order to its own value, so only the final write, 149,
        // may remain.
        EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, kKey, prefix), DWORD(kWrites - 1));
    }
}

// A writer killed in the middle of writing leaves its temporary file; the
// next write removes it, and the hive always reads whole.
TEST_F(Registry, TemporaryFilesOfKilledWritersAreRemoved) {
    // A 300000-byte value makes each rewrite of the hive long, which makes it more likely that a
    // SIGKILL lands in the middle of writing.
    const std::string big(300000, 'v');
    ASSERT_TRUE(registry::writeString(HKEY_CURRENT_USER, kKey, "Big", big));
    for (int round = 0; round < 250; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child writes until it is killed. The parent sleeps 500 + (round*7919)%8000
            // microseconds before the kill, for example 8419 in round 1 and 8338 in round 2, so
            // kills land at varying points.
            for (int i = 0;; ++i) registry::writeDword(HKEY_CURRENT_USER, kKey, "Count", i);
        }
        ::usleep(static_cast<useconds_t>(500 + (round * 7919) % 8000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // This write must succeed after each kill, and it is the step expected to remove the dead
        // writer's temporary file.
        ASSERT_TRUE(registry::writeDword(HKEY_CURRENT_USER, kKey, "Round", DWORD(round)));
        ASSERT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, "Big"), big) << round;
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(home_ / "registry"))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        // Only the hive and its lock file may remain. The lock file persists, and any temporary
        // file must be gone.
        ASSERT_EQ(files, (std::vector<std::string>{"HKCU.reg", "HKCU.reg.lock"})) << round;
    }
}

TEST_F(Registry, CorruptHiveIsKeptAsideAndReported) {
    ASSERT_TRUE(registry::writeString(HKEY_CURRENT_USER, kKey, "Before", "1"));
    const fs::path hive = hiveFile("HKCU.reg");
    // The first text has an unclosed bracket; the second has a value with an invalid %zz escape.
    const std::vector<std::string> garbage = {"[Software\nnot a registry line\n",
                                              "[Software]\n\"Bad\"=%zz\n"};
    for (const std::string& text : garbage) {
        std::ofstream(hive, std::ios::binary | std::ios::trunc) << text;
        testing::internal::CaptureStderr();
        // A corrupt hive is read as empty, so even the earlier "Before" value is no longer found.
        EXPECT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, "Before"), std::nullopt);
        std::string report = testing::internal::GetCapturedStderr();
        // The stderr report must name the hive path and the .corrupt- copy it was moved to.
        EXPECT_NE(report.find(hive.string()), std::string::npos) << report;
        EXPECT_NE(report.find(".corrupt-"), std::string::npos) << report;
        // The program goes on with an empty hive that takes new values.
        EXPECT_TRUE(registry::writeString(HKEY_CURRENT_USER, kKey, "After", "2"));
        EXPECT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, "After"), "2");
    }
    // Both corrupt files are kept, neither overwritten by the other.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(hive.parent_path())) {
        if (entry.path().filename().string().starts_with("HKCU.reg.corrupt-")) {
            kept.push_back(readAll(entry.path()));
        }
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = garbage;
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted because directory order is unspecified. Finding both texts shows that
    // the second set-aside got its own name.
    EXPECT_EQ(kept, expected);
}

TEST_F(Registry, EnumeratesKeysAndValues) {
    // "gamma\\inner" also creates gamma, but only gamma is a direct child of kKey.
    for (const char* sub : {"beta", "Alpha", "gamma\\inner"})
        RegCloseKey(create(HKEY_CURRENT_USER, (std::string(kKey) + "\\" + sub).c_str()));
    HKEY key = create(HKEY_CURRENT_USER, kKey);
    setString(key, "Zeta", "z");
    setString(key, "alpha", "a");
    // Two Korean names whose second bytes differ only as ASCII letters stay two keys.
    const std::string upper("\xb0\x41"), lower("\xb0\x61");
    RegCloseKey(create(key, upper.c_str()));
    RegCloseKey(create(key, lower.c_str()));

    std::vector<std::string> keys;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        LONG rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        // The returned size leaves out the NUL.
        EXPECT_EQ(size, std::strlen(name));
        keys.push_back(name);
    }
    // The expected key order is plain byte order of the names, not the order of creation.
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma", upper, lower}));

    std::vector<std::string> values;
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name, type = 0, dataSize = 0;
        LONG rc = RegEnumValueA(key, i, name, &size, nullptr, &type, nullptr, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(dataSize, 2u);
        values.push_back(name);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"Zeta", "alpha"}));

    DWORD small = 5;  // "Alpha" needs 6 with its NUL
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &small, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(Registry, DeletesValuesAndLeafKeys) {
    HKEY key = create(HKEY_CURRENT_USER, kKey);
    RegCloseKey(create(key, "Leaf"));
    HKEY parentOfChild = create(key, "Parent\\Child");
    setString(key, "Value", "v");

    // Value names ignore case, so "value" deletes "Value".
    EXPECT_EQ(RegDeleteValueA(key, "value"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Value"), ERROR_FILE_NOT_FOUND);
    // Parent still has Child, so deleting it is refused.
    EXPECT_EQ(RegDeleteKeyA(key, "Parent"), ERROR_ACCESS_DENIED);  // has a sub-key
    EXPECT_EQ(RegDeleteKeyA(key, "LEAF"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key, "Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key, "Parent\\Child"), ERROR_SUCCESS);
    // An empty sub-key name is refused rather than treated as the key itself.
    EXPECT_EQ(RegDeleteKeyA(key, ""), ERROR_INVALID_PARAMETER);

    // A handle to a deleted key no longer reaches a key.
    EXPECT_EQ(setString(parentOfChild, "X", "x"), ERROR_KEY_DELETED);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExA(key, "Leaf", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    RegCloseKey(parentOfChild);
    RegCloseKey(key);
    // Closing the same handle a second time is reported as invalid.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ReadOnlyHandlesRefuseChanges) {
    RegCloseKey(create(HKEY_CURRENT_USER, kKey));
    ASSERT_TRUE(registry::writeString(HKEY_CURRENT_USER, kKey, "Kept", "k"));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    const unsigned char dword[4] = {1, 0, 0, 0};
    HKEY sub;
    // Every change through a KEY_READ handle is refused, and the read below shows that "Kept" is
    // untouched.
    EXPECT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, dword, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "Kept"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(key, "Sub"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, "Kept"), "k");
    RegCloseKey(key);
}

// Runs `body` as a process that may not write the registry folder; returns
// its exit code. As root that is a child that gives up root.
int runWithoutWriteRights(const fs::path& dir, int (*body)()) {
    // As root, the child sets the group before the user, because once root is given up the group
    // can no longer change; it exits with 90 if that fails. Otherwise the child removes write bits
    // from dir. The parent restores 0755 so teardown can delete the folder, and reports 99 if the
    // child did not exit normally.
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        } else {
            ::chmod(dir.c_str(), 0555);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(dir.c_str(), 0755);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// The hive is set to 0644 and the folders to 0755, so the unprivileged child can read but not
// write. Each failed check returns its own code from 1 to 5. KEY_ALL_ACCESS fails at open while
// KEY_READ succeeds.
TEST_F(Registry, MachineHiveNeedsWriteRightsOnItsFile) {
    ASSERT_TRUE(registry::writeString(HKEY_LOCAL_MACHINE, kKey, "InstallDir", "/opt/pelorin"));
    fs::path dir = hiveFile("HKLM.reg").parent_path();
    ::chmod(hiveFile("HKLM.reg").c_str(), 0644);
    ::chmod(dir.c_str(), 0755);
    ::chmod(home_.c_str(), 0755);
    // A lambda with no captures converts to the int(*)() that runWithoutWriteRights takes.
    int rc = runWithoutWriteRights(dir, [] {
        HKEY key;
        if (registry::readString(HKEY_LOCAL_MACHINE, kKey, "InstallDir") != "/opt/pelorin")
            return 1;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_ACCESS_DENIED)
            return 2;
        if (registry::writeString(HKEY_LOCAL_MACHINE, kKey, "InstallDir", "/tmp")) return 3;
        const unsigned char d[4] = {};
        if (RegSetValueExA(HKEY_LOCAL_MACHINE, "X", 0, REG_DWORD, d, 4) != ERROR_ACCESS_DENIED)
            return 4;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 5;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(registry::readString(HKEY_LOCAL_MACHINE, kKey, "InstallDir"), "/opt/pelorin");
}

TEST_F(Registry, FollowsAChangedHome) {
    ASSERT_TRUE(registry::writeString(HKEY_CURRENT_USER, kKey, "Where", "first"));
    char tmpl[] = "/tmp/pelorin-registry-XXXXXX";
    fs::path other = ::mkdtemp(tmpl);
    ::setenv("PELORIN_HOME", other.c_str(), 1);
    // The home is looked up on each call, not cached, so the empty new home has no "Where" value,
    // and switching back finds it again.
    EXPECT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, "Where"), std::nullopt);
    ::setenv("PELORIN_HOME", home_.c_str(), 1);
    EXPECT_EQ(registry::readString(HKEY_CURRENT_USER, kKey, "Where"), "first");
    fs::remove_all(other);
}

}  // namespace

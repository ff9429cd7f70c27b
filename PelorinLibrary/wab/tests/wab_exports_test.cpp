/*
 * Drives the four address-book exports against vCard files written into a per-test temporary
 * folder, whose path is put in addressBookFileName before loading. walk reproduces the callers'
 * loop and 80-byte truncation, so the expectations show what such a caller sees for each table
 * row, rows without an address included. Other tests cover the strncpy-like copy, calls out of
 * order, a missing book, readers over unusable libraries, and the choice made by the DLLPath
 * value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/wab/address_book_library.h"
#include "PelorinLibrary/wab/wab_reader.h"
#include "PelorinLibrary/wab/wab_state.h"
#include "platform/core/registry.h"

namespace {

namespace fs = std::filesystem;

// Longer than 80 bytes, so walk and an 80-byte GetWabEmail see only its first 80 bytes while the
// returned length is the full size.
const std::string kLongAddress =
    "a.very.long.mailbox.name.that.keeps.going.and.going@mail.department.example-company.co.kr";

// vCard 3.0 as a desktop address book exports it: a contact with two
// addresses, a group between two contacts, a folded long address and a
// contact without any address.
const std::string kVCard30 =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:홍;길동;;;\r\nFN:홍길동\r\n"
    "EMAIL;TYPE=INTERNET;TYPE=HOME:home@example.kr\r\n"
    "EMAIL;TYPE=INTERNET;TYPE=WORK;TYPE=pref:gildong@example.kr\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nX-ADDRESSBOOKSERVER-KIND:group\r\nFN:동호회\r\n"
    "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:0001\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:김철수\r\nEMAIL;TYPE=INTERNET:a.very.long.mailbox.name.that."
    "\r\n"
    " keeps.going.and.going@mail.department.example-company.co.kr\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:전화만\r\nTEL;TYPE=CELL:010-1234-5678\r\nEND:VCARD\r\n";

// vCard 4.0: preference by PREF, a group by KIND, an address in Hangul.
const std::string kVCard40 =
    "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:가족\nMEMBER:urn:uuid:0002\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:4.0\nFN:이영희\nEMAIL;PREF=2:second@example.kr\n"
    "EMAIL;PREF=1:younghee@example.kr\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:4.0\nFN:한글\nEMAIL:홍길동@예시.kr\nEND:VCARD\n";

// Walks the address book as every caller does, with an 80-byte buffer;
// "" stands for a row whose GetWabEmail gave 0.
std::vector<std::string> walk() {
    std::vector<std::string> seen;
    if (LoadWabContent() != 1) return {"<load failed>"};
    while (MoveNextEmail() == 1) {
        char buffer[80];
        int32_t n = GetWabEmail(buffer, sizeof buffer);
        // n is the full address length and can exceed the buffer, so only min(n, 80) bytes are
        // kept; a 0 gives an empty string.
        seen.emplace_back(buffer, std::min<size_t>(n, sizeof buffer));
        // Stops after 101 rows so a cursor that never ends fails the test instead of hanging it.
        if (seen.size() > 100) break;
    }
    ClearWabContent();
    return seen;
}

class WabExports : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep the folders of concurrent or successive tests apart;
        // remove_all clears leftovers of an earlier run.
        dir_ = fs::temp_directory_path() /
               ("wab-exports-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("PELORIN_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        ClearWabContent();
        pelorin::wab::addressBookFileName().clear();
        fs::remove_all(dir_);
    }
    void useBook(const std::string& text) {
        std::ofstream((dir_ / "book.vcf"), std::ios::binary) << text;
        pelorin::wab::addressBookFileName() = (dir_ / "book.vcf").string();
    }
    fs::path dir_;
};

TEST_F(WabExports, CursorWalkGivesEachMailUsersAddressInTableOrder) {
    // kVCard30 gives four rows: the contact with its TYPE=pref address, the group, the long
    // address cut to 80 bytes, and the phone-only contact. kVCard40 gives the group, the PREF=1
    // address and the Hangul address.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {kVCard30, {"gildong@example.kr", "", kLongAddress.substr(0, 80), ""}},
        // The address in Hangul is handed out in code page 949.
        {kVCard40, {"", "younghee@example.kr", "\xC8\xAB\xB1\xE6\xB5\xBF@\xBF\xB9\xBD\xC3.kr"}},
    };
    for (const auto& [book, expected] : cases) {
        useBook(book);
        EXPECT_EQ(walk(), expected);
        // Each LoadWabContent builds a fresh reader, so a second walk sees the same rows from the
        // start.
        EXPECT_EQ(walk(), expected) << "a second walk starts over";
    }
}

TEST_F(WabExports, GetWabEmailCopiesLikeStrncpy) {
    useBook(kVCard30);
    ASSERT_EQ(LoadWabContent(), 1);
    ASSERT_EQ(MoveNextEmail(), 1);  // gildong@example.kr, 18 bytes
    const std::string shortAddress = "gildong@example.kr";
    struct Copy {
        int32_t size;
        std::string bytes;  // what the first `size` bytes of the buffer hold
    };
    // With the 18-byte address, size 80 leaves 62 NULs after it, 19 leaves one NUL, 18 leaves no
    // terminator, 10 gives the first ten bytes, and 0 writes nothing.
    for (const Copy& c : std::vector<Copy>{{80, shortAddress + std::string(62, '\0')},
                                           {19, shortAddress + '\0'},
                                           {18, shortAddress},  // no terminator
                                           {10, "gildong@ex"},
                                           {0, ""}}) {
        std::string buffer(100, '#');
        EXPECT_EQ(GetWabEmail(buffer.data(), c.size), 18) << c.size;
        EXPECT_EQ(buffer.substr(0, c.size), c.bytes) << c.size;
        EXPECT_EQ(buffer.substr(c.size), std::string(100 - c.size, '#')) << c.size;
    }
    EXPECT_EQ(GetWabEmail(nullptr, 80), 18);

    ASSERT_EQ(MoveNextEmail(), 1);  // the group
    ASSERT_EQ(MoveNextEmail(), 1);  // the long address
    std::string buffer(100, '#');
    // The return is the full length, larger than the 80 bytes copied.
    EXPECT_EQ(GetWabEmail(buffer.data(), 80), static_cast<int32_t>(kLongAddress.size()));
    EXPECT_EQ(buffer.substr(0, 80), kLongAddress.substr(0, 80));
    EXPECT_EQ(buffer.substr(80), std::string(20, '#'));
}

TEST_F(WabExports, CallsOutOfOrderDoNoHarm) {
    useBook(kVCard30);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    ClearWabContent();
    EXPECT_EQ(MoveNextEmail(), 0);
    EXPECT_EQ(GetWabEmail(buffer, sizeof buffer), 0);
    // Without a reader the address is empty, so all eight bytes are zeroed and 0 is returned.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '\0'));

    ASSERT_EQ(LoadWabContent(), 1);
    // A loaded reader has no current entry until MoveNextEmail takes a row.
    EXPECT_EQ(GetWabEmail(buffer, sizeof buffer), 0) << "before the first row";
    ASSERT_EQ(MoveNextEmail(), 1);
    // Reloading drops the cursor position; the following MoveNextEmail gives the first contact
    // again, 18 bytes.
    ASSERT_EQ(LoadWabContent(), 1);  // starts over with a fresh reader
    EXPECT_EQ(GetWabEmail(buffer, sizeof buffer), 0);
    ASSERT_EQ(MoveNextEmail(), 1);
    EXPECT_EQ(GetWabEmail(buffer, sizeof buffer), 18);
    ClearWabContent();
    ClearWabContent();
    EXPECT_EQ(MoveNextEmail(), 0);
    EXPECT_EQ(GetWabEmail(buffer, sizeof buffer), 0);
}

TEST_F(WabExports, MissingVCardFileFailsToLoad) {
    pelorin::wab::addressBookFileName() = (dir_ / "no-such-book.vcf").string();
    char buffer[80];
    // Loading a missing book gives 0, and the cursor calls after it give 0 as well.
    EXPECT_EQ(LoadWabContent(), 0);
    EXPECT_EQ(MoveNextEmail(), 0);
    EXPECT_EQ(GetWabEmail(buffer, sizeof buffer), 0);
    ClearWabContent();
}

TEST_F(WabExports, ReaderOverALibraryThatCannotOpenTheBookStaysClosed) {
    useBook(kVCard30);
    const std::string file = pelorin::wab::addressBookFileName();
    // A path that does not exist, a loadable library without WABOpen, and a backslash name with no
    // '/': each must leave the reader closed and every call on it harmless.
    for (const std::string library :
         {"/nonexistent/libpelorin-wab.so", "libm.so.6", "C:\\Windows\\System32\\WAB32.DLL"}) {
        pelorin::wab::WabReader reader(library, file);
        EXPECT_FALSE(reader.isOpen()) << library;
        EXPECT_FALSE(reader.openContainer()) << library;
        EXPECT_FALSE(reader.moveNext()) << library;
        EXPECT_TRUE(reader.email().empty()) << library;
    }
    // Our own library under its default name is found beside this module.
    std::string ours = pelorin::wab::resolveLibraryName("libpelorin-wab.so");
    EXPECT_TRUE(fs::path(ours).is_absolute()) << ours;
    pelorin::wab::WabReader reader(ours, file);
    EXPECT_TRUE(reader.isOpen());
    EXPECT_TRUE(reader.openContainer());
}

TEST_F(WabExports, DllPathValueChoosesTheLibrary) {
    useBook(kVCard30);
    const char* key = "Software\\Microsoft\\WAB\\DLLPath";
    // Writing the empty default value first probes whether the registry is writable here.
    if (!platform::registry::writeString(platform::HKEY_LOCAL_MACHINE, key, "", ""))
        GTEST_SKIP() << "the registry cannot be written here";
    const std::string ours = pelorin::wab::resolveLibraryName("libpelorin-wab.so");
    // Our library loads by empty, bare or absolute name; a missing file, an unfound bare name and
    // a library lacking WABOpen give 0.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"", 1},  // empty: our library under its default name
        {"libpelorin-wab.so", 1},
        {ours, 1},
        {(dir_ / "missing-wab.so").string(), 0},
        {"WAB32.DLL", 0},
        {"libm.so.6", 0},  // a library without WABOpen
    };
    for (const auto& [value, loaded] : cases) {
        ASSERT_TRUE(platform::registry::writeString(platform::HKEY_LOCAL_MACHINE, key, "", value));
        EXPECT_EQ(LoadWabContent(), loaded) << value;
        EXPECT_EQ(MoveNextEmail(), loaded) << value;
        ClearWabContent();
    }
    // With the value deleted, registryLibraryName gives empty and the default library name is
    // used.
    platform::registry::deleteValue(platform::HKEY_LOCAL_MACHINE, key, "");
    EXPECT_EQ(LoadWabContent(), 1) << "missing value";
}

}  // namespace

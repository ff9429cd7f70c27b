/*
 * Exercises the address book only through its published entry WABOpen: opening a vCard file,
 * walking the personal container's contents table, opening each listed entry and reading its
 * properties, seeking in the table, failing on bad input, choosing the default file, and the
 * buffer functions. Each test gets its own home directory from the fixture, writes the vCard text
 * it needs there, opens it with open(), and reaches the contents table through contents() (GetPAB,
 * OpenEntry, GetContentsTable). Every object is released and every buffer freed before the test
 * ends; a row set is freed only after each row's own property buffer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mailclient/addressbook/wab_interfaces.h"
#include "platform/core/registry.h"

namespace {

using namespace wab;
namespace fs = std::filesystem;

// Three cards in file order: a person whose second address is marked PREF, a group with no
// address, and a person with only a telephone number, who is listed but has no e-mail address.
const char* kContacts =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:홍길동\r\nEMAIL;TYPE=INTERNET:home@example.kr\r\n"
    "EMAIL;TYPE=INTERNET,PREF:gildong@example.kr\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nX-ADDRESSBOOKSERVER-KIND:group\r\nFN:동호회\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nobody\r\nTEL:010-0000-0000\r\nEND:VCARD\r\n";

// A private home and a vCard file for each test.
class AddressBookTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and separate tests from sharing
        // files.
        dir_ = fs::temp_directory_path() /
               ("wab-open-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything an earlier run with the same process id and test name left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The default-file test depends on PELORIN_HOME pointing at this fresh directory, where no
        // default file exists yet.
        setenv("PELORIN_HOME", dir_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string writeFile(const std::string& name, const std::string& text) {
        // Binary mode keeps the CRLF line ends of the vCard text exactly as written.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }

    HRESULT open(const std::string& file) {
        // cbSize is the structure's own size, with no window and no flags; open("") passes an
        // empty name, which selects the user's own book.
        WAB_PARAM params{sizeof(WAB_PARAM), nullptr, file.c_str(), 0};
        return WABOpen(&book_, &object_, &params, 0);
    }

    // The container's identifier buffer is freed as soon as OpenEntry has used it, and the type
    // must be MAPI_ABCONT for the cast to IABContainer to hold. The caller owns one reference to
    // the returned table.
    IMAPITable* contents() {
        ULONG size = 0;
        ENTRYID* id = nullptr;
        EXPECT_EQ(book_->GetPAB(&size, &id), S_OK);
        ULONG type = 0;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(book_->OpenEntry(size, id, nullptr, 0, &type, &unknown), S_OK);
        object_->FreeBuffer(id);
        EXPECT_EQ(type, static_cast<ULONG>(MAPI_ABCONT));
        auto* container = static_cast<IABContainer*>(unknown);
        IMAPITable* table = nullptr;
        EXPECT_EQ(container->GetContentsTable(0, &table), S_OK);
        container->Release();  // the table keeps what it needs
        return table;
    }

    // Nulling the pointers lets a test call open() again after close(), and makes a second close()
    // do nothing.
    void close() {
        if (book_) book_->Release();
        if (object_) object_->Release();
        book_ = nullptr;
        object_ = nullptr;
    }

    fs::path dir_;
    IAddrBook* book_ = nullptr;
    IWABObject* object_ = nullptr;
};

// Linear search of a GetProps result; null when the tag is absent, which is how a missing address
// shows up.
const SPropValue* find(const SPropValue* props, ULONG count, ULONG tag) {
    for (ULONG i = 0; i < count; ++i)
        if (props[i].ulPropTag == tag) return &props[i];
    return nullptr;
}

TEST_F(AddressBookTest, ContentsTableListsMailUsersAndListsInFileOrder) {
    ASSERT_EQ(open(writeFile("book.vcf", kContacts)), S_OK);
    IMAPITable* table = contents();
    // SetColumns fixes the order of each row's values, so lpProps[0], [1] and [2] are the name,
    // the identifier and the type.
    SizedPropTagArray<3> columns{3, {PR_DISPLAY_NAME, PR_ENTRYID, PR_OBJECT_TYPE}};
    ASSERT_EQ(table->SetColumns(columns.get(), 0), S_OK);
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);

    struct Expected {
        std::string name;  // code page 949
        LONG type;
        std::string email;
        bool hasEmail;
    };
    // Names arrive as 8-bit code page 949 bytes, not as the file's UTF-8. The first person's
    // address is the PREF one, even though it comes second in the file.
    const std::vector<Expected> expected = {
        {"\xC8\xAB\xB1\xE6\xB5\xBF", MAPI_MAILUSER, "gildong@example.kr", true},
        {"\xB5\xBF\xC8\xA3\xC8\xB8", MAPI_DISTLIST, "", false},
        {"Nobody", MAPI_MAILUSER, "", false},
    };
    for (const Expected& e : expected) {
        SRowSet* rows = nullptr;
        // Each QueryRows(1) moves the cursor one row, so the loop meets the cards in file order.
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        ASSERT_EQ(rows->cRows, 1u);
        const SRow& row = rows->aRow[0];
        ASSERT_EQ(row.cValues, 3u);
        EXPECT_EQ(row.lpProps[0].ulPropTag, PR_DISPLAY_NAME);
        EXPECT_EQ(std::string(row.lpProps[0].Value.lpszA), e.name);
        EXPECT_EQ(row.lpProps[2].Value.l, e.type);

        ULONG type = 0;
        IUnknown* unknown = nullptr;
        // The bytes of the row's PR_ENTRYID are an identifier OpenEntry accepts, and the type it
        // reports must match the row's PR_OBJECT_TYPE.
        ASSERT_EQ(book_->OpenEntry(row.lpProps[1].Value.bin.cb,
                                   reinterpret_cast<ENTRYID*>(row.lpProps[1].Value.bin.lpb),
                                   nullptr, 0, &type, &unknown),
                  S_OK);
        EXPECT_EQ(type, static_cast<ULONG>(e.type));
        auto* entry = static_cast<IMAPIProp*>(unknown);
        ULONG count = 0;
        SPropValue* props = nullptr;
        // Null tags ask for every property; for the group and for Nobody, PR_EMAIL_ADDRESS is
        // simply left out of the array.
        ASSERT_EQ(entry->GetProps(nullptr, 0, &count, &props), S_OK);
        const SPropValue* email = find(props, count, PR_EMAIL_ADDRESS);
        ASSERT_EQ(email != nullptr, e.hasEmail) << e.name;
        if (email) EXPECT_EQ(std::string(email->Value.lpszA), e.email);
        object_->FreeBuffer(props);

        // Asking for the address by tag marks its absence.
        SizedPropTagArray<1> one{1, {PR_EMAIL_ADDRESS}};
        HRESULT hr = entry->GetProps(one.get(), 0, &count, &props);
        // The missing address gives MAPI_W_ERRORS_RETURNED (0x00040380), and its slot carries
        // PR_EMAIL_ADDRESS with the type changed to PT_ERROR: 0x3003001E becomes 0x3003000A.
        EXPECT_EQ(hr, e.hasEmail ? S_OK : static_cast<HRESULT>(0x00040380));
        EXPECT_EQ(props[0].ulPropTag, e.hasEmail ? PR_EMAIL_ADDRESS : 0x3003000Au);
        object_->FreeBuffer(props);
        entry->Release();
        // Each row's property array is a buffer of its own and must be freed before the set, whose
        // memory holds the row that points to it.
        object_->FreeBuffer(row.lpProps);
        object_->FreeBuffer(rows);
    }
    SRowSet* rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 0u);  // the end
    object_->FreeBuffer(rows);
    table->Release();
    close();
}

TEST_F(AddressBookTest, SeekRowMovesWithinTheTable) {
    ASSERT_EQ(open(writeFile("book.vcf", kContacts)), S_OK);
    IMAPITable* table = contents();
    struct Seek {
        BOOKMARK origin;
        LONG rows;
        LONG sought;
        ULONG remaining;  // rows QueryRows(10) then gives
    };
    // With three rows, moves past either end are clamped and rowsSought reports the clamped count:
    // 7 from the beginning moves 3 and leaves nothing, -9 from the end moves -3 and leaves all
    // three, and -1 from the end leaves the last row.
    for (const Seek& s : std::vector<Seek>{{BOOKMARK_BEGINNING, 0, 0, 3},
                                           {BOOKMARK_BEGINNING, 2, 2, 1},
                                           {BOOKMARK_BEGINNING, 7, 3, 0},
                                           {BOOKMARK_END, -1, -1, 1},
                                           {BOOKMARK_END, -9, -3, 3}}) {
        // Starting from 99 shows that SeekRow really writes rowsSought, even when the move is 0.
        LONG sought = 99;
        ASSERT_EQ(table->SeekRow(s.origin, s.rows, &sought), S_OK);
        EXPECT_EQ(sought, s.sought);
        SRowSet* rows = nullptr;
        ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
        EXPECT_EQ(rows->cRows, s.remaining);
        // Rows are freed before the set because the row array lives inside the set's buffer.
        for (ULONG i = 0; i < rows->cRows; ++i) object_->FreeBuffer(rows->aRow[i].lpProps);
        object_->FreeBuffer(rows);
    }
    // 7 is none of BOOKMARK_BEGINNING, BOOKMARK_CURRENT or BOOKMARK_END.
    EXPECT_EQ(table->SeekRow(7, 0, nullptr), MAPI_E_INVALID_BOOKMARK);
    table->Release();
    close();
}

TEST_F(AddressBookTest, OpeningFailsForMissingFilesAndBadArguments) {
    // A missing named file is an error rather than an empty book, and both out pointers stay null.
    EXPECT_EQ(open((dir_ / "missing.vcf").string()), MAPI_E_NOT_FOUND);
    EXPECT_EQ(book_, nullptr);
    EXPECT_EQ(object_, nullptr);
    EXPECT_EQ(open(dir_.string()), MAPI_E_NO_ACCESS);  // a folder is no address book
    WAB_PARAM params{sizeof(WAB_PARAM), nullptr, "", 0};
    // A null address-book out pointer is refused with E_INVALIDARG, even though an empty name
    // would otherwise open the default book.
    EXPECT_EQ(WABOpen(nullptr, &object_, &params, 0), E_INVALIDARG);

    // Unknown entry identifiers and interfaces are refused.
    ASSERT_EQ(open(writeFile("book.vcf", kContacts)), S_OK);
    // A 12-byte identifier the book never handed out; OpenEntry must refuse it and leave `unknown`
    // null.
    BYTE bogus[12] = {0, 0, 0, 0, 'P', 'W', 'A', 'B', 9, 0, 0, 0};
    ULONG type = 0;
    IUnknown* unknown = nullptr;
    EXPECT_EQ(book_->OpenEntry(sizeof bogus, reinterpret_cast<ENTRYID*>(bogus), nullptr, 0, &type,
                               &unknown),
              MAPI_E_UNKNOWN_ENTRYID);
    EXPECT_EQ(unknown, nullptr);
    close();
}

TEST_F(AddressBookTest, WithoutAFileNameTheUsersOwnBookIsOpened) {
    // No name in the parameters and none in the registry: the default file in
    // the home, an empty address book while it does not exist.
    ASSERT_EQ(open(""), S_OK);
    // The fresh home holds no default file, so the contents table has no rows.
    IMAPITable* table = contents();
    SRowSet* rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 0u);
    object_->FreeBuffer(rows);
    table->Release();
    close();

    // The registry names the user's file.
    std::string file = writeFile("mine.vcf", kContacts);
    // If the registry cannot be written, the test is skipped here, after the default case has
    // already been checked.
    if (!platform::registry::writeString(platform::HKEY_CURRENT_USER,
                                         "Software\\Microsoft\\WAB\\WAB4", "Wab File Name", file))
        GTEST_SKIP() << "the registry cannot be written here";
    ASSERT_EQ(open(""), S_OK);
    table = contents();
    ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 3u);
    for (ULONG i = 0; i < rows->cRows; ++i) object_->FreeBuffer(rows->aRow[i].lpProps);
    object_->FreeBuffer(rows);
    table->Release();
    close();
    // Clearing the value restores the no-name behaviour for later tests that share the registry.
    platform::registry::writeString(platform::HKEY_CURRENT_USER, "Software\\Microsoft\\WAB\\WAB4",
                                    "Wab File Name", "");
    // A missing named file still fails, unlike the missing default file, which gives an empty
    // book.
    EXPECT_EQ(open((dir_ / "gone.vcf").string()), MAPI_E_NOT_FOUND);
}

TEST_F(AddressBookTest, BuffersAreFreedWithWhatWasAllocatedOntoThem) {
    ASSERT_EQ(open(writeFile("book.vcf", kContacts)), S_OK);
    void* root = nullptr;
    void* more = nullptr;
    ASSERT_EQ(object_->AllocateBuffer(16, &root), S_OK);
    ASSERT_EQ(object_->AllocateMore(1000, root, &more), S_OK);
    // A zero-byte block still succeeds; `more` now holds the second block chained onto `root`.
    ASSERT_EQ(object_->AllocateMore(0, root, &more), S_OK);
    // The caller's part follows a header aligned to max_align_t, so the address suits any type.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(root) % alignof(std::max_align_t), 0u);
    // Only the block from AllocateBuffer can be freed; it takes the rest along.
    EXPECT_NE(object_->FreeBuffer(more), static_cast<ULONG>(S_OK));
    EXPECT_EQ(object_->FreeBuffer(root), static_cast<ULONG>(S_OK));
    // Freeing null is accepted and does nothing.
    EXPECT_EQ(object_->FreeBuffer(nullptr), static_cast<ULONG>(S_OK));
    // AllocateMore needs a parent to chain onto; null is refused.
    EXPECT_EQ(object_->AllocateMore(4, nullptr, &more), E_INVALIDARG);
    close();
}

}  // namespace

/*
 * Checks that Windows library names map to shared-object file names, and that LoadLibraryA and
 * GetProcAddress find a real library by its Windows name and resolve exports by name.
 */
#include <gtest/gtest.h>

#include "platform/core/library.h"

using namespace platform;

TEST(Library, WindowsNamesMapToSharedObjects) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"PelorinLibrary.dll", "libPelorinLibrary.so"},
                 {"PelorinLibrary.DLL", "libPelorinLibrary.so"},
                 {"PelorinMapi", "libPelorinMapi.so"},
                 {"libpelorin-wab.so", "libpelorin-wab.so"},
                 {"libfoo.so.1", "libfoo.so.1"}};
    for (const auto& c : cases) EXPECT_EQ(sharedObjectName(c.in), c.out) << c.in;
}

TEST(Library, FindsTheNativeLibraryBesideThisModuleAndBindsByName) {
    HMODULE m = LoadLibraryA("PelorinLibrary.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(GetProcAddress(m, "SetMAPISession"), nullptr);
    EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
    FreeLibrary(m);
    // An unknown name and an empty name both give null.
    EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
}

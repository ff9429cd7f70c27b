// Unloading the library with records still open releases them: in a
// sanitizer build a record left behind would be reported as a leak, since
// nothing refers to it once the library's table is unmapped.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path LibraryPath() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    return fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path() /
           "libPelorinLibrary.so";
}

TEST(HeaderUnload, OpenRecordsAreReleasedWithTheLibrary) {
    fs::path library = LibraryPath();
    if (!fs::exists(library)) GTEST_SKIP() << "library not built: " << library;
    fs::path mail = fs::temp_directory_path() / ("header-unload-" + std::to_string(getpid()));
    std::ofstream(mail, std::ios::binary) << "From: a@example.com\r\nSubject: kept open\r\n\r\n";

    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto make = reinterpret_cast<int32_t (*)(const char*)>(dlsym(handle, "MakeHeaderInfo"));
    auto release = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(handle, "ReleaseHeaderInfo"));
    auto size =
        reinterpret_cast<int32_t (*)(int32_t, const char*)>(dlsym(handle, "GetHeader_DataSize"));
    ASSERT_TRUE(make && release && size);

    for (int32_t expected = 1; expected <= 7; ++expected) ASSERT_EQ(make(mail.c_str()), expected);
    for (int32_t closed : {1, 2, 4, 5, 6}) release(closed);
    EXPECT_EQ(size(3, "subject"), 9);
    EXPECT_EQ(size(7, "subject"), 9);

    EXPECT_EQ(dlclose(handle), 0);
    EXPECT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);  // really unloaded
    fs::remove(mail);
}

}  // namespace

// Temporary directories and message texts shared by the store and model tests.
#pragma once

#include <filesystem>
#include <string>

namespace mailclient::testing {

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A small RFC 5322 message.
std::string sampleMessage(const std::string& subject,
                          const std::string& from = "Kim <kim@example.com>");

// A multipart message with a plain and an HTML alternative and two attachments.
std::string messageWithAttachments();

// Runs /usr/bin/python3 with a script and one argument; returns its exit code
// and fills `output` with what it printed.
int runPython(const std::string& script, const std::string& argument, std::string* output);

}  // namespace mailclient::testing

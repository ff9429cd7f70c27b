/*
 * Test helpers. TempDir makes a uniquely named folder under the system temporary directory and
 * deletes it, with everything in it, when destroyed. sampleMessage and messageWithAttachments
 * return fixed message texts. runPython writes a script to a temporary file, runs it with python3
 * through a shell pipe, and hands back both its exit status and everything it printed.
 */
#include "test_profile.h"

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace mailclient::testing {

TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("pelorin-model-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be fully removed.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string sampleMessage(const std::string& subject, const std::string& from) {
    // The subject and sender are pasted in unchanged. The headers also carry two To addresses, a
    // Cc, a Reply-To and a Message-ID, followed by a one-line body after the empty line.
    return "Received: from mx.example.com by here; Tue, 3 Mar 2026 10:00:00 +0900\n"
           "From: " +
           from +
           "\n"
           "To: Lee <lee@example.org>, park@example.org\n"
           "Cc: choi@example.net\n"
           "Reply-To: reply@example.com\n"
           "Subject: " +
           subject +
           "\n"
           "Date: Tue, 3 Mar 2026 09:59:00 +0900\n"
           "Message-ID: <sample@example.com>\n"
           "\n"
           "Hello there.\n";
}

std::string messageWithAttachments() {
    // A multipart/mixed "OUTER" body. It holds a multipart/alternative "INNER" part (plain text
    // plus HTML with two img references), then a base64 attachment and a text attachment with no
    // transfer encoding.
    return "From: Kim <kim@example.com>\n"
           "To: lee@example.org\n"
           "Subject: with attachments\n"
           "MIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"OUTER\"\n"
           "\n"
           "--OUTER\n"
           "Content-Type: multipart/alternative; boundary=\"INNER\"\n"
           "\n"
           "--INNER\n"
           "Content-Type: text/plain; charset=us-ascii\n"
           "\n"
           "plain text\n"
           "--INNER\n"
           "Content-Type: text/html; charset=us-ascii\n"
           "\n"
           "<html><body><img src=\"a.jpg\"><img src=\"b.gif\">html text</body></html>\n"
           "--INNER--\n"
           "--OUTER\n"
           "Content-Type: application/octet-stream; name=\"one.bin\"\n"
           "Content-Disposition: attachment; filename=\"one.bin\"\n"
           "Content-Transfer-Encoding: base64\n"
           "\n"
           "AAECAwQFBgcICQ==\n"
           "--OUTER\n"
           "Content-Type: text/plain; name=\"two.txt\"\n"
           "Content-Disposition: attachment; filename=\"two.txt\"\n"
           "\n"
           "second attachment\n"
           "--OUTER--\n";
}

int runPython(const std::string& script, const std::string& argument, std::string* output) {
    std::string scriptPath = std::filesystem::temp_directory_path() /
                             ("pelorin-model-" + std::to_string(std::random_device{}()) + ".py");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before popen runs it.
    std::ofstream(scriptPath) << script;
    // The path and the argument are wrapped in single quotes for the shell, and 2>&1 sends the
    // script's error output into the captured text as well.
    std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + argument + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::string text;
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe)) text += buffer.data();
    // pclose returns the child's wait status; -1 stands for a failed popen.
    int status = pipe ? pclose(pipe) : -1;
    std::filesystem::remove(scriptPath);
    if (output) *output = text;
    // The child's exit code when it exited normally, -1 otherwise.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mailclient::testing

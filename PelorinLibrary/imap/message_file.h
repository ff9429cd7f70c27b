// One message file as a FETCH reads it: the file is looked up and opened at
// most once for all the items asked of it (size, time, header, bytes).
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace pelorin {

class MessageFile {
public:
    // The file `name` in the open folder directory `folder` (not owned), or
    // with AT_FDCWD as the folder, the file at the path `name`.
    MessageFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    ~MessageFile();
    MessageFile(const MessageFile&) = delete;
    MessageFile& operator=(const MessageFile&) = delete;

    // The file's size, -1 when it is missing.
    long Size();
    // The file's modification time; false when it is missing.
    bool Time(std::time_t* time);
    // As ReadMessageHeader: the bytes up to and including the CR LF CR LF
    // that ends the header; false when the file cannot be read.
    bool ReadHeader(std::string* header);
    // The open file (opened on first need), -1 when it cannot be opened.
    int Handle();

private:
    bool Stat();

    int folder_;
    std::string name_;
    int fd_ = -1;
    bool openTried_ = false;
    bool statTried_ = false;
    bool statOk_ = false;
    struct stat info_ {};
};

}  // namespace pelorin

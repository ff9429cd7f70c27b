// Reading message files: whole, or their header block alone. The header
// block is looked for within platform::kMailHeaderLimit bytes only, so that
// a file whose header never ends (damaged, or a sparse file of gigabytes
// without an empty line) costs no more than that limit.
#include "mailclient/model/store/maildir.h"

#include "mailclient/model/store/store_error.h"
#include "platform/core/mail_header_limit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace mailclient::store::maildir {
namespace {

using platform::kMailHeaderLimit;

class OpenFile {
public:
    explicit OpenFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw StoreError(StoreErrorKind::NotFound, "cannot open " + path.string());
    }
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Appends up to `most` bytes to `out`; false at the end of the file.
    bool readInto(std::string& out, std::size_t most) {
        const std::size_t before = out.size();
        out.resize(before + most);
        ssize_t n;
        do {
            n = ::read(fd_, out.data() + before, most);
        } while (n < 0 && errno == EINTR);
        out.resize(before + std::size_t(std::max<ssize_t>(n, 0)));
        return n > 0;
    }

    // The file's size now; 0 when the system does not tell.
    std::uintmax_t size() const {
        struct stat status {};
        return ::fstat(fd_, &status) == 0 ? std::uintmax_t(status.st_size) : 0;
    }

    // The descriptor, for the caller to close.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Finds the end of the header block in `data`: the first LF followed by LF
// or by CR LF; the offset after it, or npos. Each line end is looked at
// once: `scan` keeps where the search goes on when more bytes have come.
std::size_t findHeaderEnd(std::string_view data, std::size_t& scan) {
    while (scan < data.size()) {
        const void* lf = std::memchr(data.data() + scan, '\n', data.size() - scan);
        if (!lf) {
            scan = data.size();
            return std::string::npos;
        }
        const std::size_t at = std::size_t(static_cast<const char*>(lf) - data.data());
        if (at + 1 >= data.size()) {
            scan = at;  // judged when more has been read
            return std::string::npos;
        }
        if (data[at + 1] == '\n') return at + 2;
        if (data[at + 1] == '\r') {
            if (at + 2 >= data.size()) {
                scan = at;
                return std::string::npos;
            }
            if (data[at + 2] == '\n') return at + 3;
        }
        scan = at + 1;
    }
    return std::string::npos;
}

enum class HeadRead { Ended, WholeFile, Cut };

// Reads the file's first bytes into `out` until the header block has ended
// (out then holds the block and maybe more), the file has ended, or the
// limit has passed without an end (a cut block: `out` is then left holding
// the whole lines within the limit).
HeadRead readHead(OpenFile& file, std::string& out, std::size_t& blockEnd) {
    // One byte more than the limit tells a file that goes on from one that
    // ends right there.
    constexpr std::size_t kMost = kMailHeaderLimit + 1;
    std::size_t scan = 0;
    std::size_t chunk = 8192;  // most header blocks end in the first read
    while (out.size() < kMost) {
        if (!file.readInto(out, std::min(chunk, kMost - out.size()))) return HeadRead::WholeFile;
        chunk = 65536;
        blockEnd = findHeaderEnd(out, scan);
        if (blockEnd != std::string::npos) {
            if (blockEnd <= kMailHeaderLimit) return HeadRead::Ended;
            break;
        }
    }
    out.resize(kMailHeaderLimit);
    const std::size_t lastLf = out.rfind('\n');
    out.resize(lastLf == std::string::npos ? 0 : lastLf + 1);
    return HeadRead::Cut;
}

// Reads onto `out` until it holds `size` bytes or the file has ended; true
// when it ended.
bool readUpTo(OpenFile& file, std::string& out, std::size_t size) {
    while (out.size() < size)
        if (!file.readInto(out, std::min<std::size_t>(65536, size - out.size()))) return true;
    return false;
}

// The header block and at most `bodyBytes` bytes after it; a cut block alone
// then, ended by an empty line, as a message without its body. `whole` tells
// whether that is all of the file.
std::string readMessageFile(OpenFile& file, std::size_t bodyBytes, bool* cut, bool* whole) {
    if (cut) *cut = false;
    if (whole) *whole = true;
    std::string out;
    std::size_t end = std::string::npos;
    switch (readHead(file, out, end)) {
        case HeadRead::Ended: {
            const std::size_t wanted =
                bodyBytes > std::string::npos - end ? std::string::npos : end + bodyBytes;
            bool ended = out.size() <= wanted && readUpTo(file, out, wanted);
            if (out.size() > wanted) {
                out.resize(wanted);
                ended = false;
            } else if (!ended && whole) {
                // Exactly what was wanted: the file ends here when no byte follows.
                std::string probe;
                ended = !file.readInto(probe, 1);
            }
            if (whole) *whole = ended;
            break;
        }
        case HeadRead::WholeFile:
            break;
        case HeadRead::Cut:
            if (cut) *cut = true;
            if (whole) *whole = false;
            if (bodyBytes > 0) out += '\n';  // the header lines end here; the rest is not read
            break;
    }
    return out;
}

}  // namespace

std::string readFile(const fs::path& path) {
    OpenFile file(path);
    std::string out;
    readUpTo(file, out, std::string::npos);
    return out;
}

std::string readFileStart(const fs::path& path, std::size_t limit) {
    OpenFile file(path);
    std::string out;
    readUpTo(file, out, limit);
    return out;
}

std::string readHeaderBlock(const fs::path& path, bool* cut) {
    OpenFile file(path);
    return readMessageFile(file, 0, cut, nullptr);
}

std::string readMessage(const fs::path& path, bool* cut) {
    OpenFile file(path);
    return readMessageFile(file, std::string::npos, cut, nullptr);
}

std::string readMessageStart(const fs::path& path, std::size_t bodyBytes, bool* cut, bool* whole) {
    OpenFile file(path);
    return readMessageFile(file, bodyBytes, cut, whole);
}

OpenedMessage openMessage(const fs::path& path, std::uintmax_t wholeUpTo) {
    OpenFile file(path);
    OpenedMessage out;
    if (file.size() <= wholeUpTo) {
        out.bytes = readMessageFile(file, std::string::npos, &out.cut, nullptr);
        return out;
    }
    bool whole = false;
    out.bytes = readMessageFile(file, 0, &out.cut, &whole);
    if (out.cut) {
        out.bytes += '\n';
    } else if (!whole) {
        out.fd = file.release();
    }
    return out;
}

}  // namespace mailclient::store::maildir

/*
 * Picks the MimeMessage parser by what maildir::openMessage returns for the size limit.
 */
#include "mailclient/model/store/message_load.h"

#include "mailclient/model/store/maildir.h"

namespace mailclient::store {

MimeMessage loadMessage(const std::filesystem::path& path, bool* cut) {
    maildir::OpenedMessage opened = maildir::openMessage(path, kParsedInMemoryUpTo);
    if (cut) *cut = opened.cut;
    // A negative fd means the whole file was read into memory; those bytes are moved into the
    // parser.
    if (opened.fd < 0) return MimeMessage::parseOwned(std::move(opened.bytes));
    return MimeMessage::parseFile(opened.fd, opened.bytes);
}

}  // namespace mailclient::store

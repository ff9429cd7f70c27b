// The IMAP server's exports and SaveTempFileToImap.
#include <string>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/imap/imap_server.h"
#include "PelorinLibrary/imap/imap_settings.h"
#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/store_files.h"

using pelorin::ImapServer;

// Prepare stops any running server and clears its slots before the window and root are replaced; a
// null root is stored as an empty string.
void InitImapServer(platform::HWND hostWindow, const char* mailboxRoot) {
    ImapServer::Instance().Prepare();
    pelorin::SetImapHostWindow(hostWindow);
    pelorin::SetMailboxRoot(mailboxRoot ? mailboxRoot : "");
}

void UnInitImapServer() {
    ImapServer::Instance().Stop();
}

int32_t ImapServerStart(const char* host, int32_t port) {
    // What writers killed half-way left in the store goes before serving it.
    pelorin::RemoveStaleStoreFiles(pelorin::MailboxRoot());
    // A null host becomes empty; the listener binds the loopback address whatever host is given,
    // and Start's code is returned unchanged.
    return ImapServer::Instance().Start(host ? host : "", port);
}

int32_t ImapServerStop() {
    return ImapServer::Instance().Stop();
}

int32_t SaveTempFileToImap(const char* folder, const char* filePath, int32_t seen, int32_t answered,
                           int32_t flagged, int32_t deleted, int32_t draft, int32_t recent) {
    // Every path returns 1, including this one for a null folder or path.
    if (!folder || !filePath) return 1;
    pelorin::MessageFlags flags;
    flags.seen = seen != 0;
    flags.answered = answered != 0;
    flags.flagged = flagged != 0;
    flags.deleted = deleted != 0;
    flags.draft = draft != 0;
    flags.recent = recent != 0;
    // A new store on the current root loads the folder before adding the file, with each flag set
    // when its argument is nonzero.
    pelorin::MailStore store(pelorin::MailboxRoot());
    store.Load(folder);
    store.AddMessage(folder, filePath, flags);
    return 1;
}

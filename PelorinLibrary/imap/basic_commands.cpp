/*
 * Answers CAPABILITY, NOOP, LOGOUT and LOGIN by writing any untagged lines through the session and
 * then the tagged OK; each of the four returns true.
 */
#include "PelorinLibrary/imap/basic_commands.h"

#include "PelorinLibrary/imap/imap_session.h"
#include "PelorinLibrary/imap/mail_store.h"

namespace pelorin {

bool AnyStateCommands::Capability(const std::string& tag) {
    session_.SendTextLine("* CAPABILITY IMAP4rev1");
    session_.SendTextLine(tag + " OK CAPABILITY completed");
    return true;
}

bool AnyStateCommands::Noop(const std::string& tag) {
    // Counts are sent only while a folder is selected; otherwise NOOP answers with the tagged OK
    // alone.
    if (MailStore* store = session_.State().selected) {
        // Read again only when the folder changed since it was read.
        store->Refresh();
        session_.SendTextLine("* " + std::to_string(store->RecentCount()) + " RECENT");
        session_.SendTextLine("* " + std::to_string(store->Count()) + " EXISTS");
    }
    session_.SendTextLine(tag + " OK NOOP completed");
    return true;
}

// Nothing here ends the session; it only writes the BYE and OK lines.
bool AnyStateCommands::Logout(const std::string& tag) {
    session_.SendTextLine("* BYE IMAP4rev1 Server logging out");
    session_.SendTextLine(tag + " OK LOGOUT completed");
    return true;
}

// Both credential parameters are unnamed, so every LOGIN gets OK.
bool LoginCommand::Login(const std::string& tag, const std::string&, const std::string&) {
    session_.SendTextLine(tag + " OK LOGIN completed");
    return true;
}

}  // namespace pelorin

// The commands a session answers without a mailbox: CAPABILITY, NOOP and
// LOGOUT in every state, LOGIN before authentication.
#pragma once

#include <string>

namespace pelorin {

class ImapSession;

class AnyStateCommands {
public:
    explicit AnyStateCommands(ImapSession& session) : session_(session) {}
    bool Capability(const std::string& tag);
    // Reloads the selected folder and reports its counts.
    bool Noop(const std::string& tag);
    bool Logout(const std::string& tag);

private:
    ImapSession& session_;
};

class LoginCommand {
public:
    explicit LoginCommand(ImapSession& session) : session_(session) {}
    // User name and password are not checked: the server serves a mail
    // client on the same machine only.
    bool Login(const std::string& tag, const std::string& user, const std::string& password);

private:
    ImapSession& session_;
};

}  // namespace pelorin

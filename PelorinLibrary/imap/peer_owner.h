// Who owns the other end of a loopback connection: the server takes any
// user name and password, so a connection is served only when the process
// at the other end runs as the same user as the server. The kernel records
// the user that created each socket; it is looked up by the addresses of
// the connection, through the socket diagnostics interface, or in
// /proc/net/tcp and /proc/net/tcp6 where that interface is missing.
#pragma once

#include <sys/types.h>

#include <optional>

namespace pelorin {

// The user owning the peer's socket of the connected socket, or nothing
// when it cannot be found (the peer closed already, or the peer is not on
// this machine).
std::optional<uid_t> PeerOwnerByDiagnostics(int socket);
std::optional<uid_t> PeerOwnerFromProcTables(int socket);
std::optional<uid_t> PeerOwner(int socket);

// Whether the peer runs as this process's effective user; false when its
// owner cannot be found.
bool PeerIsOwnUser(int socket);

}  // namespace pelorin

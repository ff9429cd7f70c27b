// One client connection of the IMAP server, served on a thread of its own:
// greeting, command lines, tokens, dispatch by state, and the response
// writers that every command handler uses.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/imap/session_reader.h"
#include "PelorinLibrary/imap/session_state.h"
#include "PelorinLibrary/smtp/tcp_connection.h"

namespace pelorin {

class ImapServer;
class AnyStateCommands;
class LoginCommand;
class MailboxCommands;
class MessageCommands;

class ImapSession : public std::enable_shared_from_this<ImapSession> {
public:
    // Starts the session thread; when it cannot be started the session is
    // not running and its connection is closed.
    static std::shared_ptr<ImapSession> Create(int slot, ImapServer* server,
                                               std::unique_ptr<TcpConnection> connection,
                                               int socket);
    ~ImapSession();

    bool IsRunning() const { return running_.load(); }
    // Shuts the connection down (the pending read fails), clears running and
    // waits up to one second for the thread. A thread that has not ended by
    // then is left to end on its own; it keeps the session alive meanwhile.
    void Stop();

    // Response writers: each queues one line and CR LF, only while running.
    // Queued bytes are written by Flush, which the session calls after each
    // command and before each read from the client.
    void SendTaggedOk(const std::string& tag, const std::string& text);
    void SendTaggedNo(const std::string& tag, const std::string& text);
    void SendTaggedBad(const std::string& tag, const std::string& text);
    void SendTextLine(const std::string& text);  // nothing for an empty text
    void SendBytes(const char* bytes, std::size_t length);
    // Raw bytes read straight into the queue from an open file: its first
    // `size` bytes, padded with spaces when the file holds fewer (a literal
    // keeps the size it announced).
    void SendFileBytes(int fd, std::size_t size);
    // Writes the queued response bytes (a handler that waits for the client
    // in the middle of a command, such as for a literal, calls it first).
    void Flush();

    TcpConnection& Connection() { return *connection_; }
    // Command lines and literals come through the reader, with time-outs.
    SessionReader& Reader() { return reader_; }
    SessionState& State() { return state_; }
    int Slot() const { return slot_; }

    // The reply to unknown commands and commands of another state.
    static const std::string& NotImplementedText();
    // The text of a NO to a command naming a mailbox that does not exist.
    static const std::string& MissingMailboxText();
    // The text of a NO to a mailbox name no folder can have (a control
    // character in it).
    static const std::string& UnusableMailboxNameText();

private:
    ImapSession(int slot, ImapServer* server, std::unique_ptr<TcpConnection> connection,
                int socket);
    void Run();
    // Handles one tokenized line; false when the session is to end.
    bool Dispatch(const std::vector<std::string>& tokens);
    void CloseConnection();
    // Answers a line too long to be a command: one BAD, tagged when its
    // first word can be read as a tag.
    void RefuseLongLine(const std::string& start);

    std::atomic<bool> running_{true};
    std::unique_ptr<TcpConnection> connection_;
    int socket_;
    SessionReader reader_;
    std::string pending_;    // response bytes not yet written (session thread only)
    std::mutex socketLock_;  // the socket is shut down by Stop, closed by the thread
    bool socketOpen_ = true;
    std::thread thread_;
    std::mutex endLock_;
    std::condition_variable ended_;
    bool finished_ = false;
    ImapServer* server_;
    std::unique_ptr<AnyStateCommands> anyState_;
    std::unique_ptr<LoginCommand> login_;
    std::unique_ptr<MailboxCommands> mailbox_;
    std::unique_ptr<MessageCommands> messages_;
    SessionState state_;
    int slot_;
};

}  // namespace pelorin

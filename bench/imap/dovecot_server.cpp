/*
 * Runs a private Dovecot as the benchmark's peer. The constructor chains Prepare, Launch and
 * AwaitGreeting, plus ImportIntoSdbox for sdbox. Prepare picks the run-as users, fills a temporary
 * Maildir, hands it to the mail user and writes dovecot.conf on a free port. Launch forks the
 * master and AwaitGreeting polls the port for "* OK". The first step that fails sets error_, and
 * Stop then kills the master and deletes the directory. dir_, port_ and pid_ carry state from one
 * step to the next and on to Stop.
 */
#include "dovecot_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "free_port.h"

namespace imap_bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Probed in order; the first executable path is used.
const char* const kDovecotPaths[] = {"/usr/sbin/dovecot", "/usr/local/sbin/dovecot"};

std::string DovecotBinary() {
    for (const char* path : kDovecotPaths)
        if (::access(path, X_OK) == 0) return path;
    // An empty result tells Prepare that Dovecot is not installed.
    return {};
}

// Who runs what. As root, Dovecot's login processes and its mail processes
// refuse root: the login side takes the package's own users and the mail
// side "nobody", which owns the mail. Otherwise everything is the caller.
struct Users {
    std::string internal, login, mail, mailGroup;
    uid_t mailUid = 0;
    gid_t mailGid = 0;
};

// On failure, *error is set and false returned in a single comma expression. The same pattern is
// used with error_ throughout this file.
bool ChooseUsers(Users* users, std::string* error) {
    if (::geteuid() != 0) {
        const passwd* self = ::getpwuid(::geteuid());
        const group* own = ::getgrgid(::getegid());
        if (!self || !own) return *error = "cannot name the current user", false;
        users->internal = users->login = users->mail = self->pw_name;
        users->mailGroup = own->gr_name;
        users->mailUid = self->pw_uid;
        users->mailGid = own->gr_gid;
        return true;
    }
    users->internal = "dovecot";
    users->login = "dovenull";
    users->mail = "nobody";
    users->mailGroup = "nogroup";
    for (const std::string* name : {&users->internal, &users->login, &users->mail})
        if (!::getpwnam(name->c_str()))
            return *error = "user " + *name + " missing (is dovecot-imapd installed?)", false;
    const group* mailGroup = ::getgrnam(users->mailGroup.c_str());
    if (!mailGroup) return *error = "group nogroup missing", false;
    // Cannot be null here, because the loop above already looked up this name.
    users->mailUid = ::getpwnam(users->mail.c_str())->pw_uid;
    users->mailGid = mailGroup->gr_gid;
    return true;
}

// Maildir storage points at dir/mail, sdbox at the still-empty dir/sdbox, which ImportIntoSdbox
// fills from dir/mail. The port in instance_name keeps two servers that run at once apart.
std::string Configuration(const std::string& dir, int port, const Users& users, bool sdbox) {
    std::ostringstream conf;
    conf << "base_dir = " << dir << "/run\n"
         << "state_dir = " << dir << "/state\n"
         << "instance_name = pelorin-imap-bench-" << port << "\n"
         << "listen = 127.0.0.1\n"
         << "protocols = imap\n"
         << "log_path = " << dir << "/dovecot.log\n"
         << "ssl = no\n"
         << "disable_plaintext_auth = no\n"
         << "auth_mechanisms = plain login\n"
         << "mail_location = " << (sdbox ? "sdbox:" : "maildir:") << dir
         << (sdbox ? "/sdbox\n" : "/mail\n") << "default_internal_user = " << users.internal << "\n"
         << "default_login_user = " << users.login << "\n"
         << "mail_max_userip_connections = 100\n"
         << "passdb {\n  driver = static\n  args = password=bench\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << users.mail << " gid=" << users.mailGroup
         << " home=" << dir << "/home\n}\n"
         << "service imap-login {\n"
         << "  inet_listener imap {\n    address = 127.0.0.1\n    port = " << port << "\n  }\n"
         << "  inet_listener imaps {\n    port = 0\n  }\n"
         << "}\n";
    return conf.str();
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string Tail(const fs::path& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps only the last 600 characters for use in error messages.
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

}  // namespace

DovecotServer::DovecotServer(const std::vector<Folder>& folders, Storage storage)
    : storage_(storage) {
    if (Prepare(folders) && Launch() && AwaitGreeting() &&
        (storage_ != Storage::kSdbox || ImportIntoSdbox()))
        return;
    // Reached on any failed step with error_ set. Stop leaves running() false and removes the
    // directory.
    Stop();
}

// doveadm copies the prepared Maildir into the user's sdbox storage through
// the running server (it looks the user up there).
bool DovecotServer::ImportIntoSdbox() {
    const std::string conf = dir_ + "/dovecot.conf";
    const std::string source = "maildir:" + dir_ + "/mail";
    const pid_t child = ::fork();
    if (child < 0) return error_ = "fork failed", false;
    if (child == 0) {
        // The child sends its stdout and stderr to doveadm.out so that a failure message can quote
        // it. Exit code 127 means exec itself failed.
        const int out = ::open((dir_ + "/doveadm.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execlp("doveadm", "doveadm", "-c", conf.c_str(), "import", "-u", "bench", source.c_str(),
                 "", "all", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a normal exit with status 0 counts as success. A signal or a nonzero status takes the
    // error path.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error_ = "doveadm import failed: " + Tail(dir_ + "/doveadm.out");
    return false;
}

DovecotServer::~DovecotServer() {
    Stop();
}

bool DovecotServer::Prepare(const std::vector<Folder>& folders) {
    // Checked first, so nothing is created on disk when Dovecot is missing.
    if (DovecotBinary().empty()) return error_ = "dovecot is not installed", false;
    Users users;
    if (!ChooseUsers(&users, &error_)) return false;
    std::string pattern = (fs::temp_directory_path() / "pelorin-dovecot-bench-XXXXXX").string();
    // mkdtemp replaces XXXXXX inside pattern's buffer, so pattern holds the created path
    // afterwards.
    if (!::mkdtemp(pattern.data())) return error_ = "no temporary directory", false;
    dir_ = pattern;
    // The login and mail processes run as other users and must reach the
    // directories below.
    ::chmod(dir_.c_str(), 0755);
    const fs::path root(dir_);
    std::error_code failed;
    fs::create_directories(root / "run", failed);
    fs::create_directories(root / "state", failed);
    fs::create_directories(root / "home", failed);
    for (const auto& [name, messages] : folders) {
        // INBOX is the Maildir root; any other folder is a "."-prefixed sub-folder.
        const fs::path maildir = name == "INBOX" ? root / "mail" : root / "mail" / ("." + name);
        for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir / sub, failed);
        // Names sort in the messages' order, which is the order Dovecot
        // hands out their UIDs in; ":2," is "no flags".
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // For i = 3 the name is "1000000003.P3.pelorin-bench:2,". The ten-digit prefix makes
            // text order match numeric order.
            const std::string name =
                std::to_string(1000000000 + i) + ".P" + std::to_string(i) + ".pelorin-bench:2,";
            if (!WriteFile(maildir / "cur" / name, messages[i]))
                return error_ = "cannot write the Maildir", false;
        }
    }
    if (failed) return error_ = "cannot make the Maildir: " + failed.message(), false;
    fs::create_directories(root / "sdbox", failed);
    // The mail trees go to the mail user. lchown changes symlinks themselves, not their targets.
    // run and state keep the caller as owner.
    for (const fs::path& owned : {root / "mail", root / "home", root / "sdbox"}) {
        ::chown(owned.c_str(), users.mailUid, users.mailGid);
        for (const auto& entry : fs::recursive_directory_iterator(owned))
            ::lchown(entry.path().c_str(), users.mailUid, users.mailGid);
    }
    // The port was free only when FreePort checked it; Dovecot binds it later.
    port_ = FreePort();
    if (!WriteFile(root / "dovecot.conf",
                   Configuration(dir_, port_, users, storage_ == Storage::kSdbox)))
        return error_ = "cannot write dovecot.conf", false;
    return true;
}

bool DovecotServer::Launch() {
    const std::string binary = DovecotBinary();
    const std::string conf = dir_ + "/dovecot.conf";
    const std::string output = dir_ + "/dovecot.out";
    // Read before fork so the child can tell whether its parent died before prctl took effect.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return error_ = "fork failed", false;
    if (child == 0) {
        // The master goes (and takes its processes with it) when the
        // benchmark dies without stopping it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, the death signal would never arrive, so the child quits
        // rather than leave a master behind.
        if (::getppid() != parent) ::_exit(127);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execl(binary.c_str(), "dovecot", "-F", "-c", conf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Because of -F the exec'd child is the master itself, so Stop's kill and waitpid reach it
    // directly.
    pid_ = child;
    return true;
}

// Dovecot is ready once its greeting arrives on the port.
bool DovecotServer::AwaitGreeting() {
    // Polls every 50 ms for up to 15 s.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
        int status = 0;
        // A master that has already exited is reaped here. pid_ becomes -1 so Stop never signals a
        // reaped process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "dovecot exited at start: " + Tail(dir_ + "/dovecot.out") +
                     Tail(dir_ + "/dovecot.log");
            return false;
        }
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Five zeroed bytes, so the four received bytes always form a terminated string.
        char greeting[5] = {};
        // A refused connection, for example before Dovecot listens, counts as not ready and is
        // tried again.
        const bool ready =
            ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::recv(s, greeting, 4, MSG_WAITALL) == 4 && std::string(greeting) == "* OK";
        ::close(s);
        if (ready) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "dovecot did not greet within 15 s: " + Tail(dir_ + "/dovecot.log");
    return false;
}

void DovecotServer::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        // waitpid with WNOHANG returns 0 while the master runs. After 5 s it gets SIGKILL and a
        // blocking wait.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }
    // Removes the whole tree, logs included, so Tail must read them before Stop runs.
    if (!dir_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_.clear();
    }
}

}  // namespace imap_bench

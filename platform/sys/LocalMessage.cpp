/*
 * Carries one framed message per AF_UNIX stream connection between two processes of the same user.
 * A sender connects to <runtime folder>/<name>.sock and writes a 12-byte header and the payload.
 * It then waits for one acknowledgement byte, and all of its waits share a single deadline. The
 * server runs on Qt socket notifiers in its owning thread and accepts only same-user peers. It
 * buffers each connection's bytes in m_connections until exactly one frame is present, then runs
 * the handler, acknowledges and closes. A single-shot timer per connection drops senders that are
 * too slow.
 */
#include "platform/sys/LocalMessage.h"

#include "platform/sys/Paths.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace corvane {

namespace {

constexpr std::uint8_t kMagic[4] = {'C', 'V', 'M', 'S'};
constexpr std::size_t kHeaderSize = 12;   // magic, dwData (LE32), payload length (LE32)
constexpr std::uint8_t kAck = 1;
// How long a connection may stay open without a complete frame before the server drops it.
constexpr int kServerReadTimeoutMs = 3000;

void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The runtime folder must be ours and closed to others, or the socket is not private.
bool FolderIsPrivate(const std::filesystem::path& dir) {
    struct stat st {};
    // lstat is used rather than stat, so a symbolic link standing in for the folder fails S_ISDIR.
    // All group and other permission bits must be clear.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool PeerIsSameUser(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    // If the credential query fails or answers short, the peer counts as a different user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    return cred.uid == ::getuid();
}

bool MakeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    // sun_path needs room for the terminator, so a path of exactly its size is refused rather than
    // cut.
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

int ConnectTo(const std::filesystem::path& path) {
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

using Clock = std::chrono::steady_clock;

// Gives the milliseconds left until the deadline, never negative. A deadline already passed gives
// 0, which makes poll return at once.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        // EINTR restarts poll with the time still left. A timeout or any other error ends the wait
        // with false. A readiness report may also be a hang-up or an error, which the following
        // send or recv then reports.
        if (errno != EINTR) return false;
    }
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A partial
        // write advances data and loops again.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::filesystem::path LocalEndpointPath(const std::string& name) { return RuntimeFolder() / (name + ".sock"); }

bool SendLocalMessage(const std::string& name, std::uint32_t dwData, std::span<const std::uint8_t> payload,
                      int timeoutMs) {
    // The size is checked before connecting, so the server never receives a frame it would drop
    // for its size.
    if (payload.size() > kMaxLocalMessagePayload) return false;
    const std::filesystem::path path = LocalEndpointPath(name);
    // Nothing is sent unless the runtime folder is a private directory of this user.
    if (!FolderIsPrivate(path.parent_path())) return false;
    const int fd = ConnectTo(path);
    if (fd < 0) return false;
    // The deadline starts after connecting and covers both writing the frame and waiting for the
    // acknowledgement.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The peer's uid is checked before any byte is written.
    bool ok = PeerIsSameUser(fd);
    if (ok) {
        std::vector<std::uint8_t> frame(kHeaderSize + payload.size());
        std::memcpy(frame.data(), kMagic, 4);
        PutLe32(frame.data() + 4, dwData);
        PutLe32(frame.data() + 8, static_cast<std::uint32_t>(payload.size()));
        if (!payload.empty()) std::memcpy(frame.data() + kHeaderSize, payload.data(), payload.size());
        ok = WriteAll(fd, frame.data(), frame.size(), deadline);
    }
    if (ok) {
        std::uint8_t ack = 0;
        ok = false;
        // Waits for the single acknowledgement byte. End of stream (n == 0), any other byte, or
        // running out of time all leave ok false.
        while (WaitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::recv(fd, &ack, 1, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            ok = (n == 1 && ack == kAck);
            break;
        }
    }
    ::close(fd);
    return ok;
}

// Holds one connection's read notifier, its drop timer and the bytes received so far.
struct CLocalMessageServer::Connection {
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> timeout;
    std::vector<std::uint8_t> buffer;
};

CLocalMessageServer::CLocalMessageServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

CLocalMessageServer::~CLocalMessageServer() { Close(); }

bool CLocalMessageServer::Listen(const std::string& name) {
    // Any previous endpoint is closed first, so one server listens on at most one name.
    Close();
    const std::filesystem::path path = LocalEndpointPath(name);
    if (!FolderIsPrivate(path.parent_path())) return false;
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) return false;

    // A socket file whose server answers belongs to a live program; one that does not is stale.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // A file at the path that is not a socket is left alone, and Listen fails.
        if (!S_ISSOCK(st.st_mode)) return false;
        // A successful probe connect means a live server owns the name. A refused connect marks
        // the socket file as stale, so it is unlinked and bound anew.
        const int probe = ConnectTo(path);
        if (probe >= 0) {
            ::close(probe);
            return false;
        }
        ::unlink(path.c_str());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // listen comes only after chmod, so connections are accepted only once the file is 0600.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    struct stat own {};
    ::lstat(path.c_str(), &own);
    // The inode identifies this socket file, so Close can tell it apart from one a later server
    // bound at the same path.
    m_inode = own.st_ino;
    m_fd = fd;
    m_path = path;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnAcceptReady(); });
    return true;
}

void CLocalMessageServer::Close() {
    while (!m_connections.empty()) DropConnection(m_connections.begin()->first);
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        // Remove the file only when it is still ours (a newer server may have replaced it).
        struct stat st {};
        if (::lstat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode) ::unlink(m_path.c_str());
    }
}

void CLocalMessageServer::OnAcceptReady() {
    for (;;) {
        // Accepts until the nonblocking listening socket has nothing pending and accept4 fails.
        // Each new descriptor is nonblocking too, so the read loop can stop on EAGAIN.
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        // Connections from other users are closed without any reply.
        if (!PeerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto conn = std::make_unique<Connection>();
        conn->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // The lambdas capture fd and look the connection up again. A connection that was already
        // dropped is then simply not found.
        connect(conn->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { OnConnectionReadable(fd); });
        conn->timeout = std::make_unique<QTimer>();
        conn->timeout->setSingleShot(true);
        connect(conn->timeout.get(), &QTimer::timeout, this, [this, fd] { DropConnection(fd); });
        // The timer bounds the whole exchange. A sender that has not finished its frame within
        // kServerReadTimeoutMs is dropped.
        conn->timeout->start(kServerReadTimeoutMs);
        m_connections[fd] = std::move(conn);
    }
}

void CLocalMessageServer::OnConnectionReadable(int fd) {
    auto it = m_connections.find(fd);
    if (it == m_connections.end()) return;
    Connection& c = *it->second;
    std::uint8_t chunk[4096];
    bool ended = false;   // the sender closed its side (it may still wait for the answer)
    for (;;) {
        // Drains everything readable now. A buffer that grows past one maximal frame is dropped at
        // once, so memory stays bounded.
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            c.buffer.insert(c.buffer.end(), chunk, chunk + n);
            if (c.buffer.size() > kHeaderSize + kMaxLocalMessagePayload) return DropConnection(fd);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n < 0) return DropConnection(fd);
        ended = true;
        break;
    }
    // The magic is checked as soon as four bytes exist, so a wrong sender is rejected before its
    // whole frame arrives.
    if (c.buffer.size() >= 4 && std::memcmp(c.buffer.data(), kMagic, 4) != 0) return DropConnection(fd);
    // An incomplete frame waits for more data. If the sender has already closed its side, the
    // frame can never complete, so the connection is dropped.
    if (c.buffer.size() < kHeaderSize) return ended ? DropConnection(fd) : void();
    const std::uint32_t dwData = GetLe32(c.buffer.data() + 4);
    const std::uint32_t length = GetLe32(c.buffer.data() + 8);
    if (length > kMaxLocalMessagePayload) return DropConnection(fd);
    if (c.buffer.size() < kHeaderSize + length) return ended ? DropConnection(fd) : void();
    // Example: with length 5 the frame is 17 bytes. At 16 bytes the server waits, at 18 it drops,
    // since a second message per connection is not allowed.
    if (c.buffer.size() > kHeaderSize + length) return DropConnection(fd);

    // The payload is copied out because the handler may lead to this connection, and with it the
    // buffer, being erased.
    const std::vector<std::uint8_t> payload(c.buffer.begin() + kHeaderSize, c.buffer.end());
    // Stop listening on this connection before the handler runs: it may open a nested loop.
    c.notifier->setEnabled(false);
    c.timeout->stop();
    if (m_handler) m_handler(dwData, payload);
    const auto again = m_connections.find(fd);
    if (again == m_connections.end()) return;   // closed meanwhile
    // The acknowledgement goes out only after the handler returns, which is what makes the
    // sender's wait act like a blocking send. A failed send is ignored, as the connection closes
    // next anyway.
    const std::uint8_t ack = kAck;
    (void)::send(fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    DropConnection(fd);
}

// Does nothing for a descriptor not in m_connections, so late timer or notifier callbacks and
// repeated drops have no effect.
void CLocalMessageServer::DropConnection(int fd) {
    auto it = m_connections.find(fd);
    if (it == m_connections.end()) return;
    it->second->notifier->setEnabled(false);
    it->second->timeout->stop();
    // Either may be the sender of the signal that got us here: delete them later.
    it->second->notifier.release()->deleteLater();
    it->second->timeout.release()->deleteLater();
    // The descriptor is closed only after erase. A later accept may reuse its number as a new key.
    m_connections.erase(it);
    ::close(fd);
}

}  // namespace corvane

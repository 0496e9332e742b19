/*
 * Runs a loopback HTTP/1.1 server for tests, plain or TLS, on a port the kernel picks, with one
 * accept thread and one thread per connection. Tests register canned answers by exact decoded path
 * and read back the log of recorded requests, both guarded by one mutex shared with the connection
 * threads. Each connection reads one request head and a Content-Length body, records the request,
 * then looks up its answer. It applies the answer's delay and fault, honours a single byte Range
 * on 200 GET answers, and closes. Stop, run by the destructor, wakes the accept thread through a
 * pipe, shuts the open sockets and joins every thread.
 */
#include "tools/testserver/TestHttpServer.h"

#include "tools/testserver/ServerConnection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::testserver {

namespace {

// Limits on a request: once more than 64 KiB is buffered without finding the empty line, or a
// Content-Length above 16 MiB is declared, the connection is dropped without an answer.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 16 * 1024 * 1024;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Trims only spaces and tabs; an all-blank string gives an empty one.
std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Header-name characters are letters, digits and the listed symbols; the '\0' test is needed
// because strchr also finds the string's own terminator.
bool IsTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u))
        return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// Reason phrases for the statuses this server produces or tests commonly set; any other status
// gets the word Status.
const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Parses "bytes=a-b" | "bytes=a-" | "bytes=-n" against a body of size total.
// Returns false for a header that is not a single byte range (then it is ignored).
// satisfiable is false when the range lies outside the body.
bool ParseRange(const std::string& header, std::uint64_t total, std::uint64_t& first, std::uint64_t& last,
                bool& satisfiable)
{
    const std::string h = Trim(header);
    // A list of ranges, meaning any comma, is not handled and is treated as if no Range header
    // were sent.
    if (h.rfind("bytes=", 0) != 0 || h.find(',') != std::string::npos)
        return false;
    const std::string spec = Trim(h.substr(6));
    const auto dash = spec.find('-');
    if (dash == std::string::npos)
        return false;
    const std::string a = Trim(spec.substr(0, dash));
    const std::string b = Trim(spec.substr(dash + 1));
    auto digits = [](const std::string& s) {
        // At most 18 digits, so stoull can neither overflow nor throw.
        return !s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    satisfiable = true;
    // Suffix form, the last n bytes: on a total of 100, bytes=-30 gives 70-99 and bytes=-500 gives
    // 0-99.
    if (a.empty()) {
        if (!digits(b))
            return false;
        const std::uint64_t n = std::stoull(b);
        // bytes=-0, or any suffix on an empty body, cannot be satisfied.
        if (n == 0 || total == 0) {
            satisfiable = false;
            return true;
        }
        first = n >= total ? 0 : total - n;
        last = total - 1;
        return true;
    }
    if (!digits(a) || (!b.empty() && !digits(b)))
        return false;
    first = std::stoull(a);
    // An open end runs to the last byte; for an empty body last becomes 0, and the first >= total
    // check below reports it as unsatisfiable.
    last = b.empty() ? (total ? total - 1 : 0) : std::stoull(b);
    // A reversed range such as 50-10 is not a valid header, so it is ignored rather than answered
    // with 416.
    if (last < first)
        return false;
    if (first >= total) {
        satisfiable = false;
        return true;
    }
    // An end past the body is cut down: on a total of 100, bytes=90-500 gives 90-99.
    last = std::min(last, total - 1);
    return true;
}

// The bytes of one answer body, whatever its source.
class BodySource {
public:
    // The source is chosen in this order: generated size, then file, then inline body. A file is
    // read whole into memory here, and an unreadable file gives an empty body.
    explicit BodySource(const Response& r)
    {
        if (r.generatedSize) {
            m_generated = true;
            m_size = *r.generatedSize;
        } else if (r.file) {
            std::ifstream in(*r.file, std::ios::binary);
            m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            m_size = m_data.size();
        } else {
            m_data = r.body;
            m_size = m_data.size();
        }
    }
    std::uint64_t Size() const { return m_size; }
    // Fills out with count bytes from offset; callers keep offset + count within Size(). Generated
    // bytes come from GeneratedByte by absolute position, so a range returns the same bytes as
    // that part of the full body.
    void Read(std::uint64_t offset, std::size_t count, std::string& out) const
    {
        out.resize(count);
        if (m_generated) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = static_cast<char>(GeneratedByte(offset + i));
        } else {
            std::memcpy(out.data(), m_data.data() + offset, count);
        }
    }

private:
    bool m_generated = false;
    std::uint64_t m_size = 0;
    std::string m_data;
};

}  // namespace

// Decodes %XX escapes only; a % not followed by two hex digits is kept as it is, and '+' stays
// '+'.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Case-insensitive lookup; with repeated headers, the first one wins.
std::optional<std::string> RecordedRequest::Header(const std::string& name) const
{
    const std::string want = Lower(name);
    for (const auto& [k, v] : headers)
        if (Lower(k) == want)
            return v;
    return std::nullopt;
}

std::size_t RecordedRequest::HeaderCount(const std::string& name) const
{
    const std::string want = Lower(name);
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& kv) { return Lower(kv.first) == want; }));
}

// Walks the '&'-separated pairs in order and returns the first whose decoded key matches; a pair
// without '=' gives an empty value. The <= bound also visits the empty piece after a trailing '&'.
std::optional<std::string> RecordedRequest::QueryValue(const std::string& key) const
{
    std::size_t start = 0;
    while (start <= rawQuery.size()) {
        std::size_t end = rawQuery.find('&', start);
        if (end == std::string::npos)
            end = rawQuery.size();
        const std::string pair = rawQuery.substr(start, end - start);
        const auto eq = pair.find('=');
        const std::string k = PercentDecode(pair.substr(0, eq));
        if (k == key)
            return eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return std::nullopt;
}

TestHttpServer::TestHttpServer() { Listen(); }

// When the TLS context cannot be built, there is no socket and no accept thread.
TestHttpServer::TestHttpServer(const TlsIdentity& identity)
{
    m_tls = TlsServerContext::Create(identity);
    if (m_tls)
        Listen();
}

// First overwrites the proxy bypass variables for the whole process, so clients that honour them
// reach this loopback server directly.
void TestHttpServer::Listen()
{
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    // The pipe is how Stop wakes the accept thread out of poll.
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // SO_REUSEADDR lets the bind succeed while sockets from earlier runs linger.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    m_port = ntohs(addr.sin_port);
    m_listenFd = fd;
    // Started last, after m_listenFd and m_port are set, because the loop reads them.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() { Stop(); }

std::string TestHttpServer::BaseUrl() const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

std::string TestHttpServer::Url(const std::string& target) const { return BaseUrl() + target; }

void TestHttpServer::SetResponse(const std::string& path, Response response)
{
    std::lock_guard lock(m_mutex);
    // Replaces any earlier answer for the same path; connections that already copied the old
    // answer keep it.
    m_answers[path] = std::move(response);
}

void TestHttpServer::SetBytes(const std::string& path, std::string bytes, std::string contentType)
{
    Response r;
    r.body = std::move(bytes);
    r.contentType = std::move(contentType);
    SetResponse(path, std::move(r));
}

void TestHttpServer::SetJson(const std::string& path, std::string json)
{
    SetBytes(path, std::move(json), "application/json; charset=utf-8");
}

void TestHttpServer::SetFile(const std::string& path, const std::filesystem::path& file)
{
    Response r;
    r.file = file;
    SetResponse(path, std::move(r));
}

void TestHttpServer::SetGenerated(const std::string& path, std::uint64_t size)
{
    Response r;
    r.generatedSize = size;
    SetResponse(path, std::move(r));
}

void TestHttpServer::SetStatus(const std::string& path, int status, std::string body)
{
    Response r;
    r.status = status;
    r.contentType = "text/plain";
    r.body = std::move(body);
    SetResponse(path, std::move(r));
}

void TestHttpServer::SetRedirect(const std::string& path, const std::string& location, int status)
{
    Response r;
    r.status = status;
    r.contentType = "text/plain";
    // The caller supplies the status; only the Location header and a short body are fixed.
    r.headers.emplace_back("Location", location);
    r.body = "moved";
    SetResponse(path, std::move(r));
}

void TestHttpServer::Remove(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_answers.erase(path);
}

std::vector<RecordedRequest> TestHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<RecordedRequest> TestHttpServer::RequestsFor(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> out;
    std::copy_if(m_log.begin(), m_log.end(), std::back_inserter(out), [&](const auto& r) { return r.path == path; });
    return out;
}

std::string TestHttpServer::LogText() const
{
    std::lock_guard lock(m_mutex);
    std::ostringstream out;
    for (const auto& r : m_log)
        out << r.method << ' ' << r.target << ' ' << r.version << '\n';
    return out.str();
}

void TestHttpServer::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Counts every request recorded since the last ClearRequests, not only new ones; returns false
    // on timeout.
    return m_cv.wait_for(lock, timeout, [&] { return m_log.size() >= count; });
}

void TestHttpServer::Record(RecordedRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(std::move(request));
    }
    // Notified after unlocking, which wakes both WaitForRequests and SleepUnlessStopped; the
    // latter re-checks m_stopping and goes back to sleep.
    m_cv.notify_all();
}

bool TestHttpServer::SleepUnlessStopped(std::chrono::milliseconds duration) const
{
    std::unique_lock lock(m_mutex);
    // Waits on m_cv so that Stop's notify cuts it short; returns false when stopping was set
    // before or during the wait, true after the full duration.
    return !m_cv.wait_for(lock, duration, [&] { return m_stopping.load(); });
}

void TestHttpServer::Stop()
{
    // The exchange makes Stop run only once, even when the destructor calls it again.
    if (m_stopping.exchange(true)) {
        return;
    }
    m_cv.notify_all();
    if (m_wakePipe[1] >= 0) {
        const char c = 'x';
        // One byte is enough, because AcceptLoop returns on any event on the pipe's read end.
        [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], &c, 1);
    }
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<Connection> connections;
    {
        std::lock_guard lock(m_mutex);
        // Shutting the sockets makes blocked Recv calls in connection threads return, so the joins
        // below finish. The thread list is swapped out under the lock and joined outside it,
        // because Serve's cleanup also takes m_mutex.
        for (const int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
        connections.swap(m_connections);
    }
    m_cv.notify_all();
    for (auto& c : connections)
        c.thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
    for (int& fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TestHttpServer::AcceptLoop()
{
    while (!m_stopping.load()) {
        // Waits on both the listening socket and the wake pipe, with no timeout.
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0 || m_stopping.load())
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // stopping is checked again under the lock, and a socket accepted just as Stop began is
        // closed instead of served.
        std::lock_guard lock(m_mutex);
        if (m_stopping.load()) {
            ::close(fd);
            return;
        }
        m_openFds.push_back(fd);
        // Join connections that have ended, so a long test does not pile up thread stacks.
        std::erase_if(m_connections, [](Connection& c) {
            if (!c.finished->load())
                return false;
            c.thread.join();
            return true;
        });
        // The flag is shared with the thread, so the loop can tell when joining it will not block.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        m_connections.push_back({std::thread([this, fd, finished] {
                                     Serve(fd);
                                     finished->store(true);
                                 }),
                                 finished});
    }
}

void TestHttpServer::Serve(int fd)
{
    // m_active counts running Serve calls; Closer undoes the count, and removes and closes fd, on
    // every return path.
    ++m_active;
    struct Closer {
        TestHttpServer* server;
        int fd;
        ~Closer()
        {
            {
                std::lock_guard lock(server->m_mutex);
                auto& fds = server->m_openFds;
                fds.erase(std::remove(fds.begin(), fds.end(), fd), fds.end());
            }
            ::close(fd);
            --server->m_active;
        }
    } closer{this, fd};

    // A client that leaves early must not end the test process with SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // pthread_sigmask blocks the signal for this connection thread only.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    ServerConnection conn(fd, m_tls.get());
    // For TLS, a failed handshake ends the connection with nothing recorded.
    if (!conn.Accept())
        return;

    // Head: up to the first empty line.
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyStart = 0;
    bool endedByBareLineFeed = false;
    char chunk[16 * 1024];
    // The whole buffer is rescanned after each read for a line feed followed by an empty line
    // ended by LF or CRLF. For example, "GET / HTTP/1.1\r\n\r\nXY" gives headEnd 15, at the first
    // LF, and bodyStart 18, where X starts.
    while (headEnd == std::string::npos) {
        if (data.size() > kMaxHead)
            return;
        const ssize_t n = conn.Recv(chunk, sizeof chunk);
        if (n <= 0)
            return;
        data.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t i = 0; i + 1 < data.size(); ++i) {
            if (data[i] != '\n')
                continue;
            if (data[i + 1] == '\n') {
                // headEnd is the last header line's LF, so the head keeps that LF and every line
                // in it ends in LF.
                headEnd = i;
                bodyStart = i + 2;
                endedByBareLineFeed = true;   // the empty line was a lone LF
                break;
            }
            if (data[i + 1] == '\r' && i + 2 < data.size() && data[i + 2] == '\n') {
                headEnd = i;
                bodyStart = i + 3;
                break;
            }
        }
    }

    RecordedRequest req;
    req.bareLineFeed = endedByBareLineFeed;
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Cutting through headEnd keeps the final LF, so the split below yields only real lines
        // and no trailing empty one.
        const std::string head = data.substr(0, headEnd + 1);
        while (start < head.size()) {
            std::size_t end = head.find('\n', start);
            if (end == std::string::npos)
                end = head.size();
            std::string line = head.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            else
                req.bareLineFeed = true;
            lines.push_back(std::move(line));
            start = end + 1;
        }
        if (lines.empty())
            return;
        std::istringstream first(lines[0]);
        // Parts missing from the request line stay empty.
        first >> req.method >> req.target >> req.version;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            req.headerLines.push_back(line);
            const auto colon = line.find(':');
            // A header needs a non-empty name of token characters before the first colon. Other
            // lines go to malformedHeaderLines, while every line stays in headerLines, in order.
            const bool wellFormed = colon != std::string::npos && colon > 0 &&
                                    std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), IsTokenChar);
            if (wellFormed)
                req.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
            else
                req.malformedHeaderLines.push_back(line);
        }
        const auto q = req.target.find('?');
        // The path is decoded for the answer lookup; the query stays raw for QueryValue.
        req.path = PercentDecode(req.target.substr(0, q));
        req.rawQuery = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    }

    // Body, by Content-Length.
    std::uint64_t contentLength = 0;
    if (auto cl = req.Header("Content-Length")) {
        try {
            // A value that stoull rejects counts as no body.
            contentLength = std::stoull(*cl);
        } catch (...) {
            contentLength = 0;
        }
    }
    if (contentLength > kMaxBody)
        return;
    // Bytes read past the head already belong to the body; any beyond Content-Length are dropped
    // below.
    req.body = data.substr(std::min(bodyStart, data.size()));
    while (req.body.size() < contentLength) {
        const ssize_t n = conn.Recv(chunk, sizeof chunk);
        // If the client stops sending, the short body is recorded as received.
        if (n <= 0)
            break;
        req.body.append(chunk, static_cast<std::size_t>(n));
    }
    if (req.body.size() > contentLength)
        req.body.resize(static_cast<std::size_t>(contentLength));

    const std::string method = req.method;
    const std::string path = req.path;
    const std::optional<std::string> rangeHeader = req.Header("Range");
    // Recorded before the answer is chosen or delayed, so a test waiting for the request sees it
    // even for faults that never answer.
    Record(std::move(req));

    Response answer;
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_answers.find(path);
        if (it != m_answers.end()) {
            // Copied under the lock, so a later SetResponse cannot change an answer while it is
            // being sent.
            answer = it->second;
            found = true;
        }
    }
    if (!found) {
        answer = Response{};
        answer.status = 404;
        answer.contentType = "text/plain";
        answer.body = "not found";
    }

    // A stop during the delay ends the connection without an answer.
    if (answer.delay.count() > 0 && !SleepUnlessStopped(answer.delay))
        return;
    if (answer.fault == Fault::CloseAtOnce)
        return;
    if (answer.fault == Fault::NoAnswer) {
        // Hold the connection until the client leaves or the server stops.
        while (conn.Recv(chunk, sizeof chunk) > 0) {
        }
        return;
    }

    // The file or inline body is read only now, after the delay.
    const BodySource source(answer);
    const std::uint64_t total = source.Size();
    std::uint64_t first = 0;
    std::uint64_t count = total;
    int status = answer.status;
    std::vector<std::pair<std::string, std::string>> extra = answer.headers;
    // Range applies only to GET answers with status 200, unless the fault says to ignore it; a
    // header that ParseRange rejects leaves the full 200 answer.
    if (rangeHeader && method == "GET" && status == 200 && answer.fault != Fault::IgnoreRange) {
        std::uint64_t a = 0, b = 0;
        bool satisfiable = true;
        if (ParseRange(*rangeHeader, total, a, b, satisfiable)) {
            if (!satisfiable) {
                status = 416;
                count = 0;
                extra.emplace_back("Content-Range", "bytes */" + std::to_string(total));
            } else {
                status = 206;
                first = a;
                // On a total of 100, bytes=10-19 gives first 10, count 10 and Content-Range bytes
                // 10-19/100.
                count = b - a + 1;
                extra.emplace_back("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                                        std::to_string(total));
            }
        }
    }
    const bool headOnly = method == "HEAD";
    const bool chunked = answer.fault == Fault::Chunked || answer.fault == Fault::ChunkedTruncated;
    const bool truncated = answer.fault == Fault::Truncated || answer.fault == Fault::ChunkedTruncated;

    std::ostringstream head;
    head << "HTTP/1.1 " << status << ' ' << Reason(status) << "\r\n";
    head << "Content-Type: " << answer.contentType << "\r\n";
    // Chunked answers leave out Content-Length, and NoLength leaves out both, so the client must
    // read until close. For HEAD, Content-Length still announces count even though no body
    // follows.
    if (chunked)
        head << "Transfer-Encoding: chunked\r\n";
    else if (answer.fault != Fault::NoLength)
        head << "Content-Length: " << count << "\r\n";
    // Every answer closes the connection, so each connection serves one request.
    head << "Connection: close\r\n";
    // Extra headers follow the fixed ones, so a test header can add a second Content-Type but
    // cannot replace the first.
    for (const auto& [k, v] : extra)
        head << k << ": " << v << "\r\n";
    head << "\r\n";
    if (!conn.SendAll(head.str()))
        return;

    if (!headOnly) {
        std::uint64_t toSend = count;
        // truncateAt counts body bytes from the start of the range, while the head still announces
        // count.
        if (truncated)
            toSend = std::min(count, answer.truncateAt);
        std::size_t piece = 16 * 1024;
        // With a rate, each piece is a tenth of a second's bytes, between 1 byte and 16 KiB, and
        // is followed by a sleep of n*1000/rate ms. For example, 50000 bytes/s gives 5000-byte
        // pieces and 100 ms sleeps.
        if (answer.bytesPerSecond > 0)
            piece = static_cast<std::size_t>(std::clamp<std::uint64_t>(answer.bytesPerSecond / 10, 1, piece));
        std::string buf;
        std::uint64_t sent = 0;
        // A stop ends sending early, and the connection closes after that.
        while (sent < toSend && !m_stopping.load()) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece, toSend - sent));
            source.Read(first + sent, n, buf);
            if (chunked) {
                std::ostringstream size;
                size << std::hex << n << "\r\n";
                // Each piece becomes one chunk: the size in hex, CRLF, the data, CRLF.
                buf = size.str() + buf + "\r\n";
            }
            if (!conn.SendAll(buf))
                return;
            sent += n;
            if (answer.bytesPerSecond > 0 &&
                !SleepUnlessStopped(std::chrono::milliseconds(n * 1000 / answer.bytesPerSecond)))
                return;
        }
        // Truncated chunked answers leave out the terminating zero chunk.
        if (chunked && !truncated && !conn.SendAll("0\r\n\r\n"))
            return;
        if (truncated)
            return;   // close with the body short of its announced length
    }

    // Let the client read everything before the close.
    conn.FinishSending();
    // Drains what the client still sends, for up to 20 polls of 50 ms, and stops early when the
    // client closes. Closing a socket with unread input can make the peer see a reset before it
    // has read the answer.
    pollfd p{fd, POLLIN, 0};
    for (int i = 0; i < 20 && ::poll(&p, 1, 50) > 0; ++i) {
        if (conn.Recv(chunk, sizeof chunk) <= 0)
            break;
    }
}

}  // namespace corvane::testserver

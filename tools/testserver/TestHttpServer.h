#pragma once
// A small HTTP/1.1 server for network tests, on 127.0.0.1 with a port the system picks.
//
// Usage:
//     corvane::testserver::TestHttpServer server;          // listening once constructed
//     ASSERT_TRUE(server.IsRunning());
//     server.SetJson("/link/ver.asp", R"({"RCode":"0"})");
//     server.SetBytes("/fw.zip", bytes);                    // Range requests -> 206
//     server.SetFile("/setup.bin", "/tmp/x/setup.bin");
//     server.SetRedirect("/moved", "file:///etc/passwd");
//     Response slow; slow.body = "late"; slow.delay = std::chrono::seconds(3);
//     server.SetResponse("/slow", slow);
//     ... request server.Url("/link/ver.asp?ModelNm=a%26b") ...
//     auto log = server.Requests();                         // every request, in arrival order
//     EXPECT_EQ(log[0].QueryValue("ModelNm"), "a&b");
//
// Construction also sets no_proxy/NO_PROXY to "127.0.0.1,localhost" for the test process, so
// that a proxy configured in the environment never sits between a client and this server.
//
// Answers are chosen by the request's path (the target without its query). A path without
// an answer gets 404. Every connection is served on its own thread and closed after one
// answer ("Connection: close"). The destructor (or Stop) ends every connection at once, also
// those in a delay or a stall, and joins all threads.
//
// HTTPS: construct with a TlsIdentity (TlsIdentity::SelfSigned() makes one); BaseUrl() then
// starts with "https://".
//
// Range: a GET of a body answer (bytes, file, generated) with "Range: bytes=a-b", "bytes=a-"
// or "bytes=-n" gets 206 with Content-Range; an unsatisfiable range gets 416.

#include "tools/testserver/TlsIdentity.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::testserver {

enum class Fault {
    None,
    IgnoreRange,   // answer a range request with 200 and the whole body
    Chunked,       // send the body with "Transfer-Encoding: chunked" (Range still honoured)
    Truncated,     // announce the full Content-Length, send truncateAt bytes, then close
    ChunkedTruncated,  // chunked, but close after truncateAt bytes without the last chunk
    NoAnswer,      // read the request, then send nothing until the client leaves or Stop()
    CloseAtOnce,   // read the request, then close without a byte of answer
    NoLength,      // send no Content-Length; the body ends when the connection closes
};

struct Response {
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;   // extra answer headers
    std::string body;
    // Instead of body: a file read when the request arrives, or a generated body of this many
    // bytes (byte i is GeneratedByte(i)) that is never held in memory.
    std::optional<std::filesystem::path> file;
    std::optional<std::uint64_t> generatedSize;
    std::chrono::milliseconds delay{0};         // wait before the first byte of the answer
    std::uint64_t bytesPerSecond = 0;           // throttle the body; 0 = as fast as possible
    Fault fault = Fault::None;
    std::uint64_t truncateAt = 0;               // for Fault::Truncated
};

// The byte at offset i of a generated body.
inline std::uint8_t GeneratedByte(std::uint64_t i)
{
    return static_cast<std::uint8_t>((i * 31 + (i >> 8) * 7 + 3) & 0xFF);
}

struct RecordedRequest {
    std::string method;          // "GET", "POST", ...
    std::string target;          // as sent: path and raw query
    std::string path;            // target without its query, percent-decoded
    std::string rawQuery;        // after "?", as sent
    std::string version;         // "HTTP/1.0", "HTTP/1.1"
    std::vector<std::string> headerLines;                        // raw lines, without CR LF
    std::vector<std::pair<std::string, std::string>> headers;    // parsed well-formed lines
    std::vector<std::string> malformedHeaderLines;               // lines that are not "Name: value"
    bool bareLineFeed = false;   // some line of the head ended with LF alone
    std::string body;

    // Value of the first header with this name (any letter case).
    std::optional<std::string> Header(const std::string& name) const;
    std::size_t HeaderCount(const std::string& name) const;
    // Percent-decoded ('+' stays '+') value of the first query key with this exact name.
    std::optional<std::string> QueryValue(const std::string& key) const;
};

std::string PercentDecode(const std::string& text);

class TlsServerContext;

class TestHttpServer {
public:
    TestHttpServer();               // binds 127.0.0.1:0 and starts serving plain HTTP
    explicit TestHttpServer(const TlsIdentity& identity);   // the same, serving HTTPS
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool IsRunning() const { return m_listenFd >= 0; }
    std::uint16_t Port() const { return m_port; }
    std::string BaseUrl() const;                      // "http://127.0.0.1:<port>" (or https)
    std::string Url(const std::string& target) const; // BaseUrl() + target ("/a?b=c")

    void SetResponse(const std::string& path, Response response);
    void SetBytes(const std::string& path, std::string bytes, std::string contentType = "application/octet-stream");
    void SetJson(const std::string& path, std::string json);
    void SetFile(const std::string& path, const std::filesystem::path& file);
    void SetGenerated(const std::string& path, std::uint64_t size);
    void SetStatus(const std::string& path, int status, std::string body = {});
    void SetRedirect(const std::string& path, const std::string& location, int status = 302);
    void Remove(const std::string& path);

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsFor(const std::string& path) const;
    // The log as text, one "METHOD target VERSION" line per request (for failure messages).
    std::string LogText() const;
    void ClearRequests();
    // Waits until at least count requests have been logged.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Connections currently being served.
    int ActiveConnections() const { return m_active.load(); }

    // Stops accepting, ends every open connection and joins every thread. Idempotent.
    void Stop();

private:
    void Listen();
    void AcceptLoop();
    void Serve(int fd);
    bool SleepUnlessStopped(std::chrono::milliseconds duration) const;
    void Record(RecordedRequest request);

    std::unique_ptr<TlsServerContext> m_tls;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_active{0};

    mutable std::mutex m_mutex;   // answers, log, connections
    mutable std::condition_variable m_cv;
    std::map<std::string, Response> m_answers;
    std::vector<RecordedRequest> m_log;
    std::vector<int> m_openFds;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Connection> m_connections;
    std::thread m_acceptThread;
};

}  // namespace corvane::testserver

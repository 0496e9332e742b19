/*
 * Drives a TestHttpServer through raw loopback sockets and checks its answers byte for byte. It
 * covers configured bodies and 404s, byte ranges over in-memory, generated and file bodies, fault
 * modes, delays, the request log, shutdown of stalled connections and a TLS server. Every request
 * goes through Exchange, which writes the request once and reads until the server closes or the
 * five-second receive timeout ends the read, so each test sees the whole answer as one string.
 * StatusLine, Body and HasHeader then split that string at the first CRLF and at the blank line
 * ending the head. Before each test the fixture checks that its server is running on a nonzero
 * port.
 */
#include "tools/testserver/TestHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace corvane::testserver;

namespace {

// Sends raw request bytes and returns everything the server sends until it closes.
std::string Exchange(std::uint16_t port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    // Without this timeout a server that holds the connection open would hang the test; with it,
    // recv fails after five seconds and the read loop ends.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buf[8192];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero means the server closed the connection, and a negative value means an error or
            // the timeout; both end the answer.
            if (n <= 0)
                break;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

std::string Get(std::uint16_t port, const std::string& target, const std::string& extra = {})
{
    // The empty line after extra ends the head, so extra must itself end in CRLF, as every
    // caller's header does.
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
}

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string Body(const std::string& answer)
{
    const auto p = answer.find("\r\n\r\n");
    // An answer with no blank line, such as the empty string from a connection closed at once, has
    // no body; otherwise the body starts four bytes past the blank line's start.
    return p == std::string::npos ? std::string() : answer.substr(p + 4);
}

bool HasHeader(const std::string& answer, const std::string& line)
{
    const auto end = answer.find("\r\n\r\n");
    // Only the head up to the first CRLF of the closing blank line is searched, and the wanted
    // line must have CRLF on both sides. So only whole header lines match: "Content-Length: 7"
    // does not match "Content-Length: 70", and body text is never searched. The status line's CRLF
    // comes before the first header.
    return end != std::string::npos && answer.substr(0, end + 2).find("\r\n" + line + "\r\n") != std::string::npos;
}

class TestHttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        ASSERT_NE(server.Port(), 0);
    }
    TestHttpServer server;
};

TEST_F(TestHttpServerTest, ServesConfiguredAnswersAnd404Otherwise)
{
    server.SetJson("/v.asp", R"({"a":1})");
    // The query string plays no part in matching, so /v.asp?x=1 is served by the /v.asp entry; 7
    // is the byte count of {"a":1}.
    std::string a = Get(server.Port(), "/v.asp?x=1");
    EXPECT_EQ(StatusLine(a), "HTTP/1.1 200 OK");
    EXPECT_TRUE(HasHeader(a, "Content-Type: application/json; charset=utf-8"));
    EXPECT_TRUE(HasHeader(a, "Content-Length: 7"));
    EXPECT_EQ(Body(a), R"({"a":1})");
    EXPECT_EQ(StatusLine(Get(server.Port(), "/nothing")), "HTTP/1.1 404 Not Found");
    server.Remove("/v.asp");
    EXPECT_EQ(StatusLine(Get(server.Port(), "/v.asp")), "HTTP/1.1 404 Not Found");
}

TEST_F(TestHttpServerTest, RangesGivePartialContent)
{
    server.SetBytes("/f", "0123456789");
    struct Case {
        const char* range;
        const char* status;
        const char* contentRange;
        const char* body;
    } cases[] = {
        {"bytes=4-6", "HTTP/1.1 206 Partial Content", "Content-Range: bytes 4-6/10", "456"},
        {"bytes=7-", "HTTP/1.1 206 Partial Content", "Content-Range: bytes 7-9/10", "789"},
        {"bytes=-2", "HTTP/1.1 206 Partial Content", "Content-Range: bytes 8-9/10", "89"},
        {"bytes=8-100", "HTTP/1.1 206 Partial Content", "Content-Range: bytes 8-9/10", "89"},
        {"bytes=10-12", "HTTP/1.1 416 Range Not Satisfiable", "Content-Range: bytes */10", ""},
        {"items=1-2", "HTTP/1.1 200 OK", nullptr, "0123456789"},
    };
    for (const Case& c : cases) {
        const std::string a = Get(server.Port(), "/f", std::string("Range: ") + c.range + "\r\n");
        EXPECT_EQ(StatusLine(a), c.status) << c.range;
        // The 200 case has no Content-Range, so only the partial and unsatisfiable cases check it.
        if (c.contentRange) {
            EXPECT_TRUE(HasHeader(a, c.contentRange)) << c.range << "\n" << a;
        }
        EXPECT_EQ(Body(a), c.body) << c.range;
    }
}

TEST_F(TestHttpServerTest, RangeOfAGeneratedOrFileBody)
{
    server.SetGenerated("/gen", 1000);
    std::string a = Get(server.Port(), "/gen", "Range: bytes=500-503\r\n");
    ASSERT_EQ(Body(a).size(), 4u);
    // Each byte must equal GeneratedByte at its absolute offset, so the range is cut from the
    // generated sequence at 500 and does not restart at 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(Body(a)[i]), GeneratedByte(500 + i));

    // The process id keeps parallel test runs from sharing one temporary file.
    const auto file = std::filesystem::temp_directory_path() / ("corvane_ts_" + std::to_string(::getpid()));
    // The temporary ofstream is flushed and closed at the end of this statement, before the server
    // reads the file.
    std::ofstream(file, std::ios::binary) << "file contents";
    server.SetFile("/file", file);
    // Bytes 5 to 12 of "file contents" are the eight bytes "contents".
    a = Get(server.Port(), "/file", "Range: bytes=5-12\r\n");
    EXPECT_EQ(Body(a), "contents");
    std::filesystem::remove(file);
}

TEST_F(TestHttpServerTest, FaultModesShapeTheAnswer)
{
    Response r;
    r.body = "0123456789";
    r.fault = Fault::IgnoreRange;
    server.SetResponse("/ignore", r);
    // With IgnoreRange the server answers as if no Range header had been sent.
    std::string a = Get(server.Port(), "/ignore", "Range: bytes=4-6\r\n");
    EXPECT_EQ(StatusLine(a), "HTTP/1.1 200 OK");
    EXPECT_EQ(Body(a), "0123456789");

    r.fault = Fault::Chunked;
    server.SetResponse("/chunked", r);
    a = Get(server.Port(), "/chunked");
    EXPECT_TRUE(HasHeader(a, "Transfer-Encoding: chunked"));
    EXPECT_EQ(a.find("Content-Length"), std::string::npos);
    // Chunked framing of the ten-byte body: a hex size line (a is 10), the data, then the
    // zero-size last chunk and an empty trailer.
    EXPECT_EQ(Body(a), "a\r\n0123456789\r\n0\r\n\r\n");

    r.fault = Fault::Truncated;
    r.truncateAt = 3;
    server.SetResponse("/cut", r);
    a = Get(server.Port(), "/cut");
    // The head promises all 10 bytes, but only truncateAt bytes follow before the close, so a
    // client sees a short body.
    EXPECT_TRUE(HasHeader(a, "Content-Length: 10"));
    EXPECT_EQ(Body(a), "012");

    r.fault = Fault::NoLength;
    server.SetResponse("/nolen", r);
    a = Get(server.Port(), "/nolen");
    // Without Content-Length, only the server closing the connection marks the end of the body.
    EXPECT_EQ(a.find("Content-Length"), std::string::npos);
    EXPECT_EQ(Body(a), "0123456789");

    r.fault = Fault::CloseAtOnce;
    server.SetResponse("/close", r);
    // CloseAtOnce closes without writing anything, so Exchange returns an empty string.
    EXPECT_EQ(Get(server.Port(), "/close"), "");

    server.SetStatus("/500", 500, "bad");
    EXPECT_EQ(StatusLine(Get(server.Port(), "/500")), "HTTP/1.1 500 Internal Server Error");

    // The Location is passed through as given, even with a non-HTTP scheme.
    server.SetRedirect("/go", "file:///etc/hostname");
    a = Get(server.Port(), "/go");
    EXPECT_EQ(StatusLine(a), "HTTP/1.1 302 Found");
    EXPECT_TRUE(HasHeader(a, "Location: file:///etc/hostname"));
}

TEST_F(TestHttpServerTest, DelayHoldsTheAnswerBack)
{
    Response r;
    r.body = "late";
    r.delay = std::chrono::milliseconds(300);
    server.SetResponse("/late", r);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Body(Get(server.Port(), "/late")), "late");
    // Timing starts before the request, so the whole exchange must take at least the configured
    // 300 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(TestHttpServerTest, LogRecordsRequestsAsSent)
{
    server.SetBytes("/p", "ok");
    // The first head has a blank before a colon, and a bare LF right after the Range line's CRLF;
    // that LF forms an empty line ending the head early, so Content-Length falls outside it.
    Exchange(server.Port(), "POST /p?ModelNm=a%26b%20c&FileType=zip HTTP/1.0\r\nHost: x\r\n"
                            "Content-Type : text/plain\r\nRange: bytes=4-6\r\n\nContent-Length: 5\r\n\r\nhello");
    Exchange(server.Port(), "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello");
    // The log is filled on the server's side, so the test waits for both entries instead of
    // reading at once.
    ASSERT_TRUE(server.WaitForRequests(2, std::chrono::seconds(5)));
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 2u);
    // A malformed head: the blank before the colon and the stray line feed are both visible.
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].version, "HTTP/1.0");
    EXPECT_EQ(log[0].path, "/p");
    EXPECT_EQ(log[0].rawQuery, "ModelNm=a%26b%20c&FileType=zip");
    // QueryValue percent-decodes, turning %26 into & and %20 into a space, while rawQuery keeps
    // the bytes as sent.
    EXPECT_EQ(log[0].QueryValue("ModelNm").value_or(""), "a&b c");
    EXPECT_EQ(log[0].QueryValue("FileType").value_or(""), "zip");
    EXPECT_EQ(log[0].malformedHeaderLines, std::vector<std::string>{"Content-Type : text/plain"});
    EXPECT_TRUE(log[0].bareLineFeed);
    EXPECT_FALSE(log[0].Header("Content-Length").has_value());   // it came after the head ended
    // A well-formed one.
    EXPECT_FALSE(log[1].bareLineFeed);
    EXPECT_TRUE(log[1].malformedHeaderLines.empty());
    // Header lookup ignores case: the request sent Content-Length, and the lookup uses
    // content-length.
    EXPECT_EQ(log[1].Header("content-length").value_or(""), "5");
    EXPECT_EQ(log[1].body, "hello");
    // RequestsFor filters the log by path, and LogText holds each request line as plain text.
    EXPECT_EQ(server.RequestsFor("/p").size(), 2u);
    EXPECT_NE(server.LogText().find("POST /p HTTP/1.1"), std::string::npos);
    server.ClearRequests();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(TestHttpServerTest, StopEndsStalledConnectionsAtOnce)
{
    Response r;
    r.fault = Fault::NoAnswer;
    server.SetResponse("/stall", r);
    Response slow;
    slow.generatedSize = 10'000'000;
    // Ten million bytes at 1000 per second would take about 10,000 seconds, so this connection is
    // still sending when Stop is called.
    slow.bytesPerSecond = 1000;
    server.SetResponse("/slow", slow);
    Response late;
    late.delay = std::chrono::seconds(60);
    server.SetResponse("/late", late);
    std::thread a([&] { Get(server.Port(), "/stall"); });
    std::thread b([&] { Get(server.Port(), "/slow"); });
    std::thread c([&] { Get(server.Port(), "/late"); });
    // All three requests must be logged with their connections still open, so each stall mode is
    // in progress when Stop runs.
    ASSERT_TRUE(server.WaitForRequests(3, std::chrono::seconds(5)));
    EXPECT_EQ(server.ActiveConnections(), 3);
    const auto start = std::chrono::steady_clock::now();
    server.Stop();
    // Stop has to cut a 60-second delay, an unanswered request and a slow body within two seconds,
    // leaving no connection counted.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(server.ActiveConnections(), 0);
    // Each client thread ends once Stop has closed its connection, or at the latest when its
    // five-second receive timeout fires.
    a.join();
    b.join();
    c.join();
    EXPECT_FALSE(server.IsRunning());
}

TEST(TestHttpServerTlsTest, ServesHttpsWithItsOwnCertificate)
{
    // SelfSigned makes a fresh certificate and key in PEM form; here they are checked only by
    // their PEM labels.
    const TlsIdentity id = TlsIdentity::SelfSigned();
    ASSERT_NE(id.certificatePem.find("BEGIN CERTIFICATE"), std::string::npos);
    ASSERT_NE(id.privateKeyPem.find("PRIVATE KEY"), std::string::npos);
    TestHttpServer server(id);
    ASSERT_TRUE(server.IsRunning());
    // rfind from position 0 tests that BaseUrl starts with the https prefix.
    EXPECT_EQ(server.BaseUrl().rfind("https://127.0.0.1:", 0), 0u);
    // A plain-text request is not a TLS handshake: no answer, nothing logged.
    EXPECT_EQ(Get(server.Port(), "/"), "");
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace

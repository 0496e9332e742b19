/*
 * Tests CHttpClient against a local TestHttpServer. The server records every request it receives
 * and can answer with set bodies, statuses or redirects, or with faults such as chunked,
 * cut-short, closed, silent or delayed answers and ignoring Range. Request copies the answer into
 * the caller's buffer followed by a zero byte, so the answer must fit in capacity minus one.
 * RequestRange asks for an inclusive byte range and counts only a 206 as success. After each call,
 * GetStatusCode, GetErrorCode and GetReceived describe the outcome. Refusals before sending,
 * failed ranges and timeouts leave the error code at 0, while send, read and size failures set
 * their own codes.
 */
#include "common/http/HttpClient.h"

#include "platform/net/CurlGlobal.h"
#include "platform/net/HttpTransfer.h"
#include "tests/support/ProcessCounts.h"
#include "tools/testserver/TestHttpServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using corvane::testserver::Fault;
using corvane::testserver::Response;
using corvane::testserver::TestHttpServer;

namespace {

// Cycles letters with a step of 7 mod 26: a, h, o, v, c and so on. It never yields a zero byte, so
// bodies made from it can be read as C strings.
std::string Pattern(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.IsRunning()); }
    TestHttpServer server;
    // Filled with 0x7f so a test can tell bytes the client wrote, such as the zero terminator,
    // from bytes it left alone.
    std::vector<char> buffer = std::vector<char>(8192, '\x7f');
};

TEST_F(HttpClientTest, GetCopiesTheAnswerFollowedByAZeroByte)
{
    const std::string json = R"({"RCode":"0","WinViwerVer":"1.5.3"})";
    server.SetJson("/link/VoviDiv/GetViewerVer.asp", json);
    CHttpClient client;
    ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(),
                               server.Url("/link/VoviDiv/GetViewerVer.asp?ModelNm=X1").c_str()));
    EXPECT_EQ(std::string(buffer.data(), json.size()), json);
    EXPECT_EQ(buffer[json.size()], '\0');
    EXPECT_EQ(client.GetStatusCode(), 200);
    EXPECT_EQ(client.GetErrorCode(), 0);
    // The received count covers the body only, not the zero byte added after it.
    EXPECT_EQ(client.GetReceived(), json.size());
}

TEST_F(HttpClientTest, GetSendsWellFormedHeadersWithoutLengthOrRange)
{
    server.SetJson("/v", "{}");
    CHttpClient client;
    ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/v").c_str()));
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    const auto& r = log[0];
    EXPECT_EQ(r.method, "GET");
    // The client must send HTTP/1.0 with every line ended by CRLF. A GET carries no Content-Length
    // and no Range.
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_FALSE(r.bareLineFeed);
    EXPECT_TRUE(r.malformedHeaderLines.empty()) << r.malformedHeaderLines.front();
    EXPECT_EQ(r.HeaderCount("Content-Length"), 0u);
    EXPECT_EQ(r.HeaderCount("Range"), 0u);
    EXPECT_EQ(r.HeaderCount("User-Agent"), 1u);
    EXPECT_EQ(r.Header("User-Agent").value_or(""), "Pellor");
    EXPECT_EQ(r.Header("Accept").value_or(""), "*/*");
    EXPECT_EQ(r.Header("Accept-Language").value_or(""), "UTF-16");
    EXPECT_EQ(r.Header("Content-Type").value_or(""), "application/json; charset=utf-8");
    EXPECT_TRUE(r.Header("Host").has_value());
}

TEST_F(HttpClientTest, PostSendsTheBodyWithItsLength)
{
    server.SetJson("/post", R"({"ok":1})");
    const std::string body = R"({"ModelNm":"QA10"})";
    CHttpClient client;
    ASSERT_TRUE(client.Request(body.c_str(), buffer.data(), buffer.size(), server.Url("/post").c_str()));
    EXPECT_STREQ(buffer.data(), R"({"ok":1})");
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, body);
    EXPECT_EQ(log[0].Header("Content-Length").value_or(""), std::to_string(body.size()));
    EXPECT_EQ(log[0].HeaderCount("Content-Length"), 1u);
    EXPECT_TRUE(log[0].malformedHeaderLines.empty());
    EXPECT_FALSE(log[0].bareLineFeed);
}

// capacity is the buffer size, bodySize the answer length, post chooses POST over GET, and fits is
// the expected result.
struct BufferCase {
    std::size_t capacity;
    std::size_t bodySize;
    bool post;
    bool fits;
};

class HttpClientBufferTest : public ::testing::TestWithParam<BufferCase> {};

TEST_P(HttpClientBufferTest, AnswerMustFitWithItsZeroByte)
{
    const BufferCase c = GetParam();
    TestHttpServer server;
    const std::string body = Pattern(c.bodySize);
    server.SetBytes("/b", body);
    std::vector<char> buffer(c.capacity, '\x7f');
    CHttpClient client;
    const bool ok = client.Request(c.post ? "{}" : nullptr, buffer.data(), buffer.size(), server.Url("/b").c_str());
    EXPECT_EQ(ok, c.fits);
    if (c.fits) {
        EXPECT_EQ(std::string(buffer.data(), c.bodySize), body);
        EXPECT_EQ(buffer[c.bodySize], '\0');
        EXPECT_EQ(client.GetErrorCode(), 0);
    } else {
        // On failure the first byte is set to zero, so a caller reading the buffer as a string
        // sees empty text rather than a partial answer.
        EXPECT_EQ(client.GetErrorCode(), CHttpClient::HTTP_ERROR_TOO_LARGE);
        EXPECT_EQ(buffer[0], '\0');
    }
}

// The edges: a capacity of 8192 holds 8191 bytes plus the zero but not 8192, and 8191 holds 8190.
// Both apply to GET and POST. An empty body fits, and 20000 bytes is far over.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpClientBufferTest,
                         ::testing::Values(BufferCase{8192, 8191, false, true}, BufferCase{8192, 8192, false, false},
                                           BufferCase{8191, 8191, false, false}, BufferCase{8191, 8190, false, true},
                                           BufferCase{8192, 8191, true, true}, BufferCase{8192, 8192, true, false},
                                           BufferCase{8191, 8191, true, false}, BufferCase{8192, 0, false, true},
                                           BufferCase{8192, 20000, false, false}),
                         [](const ::testing::TestParamInfo<BufferCase>& info) {
                             const BufferCase& c = info.param;
                             // For example, Get8191BytesInto8192.
                             return std::string(c.post ? "Post" : "Get") + std::to_string(c.bodySize) + "BytesInto" +
                                    std::to_string(c.capacity);
                         });

// A zero byte in the body does not stop the copy. Three bytes arrive, and the terminator goes at
// index 3, so binary answers must be sized with GetReceived, not strlen.
TEST_F(HttpClientTest, ZeroByteInsideTheAnswerArrivesWhole)
{
    server.SetBytes("/z", std::string("a\0b", 3));
    CHttpClient client;
    ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/z").c_str()));
    EXPECT_EQ(client.GetReceived(), 3u);
    EXPECT_EQ(std::string(buffer.data(), 4), std::string("a\0b\0", 4));
}

// A null buffer or zero capacity fails before any request is sent.
TEST_F(HttpClientTest, NoBufferIsRefusedBeforeSending)
{
    server.SetBytes("/n", "x");
    CHttpClient client;
    EXPECT_FALSE(client.Request(nullptr, nullptr, 100, server.Url("/n").c_str()));
    EXPECT_FALSE(client.Request(nullptr, buffer.data(), 0, server.Url("/n").c_str()));
    EXPECT_TRUE(server.Requests().empty());
}

// The range is inclusive, so 4 to 6 gives the three bytes at indexes 4, 5 and 6, followed by a
// zero byte.
TEST_F(HttpClientTest, RangeAnsweredWith206Succeeds)
{
    // The database file's version lives in bytes 4 to 6.
    server.SetBytes("/vovidiv/driveinfo/3/gardelpoint.dx2", std::string("\x01\x02\x03\x04\x02\x0a\x05\x09\x09", 9));
    CHttpClient client;
    ASSERT_TRUE(client.RequestRange(nullptr, buffer.data(), buffer.size(),
                                    server.Url("/vovidiv/driveinfo/3/gardelpoint.dx2").c_str(), 4, 6));
    EXPECT_EQ(client.GetStatusCode(), 206);
    EXPECT_EQ(std::string(buffer.data(), 4), std::string("\x02\x0a\x05\0", 4));
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Header("Range").value_or(""), "bytes=4-6");
    EXPECT_EQ(log[0].HeaderCount("Range"), 1u);
    EXPECT_FALSE(log[0].bareLineFeed);
    EXPECT_TRUE(log[0].malformedHeaderLines.empty());
}

// A server that ignores Range and answers 200 with the whole body, a 500 and a 404 all fail. The
// error code stays 0 because the transfer itself worked.
TEST_F(HttpClientTest, RangeAnsweredWithAnythingButPartialContentFails)
{
    Response whole;
    whole.body = Pattern(100);
    whole.fault = Fault::IgnoreRange;
    server.SetResponse("/whole", whole);
    server.SetStatus("/error", 500, "oops");
    server.SetStatus("/missing", 404, "no");
    for (const char* path : {"/whole", "/error", "/missing"}) {
        CHttpClient client;
        EXPECT_FALSE(client.RequestRange(nullptr, buffer.data(), buffer.size(), server.Url(path).c_str(), 4, 6))
            << path;
        EXPECT_EQ(client.GetErrorCode(), 0) << path;
        EXPECT_NE(client.GetStatusCode(), 206) << path;
    }
}

// A negative start, or an end before the start, fails without sending a request.
TEST_F(HttpClientTest, InvalidRangeIsRefusedBeforeSending)
{
    server.SetBytes("/r", Pattern(10));
    CHttpClient client;
    EXPECT_FALSE(client.RequestRange(nullptr, buffer.data(), buffer.size(), server.Url("/r").c_str(), -1, 6));
    EXPECT_FALSE(client.RequestRange(nullptr, buffer.data(), buffer.size(), server.Url("/r").c_str(), 6, 4));
    EXPECT_TRUE(server.Requests().empty());
}

// Plain Request succeeds for any status and returns its body, so callers must check GetStatusCode
// themselves.
TEST_F(HttpClientTest, PlainRequestAcceptsEveryStatusAndReadsItsBody)
{
    server.SetStatus("/fail", 500, "server trouble");
    CHttpClient client;
    ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/fail").c_str()));
    EXPECT_EQ(client.GetStatusCode(), 500);
    EXPECT_STREQ(buffer.data(), "server trouble");
}

TEST_F(HttpClientTest, ChunkedAnswerArrivesWhole)
{
    Response r;
    r.body = Pattern(5000);
    r.fault = Fault::Chunked;
    server.SetResponse("/c", r);
    CHttpClient client;
    ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/c").c_str()));
    EXPECT_EQ(std::string(buffer.data()), r.body);
}

// A body cut at 1000 of its 4000 bytes, sent plainly or chunked, is a read failure, and the first
// byte is zeroed so the partial data can't be taken as an answer.
TEST_F(HttpClientTest, BodyThatEndsEarlyIsAFailureNotAnAnswer)
{
    for (const Fault fault : {Fault::Truncated, Fault::ChunkedTruncated}) {
        Response r;
        r.body = Pattern(4000);
        r.fault = fault;
        r.truncateAt = 1000;
        server.SetResponse("/t", r);
        CHttpClient client;
        EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/t").c_str()));
        EXPECT_EQ(client.GetErrorCode(), CHttpClient::HTTP_ERROR_READ);
        EXPECT_EQ(buffer[0], '\0');
    }
}

TEST_F(HttpClientTest, ConnectionClosedWithoutAnswerIsASendFailure)
{
    Response r;
    r.fault = Fault::CloseAtOnce;
    server.SetResponse("/x", r);
    CHttpClient client;
    EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/x").c_str()));
    EXPECT_EQ(client.GetErrorCode(), CHttpClient::HTTP_ERROR_SEND);
}

TEST_F(HttpClientTest, RefusedConnectionIsASendFailure)
{
    // The URL is taken before Stop, so it names the port that now refuses connections.
    const std::string url = server.Url("/gone");
    server.Stop();
    CHttpClient client;
    EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), url.c_str()));
    EXPECT_EQ(client.GetErrorCode(), CHttpClient::HTTP_ERROR_SEND);
}

TEST_F(HttpClientTest, LargeBodyFillsALargeBuffer)
{
    server.SetGenerated("/big", 3 * 1024 * 1024 + 17);
    std::vector<char> big(4 * 1024 * 1024);
    CHttpClient client;
    ASSERT_TRUE(client.Request(nullptr, big.data(), big.size(), server.Url("/big").c_str()));
    ASSERT_EQ(client.GetReceived(), 3u * 1024 * 1024 + 17);
    // Samples the body at a fixed stride against the server's generated bytes.
    for (std::size_t i = 0; i < client.GetReceived(); i += 4093)
        ASSERT_EQ(static_cast<std::uint8_t>(big[i]), corvane::testserver::GeneratedByte(i)) << i;
    // The zero byte follows the last received byte.
    EXPECT_EQ(big[client.GetReceived()], '\0');
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreRequested)
{
    // A scheme other than http or https, text that is not a URL, and empty text are each refused
    // before sending, with error code 0. A null URL is refused too.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url", ""}) {
        CHttpClient client;
        EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), url)) << url;
        EXPECT_EQ(client.GetErrorCode(), 0) << url;
    }
    EXPECT_FALSE(CHttpClient().Request(nullptr, buffer.data(), buffer.size(), nullptr));
}

TEST_F(HttpClientTest, SchemeIsMatchedInAnyLetterCase)
{
    server.SetBytes("/case", "ok");
    CHttpClient client;
    const std::string url = "HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/case";
    ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), url.c_str()));
    EXPECT_STREQ(buffer.data(), "ok");
}

// A redirect to http is followed, and the final status is 200. A redirect to file or ftp fails as
// a send failure, with the buffer zeroed.
TEST_F(HttpClientTest, RedirectIsFollowedOnlyToHttp)
{
    server.SetBytes("/target", "here");
    server.SetRedirect("/moved", server.Url("/target"));
    server.SetRedirect("/tofile", "file:///etc/hostname");
    server.SetRedirect("/toftp", "ftp://127.0.0.1/x");
    {
        CHttpClient client;
        ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/moved").c_str()));
        EXPECT_STREQ(buffer.data(), "here");
        EXPECT_EQ(client.GetStatusCode(), 200);
    }
    for (const char* path : {"/tofile", "/toftp"}) {
        CHttpClient client;
        EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url(path).c_str())) << path;
        EXPECT_EQ(client.GetErrorCode(), CHttpClient::HTTP_ERROR_SEND) << path;
        EXPECT_EQ(buffer[0], '\0') << path;
    }
}

// The server uses a self-signed certificate. The client does not trust it, so the handshake must
// fail even though the server works.
TEST(HttpClientTlsTest, UntrustedCertificateFailsAsASendFailure)
{
    const corvane::testserver::TlsIdentity identity = corvane::testserver::TlsIdentity::SelfSigned();
    ASSERT_FALSE(identity.certificatePem.empty());
    TestHttpServer server(identity);
    ASSERT_TRUE(server.IsRunning());
    server.SetBytes("/s", "secret");
    ASSERT_EQ(server.Url("/s").rfind("https://127.0.0.1:", 0), 0u);

    // Control: a client that trusts this certificate gets the answer, so the server works.
    {
        CURL* curl = curl_easy_init();
        ASSERT_NE(curl, nullptr);
        std::string got;
        // CURL_BLOB_COPY makes libcurl take its own copy of the PEM, so the blob need not outlive
        // the option call.
        curl_blob ca{const_cast<char*>(identity.certificatePem.data()), identity.certificatePem.size(),
                     CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_URL, server.Url("/s").c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &ca);
        // The unary + turns the lambda into a plain function pointer, which is what libcurl
        // expects for a write callback.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(p, s * n);
            return s * n;
        });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &got);
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
        curl_easy_cleanup(curl);
        EXPECT_EQ(got, "secret");
    }
    // The control request is cleared from the log, so the check at the end sees only the client's
    // attempts.
    ASSERT_EQ(server.Requests().size(), 1u);
    server.ClearRequests();

    std::vector<char> buffer(8192, '\x7f');
    CHttpClient client;
    EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/s").c_str()));
    EXPECT_EQ(client.GetErrorCode(), CHttpClient::HTTP_ERROR_SEND);
    EXPECT_NE(std::string(buffer.data(), 6), "secret");
    // The handshake was refused, so no request reached the server.
    EXPECT_TRUE(server.Requests().empty());
}

// A URL of exactly kMaxUrlLength (513) bytes is sent. One byte more is refused without a request,
// so the server logs only one.
TEST_F(HttpClientTest, UrlLengthIsLimitedTo513Bytes)
{
    const std::string base = server.Url("/");
    const std::string fits = base + std::string(CHttpClient::kMaxUrlLength - base.size(), 'p');
    const std::string tooLong = fits + "p";
    ASSERT_EQ(fits.size(), 513u);
    server.SetBytes("/" + std::string(CHttpClient::kMaxUrlLength - base.size(), 'p'), "long");
    CHttpClient client;
    EXPECT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), fits.c_str()));
    EXPECT_STREQ(buffer.data(), "long");
    EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), tooLong.c_str()));
    EXPECT_EQ(server.Requests().size(), 1u);
}

// PercentEncode turns a space into %20, & into %26, = into %3D and / into %2F, and encodes each
// byte of a multi-byte sequence. It leaves ~ _ . - unchanged. No x key appears on the server,
// which shows the encoded & did not split the value.
TEST_F(HttpClientTest, QueryValuesArrivePercentEncoded)
{
    server.SetJson("/link/VoviDiv/GetFirmVer.asp", "{}");
    const std::string model = "QA 10&x=y/\xC3\xA9~_.-";
    const std::string url = server.Url("/link/VoviDiv/GetFirmVer.asp?ModelNm=" + corvane::net::PercentEncode(model) +
                                       "&FileType=zip&CurFirmVer=" + corvane::net::PercentEncode("V1.02.05"));
    CHttpClient client;
    ASSERT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), url.c_str()));
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rawQuery, "ModelNm=QA%2010%26x%3Dy%2F%C3%A9~_.-&FileType=zip&CurFirmVer=V1.02.05");
    EXPECT_EQ(log[0].QueryValue("ModelNm").value_or(""), model);
    EXPECT_EQ(log[0].QueryValue("FileType").value_or(""), "zip");
    EXPECT_EQ(log[0].QueryValue("CurFirmVer").value_or(""), "V1.02.05");
    EXPECT_FALSE(log[0].QueryValue("x").has_value());
}

// name labels the case, fault and delay shape the server's answer, and range chooses RequestRange.
struct TimeoutCase {
    const char* name;
    Fault fault;
    std::chrono::milliseconds delay;
    bool range;
};

class HttpClientTimeoutTest : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(HttpClientTimeoutTest, ReturnsWithinTheTimeoutAndLeavesNoThread)
{
    const TimeoutCase c = GetParam();
    // The global setup runs before the first thread count, so any threads it starts are part of
    // the baseline.
    ASSERT_TRUE(corvane::net::EnsureCurlGlobal());
    using corvane::testsupport::ThreadCount;
    const int threadsBefore = ThreadCount();
    {
        TestHttpServer server;
        Response r;
        r.body = "late answer";
        r.fault = c.fault;
        r.delay = c.delay;
        server.SetResponse("/slow", r);
        std::vector<char> buffer(8192, '\x7f');

        CHttpClient client;
        // The default limit is 15000 ms. It is cut to 400 ms so the test runs quickly.
        EXPECT_EQ(client.GetTimeout(), 15000u);
        client.SetTimeoutForTesting(400);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = c.range ? client.RequestRange(nullptr, buffer.data(), buffer.size(),
                                                      server.Url("/slow").c_str(), 4, 6)
                                : client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/slow").c_str());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(ok);
        EXPECT_GE(elapsed, std::chrono::milliseconds(400));
        // The limit plus the time to close the connection and join the worker.
        EXPECT_LT(elapsed, std::chrono::milliseconds(400 + 1000));
        // A timeout leaves the error code at 0, and exactly one request reached the server.
        EXPECT_EQ(client.GetErrorCode(), 0);
        EXPECT_EQ(server.Requests().size(), 1u);
        // The server is ended inside the scope, so its threads are gone too when the count must
        // return to its starting value.
        server.Stop();
    }
    EXPECT_TRUE(corvane::testsupport::CountComesBackTo("the threads of this process", ThreadCount, threadsBefore));
}

// NoAnswer never replies. The other two cases reply only after 3000 ms, far past the 400 ms limit.
INSTANTIATE_TEST_SUITE_P(Faults, HttpClientTimeoutTest,
                         ::testing::Values(TimeoutCase{"NoAnswer", Fault::NoAnswer, std::chrono::milliseconds(0), false},
                                           TimeoutCase{"AnswerAfterTimeout", Fault::None,
                                                       std::chrono::milliseconds(3000), false},
                                           TimeoutCase{"RangeAnswerAfterTimeout", Fault::None,
                                                       std::chrono::milliseconds(3000), true}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a timed-out request, CloseThread is called, and the same client must then complete a new
// request.
TEST_F(HttpClientTest, ClientIsReusableAfterATimeout)
{
    Response slow;
    slow.fault = Fault::NoAnswer;
    server.SetResponse("/slow", slow);
    server.SetBytes("/fast", "quick");
    CHttpClient client;
    client.SetTimeoutForTesting(300);
    EXPECT_FALSE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/slow").c_str()));
    client.CloseThread();
    EXPECT_TRUE(client.Request(nullptr, buffer.data(), buffer.size(), server.Url("/fast").c_str()));
    EXPECT_STREQ(buffer.data(), "quick");
}

}  // namespace

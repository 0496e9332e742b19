/*
 * Tests the URL helpers and the Transfer class. PercentEncode keeps the unreserved characters and
 * writes every other byte as %XX with upper-case hex digits. IsHttpUrl accepts http and https in
 * any letter case. SplitUrl lowercases the scheme and fills in the default port and path. The
 * Transfer tests follow the order Create, then Prepare with options, then Perform with a callback
 * that receives the body, all against a local TestHttpServer.
 */
#include "platform/net/HttpTransfer.h"

#include "tools/testserver/TestHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace corvane::net;

// The multibyte UTF-8 sequence is encoded byte by byte. The NUL and 0xFF string is built with an
// explicit length of 2, because the literal holds a NUL.
TEST(PercentEncodeTest, KeepsUnreservedAndEncodesEveryOtherByte)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"QA10", "QA10"},
        {"a-b_c.d~e", "a-b_c.d~e"},
        {"a b", "a%20b"},
        {"a&b=c", "a%26b%3Dc"},
        {"x+y/z?", "x%2By%2Fz%3F"},
        {"%", "%25"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\x00\xFF", 2), "%00%FF"},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(PercentEncode(in), want) << in;
}

TEST(IsHttpUrlTest, AcceptsOnlyHttpAndHttps)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/a", true},    {"https://example.com:8443/a?b=c", true},
        {"HTTPS://EXAMPLE.COM/", true},    {"HtTp://127.0.0.1:1/", true},
        {"file:///etc/passwd", false},     {"ftp://example.com/x", false},
        {"ftps://example.com/x", false},   {"gopher://example.com/", false},
        {"javascript:alert(1)", false},    {"example.com/a", false},
        {"http://", false},                {"", false},
    };
    for (const auto& [url, want] : cases)
        EXPECT_EQ(IsHttpUrl(url), want) << url;
}

// The scheme comes back lowercased, and https gets port 443. The query keeps its escapes in
// pathAndQuery, and a URL without a path gets "/".
TEST(SplitUrlTest, GivesSchemeHostPortAndPathWithQuery)
{
    auto p = SplitUrl("HTTPS://Update.Example.com/link/a.asp?ModelNm=X%201&b=2");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "https");
    EXPECT_EQ(p->port, 443);
    EXPECT_EQ(p->pathAndQuery, "/link/a.asp?ModelNm=X%201&b=2");
    p = SplitUrl("http://127.0.0.1:8080");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, "127.0.0.1");
    EXPECT_EQ(p->port, 8080);
    EXPECT_EQ(p->pathAndQuery, "/");
    EXPECT_FALSE(SplitUrl("no scheme here"));
}

// The aborter waits until the server has seen the request, so Abort hits a transfer that is
// already stalled. Perform must then return Aborted within 3 s.
TEST(TransferTest, AbortFromAnotherThreadEndsAStalledTransferAtOnce)
{
    corvane::testserver::TestHttpServer server;
    corvane::testserver::Response r;
    r.fault = corvane::testserver::Fault::NoAnswer;
    server.SetResponse("/stall", r);
    auto t = Transfer::Create();
    ASSERT_TRUE(t);
    TransferOptions o;
    o.url = server.Url("/stall");
    ASSERT_EQ(t->Prepare(o), TransferError::None);
    std::thread aborter([&] {
        server.WaitForRequests(1, std::chrono::seconds(5));
        t->Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    const TransferResult result = t->Perform([](const char*, std::size_t) { return true; });
    aborter.join();
    EXPECT_EQ(result.error, TransferError::Aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// When the server redirects to a file: URL, Perform must end with InvalidUrl and hand no bytes to
// the callback.
TEST(TransferTest, RedirectToAnotherSchemeIsRefused)
{
    corvane::testserver::TestHttpServer server;
    server.SetRedirect("/r", "file:///etc/hostname");
    auto t = Transfer::Create();
    ASSERT_TRUE(t);
    TransferOptions o;
    o.url = server.Url("/r");
    ASSERT_EQ(t->Prepare(o), TransferError::None);
    std::string got;
    const TransferResult result = t->Perform([&](const char* d, std::size_t n) {
        got.append(d, n);
        return true;
    });
    EXPECT_EQ(result.error, TransferError::InvalidUrl);
    EXPECT_TRUE(got.empty());
}

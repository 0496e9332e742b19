/*
 * Tests DownloadToFile against a local TestHttpServer. The cases cover whole bodies, progress
 * reports, cancelling through the callback or the flag, which schemes are allowed, redirects,
 * error statuses, bodies that end early, size caps, the low-speed limit, refused connections and
 * missing folders. Each test gets a fresh directory, which SetUp creates and TearDown removes, and
 * the destination is always "__TempUpdate" inside it. After the outcome's result, status and byte
 * count, most tests check the directory's contents: a failed or cancelled download must leave no
 * new file and must keep an earlier file as it was.
 */
#include "platform/net/Download.h"

#include "tools/testserver/TestHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace corvane::net;
using corvane::testserver::Fault;
using corvane::testserver::GeneratedByte;
using corvane::testserver::Response;
using corvane::testserver::TestHttpServer;

namespace {

// A missing file gives an empty string, because the stream has nothing to read.
std::string ReadDownloaded(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rebuilds the body the server generates for a given size, with byte i equal to GeneratedByte(i),
// so downloads can be compared byte for byte.
std::string Generated(std::uint64_t size)
{
    std::string s(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(GeneratedByte(i));
    return s;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A server that failed to start stops the test here, before any directory is made.
        ASSERT_TRUE(server.IsRunning());
        // The process id and test name keep concurrent test programs and tests apart. remove_all
        // clears what an aborted earlier run left behind.
        dir = fs::temp_directory_path() /
              ("corvane_dl_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        dest = dir / "__TempUpdate";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns only file names, so the result compares equal to {"__TempUpdate"} whatever the
    // directory's path is.
    std::vector<fs::path> FilesInDir() const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename());
        return out;
    }

    TestHttpServer server;
    fs::path dir;
    fs::path dest;
};

// One call of the progress callback, with its arguments in the order they were given.
struct Report {
    std::uint64_t received;
    std::uint64_t total;
};

// Progress must open with 0 of size, never go backwards and close with size of size. Exactly the
// destination file must remain, with no temporary beside it.
TEST_F(DownloadTest, WholeFileArrivesWithProgressUpToItsSize)
{
    const std::uint64_t size = 1024 * 1024 + 123;
    server.SetGenerated("/setup.bin", size);
    std::vector<Report> reports;
    DownloadOptions o;
    o.progress = [&](std::uint64_t r, std::uint64_t t) {
        reports.push_back({r, t});
        return true;
    };
    const DownloadOutcome out = DownloadToFile(server.Url("/setup.bin"), dest, o);
    ASSERT_TRUE(out.ok()) << out.message;
    EXPECT_EQ(out.httpStatus, 200);
    EXPECT_EQ(out.bytes, size);
    EXPECT_EQ(ReadDownloaded(dest), Generated(size));
    // At least two reports are needed: the opening 0 and the final full count.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().received, 0u);
    EXPECT_EQ(reports.front().total, size);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].received, reports[i].received);
    EXPECT_EQ(reports.back().received, size);
    EXPECT_EQ(reports.back().total, size);
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{"__TempUpdate"});
}

// With NoLength or Chunked the server announces no size, so every report's total must be 0 while
// the received count still reaches 50000.
TEST_F(DownloadTest, WithoutAnnouncedSizeTheTotalStaysZero)
{
    for (const Fault fault : {Fault::NoLength, Fault::Chunked}) {
        Response r;
        r.generatedSize = 50000;
        r.fault = fault;
        server.SetResponse("/db", r);
        std::vector<Report> reports;
        DownloadOptions o;
        o.progress = [&](std::uint64_t rcv, std::uint64_t t) {
            reports.push_back({rcv, t});
            return true;
        };
        const DownloadOutcome out = DownloadToFile(server.Url("/db"), dest, o);
        ASSERT_TRUE(out.ok()) << out.message;
        EXPECT_EQ(ReadDownloaded(dest), Generated(50000));
        ASSERT_FALSE(reports.empty());
        for (const Report& rep : reports)
            EXPECT_EQ(rep.total, 0u);
        EXPECT_EQ(reports.back().received, 50000u);
    }
}

// The callback returns false once 20000 bytes have arrived. At 200000 bytes per second the body
// comes in small pieces, so the cancel lands well before the end and out.bytes stays below 200000.
// Neither a final nor a partial file may remain.
TEST_F(DownloadTest, CancelFromTheProgressCallbackLeavesNoFile)
{
    Response r;
    r.generatedSize = 200000;
    r.bytesPerSecond = 200000;   // about a second, in many small pieces
    server.SetResponse("/fw.zip", r);
    int calls = 0;
    DownloadOptions o;
    o.progress = [&](std::uint64_t received, std::uint64_t) {
        ++calls;
        return received < 20000;
    };
    const DownloadOutcome out = DownloadToFile(server.Url("/fw.zip"), dest, o);
    EXPECT_EQ(out.result, DownloadResult::Cancelled);
    EXPECT_GE(calls, 1);
    EXPECT_LT(out.bytes, 200000u);
    EXPECT_TRUE(FilesInDir().empty());
}

// The callback refuses on its first call, and the earlier file's "previous" content must survive
// untouched.
TEST_F(DownloadTest, CancelKeepsAnEarlierFileUntouched)
{
    std::ofstream(dest, std::ios::binary) << "previous";
    server.SetGenerated("/f", 100000);
    DownloadOptions o;
    o.progress = [](std::uint64_t, std::uint64_t) { return false; };
    EXPECT_EQ(DownloadToFile(server.Url("/f"), dest, o).result, DownloadResult::Cancelled);
    EXPECT_EQ(ReadDownloaded(dest), "previous");
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{"__TempUpdate"});
}

// The NoAnswer server never replies. The canceller waits until the request reached the server, for
// up to 5 s, then sets the flag. The download must return Cancelled within 1.5 s of that moment.
// cancelledAt is read only after join, so the other thread's write is seen.
TEST_F(DownloadTest, CancelFlagEndsAStalledDownloadPromptly)
{
    Response r;
    r.fault = Fault::NoAnswer;
    server.SetResponse("/stall", r);
    std::atomic<bool> cancel{false};
    DownloadOptions o;
    o.cancel = &cancel;
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread canceller([&] {
        server.WaitForRequests(1, std::chrono::seconds(5));
        cancelledAt = std::chrono::steady_clock::now();
        cancel = true;
    });
    const DownloadOutcome out = DownloadToFile(server.Url("/stall"), dest, o);
    const auto end = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_EQ(out.result, DownloadResult::Cancelled);
    EXPECT_LT(end - cancelledAt, std::chrono::milliseconds(1500));
    EXPECT_TRUE(FilesInDir().empty());
}

// Non-http URLs, including the upper-case FILE form and the empty string, are refused before any
// request is sent, so Requests stays empty. Redirects from the server to file: and ftp: URLs are
// refused as well.
TEST_F(DownloadTest, OnlyHttpAndHttpsAreDownloaded)
{
    server.SetRedirect("/tofile", "file:///etc/hostname");
    server.SetRedirect("/toftp", "ftp://127.0.0.1:1/x");
    for (const std::string& url : {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
                                  std::string("FILE:///etc/hostname"), std::string("")}) {
        EXPECT_EQ(DownloadToFile(url, dest).result, DownloadResult::UnsupportedUrl) << url;
    }
    EXPECT_TRUE(server.Requests().empty());
    for (const char* path : {"/tofile", "/toftp"})
        EXPECT_EQ(DownloadToFile(server.Url(path), dest).result, DownloadResult::UnsupportedUrl) << path;
    EXPECT_TRUE(FilesInDir().empty());
}

// The 301 from /alias to /real is followed, and /real's body lands in the destination.
TEST_F(DownloadTest, RedirectWithinHttpIsFollowed)
{
    server.SetBytes("/real", "package");
    server.SetRedirect("/alias", server.Url("/real"), 301);
    ASSERT_TRUE(DownloadToFile(server.Url("/alias"), dest).ok());
    EXPECT_EQ(ReadDownloaded(dest), "package");
}

// Each path is accepted with either 500 or 404 as its status. Neither may leave a file.
TEST_F(DownloadTest, ErrorStatusFailsWithoutAFile)
{
    server.SetStatus("/500", 500, "server error text");
    for (const char* path : {"/500", "/missing"}) {
        const DownloadOutcome out = DownloadToFile(server.Url(path), dest);
        EXPECT_EQ(out.result, DownloadResult::HttpError) << path;
        EXPECT_TRUE(out.httpStatus == 500 || out.httpStatus == 404) << out.httpStatus;
    }
    EXPECT_TRUE(FilesInDir().empty());
}

// Both faults cut the 100000-byte body at 30000. Each must end as NetworkError and leave the
// earlier "previous" file as the only entry.
TEST_F(DownloadTest, BodyEndingEarlyFailsAndKeepsTheEarlierFile)
{
    std::ofstream(dest, std::ios::binary) << "previous";
    for (const Fault fault : {Fault::Truncated, Fault::ChunkedTruncated}) {
        Response r;
        r.generatedSize = 100000;
        r.fault = fault;
        r.truncateAt = 30000;
        server.SetResponse("/cut", r);
        EXPECT_EQ(DownloadToFile(server.Url("/cut"), dest).result, DownloadResult::NetworkError);
        EXPECT_EQ(ReadDownloaded(dest), "previous");
        EXPECT_EQ(FilesInDir(), std::vector<fs::path>{"__TempUpdate"});
    }
}

// A 5000-byte cap must stop a 10000-byte body whether its size is announced, chunked or
// unannounced. A body of exactly 5000 bytes passes, so the cap is inclusive. The destination is
// removed before each case, so exists(dest) reflects that case alone.
TEST_F(DownloadTest, SizeCapStopsAnnouncedAndUnannouncedBodies)
{
    struct Case {
        Fault fault;
        std::uint64_t size;
        std::uint64_t cap;
        DownloadResult want;
    } cases[] = {
        {Fault::None, 10000, 5000, DownloadResult::TooLarge},
        {Fault::Chunked, 10000, 5000, DownloadResult::TooLarge},
        {Fault::NoLength, 10000, 5000, DownloadResult::TooLarge},
        {Fault::None, 5000, 5000, DownloadResult::Ok},
        {Fault::Chunked, 5000, 5000, DownloadResult::Ok},
    };
    for (const Case& c : cases) {
        fs::remove(dest);
        Response r;
        r.generatedSize = c.size;
        r.fault = c.fault;
        server.SetResponse("/big", r);
        DownloadOptions o;
        o.maxBytes = c.cap;
        const DownloadOutcome out = DownloadToFile(server.Url("/big"), dest, o);
        EXPECT_EQ(out.result, c.want) << static_cast<int>(c.fault) << " " << c.size;
        EXPECT_EQ(fs::exists(dest), c.want == DownloadResult::Ok);
        EXPECT_LE(FilesInDir().size(), 1u);
    }
}

// At 200 bytes per second the whole body would take 100000 / 200 = 500 s. That is far below the
// 5000 B/s floor held for 1 s, so the download must end as TimedOut within 5 s.
TEST_F(DownloadTest, SlowServerHitsTheLowSpeedLimit)
{
    Response r;
    r.generatedSize = 100000;
    r.bytesPerSecond = 200;
    server.SetResponse("/slow", r);
    DownloadOptions o;
    o.lowSpeedBytesPerSecond = 5000;
    o.lowSpeedTime = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    const DownloadOutcome out = DownloadToFile(server.Url("/slow"), dest, o);
    EXPECT_EQ(out.result, DownloadResult::TimedOut) << out.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(DownloadTest, RefusedConnectionIsANetworkError)
{
    // The URL is taken before Stop, so it names the server's port, where nothing listens
    // afterwards.
    const std::string url = server.Url("/x");
    server.Stop();
    EXPECT_EQ(DownloadToFile(url, dest).result, DownloadResult::NetworkError);
    EXPECT_TRUE(FilesInDir().empty());
}

// A destination whose folders do not exist must end as FileError.
TEST_F(DownloadTest, MissingDestinationFolderIsAFileError)
{
    server.SetBytes("/x", "data");
    EXPECT_EQ(DownloadToFile(server.Url("/x"), dir / "no" / "such" / "file").result, DownloadResult::FileError);
}

}  // namespace

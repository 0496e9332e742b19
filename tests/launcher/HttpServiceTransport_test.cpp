/*
 * Runs CHttpServiceTransport against a local TestHttpServer, so CVersionService's requests travel
 * over real HTTP. The tests check the Range header sent for the database check and that a server
 * ignoring Range makes that check fail. They also check that a query value reaches the server
 * intact, and that a silent or stopped server ends in RequestFailed.
 */
#include "launcher/HttpServiceTransport.h"
#include "launcher/VersionService.h"
#include "tools/testserver/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace launcher;
using corvane::testserver::Fault;
using corvane::testserver::Response;
using corvane::testserver::TestHttpServer;

TEST(HttpServiceTransport, DatabaseVersionNeedsPartialContent) {
    TestHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // The file starts with the four bytes "HEAD", so the requested range 4-6 selects the three
    // bytes after it.
    const std::string file = std::string("HEAD") + "\x02\x0a\x06" + std::string(100, 'x');
    server.SetBytes("/vovidiv/driveinfo/5/gardelpoint.dx2", file);
    CHttpServiceTransport transport(3000);
    CVersionService svc(transport, {CString(server.BaseUrl()), CString(server.BaseUrl()), CString()});
    EXPECT_TRUE(svc.IsSafetyDbNewer(5, 0x020a0500u));
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Header("Range").value_or(""), "bytes=4-6");

    Response whole;   // 200 with the whole file instead of 206
    whole.body = file;
    whole.fault = Fault::IgnoreRange;
    server.SetResponse("/vovidiv/driveinfo/5/gardelpoint.dx2", whole);
    // Even against a card version of 0, a 200 reply carrying the whole file counts as no newer
    // database.
    EXPECT_FALSE(svc.IsSafetyDbNewer(5, 0));
}

TEST(HttpServiceTransport, VersionQueriesAndFailures) {
    TestHttpServer server;
    server.SetJson("/link/VoviDiv/GetViewerVer.asp", R"({"WinViwerVer":"1.6.0","WinViwerUrl":"http://x/setup"})");
    CHttpServiceTransport transport(2000);
    CVersionService svc(transport, {CString(server.BaseUrl()), CString(), CString()});
    VersionOffer offer;
    EXPECT_EQ(svc.QueryViewer(u"Corvane & Co", offer), QueryResult::Answered);
    EXPECT_EQ(offer.version, CString(u"1.6.0"));
    // The ampersand in the model name reaches the server as part of the value, not as a split
    // between parameters.
    EXPECT_EQ(server.Requests().at(0).QueryValue("ModelNm").value_or(""), "Corvane & Co");

    Response silent;
    silent.fault = Fault::NoAnswer;
    server.SetResponse("/link/VoviDiv/GetFirmVer.asp", silent);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(svc.QueryFirmware(u"QA20", -1, u"1.0", offer), QueryResult::RequestFailed);   // time-out
    // The transport's 2000 limit must end the wait well inside the ten-second bound.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    server.Stop();
    EXPECT_EQ(svc.QueryViewer(u"corvane", offer), QueryResult::RequestFailed);   // server down
}

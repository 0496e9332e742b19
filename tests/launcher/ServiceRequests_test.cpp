/*
 * Tests the URL builders and answer parser that version queries rely on, then CVersionService over
 * ScriptedTransport. ScriptedTransport hands out queued answers in order and records each URL with
 * its byte range. The builders must keep key order, percent-encode values and tidy the base
 * address. The parser must pick the key pair for the mode and reject malformed or incomplete
 * answers.
 */
#include "launcher/ServiceRequests.h"
#include "launcher/VersionService.h"

#include <gtest/gtest.h>

#include <deque>

using namespace launcher;

TEST(ServiceRequests, UrlsCarryEveryKeyInOrderPercentEncoded) {
    // Letters, digits and -_.~ stay as they are. Space, & and / are encoded, and é becomes its two
    // UTF-8 bytes.
    EXPECT_EQ(PercentEncode(u"A-z_0.~ &/\u00e9"), "A-z_0.~%20%26%2F%C3%A9");
    // A trailing slash on the base address is not doubled.
    EXPECT_EQ(ViewerVersionUrl(u"http://h:1/", u"Corvane X"),
              "http://h:1/link/VoviDiv/GetViewerVer.asp?ModelNm=Corvane%20X");
    EXPECT_EQ(FirmwareVersionUrl(u"http://h", u"QA20", 12, u"1.02.05"),
              "http://h/link/VoviDiv/GetFirmVer.asp?ModelNm=QA20_12&FileType=zip&CurFirmVer=1.02.05");
    // Region -1 leaves the model without a suffix, while region 0 in the result log still adds _0.
    EXPECT_EQ(FirmwareVersionUrl(u"http://h", u"Q&A", -1, u"V1"),
              "http://h/link/VoviDiv/GetFirmVer.asp?ModelNm=Q%26A&FileType=zip&CurFirmVer=V1");
    EXPECT_EQ(ResultLogUrl(u"http://h", u"corvane", u"1.5.3", false, u"None", u""),
              "http://h/link/VoviDiv/SetLog.asp?ModelNm=corvane&ReqFirmVer=1.5.3&RCode=FALSE&RMsg=None&CurFirmVer=");
    EXPECT_EQ(ResultLogUrl(u"http://h", ModelWithRegion(u"QA20", 0), u"1.03", true, u"OK", u"1.02"),
              "http://h/link/VoviDiv/SetLog.asp?ModelNm=QA20_0&ReqFirmVer=1.03&RCode=TRUE&RMsg=OK&CurFirmVer=1.02");
    // Several trailing slashes collapse as well.
    EXPECT_EQ(SafetyDbUrl(u"http://db//", 7), "http://db/vovidiv/driveinfo/7/gardelpoint.dx2");
}

TEST(ServiceRequests, ParsesAnswersByMode) {
    // One answer holds both the viewer and firmware pairs in mixed letter case. Keys match
    // regardless of case, and the mode decides which pair is read.
    const std::string both = R"({"RCode":"0","RMsg":"ok","winviwerver":"1.5.3","WinViwerUrl":"http://x/s",)"
                             R"("FirmVer":"1.03.00","FIRMURL":"http://x/f.zip"})";
    auto v = ParseVersionResponse(both, LAUNCHER_MODE_VIEWER);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->version, CString(u"1.5.3"));
    EXPECT_EQ(v->url, CString(u"http://x/s"));
    auto f = ParseVersionResponse(both, LAUNCHER_MODE_FIRMWARE);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->version, CString(u"1.03.00"));
    EXPECT_EQ(f->url, CString(u"http://x/f.zip"));
    auto n = ParseVersionResponse(R"({"FirmVer":103,"FirmUrl":null})", LAUNCHER_MODE_FIRMWARE);
    ASSERT_TRUE(n);   // present but not text: empty values
    EXPECT_TRUE(n->version.IsEmpty());
    // Bytes after an embedded zero are ignored, so the trailing garbage does not spoil the JSON.
    const std::string zeroCut = std::string(R"({"FirmVer":"1","FirmUrl":"u"})") + '\0' + "garbage";
    EXPECT_TRUE(ParseVersionResponse(zeroCut, LAUNCHER_MODE_FIRMWARE));
    // Empty text, non-JSON, a missing URL key, an array and a cut-off value all give no result.
    for (const char* bad : {"", "not json", R"({"FirmVer":"1"})", R"(["FirmVer","FirmUrl"])", R"({"FirmVer":"1","FirmUrl":)"})
        EXPECT_FALSE(ParseVersionResponse(bad, LAUNCHER_MODE_FIRMWARE)) << bad;
    // Forty bytes cut the object before its end, so even the viewer mode fails.
    EXPECT_FALSE(ParseVersionResponse(both.substr(0, 40), LAUNCHER_MODE_VIEWER));
}

namespace {

struct ScriptedTransport : IServiceTransport {
    struct Answer { bool ok; std::string body; };
    std::deque<Answer> answers;
    std::vector<std::string> urls;
    std::vector<std::pair<int, int>> ranges;
    bool Request(const std::string& url, std::string& answer) override {
        urls.push_back(url);
        // Plain requests record -1,-1 so that ranges stays index-aligned with urls.
        ranges.emplace_back(-1, -1);
        return Next(answer);
    }
    bool RequestRange(const std::string& url, int first, int last, std::string& answer) override {
        urls.push_back(url);
        ranges.emplace_back(first, last);
        return Next(answer);
    }
    bool Next(std::string& answer) {
        // Once the queue runs dry, every request fails.
        if (answers.empty()) return false;
        const Answer a = answers.front();
        answers.pop_front();
        answer = a.body;
        return a.ok;
    }
};

}  // namespace

TEST(VersionService, QueryOutcomesAndDatabaseRange) {
    ScriptedTransport t;
    CVersionService svc(t, {u"http://svc", u"http://db", u"http://web"});
    VersionOffer offer{u"keep", u"keep"};
    // Three viewer answers in turn: a transport failure, a non-JSON page, then a usable answer.
    t.answers = {{false, ""}, {true, "<html>"}, {true, R"({"WinViwerVer":"2.0","WinViwerUrl":"http://svc/s"})"}};
    EXPECT_EQ(svc.QueryViewer(u"corvane", offer), QueryResult::RequestFailed);
    EXPECT_EQ(svc.QueryViewer(u"corvane", offer), QueryResult::Unusable);
    // An unusable answer leaves the previous offer untouched.
    EXPECT_EQ(offer.version, CString(u"keep"));
    EXPECT_EQ(svc.QueryViewer(u"corvane", offer), QueryResult::Answered);
    EXPECT_EQ(offer.version, CString(u"2.0"));
    EXPECT_EQ(t.urls[0], "http://svc/link/VoviDiv/GetViewerVer.asp?ModelNm=corvane");

    // Four database answers follow, and the last holds a single byte where three are read.
    t.answers = {{true, std::string("\x02\x0a\x05", 3)}, {true, std::string("\x02\x0a\x06", 3)}, {false, ""},
                 {true, "\x02"}};
    EXPECT_FALSE(svc.IsSafetyDbNewer(4, 0x020a0500u));   // equal
    EXPECT_TRUE(svc.IsSafetyDbNewer(4, 0x020a0500u));    // one newer
    EXPECT_FALSE(svc.IsSafetyDbNewer(4, 0));             // request failed (or not 206)
    EXPECT_FALSE(svc.IsSafetyDbNewer(4, 0));             // short answer
    // Region -1 makes no request, so three viewer calls and four database calls give seven URLs.
    // Index 3 is the first database call.
    EXPECT_FALSE(svc.IsSafetyDbNewer(-1, 0));            // no region: no request
    EXPECT_EQ(t.urls.size(), 7u);
    EXPECT_EQ(t.urls[3], "http://db/vovidiv/driveinfo/4/gardelpoint.dx2");
    EXPECT_EQ(t.ranges[3], std::make_pair(4, 6));
}

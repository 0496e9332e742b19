/*
 * Checks how CTextData turns telemetry into G-sensor, GPS and car records: current-format text
 * lines tagged gsensor, gsensori, GPRMC or GNRMC, legacy lines led by M or G, an RMC sentence
 * paired with an axes text, and binary blocks. Each test feeds input to a fresh CTextData,
 * CGPSData, CCarInfoData or CGSensorData and reads the GSensor(), GPS() and Car() lists or fields
 * back, so it shows which list an input lands in and with which values. The block tests build
 * their input with the Block helper and fix the time zone with TzGuard, because the local-time
 * fields depend on it.
 */
#include "recording/telemetry/TelemetryBytes.h"
#include "recording/telemetry/TextData.h"
#include "tests/support/TzGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace corvane::recording;

namespace {

// One table row: the input line, how many G-sensor records it must yield (0 or 1), and the axes
// expected when it yields one.
struct GCase {
    const char* line;
    size_t records;
    // Axes the text leaves out come back as 0, as the "gsensor,5" row shows.
    int x, y, z;
};

// In the gsensori rows, 1,64 doubles each axis (100, -200, 5 become 200, -400, 10). With 1,1 a 5
// would be 640 and is clamped to 512, and -9 is clamped to -512.
TEST(ParseTextLine, GSensorLines) {
    const GCase cases[] = {
        {"gsensor,10,-20,130", 1, 10, -20, 130},
        {"gsensor,5", 1, 5, 0, 0},
        {"gsensor, 7 ,-3 ,", 1, 7, -3, 0},
        {"gsensori,1,64,100,-200,5", 1, 200, -400, 10},
        {"gsensori,1,1,5,0,0", 1, 512, 0, 0},            // 640 clamped
        {"gsensori,1,1,-9,0,0", 1, -512, 0, 0},
        {"gsensori,0,64,1,1,1", 0, 0, 0, 0},              // a < 1
        {"gsensori,2,1,1,1,1", 0, 0, 0, 0},               // b / a < 1
        {"gsensori,0,64,1,1,1,CAR,1,2,3,GPRMC,1,A,1,N,1,E,1,1,010101", 0, 0, 0, 0},
        {"gsensori,2,1,1,1,1,GPRMC,1,A,1,N,1,E,1,1,010101", 0, 0, 0, 0},
        {"gsensori,1,64,99999999999,0,0", 1, 512, 0, 0},  // saturates instead of overflowing
        {"Gsensor,1,2,3", 0, 0, 0, 0},                    // tags are case-sensitive
        {"gsensor", 0, 0, 0, 0},                          // no comma: empty tag
    };
    // SCOPED_TRACE puts the failing row's line into the report, since all rows share the same
    // assertions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CTextData d;
        // Every row gets the same time tag, so any record must carry 1234.
        d.ParseTextLine(std::string_view(c.line), 1234);
        ASSERT_EQ(d.GSensor().size(), c.records);
        // A G-sensor line must never add GPS or car records, even a refused gsensori line with RMC
        // or CAR text after its axes.
        EXPECT_TRUE(d.GPS().empty());
        EXPECT_TRUE(d.Car().empty());
        if (c.records) {
            EXPECT_EQ(d.GSensor()[0].x, c.x);
            EXPECT_EQ(d.GSensor()[0].y, c.y);
            EXPECT_EQ(d.GSensor()[0].z, c.z);
            EXPECT_EQ(d.GSensor()[0].timeTag, 1234);
        }
    }
}

// After the gsensori axes, the tail may be an RMC sentence with its leading "$" or a CAR text, and
// it produces one extra record in the matching list.
TEST(ParseTextLine, GSensoriCarriesRmcAndCar) {
    CTextData d;
    d.ParseTextLine(std::string_view("gsensori,1,64,1,2,3,$GPRMC,083559.00,A,3733.1234,N,12701.5678,E,10.0,45.5,131226,,,A*00"), 700);
    ASSERT_EQ(d.GSensor().size(), 1u);
    ASSERT_EQ(d.GPS().size(), 1u);
    // The RMC record takes the line's time tag, not a time from the sentence.
    EXPECT_EQ(d.GPS()[0].timeTag, 700);
    EXPECT_EQ(d.GPS()[0].hour, 8);
    // Latitude is kept in the sentence's raw ddmm.mmmm form. GetLatitude does the conversion to
    // degrees.
    EXPECT_DOUBLE_EQ(d.GPS()[0].latitude, 3733.1234);

    CTextData n;
    n.ParseTextLine(std::string_view("gsensori,1,64,1,2,3,$GNRMC,101112,A,1.5,S,2.5,W,0,0,010203"), 5);
    ASSERT_EQ(n.GPS().size(), 1u);
    EXPECT_EQ(n.GPS()[0].hour, 10);
    // An S or W hemisphere only negates the raw value: 1.5 S becomes -1.5.
    EXPECT_DOUBLE_EQ(n.GPS()[0].latitude, -1.5);
    EXPECT_DOUBLE_EQ(n.GPS()[0].longitude, -2.5);
    // The year is the last two digits of the ddmmyy field: 010203 gives 3.
    EXPECT_EQ(n.GPS()[0].year, 3);

    CTextData c;
    c.ParseTextLine(std::string_view("gsensori,1,64,1,2,3,CAR,7,8,9,0,0,0,0,0,0,0,0,0"), 0);
    ASSERT_EQ(c.Car().size(), 1u);
    EXPECT_EQ(c.Car()[0].value1, 7);
    EXPECT_EQ(c.Car()[0].value2, 8);
    EXPECT_EQ(c.Car()[0].value3, 9);
    // Values 4 and on are all zero, which leaves the car record not valid.
    EXPECT_FALSE(c.Car()[0].valid);
    EXPECT_TRUE(c.GPS().empty());
}

// As a line tag the sentence name must appear without "$", so only two of the three lines add a
// record.
TEST(ParseTextLine, RmcTags) {
    const char* s = "GPRMC,083559,A,3733.1234,N,12701.5678,E,10.0,45.5,131226";
    CTextData d;
    d.ParseTextLine(std::string_view(s), 9);
    d.ParseTextLine(std::string_view("GNRMC,083559,A,1,N,1,E,1,1,131226"), 9);
    d.ParseTextLine(std::string_view("$GPRMC,083559,A,1,N,1,E,1,1,131226"), 9);  // not a tag of this format
    EXPECT_EQ(d.GPS().size(), 2u);
}

// Fields are read in RMC order: time, status, latitude, N/S, longitude, E/W, speed, course, date.
TEST(ParseRMC, Fields) {
    CGPSData g;
    EXPECT_TRUE(g.ParseRMC(std::string_view("GPRMC,083559,A,3733.1234,N,12701.5678,E,10.0,45.5,131226"), 42));
    EXPECT_EQ(g.hour, 8);
    EXPECT_EQ(g.minute, 35);
    EXPECT_EQ(g.second, 59);
    EXPECT_EQ(g.valid, 1);
    EXPECT_DOUBLE_EQ(g.latitude, 3733.1234);
    EXPECT_DOUBLE_EQ(g.longitude, 12701.5678);
    // Speed is stored in km/h: knots times 1.852, worked in float (10 knots gives 18.52f), then
    // widened to double.
    EXPECT_EQ(g.speed, static_cast<double>(10.0f * 1.852f));
    EXPECT_EQ(g.course, static_cast<double>(45.5f));
    EXPECT_EQ(g.day, 13);
    EXPECT_EQ(g.month, 12);
    EXPECT_EQ(g.year, 26);
    EXPECT_EQ(g.timeTag, 42);
    // GetLatitude converts ddmm.mmmm to degrees: 3733.1234 is 37 degrees plus 33.1234/60.
    EXPECT_NEAR(g.GetLatitude(), 37 + 33.1234 / 60, 1e-9);
    EXPECT_NEAR(g.GetLongitude(), 127 + 1.5678 / 60, 1e-9);

    CGPSData sw;
    // Status V gives valid 0, and S/W make both raw values negative.
    EXPECT_TRUE(sw.ParseRMC(std::string_view("GPRMC,083559,V,3733.1234,S,12701.5678,W,10.0,45.5,131226"), 0));
    EXPECT_EQ(sw.valid, 0);
    EXPECT_DOUBLE_EQ(sw.latitude, -3733.1234);
    EXPECT_DOUBLE_EQ(sw.longitude, -12701.5678);
    EXPECT_NEAR(sw.GetLatitude(), -(37 + 33.1234 / 60), 1e-9);

    CGPSData part;
    // A sentence cut short makes ParseRMC return false. The fields read before the cut keep their
    // values and the rest stay 0.
    EXPECT_FALSE(part.ParseRMC(std::string_view("GPRMC,083559,A,3733.1234"), 3));
    EXPECT_EQ(part.hour, 8);
    EXPECT_EQ(part.valid, 1);
    EXPECT_DOUBLE_EQ(part.latitude, 3733.1234);
    EXPECT_EQ(part.longitude, 0);
    EXPECT_EQ(part.speed, 0);
    EXPECT_EQ(part.day, 0);

    CGPSData lead;  // commas before the name are skipped, empty fields after it count
    EXPECT_TRUE(lead.ParseRMC(std::string_view(",,GPRMC,010203,A,,N,,E,,,311299"), 0));
    EXPECT_EQ(lead.second, 3);
    EXPECT_EQ(lead.day, 31);
    EXPECT_EQ(lead.year, 99);

    CGPSData none;
    // Neither an empty text nor one made only of commas holds a sentence name, so both fail.
    EXPECT_FALSE(none.ParseRMC(std::string_view(""), 0));
    EXPECT_FALSE(none.ParseRMC(std::string_view(",,,,"), 0));
}

// Even though ParseRMC returns false here, ParseTextLine still appends the partial record.
TEST(ParseRMC, AppendedEvenWhenIncomplete) {
    CTextData d;
    d.ParseTextLine(std::string_view("GPRMC,083559,A,3733.1234"), 0);
    ASSERT_EQ(d.GPS().size(), 1u);
    EXPECT_DOUBLE_EQ(d.GPS()[0].latitude, 3733.1234);
}

TEST(ParseTextLineOld, LegacyLines) {
    // A legacy G-sensor line is seven raw bytes led by M, and this one must give x 100 and y -100.
    const std::string m("M\x8A\x76\x80\x01\x01\x01", 7);
    CTextData d;
    d.ParseTextLineOld(std::string_view(m));
    ASSERT_EQ(d.GSensor().size(), 1u);
    EXPECT_EQ(d.GSensor()[0].x, 100);
    EXPECT_EQ(d.GSensor()[0].y, -100);
    EXPECT_EQ(d.GSensor()[0].z, 0);

    std::string bad = m;
    // With byte 5 altered, the line must be refused, like the three-byte line that follows.
    bad[5] = 0x02;
    CTextData e;
    e.ParseTextLineOld(std::string_view(bad));
    e.ParseTextLineOld(std::string_view("M\x8A\x76", 3));
    e.ParseTextLineOld(std::string_view("gsensor,1,2,3"));   // current-format lines mean nothing here
    EXPECT_TRUE(e.IsEmpty());

    CTextData g;
    // Legacy GPS lines are G followed by a $GPRMC or $GNRMC sentence. A sentence without the G is
    // ignored, and these lines carry no time tag, so it is 0.
    g.ParseTextLineOld(std::string_view("G$GPRMC,083559,A,3733.1234,N,12701.5678,E,10.0,45.5,131226"));
    g.ParseTextLineOld(std::string_view("G$GNRMC,083559,A,3733.1234,N,12701.5678,E,10.0,45.5,131226"));
    g.ParseTextLineOld(std::string_view("GPRMC,083559,A,3733.1234,N,12701.5678,E,10.0,45.5,131226"));
    ASSERT_EQ(g.GPS().size(), 2u);
    EXPECT_EQ(g.GPS()[0].timeTag, 0);
    EXPECT_EQ(g.GPS()[0].day, 13);
}

// Bytes 1 to 255 must round-trip through the text form unchanged.
TEST(TelemetryBytes, EveryByteSurvivesTheTextForm) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(TextToTelemetryBytes(TelemetryBytesToText(all)), all);

    // The legacy line through the CString overload gives the same record as the bytes.
    const std::string m("M\x8A\x76\x80\x01\x01\x01", 7);
    CTextData d;
    // ParseTextLineOld also accepts the text form and must give the same record as the raw bytes.
    d.ParseTextLineOld(TelemetryBytesToText(m));
    ASSERT_EQ(d.GSensor().size(), 1u);
    EXPECT_EQ(d.GSensor()[0].x, 100);
    EXPECT_EQ(d.GSensor()[0].y, -100);
}

TEST(CarInfo, Parse) {
    // A text with only three values leaves the float values at 0, value11 at the character '0',
    // and the record not valid.
    CCarInfoData three(std::string_view("CAR,1,2,3"));
    EXPECT_EQ(three.value1, 1);
    EXPECT_EQ(three.value2, 2);
    EXPECT_EQ(three.value3, 3);
    EXPECT_EQ(three.value4, 0.0f);
    EXPECT_EQ(three.value11, '0');
    EXPECT_EQ(three.valid, 0);

    // Thirteen values fill every field. Nonzero values from 4 on make the record valid.
    CCarInfoData full(std::string_view("CAR,1,2,3,0.5,6,7,8,9,10,11,X,2.25"));
    EXPECT_EQ(full.value4, 0.5f);
    EXPECT_EQ(full.value5, 6);
    EXPECT_EQ(full.value10, 11);
    EXPECT_EQ(full.value11, 'X');
    EXPECT_EQ(full.value12, 2.25f);
    EXPECT_EQ(full.valid, 1);

    // An empty eleventh field gives value11 '\0', which differs from '0' and so counts toward
    // validity.
    CCarInfoData emptyChar(std::string_view("CAR,1,2,3,0,0,0,0,0,0,0,"));
    EXPECT_EQ(emptyChar.value11, '\0');
    EXPECT_EQ(emptyChar.valid, 1);  // value 11 is not '0'

    CCarInfoData onlyFirst(std::string_view("CAR,9,9,9,0,0,0,0,0,0,0,0,0"));
    EXPECT_EQ(onlyFirst.valid, 0);  // values 1-3 do not count
}

TEST(GpsAndGSensorText, Combined) {
    CTextData d;
    // The first text is a full "$GPRMC" sentence and the second holds only the three axes, with
    // blanks allowed around the numbers.
    d.AddGPSAndGSensorText(std::string_view("$GPRMC,083559,A,3733.1234,N,12701.5678,E,10.0,45.5,131226"),
                           std::string_view("12, -7 ,130"));
    ASSERT_EQ(d.GSensor().size(), 1u);
    EXPECT_EQ(d.GSensor()[0].x, 12);
    EXPECT_EQ(d.GSensor()[0].y, -7);
    EXPECT_EQ(d.GSensor()[0].z, 130);
    ASSERT_EQ(d.GPS().size(), 1u);
    EXPECT_EQ(d.GPS()[0].minute, 35);
}

// A copy must carry all three lists. The first line alone fills both the G-sensor and car lists.
TEST(CTextData, CopiesAllLists) {
    CTextData d;
    d.ParseTextLine(std::string_view("gsensori,1,64,1,2,3,CAR,1,2,3"), 0);
    d.ParseTextLine(std::string_view("GPRMC,1,A,1,N,1,E,1,1,010101"), 0);
    const CTextData copy = d;
    EXPECT_EQ(copy.GSensor().size(), 1u);
    EXPECT_EQ(copy.GPS().size(), 1u);
    EXPECT_EQ(copy.Car().size(), 1u);
}

// --- binary blocks -------------------------------------------------------------------------

TelemetryBlock Block(uint32_t time, float gx, float knots, float lat, float lon) {
    // A block whose fields are written little-endian at fixed offsets: time at 12, the three G
    // axes at 40–48 (x is gx, y is -gx, z is 1), then speed in knots at 56, latitude at 60 and
    // longitude at 64.
    TelemetryBlock b;
    auto put = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b.bytes[at + size_t(i)] = uint8_t(v >> (8 * i)); };
    auto putf = [&](size_t at, float f) { uint32_t u; std::memcpy(&u, &f, 4); put(at, u); };
    // These header bytes make HasMagic true, as the local-time test asserts.
    put(0, 0x1FF);
    b.bytes[4] = 0x0A; b.bytes[5] = 0x26; b.bytes[6] = 0x03;
    put(12, time);
    putf(40, gx); putf(44, -gx); putf(48, 1.0f);
    putf(56, knots); putf(60, lat); putf(64, lon);
    return b;
}

using corvane::testsupport::TzGuard;

// The hour is local: KST-9 adds nine hours to the 08:00 UTC time in the block, giving 17.
TEST(TelemetryBlock, GpsFromBlockUsesLocalTime) {
    TzGuard tz("KST-9");
    const TelemetryBlock b = Block(1797235200u, 0.5f, 10.0f, 3733.5f, 12658.25f);  // 2026-12-14 08:00:00 UTC
    ASSERT_TRUE(b.HasMagic());
    CTextData d;
    ASSERT_TRUE(d.AddGPSRecord(b));
    const CGPSData& g = d.GPS()[0];
    EXPECT_EQ(g.year, 26);
    EXPECT_EQ(g.month, 12);
    EXPECT_EQ(g.day, 14);
    EXPECT_EQ(g.hour, 17);
    EXPECT_EQ(g.minute, 0);
    EXPECT_EQ(g.latitude, static_cast<double>(3733.5f));
    // Block speed is multiplied by 1.852 in double, unlike the float product in the RMC text path.
    EXPECT_EQ(g.speed, static_cast<double>(10.0f) * 1.852);
    EXPECT_EQ(g.valid, 1);
    // The block has no course field, so course stays 0.
    EXPECT_EQ(g.course, 0);
}

// With EST5, time 0 falls in 1969 local time and is refused. 0xFFFFFFF0 is negative when read as
// signed and is refused too, while one day after the epoch is accepted.
TEST(TelemetryBlock, UnusableTimeIsRefused) {
    TzGuard tz("EST5");
    CTextData d;
    EXPECT_FALSE(d.AddGPSRecord(Block(0u, 0, 0, 0, 0)));            // 1969-12-31 local
    EXPECT_FALSE(d.AddGPSRecord(Block(0xFFFFFFF0u, 0, 0, 0, 0)));   // negative as signed
    EXPECT_TRUE(d.AddGPSRecord(Block(86400u, 0, 0, 0, 0)));
    ASSERT_EQ(d.GPS().size(), 1u);
    // The block has no position and no speed, so the record is kept but not valid.
    EXPECT_EQ(d.GPS()[0].valid, 0);  // no position, no speed
}

// Each axis is g times 128, truncated toward zero: 0.5 gives 64, -0.999 gives -127.87 and then
// -127, and ±1/256 gives ±0.5 and then 0. An overflowing value saturates and NaN gives 0.
TEST(TelemetryBlock, GSensorTruncatesTowardZero) {
    struct { float g; int expect; } cases[] = {{0.5f, 64}, {-0.999f, -127}, {1.0f / 256, 0}, {-1.0f / 256, 0},
                                              {1e30f, INT32_MAX}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        const CGSensorData s(Block(1, c.g, 0, 0, 0));
        EXPECT_EQ(s.x, c.expect) << c.g;
        // A record built straight from a block gets time tag 0 whatever the block's time is.
        EXPECT_EQ(s.timeTag, 0);
    }
}

}  // namespace

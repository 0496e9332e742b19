/*
 * Checks the main viewer's display rules against fixed inputs: NMEA coordinates to degrees, time
 * and speed texts, G-sensor texts, the GPS record for a playback second, and the map scripts and
 * page name. Every CTextData is filled through ParseTextLine, so the rules see records as the
 * parser builds them, not hand-made structs.
 */
#include "viewer/main/DisplayRules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>

using namespace corvane::viewer;

namespace {

// A CTextData with the given records, built through the public parsers.
CTextData WithGSensor(std::initializer_list<std::array<int, 3>> samples) {
    CTextData d;
    for (const auto& s : samples) {
        // "gsensor" lines carry the raw values (128 = 1 g).
        const std::string line = "gsensor," + std::to_string(s[0]) + "," + std::to_string(s[1]) + "," + std::to_string(s[2]);
        d.ParseTextLine(std::string_view(line), 0);
    }
    return d;
}

}  // namespace

// ddmm.mmmm to degrees: 3730.5 is 37 + 30.5/60 = 37.508333; the sign carries through unchanged.
TEST(DisplayRules, NmeaConversion) {
    EXPECT_NEAR(NmeaToDegrees(3730.5), 37.508333, 1e-6);
    EXPECT_NEAR(NmeaToDegrees(12702.0), 127.033333, 1e-6);
    EXPECT_NEAR(NmeaToDegrees(-3730.5), -37.508333, 1e-6);
    EXPECT_DOUBLE_EQ(NmeaToDegrees(0.0), 0.0);
}

TEST(DisplayRules, TimeAndSpeedTexts) {
    EXPECT_EQ(TimeText(0), CString(u"00:00:00"));
    // 3725 s is 1 h, 2 min, 5 s.
    EXPECT_EQ(TimeText(3725), CString(u"01:02:05"));
    EXPECT_EQ(KmhToMph(100), 62);
    struct Case {
        double kmh;
        bool mph;
        int digits;
        float gauge;
    } cases[] = {{7.9, false, -1, 0.0f}, {8.0, false, 8, 0.0f},   {9.5, false, 9, 4.5f},
                 {250, false, 250, 100.0f}, {100, true, 62, 50.0f}, {0, false, -1, 0.0f}};
    for (const auto& c : cases) {
        const SpeedShown s = SpeedFor(c.kmh, c.mph);
        EXPECT_EQ(s.digits, c.digits) << c.kmh;
        EXPECT_FLOAT_EQ(s.gauge, c.gauge) << c.kmh;
    }
}

TEST(DisplayRules, GSensorTexts) {
    const CTextData data = WithGSensor({{-64, 64, 128}, {0, 0, 0}});
    std::optional<int> marker;
    // Index 0 of 10 picks the first record: -64 of 128 reads -0.50, and the marker is 0.
    GSensorTexts t = GSensorTextsAt(data, 0, 10, &marker);
    EXPECT_EQ(t.x, CString(u"X :-0.50"));
    EXPECT_EQ(t.y, CString(u"Y : 0.50"));
    EXPECT_EQ(t.z, CString(u"Z : 1.00"));
    EXPECT_EQ(marker, 0);
    t = GSensorTextsAt(data, 10, 10, &marker);   // index clamps to the last record
    EXPECT_EQ(t.x, CString(u"X : 0.00"));
    // The last of two records puts the marker at 100.
    EXPECT_EQ(marker, 100);
    t = GSensorTextsAt(CTextData{}, 3, 10, &marker);
    // With no records the text differs from a zero record's (no space before the value) and no
    // marker is set.
    EXPECT_EQ(t.x, CString(u"X :0.00"));
    EXPECT_FALSE(marker.has_value());
}

TEST(DisplayRules, GpsRecordWithManyRecords) {
    CTextData d;
    // Real RMC sentences, so the records are as the extractors make them.
    for (int i = 0; i < 10; ++i) {
        char line[128];
        // Ten records one second apart, each with its own latitude, so the index found maps one to
        // one onto the second asked for.
        std::snprintf(line, sizeof line, "GPRMC,0800%02d.00,A,3730.%04d,N,12702.0000,E,27.0,90.0,141226,,,A", i, i);
        d.ParseTextLine(std::string_view(line), i * 1000);
    }
    ASSERT_EQ(d.GPS().size(), 10u);
    EXPECT_EQ(GpsRecordAt(d, 0, 10), 0u);
    EXPECT_EQ(GpsRecordAt(d, 3, 10), 3u);
    EXPECT_EQ(GpsRecordAt(d, 10, 10), 9u);   // the end uses the last record
    // A total of zero seconds gives no record rather than a division.
    EXPECT_EQ(GpsRecordAt(d, 3, 0), std::nullopt);
    EXPECT_EQ(GpsRecordAt(CTextData{}, 3, 10), std::nullopt);
}

TEST(DisplayRules, GpsRecordWithFewRecordsAndBadDates) {
    CTextData d;
    for (int i = 0; i < 3; ++i) {
        char line[128];
        // Three records ten seconds apart over thirty seconds: fewer records than seconds, so the
        // rule searches by record time.
        std::snprintf(line, sizeof line, "GPRMC,0800%02d.00,A,3730.0000,N,12702.0000,E,27.0,90.0,141226,,,A", i * 10);
        d.ParseTextLine(std::string_view(line), 0);
    }
    ASSERT_EQ(d.GPS().size(), 3u);
    EXPECT_EQ(GpsRecordAt(d, 0, 30), 0u);
    // Second 15 falls at 08:00:15; the records are at :00, :10 and :20, so index 2.
    EXPECT_EQ(GpsRecordAt(d, 15, 30), 2u);   // first record at or after 08:00:15
    EXPECT_EQ(GpsRecordAt(d, 2, 30), 1u);    // 08:00:10 is the first at or after 08:00:02
    // Past the last record's time with more seconds than records: no record applies.
    EXPECT_EQ(GpsRecordAt(d, 30, 30), std::nullopt);
    // An impossible date shows no GPS for the tick instead of failing.
    CTextData bad;
    bad.ParseTextLine(std::string_view("GPRMC,080000.00,A,3730.0000,N,12702.0000,E,27.0,90.0,149926,,,A"), 0);
    EXPECT_EQ(GpsRecordAt(bad, 5, 30), std::nullopt);
}

TEST(DisplayRules, TrackScript) {
    CTextData d;
    // Three equal fixes, a void (V) fix, then a new point: the script holds only two points, so
    // repeats collapse and the void fix is dropped.
    for (const char* line : {"GPRMC,080000.00,A,3730.5000,N,12702.0000,E,0,0,141226,,,A",
                             "GPRMC,080001.00,A,3730.5000,N,12702.0000,E,0,0,141226,,,A",
                             "GPRMC,080002.00,A,3730.5000,N,12702.0000,E,0,0,141226,,,A",
                             "GPRMC,080003.00,V,0000.0000,N,00000.0000,E,0,0,141226,,,A",
                             "GPRMC,080004.00,A,3731.0000,N,12702.0000,E,0,0,141226,,,A"})
        d.ParseTextLine(std::string_view(line), 0);
    const auto script = TrackScript(d);
    ASSERT_TRUE(script);
    // 3731.0 N becomes 37.516667 here, by the same conversion as above.
    EXPECT_EQ(*script, CString(u"addPolyLine('127.033333,37.508333|127.033333,37.516667',\"red\",4,0.5)"));
    EXPECT_FALSE(TrackScript(CTextData{}));
    EXPECT_EQ(MapMoveScript(127.033333, 37.508333), CString(u"MapMoveToAuto('127.033333','37.508333',-1)"));
}

TEST(DisplayRules, MapPage) {
    // The first two cases differ only in the flag, which alone switches the page chosen.
    EXPECT_EQ(MapPageName(true, 45, u"korean"), CString(u"mapView_baidu.htm"));
    EXPECT_EQ(MapPageName(false, 45, u"korean"), CString(u"mapView_kor.htm"));
    EXPECT_EQ(MapPageName(true, 82, u"Korean"), CString(u"mapView.htm"));
    EXPECT_EQ(MapPageName(false, 0, u"Error Loading"), CString(u"mapView.htm"));
}

/*
 * Checks the functions that turn ddmm.mmmm GPS fixes into the map page's script calls, and the
 * tile template check and start script. A value converts as degrees plus minutes over 60, so
 * 3730.50 gives 37 + 30.5/60 = 37.508333, and the sign carries through. Scripts write longitude
 * before latitude with six decimals. TrackPoints joins "lon,lat" pairs with '|', leaving out zero,
 * non-finite and directly repeated fixes.
 */
#include "viewer/map/MapScripts.h"
#include "viewer/map/MapSettings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane::map;

namespace {

// valid defaults to 1; TrackPoints ignores it anyway.
CGPSData Fix(double lat, double lon, int valid = 1) {
    CGPSData g;
    g.latitude = lat;
    g.longitude = lon;
    g.valid = valid;
    return g;
}

}  // namespace

TEST(MapScriptsTest, NmeaConversion) {
    struct Case {
        double nmea;
        double degrees;
    };
    const Case cases[] = {
        {3730.50, 37.508333333}, {-3730.50, -37.508333333}, {12702.0, 127.033333333},
        {0.0, 0.0},              {59.99, 0.999833333},      {-12702.0, -127.033333333},
    };
    // 59.99 has no whole degrees: 59.99/60 = 0.999833.
    for (const Case& c : cases) EXPECT_NEAR(c.degrees, NmeaToDegrees(c.nmea), 1e-9) << c.nmea;
    // NaN converts to 0 rather than passing through.
    EXPECT_EQ(0.0, NmeaToDegrees(std::numeric_limits<double>::quiet_NaN()));
}

TEST(MapScriptsTest, FixedCallsAndMoves) {
    EXPECT_EQ(CString("initialize()"), InitializeScript());
    EXPECT_EQ(CString("removePolyLine()"), RemovePolyLineScript());
    EXPECT_EQ(CString("removePoint()"), RemovePointScript());
    // The origin call uses the literal '0' strings, not six-decimal zeros.
    EXPECT_EQ(CString("MapMoveToAuto('0','0',-1)"), MoveToOriginScript());
    // Longitude first, then latitude, six decimals each.
    EXPECT_EQ(CString("MapMoveToAuto('127.033333','37.508333',-1)"), MoveToScript(Fix(3730.5, 12702.0)));
    // -3730.5 gives -37.508333, and -30.0 gives -30/60 = -0.5.
    EXPECT_EQ(CString("MapMoveToAuto('-0.500000','-37.508333',-1)"), MoveToScript(Fix(-3730.5, -30.0)));
    // A non-finite coordinate is written as 0.000000.
    EXPECT_EQ(CString("MapMoveToAuto('0.000000','1.000000',-1)"),
              MoveToScript(std::numeric_limits<double>::infinity(), 1.0));
}

TEST(MapScriptsTest, TrackPointsSkipEmptyAndRepeatedFixes) {
    struct Case {
        const char* what;
        std::vector<CGPSData> fixes;
        const char* points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A fix is skipped when either coordinate converts to 0 or is not finite. Only a fix equal to
    // the one kept just before is dropped, so a return to an earlier point stays.
    const Case cases[] = {
        {"no fixes", {}, ""},
        {"all latitude 0", {Fix(0, 12702.0), Fix(0, 12703.0)}, ""},
        {"longitude 0 skipped", {Fix(3730.5, 0), Fix(3730.5, 12702.0)}, "127.033333,37.508333"},
        {"three identical give one", {Fix(3730.5, 12702.0), Fix(3730.5, 12702.0), Fix(3730.5, 12702.0)},
         "127.033333,37.508333"},
        {"repeat only of the last point", {Fix(3730.5, 12702.0), Fix(3731.0, 12702.0), Fix(3730.5, 12702.0)},
         "127.033333,37.508333|127.033333,37.516667|127.033333,37.508333"},
        {"invalid flag not looked at", {Fix(3730.5, 12702.0, 0)}, "127.033333,37.508333"},
        {"not finite skipped", {Fix(nan, 12702.0), Fix(3730.5, nan)}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CString(c.points), TrackPoints(c.fixes)) << c.what;

    // No usable points give an empty script, not an addPolyLine with an empty list.
    EXPECT_EQ(CString(), AddTrackScript({Fix(0, 0)}));
    // Each point is written with six decimals, so 127.05 appears as 127.050000, followed by the
    // colour and the fixed style arguments.
    EXPECT_EQ(CString("addPolyLine('127.033333,37.508333|127.050000,37.516667',\"red\",4,0.5)"),
              AddTrackScript({Fix(3730.5, 12702.0), Fix(3731.0, 12703.0)}));
}

TEST(MapSettingsTest, TileTemplates) {
    struct Case {
        const char* text;
        bool usable;
    };
    // Usable needs an http or https address with {z}, {x} and {y}. {s} and {r} are allowed. A
    // quote, double quote or space rejects the template, as do file and javascript addresses and a
    // missing {y}.
    const Case cases[] = {
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", true},
        {"http://{s}.tiles.example.org/{z}/{x}/{y}{r}.png", true},
        {"https://tiles.example.org/{z}/{x}.png", false},
        {"file:///tmp/{z}/{x}/{y}.png", false},
        {"javascript:alert(1)//{z}{x}{y}", false},
        {"https://x.org/{z}/{x}/{y}.png';alert(1);'", false},
        {"https://x.org/{z}/{x}/{y}.png\"", false},
        {"https://x.org/{z}/{x}/{y} .png", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.usable ? TRUE : FALSE, IsUsableTileTemplate(CString(c.text))) << c.text;

    EXPECT_EQ(CString("window.CORVANE_TILE_URL = \"https://a.org/{z}/{x}/{y}.png\";"),
              TileUrlStartScript(CString("https://a.org/{z}/{x}/{y}.png")));
    // Whatever reaches the start script is data.
    EXPECT_EQ(CString("window.CORVANE_TILE_URL = \"a\\\"b\\\\\";"), TileUrlStartScript(CString("a\"b\\")));
    // Without a settings file the defaults serve.
    EXPECT_EQ(CString(kDefaultTileUrl), TileUrlTemplate());
}

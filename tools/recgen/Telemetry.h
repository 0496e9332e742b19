#pragma once
// The camera's telemetry encodings: NMEA RMC sentences, G-sensor lines, CAR records, the
// older recorder's binary 'M' lines and the 72-byte binary block of the AVI text stream.

#include "tools/recgen/Drive.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace recgen {

// "$GPRMC,083559.00,A,3733.1234,N,12701.5678,E,10.00,45.5,131226,,,A*hh" for name "GPRMC";
// dollar false drops the leading '$'. An invalid fix gives status V and empty fields.
std::string RmcSentence(const GpsFix& fix, const std::string& name = "GPRMC", bool dollar = true);

// G-sensor forms. "gsensor,x,y,z" with x = round(g * 128); "gsensori,1,64,a,b,c" with
// a = round(g * 64), which the reader scales to a * 2.
std::string GSensorLine(const GSample& g);
std::string GSensoriLine(const GSample& g);
int GSensoriRaw(float g);           // a of the line above
int GSensorCounts(float g);         // round(g * 128)

// "x,y,z" as in the combined chunk (the same counts as GSensorLine).
std::string GSensorTriple(const GSample& g);

// A CAR record of twelve values.
std::string CarText(int second);

// Older recorder: 'M', x+128, y+128, z+128, 1, 1, 1 with x = round(g * 12.8) clamped so that
// no byte is 0; the reader gives (byte - 128) * 10.
std::string LegacyMLine(const GSample& g);
int LegacyMValue(float g);          // the signed value before the +128

struct BlockFields {
    uint32_t time = 0;        // seconds since 1970 UTC
    uint32_t subSecond = 0;   // upper 16 bits: milliseconds
    uint8_t flags = 0;
    float gx = 0, gy = 0, gz = 0;
    float knots = 0, lat = 0, lon = 0;
};
std::array<uint8_t, 72> MakeTelemetryBlock(const BlockFields& f);

// One text sample of the MP4 timed-text track as the camera writes it:
// big-endian uint16 length, the text, two closing bytes.
struct TextSample {
    int64_t ms = 0;
    std::string text;
};
std::vector<uint8_t> Tx3gSample(const std::string& text);

struct Mp4TextOptions {
    bool gnrmc = false;   // $GNRMC instead of $GPRMC
    bool car = true;      // a CAR record in the half-second line
};
// The lines of a drive's MP4 text track: one a G-sensor sample (10 Hz); at each whole second
// the line also carries the RMC sentence, at each half second the CAR record.
std::vector<TextSample> Mp4TextSamples(const Drive& drive, const Mp4TextOptions& options = {});

}  // namespace recgen

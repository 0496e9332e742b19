#pragma once
// A plausible drive: what the camera's GPS and G-sensor would have seen.
// Values are kept in the units the camera writes: NMEA ddmm.mmmm positions, knots, g.

#include <cstdint>
#include <vector>

namespace recgen {

struct GpsFix {
    int64_t utc = 0;          // seconds since 1970, UTC
    bool valid = true;        // false before the receiver has a fix (position and speed 0)
    double latNmea = 0;       // ddmm.mmmm, negative south
    double lonNmea = 0;       // dddmm.mmmm, negative west
    double knots = 0;
    double course = 0;        // degrees
};

struct GSample {
    int64_t ms = 0;           // from the start of the recording
    float x = 0, y = 0, z = 0;  // g
};

struct Drive {
    int64_t startUtc = 0;
    int seconds = 0;
    std::vector<GpsFix> fixes;    // one a second, fixes[i].utc == startUtc + i
    std::vector<GSample> g;       // 10 Hz, g[i].ms == 100 * i
    int hardBrakeSecond = -1;     // the second in which the car brakes hard, -1 for none
};

struct DriveOptions {
    int noFixSeconds = 1;     // leading seconds without a fix
    bool hardBrake = true;
    uint32_t seed = 1;
    double startLat = 37.5665;  // decimal degrees
    double startLon = 126.9780;
};

Drive MakeDrive(int64_t startUtc, int seconds, const DriveOptions& options = {});

// Decimal degrees -> NMEA ddmm.mmmm (sign kept).
double ToNmea(double degrees);

}  // namespace recgen

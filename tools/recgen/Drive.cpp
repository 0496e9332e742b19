/*
 * Builds a synthetic drive from one speed profile. SpeedAt gives km/h at any time; the first loop
 * integrates it along a winding heading into one GPS fix a second, and the second loop
 * differentiates it at 10 Hz into G-sensor samples with seeded noise. The hard-brake second is
 * chosen once and used by both loops, so the fixes and the G readings show the same stop.
 */
#include "tools/recgen/Drive.h"

#include <cmath>
#include <random>

namespace recgen {

double ToNmea(double degrees) {
    const double a = std::fabs(degrees);
    const double whole = std::floor(a);
    const double nmea = whole * 100.0 + (a - whole) * 60.0;
    return degrees < 0 ? -nmea : nmea;
}

namespace {

// Speed in km/h at time t (seconds): pull away, cruise with some traffic, brake hard, go again.
double SpeedAt(double t, int brakeSecond) {
    double v = std::min(t, 10.0) * 5.5;                      // 0..55 km/h in 10 s
    v += 8.0 * std::sin(t / 7.0) * std::min(t / 10.0, 1.0);  // traffic
    if (brakeSecond >= 0 && t >= brakeSecond) {
        const double since = t - brakeSecond;
        if (since < 2.0) v *= (1.0 - since / 2.0);            // ~0.8 g stop
        else if (since < 4.0) v = 0;
        else v = std::min(since - 4.0, 8.0) * 5.0;            // pull away again
    }
    // The sine traffic term is added to the ramp before braking, and the result is clamped so the
    // reported speed never goes below zero.
    return std::max(v, 0.0);
}

}  // namespace

Drive MakeDrive(int64_t startUtc, int seconds, const DriveOptions& o) {
    Drive d;
    d.startUtc = startUtc;
    d.seconds = seconds;
    // Braking starts at two thirds of the drive: 30 seconds gives second 20. Drives shorter than 4
    // seconds get -1, which means no braking.
    d.hardBrakeSecond = o.hardBrake && seconds >= 4 ? seconds * 2 / 3 : -1;
    std::mt19937 rng(o.seed);
    // The noise has a sigma of 0.02 g and uses a generator seeded from the options, so the same
    // seed gives the same samples.
    std::normal_distribution<float> noise(0.0f, 0.02f);

    double lat = o.startLat, lon = o.startLon, heading = 45.0;
    for (int s = 0; s < seconds; ++s) {
        const double kmh = SpeedAt(s, d.hardBrakeSecond);
        // 360 is added before fmod because fmod keeps the sign of its dividend, and this keeps the
        // heading in 0..360.
        heading = std::fmod(heading + 3.0 * std::sin(s / 11.0) + 360.0, 360.0);  // a winding road
        GpsFix f;
        f.utc = startUtc + s;
        // Fixes before noFixSeconds keep their zero position and speed, but the position below
        // still advances.
        f.valid = s >= o.noFixSeconds;
        if (f.valid) {
            // Round to what the receiver reports so that text and binary forms agree closely.
            f.latNmea = std::round(ToNmea(lat) * 1e4) / 1e4;
            f.lonNmea = std::round(ToNmea(lon) * 1e4) / 1e4;
            f.knots = std::round(kmh / 1.852 * 100.0) / 100.0;
            f.course = std::round(heading * 10.0) / 10.0;
        }
        d.fixes.push_back(f);
        // The fix is pushed before the position moves, so fix s holds the position at the start of
        // second s.
        const double metres = kmh / 3.6;
        lat += metres * std::cos(heading * M_PI / 180.0) / 111320.0;
        // One degree of latitude is taken as 111320 m, and longitude degrees shrink by cos(lat).
        // The updated lat is used here.
        lon += metres * std::sin(heading * M_PI / 180.0) / (111320.0 * std::cos(lat * M_PI / 180.0));
    }
    for (int i = 0; i < seconds * 10; ++i) {
        const double t = i / 10.0;
        // The speed difference over 0.1 s is converted to m/s² and divided by 9.81 to get g.
        // During the pull-away ramp alone, 0.55 km/h per 0.1 s gives 1.53 m/s², which is about
        // 0.156 g.
        const double accel = (SpeedAt(t + 0.1, d.hardBrakeSecond) - SpeedAt(t, d.hardBrakeSecond)) / 3.6 / 0.1;
        GSample g;
        g.ms = int64_t(i) * 100;
        g.x = static_cast<float>(accel / 9.81) + noise(rng);
        g.y = static_cast<float>(0.05 * std::sin(t / 3.0)) + noise(rng);
        // z carries gravity, 1 g, plus noise.
        g.z = 1.0f + noise(rng);
        d.g.push_back(g);
    }
    return d;
}

}  // namespace recgen

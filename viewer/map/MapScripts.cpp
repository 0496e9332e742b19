/*
 * Builds the fixed script calls that the map page runs, and turns recorded NMEA fixes into
 * arguments in decimal degrees, so every argument is printed from a number with %f. MoveToScript
 * and TrackPoints convert each raw value through NmeaToDegrees, and AddTrackScript wraps the
 * joined track in a single addPolyLine call.
 */
#include "viewer/map/MapScripts.h"

#include <cmath>

namespace corvane::map {
namespace {

// A value that is not finite prints as 0.000000, never as inf or nan.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// NMEA values far outside any coordinate would overflow the integer step.
long long TruncatedWhole(double v) {
    // Past 1e15 the result is 0, so d becomes 0 and NmeaToDegrees returns nmea / 60.
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return 0;
    return static_cast<long long>(v);
}

}  // namespace

double NmeaToDegrees(double nmea) {
    if (!std::isfinite(nmea)) return 0.0;
    // Integer division truncates toward zero. 4916.45 gives 4916, so d = 49 and the result is 49 +
    // 16.45 / 60 = 49.274167. -12311.12 gives d = -123 and the result is -123.185333.
    const long long d = TruncatedWhole(nmea) / 100;
    return static_cast<double>(d) + (nmea - static_cast<double>(d) * 100.0) / 60.0;
}

CString InitializeScript() { return CString("initialize()"); }
CString RemovePolyLineScript() { return CString("removePolyLine()"); }
CString RemovePointScript() { return CString("removePoint()"); }
CString MoveToOriginScript() { return CString("MapMoveToAuto('0','0',-1)"); }

CString MoveToScript(double longitude, double latitude) {
    return CString::Formatted(CString("MapMoveToAuto('%f','%f',-1)"), Finite(longitude), Finite(latitude));
}

CString MoveToScript(const CGPSData& fix) {
    return MoveToScript(NmeaToDegrees(fix.longitude), NmeaToDegrees(fix.latitude));
}

CString TrackPoints(const std::vector<CGPSData>& fixes) {
    CString points;
    double lastLat = 0.0, lastLon = 0.0;
    bool any = false;
    for (const CGPSData& g : fixes) {
        // These checks use the raw NMEA values. Only a repeat of the point last taken is skipped,
        // so fixes A, B, A keep all three points.
        if (g.latitude == 0.0 || g.longitude == 0.0) continue;
        if (!std::isfinite(g.latitude) || !std::isfinite(g.longitude)) continue;
        if (g.latitude == lastLat && g.longitude == lastLon) continue;
        // The separator goes before every point except the first, so no text ends with '|'.
        if (any) points += u'|';
        points.AppendFormat(CString("%f,%f"), NmeaToDegrees(g.longitude), NmeaToDegrees(g.latitude));
        lastLat = g.latitude;
        lastLon = g.longitude;
        any = true;
    }
    return points;
}

CString AddTrackScript(const std::vector<CGPSData>& fixes) {
    const CString points = TrackPoints(fixes);
    if (points.IsEmpty()) return {};
    return CString::Formatted(CString("addPolyLine('%s',\"red\",4,0.5)"), points);
}

}  // namespace corvane::map

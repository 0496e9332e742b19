/*
 * Turns a recording's telemetry (G-sensor and GPS records in CTextData) and a play position into
 * what the display shows: axis texts, the GPS record index, speed digits and gauge, time text and
 * the map page's script calls. Positions are whole seconds (pos of dur), and GPS time tags are
 * compared with pos × 1000, so they are milliseconds. G-sensor records are chosen by pos's share
 * of dur. GPS records are chosen by stepping, time tags or clock times, depending on how many
 * records there are. Every function reads only its arguments, so they can be called in any order.
 */
#include "viewer/main/DisplayRules.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace corvane::viewer {

// Integer division of the truncated value by 100 keeps the degrees, and the rest is minutes:
// 3730.5 gives 37 + 30.5/60 = 37.508333. Truncation goes toward zero, so -12230.0 gives -122 +
// (-30)/60 = -122.5.
double NmeaToDegrees(double nmea) {
    const long long d = static_cast<long long>(std::trunc(nmea)) / 100;
    return static_cast<double>(d) + (nmea - static_cast<double>(d) * 100.0) / 60.0;
}

// Adding 0.5 before truncating rounds non-negative results half up: 100 km/h is 62.137 + 0.5,
// which gives 62.
int KmhToMph(int kmh) { return static_cast<int>(kmh * 0.621371192 + 0.5); }

// Negative seconds show as zero, and hours do not wrap: 3725 gives 01:02:05 and 90000 gives
// 25:00:00.
CString TimeText(int s) {
    if (s < 0) s = 0;
    return CString::Formatted(u"%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
}

namespace {

// raw is in 1/128 g, so raw 64 gives "X : 0.50" and raw -64 gives "X :-0.50".
CString AxisText(char16_t axis, int raw) {
    const float g = static_cast<float>(raw) / 128.0f;
    // A minus sign takes the blank's place, so the digits stay put.
    return g >= 0 ? CString::Formatted(u"%c : %0.2f", axis, g) : CString::Formatted(u"%c :%0.2f", axis, g);
}

// Local clock time of a record; nothing for an impossible date.
std::optional<std::time_t> ClockTime(const CGPSData& r) {
    // The record stores years counted from 2000. Month and day are only bounded above here; values
    // below 1 are raised to 1 further down instead of rejected.
    const int year = r.year + 2000;
    if (year < 1970 || r.month > 12 || r.day > 31 || r.hour < 0 || r.hour > 23 || r.minute < 0 ||
        r.minute > 59 || r.second < 0 || r.second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = std::max(r.month, 1) - 1;
    tm.tm_mday = std::max(r.day, 1);
    tm.tm_hour = r.hour;
    tm.tm_min = r.minute;
    tm.tm_sec = r.second;
    // -1 lets mktime decide whether daylight saving applies to this local time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime returns -1 when the time cannot be represented.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

}  // namespace

// markerPercent is reset first, so it stays empty on the early return. The index is pos × n / dur
// in 64 bits so the product cannot overflow int, clamped to the last record: with 300 records, dur
// 60 and pos 30, index 150 is used and the marker is 50. Past the end the last record is used, but
// the marker percent is not clamped.
GSensorTexts GSensorTextsAt(const CTextData& data, int pos, int dur, std::optional<int>* markerPercent) {
    const auto& g = data.GSensor();
    if (markerPercent) markerPercent->reset();
    if (g.empty() || dur <= 0) return {u"X :0.00", u"Y :0.00", u"Z :0.00"};
    const long long n = static_cast<long long>(g.size());
    const long long index = std::clamp<long long>(static_cast<long long>(pos) * n / dur, 0, n - 1);
    const CGSensorData& r = g[static_cast<std::size_t>(index)];
    if (markerPercent) *markerPercent = static_cast<int>(static_cast<long long>(pos) * 100 / dur);
    return {AxisText(u'X', r.x), AxisText(u'Y', r.y), AxisText(u'Z', r.z)};
}

std::optional<std::size_t> GpsRecordAt(const CTextData& data, int pos, int dur) {
    const auto& gps = data.GPS();
    const std::size_t c = gps.size();
    if (c == 0 || dur <= 0) return std::nullopt;
    const long long limitMs = static_cast<long long>(pos) * 1000;
    // When there are at least as many records as seconds, the index advances one record per second
    // up to pos. It stops early at the first record whose time tag is past pos seconds.
    if (static_cast<long long>(c) >= dur) {
        // At or past the end, the last record is shown.
        if (pos >= dur) return c - 1;
        std::size_t i = 0;
        for (int step = 0; step < pos && i < c && gps[i].timeTag <= limitMs; ++step) ++i;
        return i >= c ? c - 1 : i;
    }
    // Fewer records than seconds: compare clock times from the first record on.
    const auto first = ClockTime(gps.front());
    if (!first) return std::nullopt;   // an impossible date: no GPS data for this tick
    // The target is the first record's clock time plus pos seconds. The scan returns the first
    // record that is either past the time-tag limit or at or after the target; at pos == dur the
    // last record is used instead.
    const std::time_t target = *first + pos;
    for (std::size_t i = 0; i < c; ++i) {
        if (gps[i].timeTag > limitMs) return pos == dur ? c - 1 : i;
        const auto t = ClockTime(gps[i]);
        // A later record with an impossible date also means nothing is shown.
        if (!t) return std::nullopt;
        if (*t >= target) return pos == dur ? c - 1 : i;
    }
    // No record reached the target: nothing when pos is past the record count, else the last
    // record.
    if (pos > static_cast<int>(c)) return std::nullopt;
    return c - 1;
}

// Speed is truncated to whole km/h. Below 8 the display stays blank. Exactly 8 shows digits but an
// empty gauge. Otherwise the gauge is s/200 as a percent capped at 100, so 150 gives 75 and 250
// gives 100. mph converts only the digits, never the gauge.
SpeedShown SpeedFor(double kmh, bool mph) {
    SpeedShown shown;
    const int s = static_cast<int>(kmh);
    if (s < 8) return shown;
    shown.digits = mph ? KmhToMph(s) : s;
    shown.gauge = s == 8 ? 0.0f : std::min(100.0f, static_cast<float>(s) / 200.0f * 100.0f);
    return shown;
}

CString MapMoveScript(double lonDegrees, double latDegrees) {
    return CString::Formatted(u"MapMoveToAuto('%f','%f',-1)", lonDegrees, latDegrees);
}

std::optional<CString> TrackScript(const CTextData& data) {
    CString points;
    double lastLat = 0.0, lastLon = 0.0;
    bool any = false;
    for (const CGPSData& r : data.GPS()) {
        // A zero latitude or longitude marks a record without a fix, and it is left out of the
        // track.
        if (r.latitude == 0.0 || r.longitude == 0.0) continue;
        // Only a repeat of the last kept point is skipped. A point that comes back later after
        // others is kept again.
        if (r.latitude == lastLat && r.longitude == lastLon) continue;
        if (any) points += u'|';
        // Points are written longitude first, in decimal degrees, separated by '|'.
        points += CString::Formatted(u"%f,%f", NmeaToDegrees(r.longitude), NmeaToDegrees(r.latitude));
        lastLat = r.latitude;
        lastLon = r.longitude;
        any = true;
    }
    if (!any) return std::nullopt;
    return CString::Formatted(u"addPolyLine('%s',\"red\",4,0.5)", points);
}

CString MapPageName(bool hasDescription, int regionCode, const CString& instLang) {
    // Region 45 selects its page only when hasDescription is set; otherwise the language decides.
    if (hasDescription && regionCode == 45) return u"mapView_baidu.htm";
    if (instLang == u"korean") return u"mapView_kor.htm";
    return u"mapView.htm";
}

}  // namespace corvane::viewer

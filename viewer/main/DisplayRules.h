#pragma once
// What the play-position display shows for a position: G-sensor texts, the GPS record of a
// second, speed digits and gauge, time texts, and the map page's script calls.

#include "platform/sys/CString.h"
#include "recording/telemetry/TextData.h"

#include <optional>

namespace corvane::viewer {

// NMEA ddmm.mmmm (negative south/west) to decimal degrees.
double NmeaToDegrees(double nmea);
// Whole km/h to whole mph, rounded.
int KmhToMph(int kmh);
// "%02d:%02d:%02d" of whole seconds.
CString TimeText(int seconds);

struct GSensorTexts {
    CString x, y, z;
};
// The three texts for the record at pos of dur (no record: zeros without the blank).
// markerPercent is the graph marker's position, nothing when there is no record.
GSensorTexts GSensorTextsAt(const CTextData& data, int pos, int dur, std::optional<int>* markerPercent = nullptr);

// Index of the GPS record shown at pos of dur; nothing when no record applies.
std::optional<std::size_t> GpsRecordAt(const CTextData& data, int pos, int dur);

struct SpeedShown {
    int digits = -1;     // -1: blank
    float gauge = 0;     // percent of 200 km/h
};
// Speed of a valid record in km/h (whole part), shown in km/h or mph.
SpeedShown SpeedFor(double kmh, bool mph);

// Map page calls.
CString MapMoveScript(double lonDegrees, double latDegrees);
inline constexpr char16_t kMapMoveOrigin[] = u"MapMoveToAuto('0','0',-1)";
// "addPolyLine('lon,lat|lon,lat',\"red\",4,0.5)"; nothing when the track has no usable point.
std::optional<CString> TrackScript(const CTextData& data);

// The map page file for the current card and settings: "mapView_baidu.htm" for region 45,
// else "mapView_kor.htm" when inst_lang is exactly "korean", else "mapView.htm".
CString MapPageName(bool hasDescription, int regionCode, const CString& instLang);

}  // namespace corvane::viewer

#pragma once
// The script texts the viewer runs in the map page. Arguments are made from numbers only, so
// nothing read from a recording reaches the page as script.

#include "platform/sys/CString.h"
#include "recording/telemetry/TextData.h"

#include <vector>

namespace corvane::map {

// NMEA ddmm.mmmm (negative south/west) to decimal degrees: d = trunc(value) / 100 in
// integers, degrees = d + (value - d * 100) / 60.
double NmeaToDegrees(double nmea);

CString InitializeScript();                         // "initialize()"
CString RemovePolyLineScript();                     // "removePolyLine()"
CString RemovePointScript();                        // "removePoint()"
CString MoveToOriginScript();                       // "MapMoveToAuto('0','0',-1)"
// "MapMoveToAuto('%f','%f',-1)" with decimal degrees; a value that is not finite counts as 0.
CString MoveToScript(double longitude, double latitude);
// "MapMoveToAuto(...)" for a fix: its NMEA longitude and latitude.
CString MoveToScript(const CGPSData& fix);

// The track of a recording's fixes as "lng,lat|lng,lat...": a fix whose latitude or longitude
// is 0, or that repeats the last point taken, is left out (the first comparison is against
// 0,0); the valid flag is not looked at.
CString TrackPoints(const std::vector<CGPSData>& fixes);
// "addPolyLine('<points>',\"red\",4,0.5)", or an empty text when no point was taken.
CString AddTrackScript(const std::vector<CGPSData>& fixes);

}  // namespace corvane::map

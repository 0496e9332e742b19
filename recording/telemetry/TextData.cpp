/*
 * Turns telemetry lines, NMEA RMC sentences and binary blocks into G-sensor, GPS and CAR records
 * appended to the three vectors of CTextData. Each CString overload converts to bytes with
 * TextToTelemetryBytes and calls the byte overload. Lines are dispatched by the text before their
 * first comma, split with SplitFields and read with FieldToInt and FieldToDouble. A GPS record
 * keeps latitude and longitude in NMEA ddmm.mmmm form and converts them to decimal degrees only
 * when they are read.
 */
#include "recording/telemetry/TextData.h"

#include "recording/telemetry/TelemetryBytes.h"

#include <algorithm>
#include <cmath>

using namespace corvane::recording;

namespace {

// Two-character decimal at pos of field (fewer when the field is shorter).
int TwoDigits(std::string_view field, size_t pos) {
    // A position past the end gives 0; the time field "123519" gives 12, 35 and 19 at positions 0,
    // 2 and 4.
    if (pos >= field.size()) return 0;
    return FieldToInt(field.substr(pos, 2));
}

std::string_view Tag(std::string_view line) {
    const size_t comma = line.find(',');
    // A line with no comma has an empty tag and so matches none of the line kinds.
    return comma == std::string_view::npos ? std::string_view{} : line.substr(0, comma);
}

int FieldInt(const std::vector<std::string_view>& f, size_t i) { return i < f.size() ? FieldToInt(f[i]) : 0; }

double DecimalDegrees(double nmea) {
    const double d = nmea * 0.01;
    const double whole = std::trunc(d);
    // 4807.038 gives d 48.07038, whole 48 and 48 + 0.07038 x 100 / 60 ≈ 48.1173; trunc goes toward
    // zero, so a negative value keeps both parts negative.
    return whole + (d - whole) * 100.0 / 60.0;
}

// g x 128 in single precision, truncated toward zero; a corrupt block's NaN reads as 0 and
// values beyond the int32 range saturate.
int32_t Counts(float g) {
    const float v = std::trunc(g * 128.0f);
    if (std::isnan(v)) return 0;
    // 2^31 is the float nearest INT32_MAX, so both bounds are checked before the cast, which would
    // otherwise be out of range.
    if (v <= -2147483648.0f) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

// --- records ---------------------------------------------------------------------------------

CGSensorData::CGSensorData(const TelemetryBlock& b) : x(Counts(b.GX())), y(Counts(b.GY())), z(Counts(b.GZ())) {}

CGPSData::CGPSData(std::string_view sentence, int32_t timeTag) { ParseRMC(sentence, timeTag); }

CGPSData::CGPSData(const TelemetryBlock& b) {
    std::tm tm{};
    if (b.LocalTime(tm)) {
        // tm_year counts from 1900, so % 100 keeps the same two-digit year that an RMC date gives.
        year = tm.tm_year % 100;
        month = tm.tm_mon + 1;
        day = tm.tm_mday;
        hour = tm.tm_hour;
        minute = tm.tm_min;
        second = tm.tm_sec;
    }
    latitude = static_cast<double>(b.Latitude());
    longitude = static_cast<double>(b.Longitude());
    speed = static_cast<double>(b.Knots()) * 1.852;
    course = 0;
    timeTag = 0;
    valid = (latitude != 0 || longitude != 0 || speed != 0) ? 1 : 0;
}

bool CGPSData::ParseRMC(const CString& sentence, int32_t tag) {
    return ParseRMC(std::string_view(TextToTelemetryBytes(sentence)), tag);
}

bool CGPSData::ParseRMC(std::string_view sentence, int32_t tag) {
    timeTag = tag;
    sentence = sentence.substr(0, 1023);
    // Commas before the name are skipped; after it every field counts, empty or not.
    const size_t first = sentence.find_first_not_of(',');
    if (first == std::string_view::npos) return false;
    const std::vector<std::string_view> f = SplitFields(sentence.substr(first));
    for (size_t i = 1; i <= 9; ++i) {
        // A sentence with fewer than ten fields returns false here, leaving timeTag and the fields
        // already read in the record.
        if (i >= f.size()) return false;
        const std::string_view v = f[i];
        switch (i) {
            case 1:
                hour = TwoDigits(v, 0);
                minute = TwoDigits(v, 2);
                second = TwoDigits(v, 4);
                break;
            case 2: valid = (!v.empty() && v[0] == 'A') ? 1 : 0; break;
            case 3: latitude = FieldToDouble(v); break;
            // Any letter but 'N', an empty field included, negates the latitude; longitude works
            // the same way with 'E'.
            case 4: if (v.empty() || v[0] != 'N') latitude = -latitude; break;
            case 5: longitude = FieldToDouble(v); break;
            case 6: if (v.empty() || v[0] != 'E') longitude = -longitude; break;
            // Knots are scaled to km/h in single precision before widening to double.
            case 7: speed = static_cast<double>(static_cast<float>(FieldToDouble(v)) * 1.852f); break;
            case 8: course = static_cast<double>(static_cast<float>(FieldToDouble(v))); break;
            case 9:
                day = TwoDigits(v, 0);
                month = TwoDigits(v, 2);
                year = TwoDigits(v, 4);
                break;
        }
    }
    return true;
}

double CGPSData::GetLatitude() const { return DecimalDegrees(latitude); }
double CGPSData::GetLongitude() const { return DecimalDegrees(longitude); }

bool CCarInfoData::Parse(const CString& text) { return Parse(std::string_view(TextToTelemetryBytes(text))); }

bool CCarInfoData::Parse(std::string_view text) {
    const auto f = SplitFields(text);
    value1 = FieldInt(f, 1);
    value2 = FieldInt(f, 2);
    value3 = FieldInt(f, 3);
    if (f.size() > 4) value4 = static_cast<float>(FieldToDouble(f[4]));
    int32_t* ints[] = {&value5, &value6, &value7, &value8, &value9, &value10};
    for (size_t i = 0; i < 6; ++i)
        if (f.size() > 5 + i) *ints[i] = FieldToInt(f[5 + i]);
    // An empty field stores '\0', which differs from '0' and so by itself makes the record valid.
    if (f.size() > 11) value11 = f[11].empty() ? '\0' : f[11][0];
    if (f.size() > 12) value12 = static_cast<float>(FieldToDouble(f[12]));
    // value1 to value3 take no part in valid, and fields missing from text keep their previous
    // values.
    valid = (value4 != 0 || value5 != 0 || value6 != 0 || value7 != 0 || value8 != 0 || value9 != 0 || value10 != 0 ||
             value11 != '0' || value12 != 0)
                ? 1
                : 0;
    return true;
}

// --- lines -----------------------------------------------------------------------------------

void CTextData::ParseTextLine(const CString& line, int32_t timeTag) {
    const std::string bytes = TextToTelemetryBytes(line);
    ParseTextLine(std::string_view(bytes), timeTag);
}

void CTextData::ParseTextLine(std::string_view line, int32_t timeTag) {
    const std::string_view tag = Tag(line);
    if (tag == "gsensor") {
        const auto f = SplitFields(line);
        m_gsensor.emplace_back(FieldInt(f, 1), FieldInt(f, 2), FieldInt(f, 3), timeTag);
    } else if (tag == "gsensori") {
        const auto f = SplitFields(line);
        const int a = FieldInt(f, 1);
        if (a < 1) return;
        // This is integer division: a = 2 and field 2 = 512 give d = 256, so an axis of 1024
        // becomes 1024 x 128 / 256 = 512, the clamp's upper end.
        const int d = FieldInt(f, 2) / a;
        if (d < 1) return;
        auto scale = [&](size_t i) {
            const long long v = static_cast<long long>(FieldInt(f, i)) * 128 / d;
            return static_cast<int32_t>(std::clamp<long long>(v, -512, 512));
        };
        m_gsensor.emplace_back(scale(3), scale(4), scale(5), timeTag);
        // Searching from 1 skips a match at the line's start. The CAR record and the RMC sentence
        // each run from their name to the end of the line, and GPRMC is preferred over GNRMC.
        const size_t car = line.find("CAR", 1);
        if (car != std::string_view::npos) m_car.emplace_back(line.substr(car));
        size_t rmc = line.find("GPRMC", 1);
        if (rmc == std::string_view::npos) rmc = line.find("GNRMC", 1);
        if (rmc != std::string_view::npos) m_gps.emplace_back(line.substr(rmc), timeTag);
    } else if (tag == "GPRMC" || tag == "GNRMC") {
        m_gps.emplace_back(line, timeTag);
    }
}

void CTextData::ParseTextLineOld(const CString& line) {
    const std::string bytes = TextToTelemetryBytes(line);
    ParseTextLineOld(std::string_view(bytes));
}

void CTextData::ParseTextLineOld(std::string_view line) {
    const std::string_view tag = Tag(line);
    if (tag == "G$GPRMC" || tag == "G$GNRMC") {
        m_gps.emplace_back(line, 0);
        return;
    }
    // The bytes are read as unsigned so values above 0x7F give 128-255: byte 138 gives (138 - 128)
    // x 10 = 100.
    const auto* b = reinterpret_cast<const unsigned char*>(line.data());
    if (line.size() >= 7 && b[0] == 'M' && b[4] == 0x01 && b[5] == 0x01 && b[6] == 0x01)
        m_gsensor.emplace_back((b[1] - 128) * 10, (b[2] - 128) * 10, (b[3] - 128) * 10, 0);
}

void CTextData::AddGPSAndGSensorText(const CString& sentence, const CString& gsensor) {
    const std::string s = TextToTelemetryBytes(sentence), g = TextToTelemetryBytes(gsensor);
    AddGPSAndGSensorText(std::string_view(s), std::string_view(g));
}

void CTextData::AddGPSAndGSensorText(std::string_view sentence, std::string_view gsensor) {
    const auto f = SplitFields(gsensor);
    // The G-sensor text has no tag, so its axes are fields 0 to 2; the GPS record is appended
    // whatever ParseRMC returns.
    m_gsensor.emplace_back(FieldInt(f, 0), FieldInt(f, 1), FieldInt(f, 2), 0);
    m_gps.emplace_back(sentence, 0);
}

bool CTextData::AddGPSRecord(const TelemetryBlock& block) {
    std::tm tm{};
    // Checked here so this path never yields a GPS record with a zeroed date and time.
    if (!block.LocalTime(tm)) return false;
    m_gps.emplace_back(block);
    return true;
}

void CTextData::AddGSensorRecord(const TelemetryBlock& block) { m_gsensor.emplace_back(block); }

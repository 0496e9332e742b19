#pragma once
// Telemetry of one recording: G-sensor samples, GPS fixes and CAR records, and the parsers of
// the text lines and NMEA RMC sentences that carry them. Lines are bytes (see TelemetryBytes.h);
// the CString overloads map each code unit 0-255 back to its byte.

#include "platform/sys/CString.h"
#include "recording/telemetry/TelemetryBlock.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct CGSensorData {
    CGSensorData() = default;
    CGSensorData(int32_t x, int32_t y, int32_t z, int32_t timeTag) : x(x), y(y), z(z), timeTag(timeTag) {}
    // Axes in g x 128, truncated toward zero; time tag 0.
    explicit CGSensorData(const corvane::recording::TelemetryBlock& block);
    virtual ~CGSensorData() = default;
    CGSensorData(const CGSensorData&) = default;
    CGSensorData& operator=(const CGSensorData&) = default;

    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t timeTag = 0;   // milliseconds from the start of the recording, or 0
};

struct CGPSData {
    CGPSData() = default;
    // A default record filled by ParseRMC.
    CGPSData(std::string_view sentence, int32_t timeTag);
    // Date and time from the block's local time (zeros when it has none), NMEA position,
    // speed knots x 1.852, course 0; valid when position or speed is not 0.
    explicit CGPSData(const corvane::recording::TelemetryBlock& block);
    virtual ~CGPSData() = default;
    CGPSData(const CGPSData&) = default;
    CGPSData& operator=(const CGPSData&) = default;

    // Fills the record from an RMC sentence; false when it ends before the date field.
    bool ParseRMC(std::string_view sentence, int32_t timeTag);
    bool ParseRMC(const CString& sentence, int32_t timeTag);

    // Decimal degrees of the NMEA values.
    double GetLatitude() const;
    double GetLongitude() const;

    int32_t year = 0;      // two digits
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t valid = 0;
    double latitude = 0;   // ddmm.mmmm, negative south
    double longitude = 0;  // dddmm.mmmm, negative west
    double speed = 0;      // km/h
    double course = 0;
    int32_t timeTag = 0;
};

struct CCarInfoData {
    CCarInfoData() = default;
    explicit CCarInfoData(std::string_view text) { Parse(text); }
    virtual ~CCarInfoData() = default;
    CCarInfoData(const CCarInfoData&) = default;
    CCarInfoData& operator=(const CCarInfoData&) = default;

    // Text beginning with the "CAR" field. Always true.
    bool Parse(std::string_view text);
    bool Parse(const CString& text);

    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value1 = 0;
    float value4 = 0;
    int32_t value5 = 0, value6 = 0, value7 = 0, value8 = 0, value9 = 0, value10 = 0;
    char value11 = '0';
    float value12 = 0;
    int32_t valid = 0;
};

class CTextData {
public:
    CTextData() = default;
    virtual ~CTextData() = default;
    CTextData(const CTextData&) = default;
    CTextData& operator=(const CTextData&) = default;
    CTextData(CTextData&&) = default;
    CTextData& operator=(CTextData&&) = default;

    // One line of the current format ("gsensor", "gsensori", "GPRMC", "GNRMC").
    void ParseTextLine(std::string_view line, int32_t timeTag);
    void ParseTextLine(const CString& line, int32_t timeTag);
    // One line of the older recorder ("G$GPRMC", "G$GNRMC", binary 'M' lines).
    void ParseTextLineOld(std::string_view line);
    void ParseTextLineOld(const CString& line);
    // The 112-byte combined chunk: G-sensor "x,y,z" and an RMC sentence.
    void AddGPSAndGSensorText(std::string_view sentence, std::string_view gsensor);
    void AddGPSAndGSensorText(const CString& sentence, const CString& gsensor);

    // One record from a binary block. AddGPSRecord appends nothing and returns false when the
    // block's time has no usable local date.
    bool AddGPSRecord(const corvane::recording::TelemetryBlock& block);
    void AddGSensorRecord(const corvane::recording::TelemetryBlock& block);

    const std::vector<CGSensorData>& GSensor() const { return m_gsensor; }
    const std::vector<CGPSData>& GPS() const { return m_gps; }
    const std::vector<CCarInfoData>& Car() const { return m_car; }
    bool IsEmpty() const { return m_gsensor.empty() && m_gps.empty() && m_car.empty(); }

private:
    std::vector<CGSensorData> m_gsensor;
    std::vector<CGPSData> m_gps;
    std::vector<CCarInfoData> m_car;
};

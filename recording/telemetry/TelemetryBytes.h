#pragma once
// Telemetry text inside recordings is raw bytes, not text in any code page: legacy G-sensor
// lines carry values above 0x7F. Bytes map one-to-one onto UTF-16 code units 0-255, so a line
// survives the trip through CString unchanged.

#include "platform/sys/CString.h"

#include <string>
#include <string_view>

namespace corvane::recording {

CString TelemetryBytesToText(std::string_view bytes);
// Code units above 0xFF (never produced by the readers) become '?'.
std::string TextToTelemetryBytes(const CString& text);

// Decimal integer as the camera's fields are read: leading blanks, optional sign, digits up
// to the first other character; nothing readable gives 0. Saturates at the int32 range.
int FieldToInt(std::string_view field);
// Decimal fraction, locale-independent; nothing readable gives 0.
double FieldToDouble(std::string_view field);

// Splits at every comma; empty fields are kept.
std::vector<std::string_view> SplitFields(std::string_view line);

}  // namespace corvane::recording

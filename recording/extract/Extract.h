#pragma once
// Telemetry embedded in recording files: the text stream of AVI recordings (found through the
// idx1 index) and the timed-text track of MP4 recordings (read with FFmpeg).
// Every size, offset and count read from a file is checked against the file's length; a
// damaged file yields the records read before the damage, never a crash, and is given up after
// at most one pass over its bytes.
// Callers hold g_csParse around every extraction.

#include "platform/sys/CString.h"
#include "recording/telemetry/TextData.h"

#include <string>
#include <vector>

// Appends the recording's telemetry to data. False when the file could not be opened or is
// not laid out as a recording (the records read before a problem stay in data). Never throws
// for bad input.
bool ExtractText(const CString& path, CTextData& data);
// The MP4 branch of ExtractText.
bool ExtractTextMp4(const CString& path, CTextData& data);

// The timed-text samples of an MP4 file, each rebuilt as: big-endian uint16 total length, the
// sample's text without its two closing bytes, a NUL, and the sample time in milliseconds as
// little-endian int32. Samples of 2 bytes or fewer (no text) or longer than 1008 bytes are stored unchanged.
// Returns the number of samples stored.
int ReadMP4TextSamples(const CString& path, std::vector<std::string>& samples);

// Not ".avi" (any case) and the MP4 probe accepts the file.
bool IsMp4Recording(const CString& path);
// ".avi" (any case) and the file name begins with "Rec_", "Event_", "Park_" or "Manual_".
bool IsLegacyAviName(const CString& path);

#pragma once
// The camera's recording names: <prefix>_<date>_<time>_<channel>.<extension>, with the date and
// time either separated (2023_05_06_07_08_09) or compact (20230506_070809), and the file of the
// companion channel (front/rear, side left/side right) that belongs to a name.

#include "platform/sys/CString.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

enum RecordingChannel : int32_t {
    RECORDING_CHANNEL_NONE = 0,
    RECORDING_CHANNEL_FRONT = 1,   // "F"
    RECORDING_CHANNEL_REAR = 2,    // "R"
    RECORDING_CHANNEL_LEFT = 3,    // "SL"
    RECORDING_CHANNEL_RIGHT = 4,   // "SR"
};

// The partner of a channel (2 for 1, 1 for 2, 4 for 3, 3 for 4), 0 for any other.
int32_t PartnerChannel(int32_t channel);

struct RecordingFileName {
    int32_t channel = RECORDING_CHANNEL_FRONT;
    std::tm time{};            // month 0-11, years since 1900, daylight flag -1 after parsing
    CString prefix = u"REC";
    CString extension;
    CString folder;            // the path before its last separator
    int32_t compact = 0;       // 1 when the date and time had no separators
};

// The parts of a bare file name (UTF-8), for callers that parse many names.
struct RecordingNameParts {
    std::string prefix;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // as written
    std::string channelText;
    std::string extension;
    int32_t channel = RECORDING_CHANNEL_NONE;
    bool compact = false;
};
bool ParseRecordingName(std::string_view fileName, RecordingNameParts& parts);
// The partner's file name in the same form; empty for a channel without a partner.
std::string PartnerFileName(const RecordingNameParts& parts);

// Fills name from path (folder separators '/' or '\'). True when the date and time matched
// one of the two forms, whatever the channel. The remainder after the time may be of any length.
bool ParseRecordingFileName(RecordingFileName& name, const CString& path);

// The partner's path in the same grammar and folder. True when the folder holds it; the
// lookup ignores letter case, as on the camera's FAT card, and reports the name as it is on disk.
bool BuildPairedFileName(const RecordingFileName& name, CString& partnerPath);

// Parses path, reports its channel (1-4, else 0) and looks for the partner's file. False when
// the name does not parse (channel not reported) or the partner does not exist.
bool FindPairedRecording(const CString& path, CString& partnerPath, int32_t& channel);

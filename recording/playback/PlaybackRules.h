#pragma once
// The arithmetic of playback: the duration shown for a recording, the volume curve, the
// channel a file name carries and the name of its partner file.

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>

namespace corvane::playback {

// Seconds shown for a duration in 100-ns units: recordings of about one minute show 60.
int DurationSeconds(std::int64_t duration100ns);

// Volume 0..100 to the attenuation in hundredths of a decibel (0 full, -10000 silence).
LONG VolumeToAttenuation(int volume);

// Channel of a recording's file name (1 "F", 2 "R", 3 "SL", 4 "SR", 0 none), read from the
// name's own grammar (prefix, date, time, channel, extension), never from its folders.
int FileNameChannel(const CString& path);

// The partner's path: "_F." <-> "_R.", "_SL." <-> "_SR." applied to the file name only.
// Empty when no rule applies.
CString PartnerPath(const CString& path);

}  // namespace corvane::playback

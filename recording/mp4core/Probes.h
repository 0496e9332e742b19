#pragma once
// Probes on a recording file, each on a core object that lives for the one call.

#include "platform/sys/CString.h"

// The file opens as an MP4 recording with H.264 or HEVC video. hasAudio (optional) tells
// whether it has an audio track the core can play.
bool OpenMP4Recording(const CString& path, bool* hasAudio = nullptr);
bool IsHEVCRecording(const CString& path);
bool IsHevcRecordingPath(const CString& path);

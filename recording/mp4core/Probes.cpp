/*
 * Thin wrappers, each of which builds a VMMP4SourceCore, runs one check on the path, and lets the
 * core close the file when it goes out of scope.
 */
#include "recording/mp4core/Probes.h"

#include "recording/mp4core/VMMP4SourceCore.h"

bool OpenMP4Recording(const CString& path, bool* hasAudio) {
    FilterCore::VMMP4SourceCore core;
    if (!core.OpenAndCheck(path)) return false;
    if (hasAudio) *hasAudio = core.HasAudio();
    return true;
}

bool IsHEVCRecording(const CString& path) {
    FilterCore::VMMP4SourceCore core;
    return core.IsHevc(path);
}

bool IsHevcRecordingPath(const CString& path) { return IsHEVCRecording(path); }

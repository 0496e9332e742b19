#include "recording/playback/PlaybackHost.h"

#include "common/brand/Trace.h"
#include "recording/extract/Extract.h"
#include "recording/mp4core/Probes.h"

namespace corvane::playback {
namespace {

class TraceHost : public IPlaybackHost {
public:
    int MessageBox(const CString& text, const CString& caption, UINT) override
    {
        DebugTrace(caption + CString(": ") + text);
        return kAnswerOk;
    }
};

}  // namespace

bool IPlaybackHost::IsMp4Recording(const CString& path) { return ::IsMp4Recording(path); }

bool IPlaybackHost::IsHevcRecording(const CString& path) { return IsHevcRecordingPath(path); }

IPlaybackHost& DefaultPlaybackHost()
{
    static TraceHost host;
    return host;
}

}  // namespace corvane::playback

#include "recording/playback/PlaybackHost.h"

#include "common/brand/Trace.h"
#include "platform/media/MediaProbe.h"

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

bool EndsWithAvi(const CString& path)
{
    return path.GetLength() >= 4 && path.Right(4).CompareNoCase(CString(".avi")) == 0;
}

}  // namespace

bool IPlaybackHost::IsMp4Recording(const CString& path)
{
    if (EndsWithAvi(path))
        return false;
    auto info = media::ProbeMedia(WideToAnsi(path));
    if (!info || info->container != media::Container::Mp4)
        return false;
    bool video = false;
    for (const auto& s : info->streams) {
        if (s.kind != media::StreamKind::Video)
            continue;
        if (s.codec != media::Codec::H264 && s.codec != media::Codec::HEVC)
            return false;
        video = true;
    }
    return video;
}

bool IPlaybackHost::IsHevcRecording(const CString& path)
{
    auto info = media::ProbeMedia(WideToAnsi(path));
    if (!info)
        return false;
    for (const auto& s : info->streams)
        if (s.kind == media::StreamKind::Video && s.codec == media::Codec::HEVC)
            return true;
    return false;
}

IPlaybackHost& DefaultPlaybackHost()
{
    static TraceHost host;
    return host;
}

}  // namespace corvane::playback

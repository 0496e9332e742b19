/*
 * Gives IPlaybackHost its default behaviour. The two recording probes forward to the recording
 * library, opening an address and the gone-recording hook only trace or decline, and boxes with
 * labelled buttons fall back to the plain virtual MessageBox. DefaultPlaybackHost supplies a host
 * that traces each box and answers OK, so a Yes/No question asked without an installed host is
 * never read as Yes.
 */
#include "recording/playback/PlaybackHost.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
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

bool IPlaybackHost::OpenUrl(const CString& url)
{
    DebugTrace(CString("open ") + url);
    return false;
}

bool IPlaybackHost::TellRecordingGone(const CString&) { return false; }

int IPlaybackHost::MessageBoxWithButtonTexts(const CString& text, const CString& caption, UINT type,
                                             const CString&, const CString&)
{
    // The button texts are dropped, but an overridden MessageBox still receives the call.
    return MessageBox(text, caption, type);
}

int ShowHookedMessageBox(IPlaybackHost* host, const CString& text, const CString& caption, UINT type)
{
    IPlaybackHost& h = host ? *host : DefaultPlaybackHost();
    return h.MessageBoxWithButtonTexts(text, caption, type, GetLangText(CString("IDS_STRING_K_329")),
                                       GetLangText(CString("IDS_STRING_K_330")));
}

IPlaybackHost& DefaultPlaybackHost()
{
    static TraceHost host;
    return host;
}

}  // namespace corvane::playback

#pragma once
// What the playback manager needs from the application around it: message boxes (the
// window layer shows them) and the two recording probes (by default the MP4 probes of the
// recording library). Without a host, boxes are only traced.

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

namespace corvane::playback {

// Message-box styles and answers, with their usual values.
inline constexpr UINT kBoxOk = 0x00000000;
inline constexpr UINT kBoxYesNo = 0x00000004;
inline constexpr UINT kBoxIconError = 0x00000010;
inline constexpr UINT kBoxIconQuestion = 0x00000020;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;

class IPlaybackHost {
public:
    virtual ~IPlaybackHost() = default;
    // Shows a modal message box on the UI thread; returns the answer.
    virtual int MessageBox(const CString& text, const CString& caption, UINT type) = 0;
    // The same with the Yes and No buttons labelled by the caller (standard labels when not
    // overridden).
    virtual int MessageBoxWithButtonTexts(const CString& text, const CString& caption, UINT type,
                                          const CString& yesText, const CString& noText);
    // Does the file open as an MP4 recording the viewer plays (H.264 or HEVC)?
    virtual bool IsMp4Recording(const CString& path);
    // Is its video HEVC?
    virtual bool IsHevcRecording(const CString& path);
    // Opens a web address in the user's browser (by default only traced).
    virtual bool OpenUrl(const CString& url);
    // The recording at path could not be loaded because it is no longer there. True when the
    // host has told the user so in its own words; the manager then shows no error code of its
    // own. By default false.
    virtual bool TellRecordingGone(const CString& path);
};

// The host used when none is installed: traces boxes and addresses and answers OK.
IPlaybackHost& DefaultPlaybackHost();

// A Yes/No box whose buttons carry the language texts "IDS_STRING_K_329" and
// "IDS_STRING_K_330" (host nullptr: the default host).
int ShowHookedMessageBox(IPlaybackHost* host, const CString& text, const CString& caption, UINT type);

}  // namespace corvane::playback

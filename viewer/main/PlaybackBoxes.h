#pragma once
// The playback manager's messages shown to the user: its boxes become the main dialog's
// message boxes, and a download page opens in the user's browser.

#include "recording/playback/PlaybackHost.h"

class CWnd;

namespace corvane::viewer {

class CPlaybackBoxes : public corvane::playback::IPlaybackHost {
public:
    explicit CPlaybackBoxes(CWnd& owner) : m_owner(owner) {}
    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    int MessageBoxWithButtonTexts(const CString& text, const CString& caption, UINT type, const CString& yesText,
                                  const CString& noText) override;
    bool OpenUrl(const CString& url) override;
    // Names the recording that is no longer there; also the main dialog's own word for it.
    bool TellRecordingGone(const CString& path) override;

private:
    CWnd& m_owner;
};

}  // namespace corvane::viewer

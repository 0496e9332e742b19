/*
 * Implements the playback host by passing each of the manager's requests to the owner window.
 * Message boxes are parented to the owner's handle and take the application's name when no caption
 * is given; URLs go to the external-URL opener.
 */
#include "viewer/main/PlaybackBoxes.h"

#include "platform/web/ExternalUrl.h"
#include "platform/win/MessageBox.h"
#include "viewer/main/RecordingTexts.h"

#include <QCoreApplication>

namespace corvane::viewer {
namespace {

// A box without a caption of its own carries the program's name.
CString CaptionOr(const CString& caption)
{
    return caption.IsEmpty() ? CString(QCoreApplication::applicationName()) : caption;
}

}  // namespace

int CPlaybackBoxes::MessageBox(const CString& text, const CString& caption, UINT type)
{
    return ::MessageBox(m_owner.GetSafeHwnd(), text, CaptionOr(caption), type);
}

int CPlaybackBoxes::MessageBoxWithButtonTexts(const CString& text, const CString& caption, UINT type,
                                              const CString& yesText, const CString& noText)
{
    return ::MessageBoxWithButtonTexts(m_owner.GetSafeHwnd(), text, CaptionOr(caption), type, yesText, noText);
}

bool CPlaybackBoxes::TellRecordingGone(const CString& path)
{
    ::MessageBox(m_owner.GetSafeHwnd(), GoneRecordingText(path), CaptionOr(CString()), MB_OK | MB_ICONWARNING);
    // Reports only that the notice was shown; which button closed the box is not passed on.
    return true;
}

// Turns the opener's BOOL into a bool.
bool CPlaybackBoxes::OpenUrl(const CString& url) { return corvane::web::OpenExternalUrl(url) != FALSE; }

}  // namespace corvane::viewer

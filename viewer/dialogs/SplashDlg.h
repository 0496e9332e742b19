#pragma once
// CSplashDlg: the viewer's start-up picture. A borderless 480 x 320 window with the splash
// picture, the program's version, the brand text and a thin progress bar that a 10 ms timer
// fills in 100 steps; at 100 the dialog ends with IDOK. Enter and Escape cannot end it.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CDialog.h"

#include <memory>

class CSplashDlg : public CDialog, public CDPIWnd {
public:
    CSplashDlg();
    ~CSplashDlg() override;

    int GetProgress() const { return m_nProgress; }
    // The track of the progress bar in window coordinates (scaled).
    const CRect& GetTrackRect() const { return m_rcTrack; }

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;

private:
    void OnSplashProgress(int position);
    void DrawTexts();

    COffscreenDC m_background;
    COffscreenDC m_composed;
    bool m_bComposed = false;          // the composed image holds the picture
    BOOL m_bRecompose = TRUE;
    std::unique_ptr<CFont> m_font;
    int m_nProgress = 0;
    CRect m_rcTrack;
    CString m_strProgramDir;
};

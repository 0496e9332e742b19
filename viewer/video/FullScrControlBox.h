#pragma once
// CFullScrControlBox: the player's controls floating over the bottom of the expanded video: a
// layered (per-pixel alpha) pop-up of 695 x 159 design pixels with its background, the play
// position and duration as text, and a seek slider and fifteen buttons that are pop-ups of
// their own laid over it. Being top-level, the box is their owner and gets their reports:
//   WM_COMMAND 1100-1116 or 1303   sent on to the notify window (the main video pane)
//   WM_SLIDER_CHANGE 1204          sent on to the notify window; other ids are dropped
//   WM_SLIDER_RELEASE (any)        sent on to the notify window with lParam 0
// Whenever the box is hidden it sends WM_SLIDER_RELEASE (ID_FULLSCR_BOX_HIDDEN, 0) to its own
// owner, the main dialog, which then closes its pop-ups.
//
// The composed picture is kept until a time text or the size changes. UI thread only.

#include "controls/layered/TButton.h"
#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/slider/TSliderCtrl.h"
#include "platform/win/CWnd.h"

#include <array>
#include <memory>

class CFullScrControlBox : public CWnd, public CDPIWnd {
public:
    CFullScrControlBox();
    ~CFullScrControlBox() override;

    void SetNotifyWnd(HWND notify) { m_hNotify = notify; }
    void SetPlaying(BOOL playing);
    void SetCurrentTime(int seconds);
    void SetTotalTime(int seconds);
    void ResetPosition();
    void SetConnectCheck(BOOL check);
    void EnableSettingButton(BOOL enable);
    void EnableSizeButton(BOOL enable);
    void UpdateLanguage();
    void LayoutButtons();
    void HideButtons();
    // Whether the pointer is on the box or one of its buttons or its slider.
    BOOL HoldsPointer();

    // Night-vision mode 0-2 (-1 before the first playback); read by the next layout.
    void SetNightVisionMode(int mode) { m_nNightVision = mode; }
    // Stores the mode and, while the box is shown, shows its button at once.
    void ShowNightVisionMode(int mode);
    void EnableNightVisionButtons(BOOL enable);
    int GetNightVisionMode() const { return m_nNightVision; }

    // The parts the main dialog drives directly (slider position, volume icon, night vision).
    CTSliderCtrl& SeekSlider() { return m_seekSlider; }
    CTButton* GetButton(UINT id);

    // State, for tests.
    BOOL IsPlaying() const { return m_bPlaying; }
    int GetCurrentTime() const { return m_nCurrentTime; }
    int GetTotalTime() const { return m_nTotalTime; }
    int CompositionCount() const { return m_nCompositions; }

    // "%02d:%02d:%02d" of a number of seconds (the hour field widens past 99).
    static CString FormatTime(int seconds);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CreateButtons();
    void ComposeAndPresent();
    void DrawTimeText(CDC* dc, const CString& text, const RECT& designRect, COLORREF color);
    void MarkTimeDirty(const RECT& designRect);
    void ReportHidden();
    void PlaceButton(CWnd& wnd, int x, int y, int cx, int cy, BOOL show);
    void ShowNightVisionButton();
    // The buttons and the slider: pop-ups of their own over the box.
    std::array<CWnd*, 16> Parts();

    CTSliderCtrl m_seekSlider;
    CTButton m_btnVolume;
    CTButton m_btnPlay;
    CTButton m_btnPause;
    CTButton m_btnNight0;
    CTButton m_btnNight1;
    CTButton m_btnNight2;
    int m_nNightVision = -1;
    COffscreenDC m_backBuffer;
    BOOL m_bDirty = TRUE;
    BOOL m_bCreated = FALSE;
    COffscreenDC m_background;
    CRect m_rcClient;
    CTButton m_btnStop;
    CTButton m_btnNext;
    CTButton m_btnPre;
    CTButton m_btnSec;
    CTButton m_btnSec2;
    CTButton m_btnSize;
    CTButton m_btnSetting;
    CTButton m_btnSave;
    CTButton m_btnConnect;
    HWND m_hNotify = nullptr;
    BOOL m_bPlaying = FALSE;
    std::unique_ptr<CFont> m_timeFont;
    int m_nCurrentTime = 0;
    int m_nTotalTime = 0;
    int m_nCompositions = 0;
};

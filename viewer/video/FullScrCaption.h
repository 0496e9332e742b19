#pragma once
// CFullScrCaption: the bar over the top edge of the expanded video: brand logo (once a camera
// description is loaded), the recording's title in the middle and four buttons at the right
// (Toggle Videos, Back to Viewer, Minimise, Close). The main video pane creates it hidden,
// places and shows it in full screen and receives the buttons' clicks: each WM_COMMAND
// 1300-1303 is sent on to the notify window with the same id (high word 0, lParam 0).
//
// The bar is composed into a back buffer that is reused until Refresh marks it dirty; each
// composition keeps the buttons at their distance from the right edge. UI thread only.

#include "controls/button/RButton.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/statics/RStaticText.h"
#include "platform/win/CWnd.h"

#include <memory>

class CFullScrCaption : public CWnd {
public:
    CFullScrCaption();
    ~CFullScrCaption() override;

    void SetNotifyWnd(HWND notify) { m_hNotify = notify; }
    void SetTitle(const CString& text);
    void SetChangeEnabled(BOOL enable);
    void Refresh();
    void UpdateLanguage();

    // For the owner and tests.
    CRButton* GetButton(UINT id);
    CRStaticText& Title() { return m_title; }
    int GetTitleX() const { return m_nTitleX; }
    int CompositionCount() const { return m_nCompositions; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(CDC* target);
    void Compose(CDC* target);
    void CreateButtons();
    TEXTSTYLE TitleStyle(const CString& text) const;
    void PlaceTitle();

    COffscreenDC m_backBuffer;
    BOOL m_bDirty = TRUE;
    BOOL m_bCreated = FALSE;
    COffscreenDC m_background;
    COffscreenDC m_logo;
    CRect m_rcClient;
    int m_nButtonsWidth = 0;   // client width the buttons were last placed for
    CRButton m_btnBack;
    CRButton m_btnClose;
    CRButton m_btnMin;
    CRButton m_btnChange;
    CRStaticText m_title;
    std::unique_ptr<CFont> m_titleFont;
    int m_nTitleX = 0;
    HWND m_hNotify = nullptr;
    int m_nCompositions = 0;
};

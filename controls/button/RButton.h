#pragma once
// CRButton: the skinned child-window push button. It shows one picture per state over a
// copy of its parent's picture, optionally an icon and a caption, follows the mouse, can act
// as a check button and shows a tooltip balloon below itself while the mouse is over it (also
// after the button moved or its tooltip changed under a resting pointer). A press puts the
// balloon away until the pointer comes back; no hover look or balloon outlives the pointer's
// stay (ButtonHover).
//
// Owners create it with CDPIWnd::Create (control id = the command id), then call one picture
// setter. On every left button-up, also while locked, it POSTS WM_COMMAND to its parent
// (wParam = control id, lParam 0). It takes no capture: a press that ends outside sends
// nothing.
//
// States: 0 normal, 1 over, 2 press, 3 checked, 4 disabled. Every state change repaints at
// once. UI thread only.

#include "controls/common/ButtonPictures.h"
#include "controls/layered/ButtonHover.h"
#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/CWnd.h"

#include <array>
#include <memory>

class CRButton : public CWnd, public CDPIWnd {
public:
    CRButton();
    ~CRButton() override;

    // parentDC: the parent's picture, copied under the button (null: no background).
    // backgroundMode 1 copies from the parent picture's point (1, 0) (scroll-bar arrows).
    void SetImages(const CString& normal, const CString& over, const CString& press, CDC* parentDC,
                   const CString& disabled = CString(), int backgroundMode = 0);
    // 9-patch pictures; a style adds a caption in the normal picture's content rectangle.
    void SetNinePatchImages(const CString& normal, const CString& over, const CString& press, CDC* parentDC,
                            const TEXTSTYLE* style, const CString& disabled = CString());
    void SetCheckedImage(const CString& name);
    void SetCheckedNinePatchImage(const CString& name);
    void SetIcons(const CString& icon0, const CString& icon1, const CString& icon2, const CString& icon3,
                  const CString& icon4, const CString& icon5, const CString& icon6, int x, int y);
    void SetIcon(int index);
    int GetIcon() const { return m_iconIndex; }
    // Ignored while disabled (state 4).
    void SetCheck(BOOL check);
    BOOL GetCheck() const { return m_checked; }
    int GetState() const { return m_state; }
    void SetState(int state);
    void SetLock(BOOL lock) { m_locked = lock; }
    void SetText(const CString& text) { m_caption.text = text; }
    void SetMouseActivate(BOOL activate) { m_mouseActivate = activate; }
    void SetTooltipOffset(int y, int x) {
        m_tooltipOffsetY = y;
        m_tooltipOffsetX = x;
    }
    void SetTooltipText(const CString& text);
    void Redraw();

    CTBalloon& Balloon() { return m_hover.Balloon(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnMove(int x, int y) override;
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override;

private:
    void Paint(CDC* dc);
    void Repaint();
    void CopyBackground(CDC* parentDC, int mode);
    CPoint TooltipOffset() const { return {m_tooltipOffsetX, m_tooltipOffsetY}; }
    // The pointer's stay ended with no leave to come: no hover look, no balloon.
    void EndHover();
    CSize DesignClientSize() const;

    COffscreenDC m_buffer;
    COffscreenDC m_background;
    corvane::controls::ButtonPictures m_pictures;
    std::array<COffscreenDC, 7> m_icons;
    std::unique_ptr<CBitmap> m_composite;
    BOOL m_locked = FALSE;
    BOOL m_dirty = TRUE;
    int m_state = 0;
    corvane::controls::ButtonCaption m_caption;
    BOOL m_checked = FALSE;
    BOOL m_hasBackground = FALSE;
    ButtonHover m_hover;
    int m_iconIndex = -1;
    int m_iconX = 0, m_iconY = 0;
    BOOL m_mouseActivate = TRUE;
    int m_tooltipOffsetY = 0, m_tooltipOffsetX = 0;
};

#pragma once
// CTButton: the layered (top-level, per-pixel alpha) push button of the floating bars and
// panels. Owners create it with CDPIWnd::CreateEx (WS_EX_TOOLWINDOW, WS_POPUP, design size,
// owning window as parent), give it its command id and place it. Being a pop-up, its
// GetParent is the top-level window of that parent, which receives the click as a SENT
// WM_COMMAND (wParam = command id, lParam 0) on every button-up.
//
// States: 0 normal, 1 over, 2 press, 3 checked, 4 disabled. It holds the mouse capture while
// the pointer is over it and lets it go once a move reports the pointer outside or the button
// comes up (before it reports the click, so that what the owner opens gets the pointer). A
// non-locked, non-checked button returns to normal when the mouse leaves; a press puts its
// balloon away until the pointer comes back (ButtonHover).

#include "controls/common/ButtonPictures.h"
#include "controls/layered/ButtonHover.h"
#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/CWnd.h"

#include <array>
#include <memory>

class CTButton : public CWnd, public CDPIWnd {
public:
    CTButton();
    ~CTButton() override;

    // State pictures stretched to the client size; the disabled one only when named.
    void SetImages(const CString& normal, const CString& over, const CString& press,
                   const CString& disabled = CString());
    // 9-patch state pictures; a style adds a caption placed in the normal picture's content.
    void SetNinePatchImages(const CString& normal, const CString& over, const CString& press, const TEXTSTYLE* style,
                            const CString& disabled = CString());
    void SetCheckedImage(const CString& name);
    void SetIcons(const CString& icon0, const CString& icon1, const CString& icon2, const CString& icon3,
                  const CString& icon4, const CString& icon5, int x, int y);
    void SetIcon(int index);
    int GetIcon() const { return m_iconIndex; }
    void SetCheck(BOOL check);
    int GetState() const { return m_state; }
    void SetState(int state);
    void SetLock(BOOL lock) { m_locked = lock; }
    void SetCommandId(int id) { m_commandId = id; }
    void SetMouseActivate(BOOL activate) { m_mouseActivate = activate; }
    void SetTooltipText(const CString& text);

    // The balloon (for tests and owners that need to know whether it shows).
    CTBalloon& Balloon() { return m_hover.Balloon(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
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
    // The pointer's stay ended with no leave to come: no hover look, no balloon.
    void EndHover();

    COffscreenDC m_buffer;
    corvane::controls::ButtonPictures m_pictures;
    std::array<COffscreenDC, 6> m_icons;
    std::unique_ptr<CBitmap> m_composite;
    BOOL m_locked = FALSE;
    BOOL m_dirty = TRUE;
    int m_state = 0;
    corvane::controls::ButtonCaption m_caption;
    int m_commandId = 0;
    int m_iconIndex = -1;
    int m_iconX = 0, m_iconY = 0;
    BOOL m_mouseActivate = TRUE;
    ButtonHover m_hover;
    BOOL m_checked = FALSE;
};

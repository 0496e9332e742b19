#pragma once
// The common body of the skinned scroll bars CRScrollBar (vertical) and CRScrollBar_Hor
// (horizontal); use those two classes. A bar scrolls nothing itself: its owner tells it the
// total, the visible page and the position in percent, and the bar reports to its notify
// window, always with SendMessage and lParam 0:
//   first arrow clicked   WM_SCROLL_LINEUP / WM_SCROLL_LINELEFT (wParam 0)
//   second arrow clicked  WM_SCROLL_LINEDOWN / WM_SCROLL_LINERIGHT (wParam 0)
//   thumb dragged         WM_SCROLL_VPOS / WM_SCROLL_HPOS (wParam = percent), only when the
//                         percentage differs from the last one sent by any bar of the same
//                         orientation (one program-wide value per orientation, starting at 0).
// A page of 1 means nothing to scroll: the arrows are disabled and no thumb is drawn.
// Geometry is in client pixels: 13-pixel arrows at each end, the thumb column between them.

#include "controls/button/RButton.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CWnd.h"

#include <array>

class CRScrollBarBase : public CWnd {
public:
    ~CRScrollBarBase() override;

    void SetNotifyWnd(HWND notify) { m_notify = notify; }
    // total < 1 counts as 1; page is limited to [0, total] and the position to [0, 100].
    // Computes the thumb rectangle; does not repaint.
    void SetScrollInfo(int total, int page, int position);
    // Invalidates the thumb column without erasing.
    void RedrawThumb();

    CRect GetThumbRect() const { return m_rcThumb; }
    int GetThumbState() const { return m_thumbState; }
    CRButton& FirstArrow() { return m_first; }
    CRButton& SecondArrow() { return m_second; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Pictures, arrow ids and messages of one orientation.
    struct Skin {
        const char16_t* track;
        int trackWidth, trackHeight;   // design size of the track picture
        std::array<const char16_t*, 4> firstArrow;    // normal, over, press, disabled
        std::array<const char16_t*, 4> secondArrow;
        std::array<const char16_t*, 3> thumb;         // normal, over, pressed
        UINT firstId, secondId;
        UINT lineFirst, lineSecond, position;
    };

protected:
    CRScrollBarBase(bool horizontal, const Skin& skin);

    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int Length() const;                     // L: client height (vertical) or width
    int Along(CPoint p) const { return m_horizontal ? p.x : p.y; }
    int ThumbStart() const { return m_horizontal ? m_rcThumb.left : m_rcThumb.top; }
    int ThumbEnd() const { return m_horizontal ? m_rcThumb.right : m_rcThumb.bottom; }
    CRect ThumbColumn() const;
    void DrawThumb(CDC* dc);

    const bool m_horizontal;
    const Skin m_skin;
    CRButton m_first, m_second;
    CRect m_rcThumb;
    CRect m_rcClient, m_rcClientPrev, m_rcLayout;
    COffscreenDC m_composite;
    COffscreenDC m_track;
    // Slices [state][first, middle, last].
    std::array<std::array<COffscreenDC, 3>, 3> m_slices;
    int m_thumbState = 0;
    int m_total = 1;
    int m_page = 1;
    int m_position = 0;
    HWND m_notify = nullptr;
    BOOL m_dragging = FALSE;
    int m_grabOffset = 0;   // where the thumb was pressed, from its start along the bar
    int m_lastSent = 0;     // the percentage the owner has, as of this drag
};

#pragma once
// The common body of the skinned sliders CRSliderCtrl and CTSliderCtrl; use those two.
//
// A slider is horizontal when its client area is wider than high, else vertical (its value
// grows upward). Its range is [0, maximum] in floating point; the parent (GetParent: for a
// pop-up its owner) gets the value as an integer v = round(position) on a horizontal slider,
// maximum - round(position) on a vertical one:
//   WM_SLIDER_CHANGE  (wParam notify id, lParam v): a press on the track outside the thumb
//                     (sent by CRSliderCtrl, posted by CTSliderCtrl) and every drag step
//                     (posted by both);
//   WM_SLIDER_RELEASE (wParam notify id, lParam 0): posted once at the end of each press,
//                     behind every change of that press: at its button-up, or when the slider
//                     loses the pointer under it (hidden, minimized, disabled, the capture
//                     taken), whose button-up it will not see.
// A drag keeps the point where the thumb was grabbed under the pointer, clamped to the track:
// past an end the thumb stays there, reporting the bound, until the pointer comes back.
// A lock other than 0 makes the slider ignore the mouse; 2 also hides the thumb (a gauge).
// The last render is kept and only redrawn after a change. UI thread only.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CWnd.h"

#include <memory>

class CSliderCore : public CWnd, public CDPIWnd {
public:
    ~CSliderCore() override;

    // Bar, track and the three thumb pictures; the track is drawn vTrackWidth wide (vertical)
    // or hTrackHeight high (horizontal), centred across the control. Renders at once.
    void SetImages(const CString& bar, const CString& track, const CString& thumbNormal, const CString& thumbOver,
                   const CString& thumbPress, int vTrackWidth, int hTrackHeight);
    // The value clamped to [0, maximum]; renders at once, reports nothing.
    void SetPos(float pos);
    float GetPos() const { return m_pos; }
    void SetNotifyId(int id) { m_notifyId = id; }
    // The maximum; nothing is re-clamped or redrawn.
    void SetRangeMax(float maximum) { m_max = maximum; }
    void SetLock(int lock) { m_lock = lock; }

    // State, for owners and tests.
    BOOL IsHorizontal() const { return m_horizontal; }
    int GetMargin() const { return m_margin; }
    CRect GetThumbRect() const { return m_rcThumb; }
    int GetThumbState() const { return m_thumbState; }
    // A press on the slider is held (from the button-down to the button-up).
    BOOL IsDragging() const { return m_dragging; }
    int GetValue() const;   // the value reported to the parent

protected:
    CSliderCore();

    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnCaptureChanged(CWnd* newCapture) override;
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override;

    // What differs between the child and the layered slider.
    virtual void Present(CDC* target, CDC* composite, int cx, int cy) = 0;
    virtual void ReportClickChange(int value) = 0;
    // The child slider sets the hand cursor on every mouse event and may have no thumb.
    virtual bool IsChild() const = 0;
    virtual void AfterMouseMove(CPoint) {}
    virtual void AfterMouseLeave() {}
    // The child slider with a parent background draws under and copies differently.
    virtual bool HasBackground() const { return false; }
    virtual void DrawBackground(CDC*, int, int) {}

    void Render(CDC* dc);
    void RenderNow();
    int Travel() const;                  // track length minus both margins
    int Along(CPoint p) const { return m_horizontal ? p.x : p.y; }
    void Clamp();
    // Steps 1 and 5 of the picture setup shared by both setters.
    void TakeGeometry(int hTrackHeight);
    BOOL DrawThumbPictures(const CString& normal, const CString& over, const CString& press, bool skipEmpty);

    COffscreenDC m_composite;
    std::unique_ptr<CBitmap> m_cached;
    BOOL m_dirty = TRUE;
    COffscreenDC m_bar, m_track;
    COffscreenDC m_thumbNormal, m_thumbOver, m_thumbPress;
    CRect m_rcTrack;
    CRect m_rcThumb;
    BOOL m_horizontal = TRUE;
    int m_margin = 0;
    int m_thumbTop = 0;
    int m_thumbState = 0;
    int m_lock = 0;
    int m_notifyId = 0;
    BOOL m_hover = FALSE;
    BOOL m_dragging = FALSE;
    // The press: where the pointer was along the track, and the position it set there.
    int m_grabAlong = -1;
    float m_grabPos = 0.0f;
    float m_min = 0.0f;
    float m_max = 100.0f;
    float m_pos = 0.0f;

private:
    // The end of a press: the thumb back to normal and the release reported.
    void EndPress();
    void DrawSlider(CDC* dc);
    void Copy(CDC* dc, const CRect& to, const COffscreenDC& from);
};

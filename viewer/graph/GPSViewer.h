#pragma once
// CGPSViewer: the G-sensor graph under the map. A grid over a copy of the dialog's
// background, the recording's x, y and z samples as three curves across the full width
// (drawn once per recording into a back buffer), and a marker at the play position drawn
// straight onto the window, so that every position update costs one copy and one line.
// The last position is kept and its marker drawn again by every repaint and resize, so a
// paused recording keeps its marker; new data or ClearData forget it.
// Mouse moves and left-button messages go to the parent first. UI thread only.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CWnd.h"
#include "recording/telemetry/TextData.h"

#include <optional>

class CGPSViewer : public CWnd, public CDPIWnd {
public:
    // Grid, curve and marker colours.
    static constexpr COLORREF kGridColor = RGB(58, 60, 67);
    static constexpr COLORREF kXColor = RGB(0, 255, 0);
    static constexpr COLORREF kYColor = RGB(255, 0, 0);
    static constexpr COLORREF kZColor = RGB(0, 0, 255);
    static constexpr COLORREF kMarkerColor = RGB(255, 138, 72);

    CGPSViewer() { Attach(this); }
    ~CGPSViewer() override;

    // Copies the parent's composed picture under the window as the background; redraws.
    void CaptureBackground(CDC* parentPicture);
    // Draws grid and the curves of data (not owned; may be null: grid only) and shows them.
    // Other data than before forgets the position.
    BOOL SetData(CTextData* data);
    // Shows the back buffer and a marker at percent of the width.
    BOOL SetPosition(int percent);
    // Forgets the data and the position: grid only.
    void ClearData();
    CTextData* GetData() const { return m_pData; }
    std::optional<int> GetPosition() const { return m_position; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;

private:
    void Draw(CDC* target);
    void DrawMarker(CDC* target) const;
    void DrawOnWindow();
    void DrawCurves();

    CTextData* m_pData = nullptr;
    std::optional<int> m_position;   // percent of the width; none until a position is set
    COffscreenDC m_back;
    BOOL m_bDirty = TRUE;
    BOOL m_bDrawnOnce = FALSE;
    COffscreenDC m_background;
    CRect m_rcClient;
};

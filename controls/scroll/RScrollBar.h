#pragma once
// CRScrollBar: the vertical skinned scroll bar (playlist, main video pane). Arrows
// ID_SCROLL_UP / ID_SCROLL_DOWN; reports WM_SCROLL_LINEUP, WM_SCROLL_LINEDOWN and
// WM_SCROLL_VPOS to its notify window (see ScrollBarBase.h). The thumb is at least 16 pixels
// long. Owners create it as a child window and call SetScrollInfo.

#include "controls/scroll/ScrollBarBase.h"

class CRScrollBar : public CRScrollBarBase {
public:
    CRScrollBar();
    ~CRScrollBar() override;
};

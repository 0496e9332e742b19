#pragma once
// CRScrollBar_Hor: the horizontal skinned scroll bar (main video pane). Arrows
// ID_SCROLL_LEFT / ID_SCROLL_RIGHT; reports WM_SCROLL_LINELEFT, WM_SCROLL_LINERIGHT and
// WM_SCROLL_HPOS to its notify window (see ScrollBarBase.h). No minimum thumb length.

#include "controls/scroll/ScrollBarBase.h"

class CRScrollBar_Hor : public CRScrollBarBase {
public:
    CRScrollBar_Hor();
    ~CRScrollBar_Hor() override;
};

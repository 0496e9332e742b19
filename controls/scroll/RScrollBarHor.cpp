/*
 * Gives the common scroll bar body its horizontal skin: left and right arrows, thumb slices and
 * the horizontal line and position messages; layout, drawing and reporting stay in the base.
 */
#include "controls/scroll/RScrollBarHor.h"

#include "controls/common/ControlMessages.h"

namespace {
const CRScrollBarBase::Skin kHorizontal{
    u"scroll_bg_width.9.png", 626, 14,
    {u"scroll_btn_left_normal.png", u"scroll_btn_left_over.png", u"scroll_btn_left_press.png",
     u"scroll_btn_left_dim.png"},
    {u"scroll_btn_right_normal.png", u"scroll_btn_right_over.png", u"scroll_btn_right_press.png",
     u"scroll_btn_right_dim.png"},
    {u"scroll_handler_w_normal.9.png", u"scroll_handler_w_over.9.png", u"scroll_handler_w_press.9.png"},
    ID_SCROLL_LEFT, ID_SCROLL_RIGHT,
    WM_SCROLL_LINELEFT, WM_SCROLL_LINERIGHT, WM_SCROLL_HPOS};
}  // namespace

// true makes the base horizontal, so the thumb gets no minimum length.
CRScrollBar_Hor::CRScrollBar_Hor() : CRScrollBarBase(true, kHorizontal) {}

CRScrollBar_Hor::~CRScrollBar_Hor() { DestroyWindow(); }

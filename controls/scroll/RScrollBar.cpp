/*
 * Gives the common scroll bar body its vertical skin: up and down arrows, thumb slices and the
 * vertical line and position messages.
 */
#include "controls/scroll/RScrollBar.h"

#include "controls/common/ControlMessages.h"

namespace {
const CRScrollBarBase::Skin kVertical{
    u"scroll_bg.9.png", 15, 222,
    {u"scroll_btn_up_normal.png", u"scroll_btn_up_over.png", u"scroll_btn_up_press.png", u"scroll_btn_up_dim.png"},
    {u"scroll_btn_down_normal.png", u"scroll_btn_down_over.png", u"scroll_btn_down_press.png",
     u"scroll_btn_down_dim.png"},
    {u"scroll_handler_normal.9.png", u"scroll_handler_over.9.png", u"scroll_handler_press.9.png"},
    ID_SCROLL_UP, ID_SCROLL_DOWN,
    WM_SCROLL_LINEUP, WM_SCROLL_LINEDOWN, WM_SCROLL_VPOS};
}  // namespace

// false makes the base vertical, which gives the thumb its 16-pixel minimum length.
CRScrollBar::CRScrollBar() : CRScrollBarBase(false, kVertical) {}

CRScrollBar::~CRScrollBar() { DestroyWindow(); }

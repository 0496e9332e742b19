/*
 * Implements the skinned pop-up menu. Setters load skin pictures and lay out items as rows in
 * design pixels inside the background's content rectangle, and most changes set m_dirty and
 * repaint at once through a client DC. Mouse messages turn client points back into design pixels
 * to find the row and keep track of the hovered row. Hovering a row opens its sub-menu beside it;
 * a release over an enabled plain row hides the whole menu tree and posts the item id upward as
 * WM_COMMAND. Activation changes, Escape and hiding close boxes down the tree, which is found by
 * climbing parents with RootMenu and searching sub-menus with LeadsTo.
 */
#include "controls/dropbox/TDropBox.h"

#include "common/config/Config.h"
#include "controls/common/BitmapBlend.h"
#include "controls/common/LanguageFont.h"
#include "controls/common/MouseLeave.h"
#include "controls/common/SourceAlpha.h"
#include "controls/common/WindowPaint.h"
#include "controls/layered/LayeredPopupPaint.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/PopupPlacement.h"

using corvane::controls::BlendBitmap;

namespace {

constexpr int kCheckColumn = 20;
constexpr int kTextLeft = 5;

// Turns design pixels into device pixels. Item rectangles and separator positions stay unscaled
// and go through S only when they are drawn or placed.
int S(int v) { return g_DPIScale.Scale(v); }

// Blends the picture at its own size with its premultiplied alpha. A null destination or an
// invalid picture, such as one cleared by an empty name, draws nothing.
void BlendPicture(CDC* dst, int x, int y, const COffscreenDC& picture) {
    if (!dst || !picture.IsValid()) return;
    dst->AlphaBlend(x, y, picture.GetWidth(), picture.GetHeight(), picture.GetDC(), 0, 0, picture.GetWidth(),
                    picture.GetHeight(), corvane::controls::SourceAlphaBlend());
}

// Copies a picture into a rectangle: 1:1 when the widths match, else stretched.
void CopyPicture(CDC* dst, const CRect& to, const COffscreenDC& picture) {
    if (!picture.IsValid()) return;
    if (picture.GetWidth() == to.Width())
        dst->BitBlt(to.left, to.top, to.Width(), to.Height(), picture.GetDC(), 0, 0, SRCCOPY);
    else
        dst->StretchBlt(to.left, to.top, to.Width(), to.Height(), picture.GetDC(), 0, 0, picture.GetWidth(),
                        picture.GetHeight(), SRCCOPY);
}

// The target is destroyed first, so an empty name or a failed creation leaves it invalid, and the
// drawing helpers then skip it.
void DrawStretchedInto(COffscreenDC& target, const CString& name, int size) {
    target.Destroy();
    if (name.IsEmpty()) return;
    if (!target.CreateScaled(CDC::ScreenDC(), size, size)) return;
    EnsureSkinPainter()->DrawStretched(target, name);
}

}  // namespace

CTDropBox::CTDropBox() { Attach(this); }

CTDropBox::~CTDropBox() { DestroyWindow(); }

// ---- operations -----------------------------------------------------------------------

void CTDropBox::SetItemImages(const CString& background, const CString& pressedRow, const CString& hoveredRow) {
    CRect client;
    GetClientRect(&client);
    // The background is drawn only while m_background is invalid, so the first call fixes its
    // content rectangle and m_content. The row pictures are drawn again on every call at the
    // current content width.
    CSkinPainter* painter = EnsureSkinPainter();
    // Pictures are loaded once; asking again keeps what is there.
    if (!m_background.IsValid() && m_background.Create(CDC::ScreenDC(), client.Width(), client.Height())) {
        CRect content;
        painter->DrawNinePatch(m_background, background, &content);
        m_content = content;
        // Three scaled pixels are trimmed off the content's right edge, which narrows every row.
        m_content.right -= S(3);
    }
    const int width = m_content.Width();
    // Until a background has given m_content a width, the row pictures stay as they were.
    if (width > 0) {
        if (m_pressedRow.CreateScaled(CDC::ScreenDC(), width, kRowHeight))
            painter->DrawNinePatch(m_pressedRow, pressedRow, nullptr);
        if (m_hoveredRow.CreateScaled(CDC::ScreenDC(), width, kRowHeight))
            painter->DrawNinePatch(m_hoveredRow, hoveredRow, nullptr);
    }
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::SetCheckImages(const CString& normal, const CString& hovered) {
    // Check and arrow pictures are drawn 16 by 16; an empty name clears that state's picture.
    DrawStretchedInto(m_checkNormal, normal, 16);
    DrawStretchedInto(m_checkHover, hovered, 16);
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::SetArrowImages(const CString& normal, const CString& hovered) {
    DrawStretchedInto(m_arrowNormal, normal, 16);
    DrawStretchedInto(m_arrowHover, hovered, 16);
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::SetTextColors(COLORREF normal, COLORREF hovered) {
    m_normalColor = normal;
    m_hoveredColor = hovered;
}

void CTDropBox::AddSeparator(const CString& picture, int width, int height, int x, int y, int itemIndex) {
    // m_separator is one picture shared by all separators. The last call's picture and size are
    // drawn at every position and added to item heights.
    if (m_separator.CreateScaled(CDC::ScreenDC(), width, height))
        EnsureSkinPainter()->DrawNinePatch(m_separator, picture, nullptr);
    // Only AddItem reads itemIndex, so this must be called before the item it names is added.
    m_separators.push_back(DropBoxSeparator{x, y, itemIndex});
}

void CTDropBox::AddItem(const CString& text, const CString& shortcut, int id, CTDropBox* subMenu) {
    const int index = static_cast<int>(m_items.size());
    int extra = 0;
    // A separator whose itemIndex equals the new item's index makes that item taller by the
    // separator picture's height. With several such separators, the height is still counted once.
    for (const DropBoxSeparator& s : m_separators)
        if (s.itemIndex == index) extra = m_separator.GetHeight();
    DropBoxItem item;
    item.text = text;
    item.shortcut = shortcut;
    item.id = id;
    item.subMenu = subMenu;
    // Rows stack downward from the content top with a one-pixel gap. With content top 10 and no
    // separators, item 0 spans 10 to 30 and item 1 spans 31 to 51.
    if (m_items.empty()) {
        item.rect = CRect(m_content.left, m_content.top, m_content.right, m_content.top + extra + kRowHeight);
    } else {
        const CRect& prev = m_items.back().rect;
        item.rect = CRect(prev.left, prev.bottom + 1, prev.right, prev.bottom + 1 + extra + kRowHeight);
    }
    m_items.push_back(item);
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::SetItemText(int id, const CString& text, const CString& shortcut) {
    // Every item with the id changes, while SetItemMark stops at the first.
    for (DropBoxItem& item : m_items) {
        if (item.id != id) continue;
        item.text = text;
        item.shortcut = shortcut;
    }
}

void CTDropBox::SetItemCheck(int id, int value) { SetItemMark(id, &DropBoxItem::checked, value); }

void CTDropBox::SetItemDisabled(int id, int value) { SetItemMark(id, &DropBoxItem::disabled, value); }

void CTDropBox::SetItemMark(int id, int DropBoxItem::*mark, int value) {
    for (DropBoxItem& item : m_items) {
        if (item.id != id) continue;
        if (item.*mark != value) {
            item.*mark = value;
            m_dirty = TRUE;
            Repaint();
        }
        return;
    }
}

// Item rectangles keep their old right edge until RecalcItemRects runs. With left 5, width 200 and
// a scale of 1, right becomes 5 + 200 - 13 - 3 = 189.
void CTDropBox::SetWidth(int width) { m_content.right = m_content.left + width - 13 - S(3); }

void CTDropBox::RecalcItemRects() {
    // Restacks every item at the plain row height from the content top, leaving out any extra
    // height AddItem gave for separators.
    int top = m_content.top;
    for (DropBoxItem& item : m_items) {
        item.rect = CRect(m_content.left, top, m_content.right, top + kRowHeight);
        top = item.rect.bottom + 1;
    }
}

void CTDropBox::ResetHover() {
    m_hovered = -1;
    m_pressed = FALSE;
    // The offscreen buffer is dropped as well, so the next paint makes it again at the current
    // client size.
    m_paint.Destroy();
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::RefreshFont() {
    m_font.reset();
    m_dirty = TRUE;
    Repaint();
}

// ---- messages -------------------------------------------------------------------------

BOOL CTDropBox::PreTranslateMessage(MSG* msg) {
    // A sub-menu's choice reaches this box; hand it on to the owner.
    if (msg && msg->message == WM_COMMAND && HIWORD(msg->wParam) == 0 && msg->hwnd == GetSafeHwnd()) {
        // HIWORD 0 is the code OnLButtonUp posts a chosen item with. The message goes to this
        // box's parent and is consumed here, so a chain of sub-menus relays it up to the menu's
        // owner.
        if (CWnd* owner = GetParent()) owner->PostMessage(WM_COMMAND, msg->wParam, msg->lParam);
        return TRUE;
    }
    // Escape closes the innermost open menu, before the owner's keys could take it.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && msg->hwnd == GetSafeHwnd()) {
        // Walks down from this box through the first visible sub-menu at each level until none is
        // open, then hides only that deepest one.
        CTDropBox* open = this;
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (const DropBoxItem& item : open->m_items)
                if (item.subMenu && item.subMenu->IsWindowVisible()) {
                    open = item.subMenu;
                    deeper = true;
                    break;
                }
        }
        open->ShowWindow(SW_HIDE);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CTDropBox::OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
}

int CTDropBox::ItemAt(CPoint clientPoint) const {
    // Client points are in device pixels and item rectangles in design pixels, so the point is
    // unscaled first. Rectangles exclude their bottom edge: with rows 10 to 30 and 31 to 51, y 30
    // hits no item.
    POINT p = clientPoint;
    g_DPIScale.UnscalePoint(p);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].rect.PtInRect(p)) return static_cast<int>(i);
    return -1;
}

void CTDropBox::OpenSubMenu(const DropBoxItem& item) {
    CTDropBox* sub = item.subMenu;
    // Does nothing when there is no sub-menu, when it has no window, or when it is already shown.
    if (!sub || !sub->GetSafeHwnd() || sub->IsWindowVisible()) return;
    // The preferred place is the item's top-right corner in screen pixels, raised by three scaled
    // pixels.
    POINT corner{S(item.rect.right), S(item.rect.top)};
    ClientToScreen(&corner);
    corner.y -= S(3);
    // Without room on the right it opens on the left of this box; without room below, it ends
    // at the item's foot.
    CRect box;
    GetWindowRect(&box);
    POINT foot{0, S(item.rect.bottom)};
    ClientToScreen(&foot);
    const POINT at = FitPopupOnMonitor(corner, POINT{box.left, foot.y + S(3)}, *sub);
    // The sub-menu is shown without activation, so this box stays active, and it is placed after
    // this box in the z-order.
    sub->CWnd::SetWindowPos(this, at.x, at.y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
}

void CTDropBox::OnMouseMove(UINT, CPoint point) {
    // A hover index of -1 marks the start of a stay, since ResetHover sets it, so the leave
    // request is made then.
    if (m_hovered < 0) corvane::controls::TrackMouseLeave(*this);
    const int index = ItemAt(point);
    // Between rows, outside them, or on the same row, the highlight and any open sub-menu stay as
    // they are.
    if (index < 0 || index == m_hovered) return;
    const int previous = m_hovered;
    m_hovered = index;
    const DropBoxItem& item = m_items[static_cast<size_t>(index)];
    if (item.subMenu && item.subMenu->GetSafeHwnd() && !item.subMenu->IsWindowVisible()) {
        item.subMenu->ResetHover();
        OpenSubMenu(item);
    }
    // The previous row's sub-menu is hidden unless the new row opens the same one.
    if (previous >= 0 && previous < static_cast<int>(m_items.size())) {
        CTDropBox* old = m_items[static_cast<size_t>(previous)].subMenu;
        if (old && old != item.subMenu && old->IsWindowVisible()) old->ShowWindow(SW_HIDE);
    }
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::OnLButtonDown(UINT, CPoint) {
    m_pressed = TRUE;
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::OnLButtonUp(UINT, CPoint point) {
    m_pressed = FALSE;
    const int index = ItemAt(point);
    if (index >= 0) {
        const DropBoxItem& item = m_items[static_cast<size_t>(index)];
        if (!item.subMenu) {
            if (!item.disabled) {
                // A choice closes the whole menu, whoever owns it: the title bar's menus, the
                // context menus and the sub-menus alike.
                const int id = item.id;
                // The handle is kept because hiding the root runs OnShowWindow down the tree and
                // whatever the owner does on hiding. If this window no longer exists, no member
                // may be touched.
                const HWND self = GetSafeHwnd();
                RootMenu()->ShowWindow(SW_HIDE);
                if (!IsWindow(self)) return;
                // For a top-level menu the parent is the owner; for a sub-menu it is the opening
                // menu, which passes the command on in PreTranslateMessage.
                if (CWnd* owner = GetParent())
                    owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), 0), 0);
            }
        } else {
            // Clicking a sub-menu row opens it when closed; a disabled plain row only repaints.
            OpenSubMenu(item);
        }
    }
    m_dirty = TRUE;
    Repaint();
}

void CTDropBox::OnMouseLeave() {
    m_dirty = TRUE;
    Repaint();
}

bool CTDropBox::LeadsTo(const CWnd* wnd) const {
    // Searches depth-first through every item's sub-menu, so any box further down the tree counts.
    for (const DropBoxItem& item : m_items)
        if (item.subMenu && (item.subMenu == wnd || item.subMenu->LeadsTo(wnd))) return true;
    return false;
}

CTDropBox* CTDropBox::RootMenu() {
    CTDropBox* root = this;
    while (auto* up = dynamic_cast<CTDropBox*>(root->GetParent())) root = up;
    return root;
}

void CTDropBox::OnActivate(UINT state, CWnd* other, BOOL) {
    if (state != WA_INACTIVE) return;
    // The window system may report the activation as going nowhere on its way from one window to
    // another: whether it left the menu is decided once it has arrived.
    if (!other) PostMessage(kSettleActivation);
    else CloseFor(other);
}

LRESULT CTDropBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSettleActivation) {
        CWnd* active = CWnd::GetActiveWindow();
        // By the time this posted message arrives, the activation has settled. If it came back to
        // this box, or the box is already hidden, the box stays as it is.
        if (active != this && IsWindowVisible()) CloseFor(active);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTDropBox::CloseFor(const CWnd* active) {
    // Passing the activation down into one of its own sub-menus keeps the box open.
    if (active && LeadsTo(active)) return;
    CTDropBox* root = RootMenu();
    // Anywhere outside the menu it belongs to, the whole menu closes (hiding a menu hides the
    // sub-menus it opened); within it, only this box and what it opened.
    if (!active || (active != root && !root->LeadsTo(active))) root->ShowWindow(SW_HIDE);
    // Whether or not the root was hidden, this box ends hidden. For example, activation moving
    // from a sub-menu back to its parent menu leaves the root open and hides only the sub-menu.
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

void CTDropBox::OnShowWindow(BOOL show, UINT) {
    if (show) return;
    // Each hidden sub-menu runs this same handler, so the whole open branch below it closes.
    for (const DropBoxItem& item : m_items)
        if (item.subMenu && item.subMenu->IsWindowVisible()) item.subMenu->ShowWindow(SW_HIDE);
    // The next opening shows no highlight left from this one (the item chosen last).
    ResetHover();
}

// ---- painting -------------------------------------------------------------------------

void CTDropBox::Repaint() {
    corvane::controls::PaintThroughClientDC(*this, [this](CDC* dc) { Paint(dc); });
}

void CTDropBox::Paint(CDC* dc) {
    auto compose = [&](CDC* buffer, const CRect& client) {
        CopyPicture(buffer, client, m_background);
        // Separator positions are scaled, but the picture is copied at its own size.
        for (const DropBoxSeparator& s : m_separators)
            if (m_separator.IsValid())
                buffer->BitBlt(S(s.x), S(s.y), m_separator.GetWidth(), m_separator.GetHeight(), m_separator.GetDC(), 0,
                               0, SRCCOPY);
        if (!m_items.empty()) DrawItems(buffer);
    };
    // The composed picture is kept and shown again until m_dirty is set, which makes compose run
    // anew.
    corvane::controls::PaintLayeredPopup(*this, dc, m_paint, m_composite, m_dirty, compose);
}

// The rows of an item its texts are centred on: its 20-pixel row, ending where a separator
// drawn across that row begins (design pixels).
int CTDropBox::TextRowHeight(std::size_t item) const {
    const CRect& r = m_items[item].rect;
    // A row with top 40 and a separator at y 55 gives 15. Separators at exactly 40 or 60 fall
    // outside the strict range and leave 20.
    int height = kRowHeight;
    for (const DropBoxSeparator& s : m_separators)
        if (s.y > r.top && s.y < r.top + height) height = s.y - r.top;
    return height;
}

void CTDropBox::DrawItems(CDC* dc) {
    // A new font is made on every paint from the configured text size.
    m_font = corvane::controls::CreateLanguageFont(GetFontValue(CString("TEXTSIZE_TDROPBOX")));
    dc->SetBkMode(TRANSPARENT);
    // Shortcuts end this many design pixels, plus 5, before the row's right edge; 26 leaves the
    // arrow column free.
    const int margin = m_showArrows ? 26 : 10;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const DropBoxItem& item = m_items[i];
        const CRect& r = item.rect;
        const bool hovered = static_cast<int>(i) == m_hovered;
        COLORREF color = item.disabled ? m_disabledColor : m_normalColor;
        // Disabled rows never get the row picture or the hover colour; they keep m_disabledColor.
        if (hovered && !item.disabled) {
            color = m_hoveredColor;
            const CRect scaled(S(r.left), S(r.top), S(r.right), S(r.bottom));
            CopyPicture(dc, scaled, m_pressed ? m_pressedRow : m_hoveredRow);
        }
        // Only the value 1 draws a check; any other value shows none.
        if (m_showChecks && item.checked == 1)
            BlendPicture(dc, S(r.left + 5), S(r.top + 2), hovered ? m_checkHover : m_checkNormal);
        // Each text's line is centred on the item's row, above a separator that runs through
        // it. The line holds letters of the requested height with room for marks and
        // descenders, taller than the cell the row's fixed offset (5 - 2 from its top) was
        // measured for: at that offset the descenders would cross the separator.
        const int rowTop = S(r.top);
        const int rowHeight = S(TextRowHeight(i));
        auto lineTop = [&](const CBitmap& text) { return corvane::controls::TextLineTop(text, rowTop, rowHeight); };
        if (auto text = CreateTextBitmap(item.text, m_font.get(), color))
            BlendBitmap(dc, S(r.left + kTextLeft + (m_showChecks ? kCheckColumn : 0)), lineTop(*text), text.get());
        if (auto shortcut = CreateTextBitmap(item.shortcut, m_font.get(), color))
            BlendBitmap(dc, S(r.right - 5 - margin) - shortcut->GetWidth(), lineTop(*shortcut), shortcut.get());
        // The arrow sits 25 design pixels in from the right edge, at the same top offset of 2 as
        // the check.
        if (m_showArrows && item.subMenu)
            BlendPicture(dc, S(r.right - 5 - 20), S(r.top + 2), hovered ? m_arrowHover : m_arrowNormal);
    }
}

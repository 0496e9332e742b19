/*
 * Paints and drives three owner-drawn controls built on CStatic, and provides the dialog-unit and
 * centring helpers. Each control draws itself whole in OnPaint with a CPaintDC. The push button
 * turns a press and release inside it into Click, which sends WM_COMMAND to the parent. The check
 * box only flips its own state.
 */
#include "viewer/dialogs/DialogControls.h"

#include "platform/win/Input.h"

#include <algorithm>

namespace {

constexpr COLORREF kFrame = RGB(112, 112, 112);
constexpr COLORREF kFace = RGB(240, 240, 240);
constexpr COLORREF kPressedFace = RGB(204, 228, 247);

}  // namespace

void CPushButton::Click() {
    if (!IsWindowEnabled()) return;
    // The command carries the control id with a zero notification code and no lParam;
    // CUpdateDlg::OnCommand depends on that zero high word.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void CPushButton::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(GetFont());
    // Fills the whole rectangle with the frame colour, then the area one pixel in with the face
    // colour, which leaves a one-pixel border.
    dc.FillSolidRect(client, kFrame);
    CRect inner = client;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(inner, m_pressed ? kPressedFace : kFace);
    dc.SetTextColor(IsWindowEnabled() ? GetSysColor(COLOR_WINDOWTEXT) : RGB(160, 160, 160));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(GetWindowText(), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CPushButton::OnLButtonDown(UINT, CPoint) {
    m_pressed = true;
    Invalidate(FALSE);
}

void CPushButton::OnLButtonUp(UINT, CPoint point) {
    const bool wasPressed = m_pressed;
    m_pressed = false;
    Invalidate(FALSE);
    CRect client;
    GetClientRect(&client);
    // A click needs the press to have started on this button and the release to fall inside the
    // client area.
    if (wasPressed && client.PtInRect(point)) Click();
}

void CCheckBox::SetCheck(BOOL checked) {
    // Any non-zero value is stored as TRUE, so the toggle in Click always alternates between TRUE
    // and FALSE.
    m_checked = checked ? TRUE : FALSE;
    Invalidate(FALSE);
}

void CCheckBox::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(GetFont());
    CBrush* brush = nullptr;
    // Asks the parent for its static-control brush so the control matches the dialog background;
    // without a brush the window colour is used.
    if (CWnd* parent = GetParent())
        brush = reinterpret_cast<CBrush*>(parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                                              reinterpret_cast<LPARAM>(GetSafeHwnd())));
    dc.FillSolidRect(client, brush && !brush->IsNull() ? brush->GetColor() : GetSysColor(COLOR_WINDOW));
    // The box is at most 13 pixels and centred vertically. In a 20-pixel control it spans 3 to 16,
    // and the check mark is the 7 x 7 square inside its 11 x 11 interior.
    const int box = std::min(client.Height(), 13);
    const CRect frame(0, (client.Height() - box) / 2, box, (client.Height() - box) / 2 + box);
    dc.FillSolidRect(frame, kFrame);
    CRect inner = frame;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(inner, GetSysColor(COLOR_WINDOW));
    if (m_checked) {
        CRect mark = inner;
        mark.DeflateRect(2, 2);
        dc.FillSolidRect(mark, GetSysColor(COLOR_WINDOWTEXT));
    }
    CRect text = client;
    text.left = frame.right + 4;
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(GetWindowText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void CCheckBox::OnLButtonUp(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point) && IsWindowEnabled()) Click();
}

void CGroupBox::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(GetFont());
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    const CSize caption = dc.GetTextExtent(GetWindowText());
    // The top edge runs through the middle of the caption's height. The caption is then drawn
    // opaque in the window colour, 8 pixels in, which blanks that line behind the text.
    const int top = caption.cy / 2;
    CRect frame(client.left, client.top + top, client.right, client.bottom);
    CPen pen(PS_SOLID, 1, RGB(220, 220, 220));
    dc.SelectObject(&pen);
    dc.MoveTo(frame.left, frame.top);
    dc.LineTo(frame.right - 1, frame.top);
    dc.LineTo(frame.right - 1, frame.bottom - 1);
    dc.LineTo(frame.left, frame.bottom - 1);
    dc.LineTo(frame.left, frame.top);
    if (!GetWindowText().IsEmpty()) {
        CRect text(8, 0, client.right - 8, caption.cy);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(GetSysColor(COLOR_WINDOW));
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.DrawText(GetWindowText(), &text, DT_LEFT | DT_SINGLELINE);
    }
    dc.SelectObject(static_cast<CPen*>(nullptr));
}

namespace viewerdlg {

// Both corners are converted rather than the size. For example, DuRect(7, 7, 296, 41) gives left
// 10, top 11, right 454, bottom 78.
CRect DuRect(int x, int y, int cx, int cy) { return CRect(DuX(x), DuY(y), DuX(x + cx), DuY(y + cy)); }

void CenterOnScreen(CWnd* wnd) {
    if (!wnd || !wnd->GetSafeHwnd()) return;
    CRect rc;
    wnd->GetWindowRect(&rc);
    // Uses the primary screen's size. A 480-pixel window on a 1920-pixel screen lands at x = 720;
    // a window wider than the screen gets a negative x.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - rc.Width()) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - rc.Height()) / 2;
    wnd->SetWindowPos(HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace viewerdlg

// The main dialog's composed background and how its controls follow the window's size.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "controls/skin/SkinPainter.h"
#include "viewer/card/CardState.h"
#include "viewer/graph/GPSViewer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/ControlStyles.h"
#include "viewer/main/PlayerRules.h"

using namespace corvane::viewer::skin;

// Rebuilds m_background at the client size. Pictures are blended in order, so each one lies over
// the earlier ones. Buttons and texts take this picture's DC, so it must be rebuilt before they
// are styled.
void CCorvaneDlg::ComposeBackground() {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    const int H = client.Height();
    CSkinPainter* painter = EnsureSkinPainter();
    m_background.Destroy();
    m_background.Create(CDC::ScreenDC(), W, H);
    CDC* dc = m_background.GetDC();
    dc->FillSolidRect(client, RGB(255, 255, 255));
    // Each 9-patch is drawn at its place's size, then blended over what lies below it.
    auto blend = [&](const CString& picture, int x, int y, int width, int height) {
        // An empty or negative area, such as a window narrower than a picture's offset, is skipped
        // rather than creating a zero-sized bitmap.
        if (width <= 0 || height <= 0) return;
        COffscreenDC part;
        part.Create(CDC::ScreenDC(), width, height);
        painter->DrawNinePatch(part, picture, nullptr);
        dc->AlphaBlend(x, y, width, height, part.GetDC(), 0, 0, width, height, BLENDFUNCTION{});
    };
    blend(u"bg.9.png", 0, 0, W, H);
    // The GPS plate's width is W - 344: 621 at a client width of 965, growing one pixel for each
    // extra pixel of width.
    blend(u"gps_bg.9.png", 8, H - 122, W - 965 + 621, 92);
    // Draws a black one-pixel frame just outside the main video rectangle, doubled on the left.
    // Around the sub video it draws the top and right edges, plus a second right line that stops
    // 50 pixels below the top.
    auto lines = [&] {
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* old = dc->SelectObject(&pen);
        const CRect& M = m_rcMainVideo;
        const CRect& S = m_rcSubVideo;
        dc->MoveTo(M.left - 2, M.top - 1);
        dc->LineTo(M.left - 2, M.bottom);
        dc->LineTo(M.right, M.bottom);
        dc->LineTo(M.right, M.top - 1);
        dc->LineTo(M.left - 1, M.top - 1);
        dc->LineTo(M.left - 1, M.bottom);
        dc->MoveTo(S.left - 1, S.top - 1);
        dc->LineTo(S.right, S.top - 1);
        dc->LineTo(S.right, S.bottom + 1);
        dc->MoveTo(S.right + 1, S.bottom + 1);
        dc->LineTo(S.right + 1, S.top - 1 + 50);
        dc->SelectObject(old);
    };
    // The video areas stay dark until a recording shows in them.
    dc->FillSolidRect(m_rcMainVideo, kPanel);
    dc->FillSolidRect(m_rcSubVideo, kPanel);
    lines();
    blend(u"bg_title.9.png", 1, 71, W - 323, 37);
    // Right-side title plates go at 71 and 386, with the middle one at 349 when m_nPanelLayout is
    // 1 and at 108 otherwise.
    for (int y : {71, m_nPanelLayout == 1 ? 349 : 108, 386}) blend(u"bg_title_right.9.png", W - 323, y, 322, 37);
    // The size grip in the bottom-right corner.
    COffscreenDC grip;
    grip.Create(CDC::ScreenDC(), 18, 18);
    painter->DrawStretched(grip, u"ic_expand.png");
    dc->AlphaBlend(W - 18, H - 18, 18, 18, grip.GetDC(), 0, 0, 18, 18, BLENDFUNCTION{});
    // These run after every layer is drawn, so the copies they take match the final picture. The
    // painter is released afterwards.
    RestyleTexts();   // the drawn texts and the graph keep a copy of the picture under them
    if (m_pGraph && m_pGraph->GetSafeHwnd()) m_pGraph->CaptureBackground(dc);
    DeleteSkinPainter();
}

// Moves controls by the change in client size: dx in width, dy in height. Right-edge controls move
// by dx, bottom ones by dy, and the centred player buttons by dx/2. Ranges walk consecutive ids,
// so they depend on the id order. An id with no window is skipped.
void CCorvaneDlg::ArrangeControls(int dx, int dy) {
    DebugTrace(u"Corvane---->ArrangeControls START");
    auto shift = [&](UINT id, int mx, int my, int growW, int growH) {
        CWnd* w = GetDlgItem(static_cast<int>(id));
        if (!w) return;
        CRect r;
        w->GetWindowRect(&r);
        ScreenToClient(&r);
        w->MoveWindow(r.left + mx, r.top + my, r.Width() + growW, r.Height() + growH);
    };
    auto range = [&](UINT first, UINT last, int mx, int my) {
        for (UINT id = first; id <= last; ++id) shift(id, mx, my, 0, 0);
    };
    range(ID_BTN_CLOSE, ID_BTN_MAX, dx, 0);
    range(ID_BTN_FOLUP, ID_PANEL_NO_ACTION, dx, 0);
    range(ID_STATIC_SUB_LABEL, ID_STATIC_SUB_TITLE, dx, 0);
    range(ID_BTN_LIST_ALLFILE, ID_BTN_LIST_NAME_HEADER, dx, 0);
    range(ID_BTN_MAP_EMPTY, ID_BTN_MAP_EMPTY, dx, 0);
    range(ID_BTN_FILE_LIST, ID_BTN_FILE_LIST, dx, 0);
    range(ID_STATIC_CUR_TIME, 1162, 0, dy);
    range(ID_SLIDER_SPEED_GAUGE, ID_SLIDER_SPEED_GAUGE, 0, dy);
    range(ID_BTN_SPEED_UNIT, ID_BTN_SPEED_UNIT, 0, dy);
    range(ID_BTN_PLAY, ID_BTN_SEC2, dx / 2, dy);
    range(ID_STATIC_PARSE_TEXT, ID_STATIC_PARSE_PERCENT, dx / 2, dy);
    range(ID_BTN_SIZE, ID_BTN_NIGHTVISION_OFF, dx, dy);
    range(ID_STATIC_VERSION, ID_STATIC_VERSION, dx, dy);
    shift(ID_STATIC_MODEL, 0, dy, 0, 0);
    // The playlist moves right and grows taller by dy.
    shift(IDC_PLAYLIST, dx, 0, 0, dy);
    // The G-sensor graph moves down and widens by dx.
    shift(ID_GSENSOR_GRAPH, 0, dy, dx, 0);
    m_rcMainVideo.right += dx;
    m_rcMainVideo.bottom += dy;
    m_rcSubVideo.OffsetRect(dx, 0);
    // In view mode 2 the main window is not moved to the dialog's video rectangle, but that
    // rectangle still follows the size.
    if (m_wndMain.GetSafeHwnd() && m_nViewMode != 2) {
        m_wndMain.MoveWindow(m_rcMainVideo);
        m_wndMain.LayoutZoomBars();
    }
    if (m_wndSub.GetSafeHwnd()) m_wndSub.MoveWindow(m_rcSubVideo);
    m_video.ResetSize(true);
    // The seek bar sits right under the main video, 7 pixels high and 3 wider than it.
    if (m_seek.GetSafeHwnd()) m_seek.CWnd::MoveWindow(0, m_rcMainVideo.bottom, m_rcMainVideo.Width() + 3, 7);
    // The map area is derived from m_rcClient rather than shifted, so m_rcClient must already hold
    // the new client size.
    m_rcMap = CRect(m_rcClient.right - 322, 146, m_rcClient.right - 2, 386);
    DebugTrace(u"Corvane---->ArrangeControls END");
}

/*
 * Runs the start-up splash. OnInitDialog prepares a scaled background picture and starts the 10 ms
 * timer. Each tick sends WM_SPLASH_PROGRESS to the dialog itself, and WindowProc routes it to
 * OnSplashProgress, which paints the bar and ends the dialog at 100. Painting uses two off-screen
 * images: m_background holds the stretched picture and the texts, and m_composed holds that
 * picture plus the empty track and is copied to the window on each paint.
 */
#include "viewer/dialogs/SplashDlg.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "common/version/Version.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"
#include "platform/sys/Paths.h"
#include "viewer/dialogs/DialogControls.h"
#include "viewer/ids/ViewerIds.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr COLORREF kBarColor = RGB(108, 180, 235);
constexpr COLORREF kTrackColor = RGB(34, 37, 39);
constexpr COLORREF kTextColor = RGB(193, 194, 194);

// Turns a rectangle in 96-dpi units into pixels.
CRect ScaledRect(int l, int t, int r, int b) {
    CRect rc(l, t, r, b);
    g_DPIScale.ScaleRect(rc);
    return rc;
}

}  // namespace

CSplashDlg::CSplashDlg() : CDialog(IDD_SPLASH_DIALOG) {
    Attach(this);
    SetCreateStyle(WS_POPUP, 0, CRect(0, 0, 0, 0));
}

CSplashDlg::~CSplashDlg() { DestroyWindow(); }

BOOL CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(g_brandConfig.strWindowTitle);
    m_strProgramDir = corvane::ProgramFolderText();
    m_rcTrack = ScaledRect(34, 182, 214, 185);

    m_font = std::make_unique<CFont>();
    m_font->CreateFont(GetFontValue(u"TEXTSIZE_SPLASH"), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_MODERN,
                       u"tahoma");

    CSkinPainter* painter = EnsureSkinPainter();
    CClientDC dc(this);
    // If the off-screen image cannot be created the picture is skipped, and OnPaint then shows a
    // blank composed image.
    if (m_background.Create(&dc, g_DPIScale.Scale(kWidth), g_DPIScale.Scale(kHeight)))
        painter->DrawStretched(m_background, u"splash.png");

    CDPIWnd::SetWindowPos(HWND_TOP, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    viewerdlg::CenterOnScreen(this);

    m_nProgress = 0;
    SetTimer(ID_TIMER_SPLASH, 10);
    return TRUE;
}

BOOL CSplashDlg::PreTranslateMessage(MSG* msg) {
    // Enter and Escape must not end the splash.
    if (msg && (msg->wParam == 13 || msg->wParam == 27)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CSplashDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SPLASH_PROGRESS) {
        OnSplashProgress(static_cast<int>(wParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSplashDlg::OnTimer(UINT_PTR id) {
    if (id == ID_TIMER_SPLASH) {
        ++m_nProgress;
        // Counting stops at 100; the trace fires on the tick that reaches it.
        if (m_nProgress > 99) {
            DebugTrace(u"Corvane----->Splash Step over 100");
            m_nProgress = 100;
        }
        SendMessage(WM_SPLASH_PROGRESS, static_cast<WPARAM>(m_nProgress), 0);
        return;
    }
    CDialog::OnTimer(id);
}

void CSplashDlg::OnSplashProgress(int position) {
    m_nProgress = position;
    if (position == 100) DebugTrace(CString::Formatted(u"Splash pos : <%d>", 100));
    {
        CClientDC dc(this);
        // The bar grows 1.8 units per step from x = 34. Step 100 gives 180 and ends at 214, the
        // track's right edge; step 0 gives no width and nothing is filled.
        const CRect bar = ScaledRect(34, 182, 34 + (18 * position) / 10, 185);
        // Painted straight onto the window, not into m_composed.
        if (bar.right > bar.left) dc.FillSolidRect(bar, kBarColor);
    }
    if (position > 99) {
        KillTimer(ID_TIMER_SPLASH);
        // The timer is stopped before the dialog is told to end, so no further ticks send
        // progress.
        SendMessage(WM_COMMAND, IDOK, 0);
    }
}

void CSplashDlg::DrawTexts() {
    CDC* dc = m_background.GetDC();
    CFont* old = dc->SelectObject(m_font.get());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kTextColor);
    CRect version = ScaledRect(30, 267, 330, 284);
    dc->DrawText(u"Version  " + GetModuleVersionText(), &version, 0);
    CRect brand = ScaledRect(30, 284, 330, 301);
    dc->DrawText(g_brandConfig.strSplashText, &brand, 0);
    dc->SelectObject(old);
}

void CSplashDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // m_bRecompose starts TRUE, so the first paint builds the composed image from scratch; later
    // paints only copy it.
    if (m_bRecompose) {
        m_composed.Destroy();
        m_bComposed = false;
    }
    if (!m_composed.IsValid()) m_composed.Create(&dc, client.Width(), client.Height());
    if (!m_bComposed && m_composed.IsValid()) {
        m_bComposed = true;
        if (m_background.IsValid()) {
            // The texts are drawn onto the background image itself, before it is copied into the
            // composed image.
            DrawTexts();
            m_composed.GetDC()->BitBlt(0, 0, client.Width(), client.Height(), m_background.GetDC(), 0, 0, SRCCOPY);
            m_composed.GetDC()->FillSolidRect(m_rcTrack, kTrackColor);
        }
    }
    if (m_composed.IsValid())
        dc.BitBlt(0, 0, client.Width(), client.Height(), m_composed.GetDC(), 0, 0, SRCCOPY);
    m_bRecompose = FALSE;
}

// Returns TRUE to skip erasing, since OnPaint covers the client area with one copy.
BOOL CSplashDlg::OnEraseBkgnd(CDC*) { return TRUE; }

/*
 * Implements the main dialog's start-up, message routing, painting, static texts and shutdown.
 * OnInitDialog builds the map hosts, controls, fonts and lists, shows the optional splash, and
 * starts the card watcher and the parsing thread. Card-watcher reports and media changes arrive as
 * messages, and WindowProc folds them into one delayed probe timer, which OnTimer turns into a
 * single OnDeviceChange. Static texts are owned by m_texts and found by control id: ids in
 * kDrawnTexts become CRStaticText windows drawn over the composed m_background, and the rest are
 * CStatic windows coloured in OnCtlColor. OnClose runs once and stops the timers, parsing and the
 * watcher before ending the dialog, and the destructor then frees the hosts in dependency order.
 */
#include "viewer/main/CorvaneDlg.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "common/version/RegistryHelper.h"
#include "common/version/Version.h"
#include "controls/skin/SkinPainter.h"
#include "platform/sys/Paths.h"
#include "platform/win/DropFiles.h"
#include "viewer/card/CardState.h"
#include "viewer/dialogs/SplashDlg.h"
#include "viewer/graph/GPSViewer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/DisplayRules.h"
#include "viewer/map/JSObject.h"
#include "viewer/map/WebForm.h"
#include "viewer/map/WebViewHost.h"
#include "viewer/map/WebformDispatch.h"

#include <QFontMetrics>

using namespace corvane::viewer;

namespace {

constexpr UINT kWmDeviceChange = 0x0219;   // device arrival or removal (the card watcher's report)
constexpr int kDialogWidth = 965;
constexpr int kDialogHeight = 711;
constexpr COLORREF kBackground = RGB(27, 30, 35);
constexpr COLORREF kTitleText = RGB(218, 228, 236);

// Shared by every dialog instance. It is read each time a probe timer is armed, where values below
// 1 are raised to 1 ms.
int g_deviceChangeDelayMs = 3000;
// Read once in OnInitDialog, so SetShowSplash takes effect only if it is called before the dialog
// starts.
bool g_showSplash = true;

struct TextColor {
    UINT id;
    COLORREF color;
};
// OnCtlColor uses these colours for plain statics, and RestyleTexts uses them as the normal colour
// of drawn texts; TextColorOf gives unlisted ids kTitleText.
constexpr TextColor kTextColors[] = {
    {ID_STATIC_MAIN_TITLE, RGB(63, 168, 235)},   {ID_STATIC_SUB_TITLE, RGB(63, 168, 235)},
    {ID_STATIC_CUR_TIME, RGB(63, 168, 235)},     {ID_STATIC_TOTAL_TIME, RGB(162, 172, 185)},
    {ID_STATIC_VERSION, RGB(182, 199, 215)},     {ID_STATIC_MODEL, RGB(182, 199, 215)},
    {ID_STATIC_PARSE_TEXT, RGB(182, 199, 215)},  {ID_STATIC_PARSE_PERCENT, RGB(255, 186, 0)},
    {ID_STATIC_GSENSOR_X, RGB(107, 237, 61)},    {ID_STATIC_GSENSOR_Y, RGB(243, 55, 46)},
    {ID_STATIC_GSENSOR_Z, RGB(83, 187, 253)},    {ID_STATIC_MAIN_LABEL, kTitleText},
    {ID_STATIC_SUB_LABEL, kTitleText},           {ID_STATIC_MAP_LABEL, kTitleText},           {ID_STATIC_PLAYLIST_LABEL, kTitleText},
};

// The texts drawn by CRStaticText: plate (empty for none), drawing font (index into F1-F4) and
// the [font] key of the text size (null: size).
struct DrawnText {
    UINT id;
    const char16_t* plate;
    int font;
    const char16_t* sizeKey;
    // Used only when sizeKey is null: the parsing text asks for 12, and the other entries take 13.
    int size = 13;
};
// Membership here decides in CreateControls whether an id becomes a CRStaticText. The font index
// picks from m_fonts: 3 is F4 in Tahoma, 2 is F3 in Tahoma, and 1 is F2 in the language's face.
constexpr DrawnText kDrawnTexts[] = {
    {ID_STATIC_MAIN_TITLE, u"bg_text.9.png", 3, u"TEXTSIZE_CORVANE_4"},
    {ID_STATIC_SUB_TITLE, u"bg_text.9.png", 3, u"TEXTSIZE_CORVANE_4"},
    {ID_STATIC_MODEL, u"", 1, nullptr},
    {ID_STATIC_GSENSOR_X, u"", 2, nullptr},
    {ID_STATIC_GSENSOR_Y, u"", 2, nullptr},
    {ID_STATIC_GSENSOR_Z, u"", 2, nullptr},
    {ID_STATIC_PARSE_TEXT, u"", 1, nullptr, 12},
    {ID_STATIC_PARSE_PERCENT, u"", 1, nullptr},
};

// A linear search that returns null for ids that are plain statics.
const DrawnText* FindDrawnText(UINT id) {
    for (const DrawnText& t : kDrawnTexts)
        if (t.id == id) return &t;
    return nullptr;
}

// Unlisted ids fall back to kTitleText.
COLORREF TextColorOf(UINT id) {
    for (const TextColor& entry : kTextColors)
        if (entry.id == id) return entry.color;
    return kTitleText;
}

}  // namespace

void CCorvaneDlg::SetDeviceChangeDelay(int ms) { g_deviceChangeDelayMs = ms; }
void CCorvaneDlg::SetShowSplash(bool show) { g_showSplash = show; }

// m_settingFlow receives the dialog itself. A null web makes OnInitDialog build the map host with
// its default constructor.
CCorvaneDlg::CCorvaneDlg(CWnd* parent, corvane::web::IWebPlatform* web)
    : CDialog(IDD_MAIN_DIALOG, parent), m_pWebPlatform(web), m_settingFlow(this) {}

CCorvaneDlg::~CCorvaneDlg() {
    // The parsing thread posts to this window and walks m_library: it ends first.
    m_parser.Stop();
    // The watcher and the map host go next; after a normal close, OnClose has already stopped the
    // watcher.
    m_pCardWatcher.reset();
    m_pWebViewHost.reset();
    // The IE host before the handler and the script object it refers to.
    m_pWebForm.reset();
    m_pWebformDispatch.reset();
    // The script object is released last, because the dispatch handler was built over its raw
    // pointer.
    m_pJSObject.reset();
}

// ---- start-up -----------------------------------------------------------------------------

BOOL CCorvaneDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AfxSetMainWnd(this);   // the application's main window while it runs (its handle exists from here)
    // A supplied web platform backs the map host; otherwise the host's default constructor is
    // used.
    m_pWebViewHost = m_pWebPlatform ? std::make_unique<CWebViewHost>(this, *m_pWebPlatform)
                                    : std::make_unique<CWebViewHost>(this);
    // A tile address template from the image library's map settings replaces the host's own, and
    // it is set before the host is created.
    if (const auto tiles = g_hImageDll ? g_hImageDll->Setting(u"map", u"tile_url") : std::nullopt)
        m_pWebViewHost->SetTileUrlTemplate(*tiles);
    m_pWebViewHost->Create();
    DragAcceptFiles(TRUE);
    WriteRegistrySettings();
    SetWindowText(LoadImageDllString(IDS_BRAND_WINDOW_TITLE));

    // Places the window at the screen origin at its design size, the same size OnGetMinMaxInfo
    // enforces as the minimum.
    MoveWindow(0, 0, kDialogWidth, kDialogHeight);
    // Also points tracing at the program folder.
    GetProgramDir();
    ReadModuleVersion(g_strAppVersion);

    // Runs before CreateControls and ChooseMapPage, which read g_bCardFound and g_pBlackBoxData
    // for the model text and the map page.
    if (!FindVovidivCard()) NotifyLauncherNoCard();
    m_pJSObject = std::make_unique<JSObject>();
    m_pJSObject->AddRef();
    m_pWebformDispatch = std::make_unique<WebformDispatchImpl>(m_pJSObject.get());
    // An installed unit of "mph" gives unit 1, and any other value gives 0.
    m_nSpeedUnit = GetInstallValue(u"unit") == u"mph" ? 1 : 0;
    CreateControls();
    // The IE host stays at no width and is never navigated.
    m_pWebForm = std::make_unique<WebForm>(m_pWebformDispatch.get());
    m_pWebForm->create(this, RECT{0, 320, 0, 200}, IDC_WEBFORM, TRUE);
    // Needs m_strProgramDir, which GetProgramDir set above, because the page path starts with the
    // program folder.
    ChooseMapPage();
    BuildMovieList(TRUE);

    // The splash runs on the UI thread (windows belong to it) and ends by itself; whatever its
    // result, the main dialog comes up after it.
    if (g_showSplash) {
        CSplashDlg splash;
        splash.DoModal();
    }

    // The callback captures only the raw window handle and posts a message, so WindowProc handles
    // the report on the UI thread.
    m_pCardWatcher = std::make_unique<corvane::card::CCardWatcher>([hwnd = GetSafeHwnd()] {
        ::PostMessage(hwnd, kWmDeviceChange, 0, 0);
    });
    m_pCardWatcher->Start();

    // m_bInitDone turns true only after the controls, the map hosts and the watcher all exist.
    m_bInitDone = TRUE;
    StartParsing();
    SetForegroundWindow();
    // The continuous category and the all-files channel are the starting tabs. FillMovieList then
    // lists entry 0 of that channel without keeping any earlier selection.
    m_nCategoryTab = ID_BOX_LIST_CONTINUOUS;
    m_nChannelTab = ID_BTN_LIST_ALLFILE;
    FillMovieList(0, ID_BTN_LIST_ALLFILE, FALSE);
    UpdateStateTexts();
    return TRUE;
}

void CCorvaneDlg::GetProgramDir() {
    m_strProgramDir = corvane::ProgramFolderText();
    SetTraceFolder(m_strProgramDir);
}

void CCorvaneDlg::WriteRegistrySettings() {
    const CString key = u"SOFTWARE\\WOW6432Node\\VELMORAND\\";
    CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, key, u"VOVIDIVPATH", corvane::ProgramFolderText());
    CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, key, u"LANGUAGE", GetLanguageName());
}

void CCorvaneDlg::CreateControls() {
    CRect client;
    GetClientRect(&client);
    // Controls near the right or bottom edge are placed by offset from W and H; for example, with
    // W = 949 the sub label spans x 661 to 726.
    const int W = client.Width();
    const int H = client.Height();
    // Composed before any text or graph exists, because drawn texts and the graph take their
    // backdrop from m_background.
    ComposeBackground();
    CreateVideoWnds();
    CreatePlaybackControls();
    CreateBtns();
    CreateDropBoxs();
    // Creates each text with its id as the control id and keeps ownership in m_texts so that
    // Text() can find it later.
    auto make = [&](UINT id, const CString& text, RECT rc, DWORD style = 0) {
        if (FindDrawnText(id)) {
            // Drawn with per-pixel alpha over the dialog's picture; styled once the fonts exist.
            auto t = std::make_unique<CRStaticText>();
            t->CDPIWnd::Create(CString(), text, WS_CHILD | WS_VISIBLE | style, rc, this, id);
            // Also sets the CWnd window text so that GetWindowText returns it; RestyleTexts reads
            // the text from there.
            t->CWnd::SetWindowText(text);
            m_texts.push_back(std::move(t));
            return;
        }
        auto s = std::make_unique<CStatic>();
        s->Create(text, WS_CHILD | WS_VISIBLE | style, rc, this, id);
        m_texts.push_back(std::move(s));
    };
    make(ID_STATIC_MAIN_LABEL, GetLangText(u"IDS_STRING_K_018"), CRect(7, 83, 72, 105));
    make(ID_STATIC_SUB_LABEL, GetLangText(u"IDS_STRING_K_019"), CRect(W - 288, 83, W - 223, 105));
    // Tall enough for a line of its font at the requested letter height (descenders included),
    // centred where the design's 15-pixel box was.
    make(ID_STATIC_MAP_LABEL, GetLangText(u"IDS_STRING_K_020"), CRect(W - 288, 357, W - 228, 379));
    make(ID_STATIC_PLAYLIST_LABEL, GetLangText(u"IDS_STRING_K_021"), CRect(W - 315, 397, W - 160, 420));
    make(ID_STATIC_MAIN_TITLE, GetLangText(u"IDS_STRING_K_105"), CRect(80, 79, 287, 101));
    make(ID_STATIC_SUB_TITLE, GetLangText(u"IDS_STRING_K_105"), CRect(W - 215, 79, W - 8, 101));
    make(ID_STATIC_CUR_TIME, u"00:00:00 /", CRect(13, H - 226, 75, H - 211));
    make(ID_STATIC_TOTAL_TIME, u"00:00:00", CRect(77, H - 226, 142, H - 211));
    make(ID_STATIC_VERSION, CString::Formatted(u"Ver %s", g_strAppVersion), CRect(W - 114, H - 16, W - 23, H), SS_RIGHT);
    // Shows the card's model name only when a card was found and its data exists; otherwise it
    // shows "None".
    make(ID_STATIC_MODEL, g_bCardFound && g_pBlackBoxData ? g_pBlackBoxData->ModelName() : CString(u"None"),
         CRect(11, H - 16, 111, H));
    make(ID_STATIC_GSENSOR_X, u"X : 0000", CRect(178, H - 109, 238, H - 96));
    make(ID_STATIC_GSENSOR_Y, u"Y : 0000", CRect(178, H - 81, 238, H - 68));
    make(ID_STATIC_GSENSOR_Z, u"Z : 0000", CRect(178, H - 53, 238, H - 40));
    make(ID_STATIC_PARSE_TEXT, GetLangText(u"IDS_STRING_K_088"), CRect(300, H - 16, 520, H));
    make(ID_STATIC_PARSE_PERCENT, u"0", CRect(530, H - 16, 580, H));
    // The parsing texts start hidden, and the parse-done timer hides them again after each pass.
    ShowText(ID_STATIC_PARSE_TEXT, false);
    ShowText(ID_STATIC_PARSE_PERCENT, false);
    // All four fonts are made here. ApplyFonts then assigns them and restyles the drawn texts, and
    // PlaceParsePercent measures with F2.
    MakeFonts(true);
    ApplyFonts();
    PlaceParsePercent();

    m_pGraph = std::make_unique<CGPSViewer>();
    m_pGraph->CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(254, H - 115, 612, H - 37), this,
                     ID_GSENSOR_GRAPH);
    // The graph copies its backdrop from the composed background here, so this step must follow
    // ComposeBackground.
    m_pGraph->CaptureBackground(m_background.GetDC());
    m_pGraph->SetData(nullptr);

    m_list.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(W - 323, 470, W - 1, 690), this, IDC_PLAYLIST);
    // OnSize later compares the client size with this rectangle to get its dx and dy.
    m_rcClient = client;
}

void CCorvaneDlg::ChooseMapPage() {
    const bool hasDescription = g_pBlackBoxData != nullptr;
    // Without card data the region is 0. The page name also depends on the installer's language.
    const int region = hasDescription ? g_pBlackBoxData->RegionCode() : 0;
    m_strMapPage = m_strProgramDir + MapPageName(hasDescription, region, GetInstallValue(u"inst_lang"));
    if (m_pWebViewHost) m_pWebViewHost->Navigate(m_strMapPage);
}

// ---- messages -----------------------------------------------------------------------------------

LRESULT CCorvaneDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Playback messages go first; when HandlePlaybackMessage claims one, its result is returned
    // and no case below sees it.
    if (LRESULT result = 0; HandlePlaybackMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case kWmDeviceChange:
        case WM_USER_MEDIACHANGED:
            // Wait for the medium to settle without blocking the window; changes that arrive
            // meanwhile share the one probe.
            m_bPendingShell = m_bPendingShell || message == WM_USER_MEDIACHANGED;
            if (!m_bProbePending) {
                m_bProbePending = true;
                // Only the first change arms the timer. Three reports within the 3000 ms delay
                // therefore lead to one OnDeviceChange, marked as a shell notification if any of
                // them was WM_USER_MEDIACHANGED.
                SetTimer(ID_TIMER_CARD_PROBE, static_cast<UINT>(std::max(g_deviceChangeDelayMs, 1)));
            }
            break;
        case WM_LIST_RBUTTONUP:
        case WM_VIDEO_RBUTTONUP: HidePopups(); break;
        case WM_PARSE_PROGRESS: OnParseProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
        case WM_DROPFILES: {
            const HDROP drop = reinterpret_cast<HDROP>(wParam);
            // Index 0xFFFFFFFF asks DragQueryFile for the number of dropped files.
            const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr);
            std::vector<CString> paths;
            for (UINT i = 0; i < count; ++i) {
                CString path;
                // Paths whose query returns no characters are skipped.
                if (DragQueryFile(drop, i, &path) > 0) paths.push_back(path);
            }
            // Dropped files go through the same extension test as opened files, and the drop
            // handle is released only after the paths are copied.
            AddRecordingFiles(paths, true);
            DragFinish(drop);
            return 0;
        }
        default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CCorvaneDlg::OnTimer(UINT_PTR id) {
    if (id == ID_TIMER_PLAY_TICK) {
        OnPlayTimer();
    } else if (id == ID_TIMER_PARSE_DONE) {
        // One-shot: the timer is killed on its first tick, and then both parsing texts hide.
        KillTimer(ID_TIMER_PARSE_DONE);
        ShowText(ID_STATIC_PARSE_PERCENT, false);
        ShowText(ID_STATIC_PARSE_TEXT, false);
    } else if (id == ID_TIMER_CARD_PROBE) {
        KillTimer(ID_TIMER_CARD_PROBE);
        // The flags are cleared before OnDeviceChange, so a change reported during the probe arms
        // a new timer instead of being lost.
        const bool shell = m_bPendingShell;
        m_bPendingShell = false;
        m_bProbePending = false;
        OnDeviceChange(shell);
    }
    CDialog::OnTimer(id);
}

// ---- painting -------------------------------------------------------------------------------------

void CCorvaneDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Copies the composed background over the whole client area; until the background is valid,
    // the client is filled with kBackground.
    if (m_background.IsValid()) dc.BitBlt(0, 0, client.Width(), client.Height(), m_background.GetDC(), 0, 0, SRCCOPY);
    else dc.FillSolidRect(client, kBackground);
}

void CCorvaneDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // Nothing is rearranged while minimised or before the background exists, and an unchanged
    // client size returns early too.
    if (!m_background.IsValid() || type == SIZE_MINIMIZED) return;
    CRect client;
    GetClientRect(&client);
    if (client == m_rcClient) return;
    // Growing the client width from 949 to 1049 gives dx = 100 for ArrangeControls, and the
    // background is then composed again at the new size.
    const int dx = client.Width() - m_rcClient.Width();
    const int dy = client.Height() - m_rcClient.Height();
    m_rcClient = client;
    ArrangeControls(dx, dy);
    ComposeBackground();
    Invalidate(FALSE);
}

CRect CCorvaneDlg::GripRect() const {
    CRect client;
    GetClientRect(&client);
    // An 18-pixel square in the bottom-right corner of the client area serves as the resize grip.
    return CRect(client.right - 18, client.bottom - 18, client.right, client.bottom);
}

void CCorvaneDlg::OnMouseMove(UINT flags, CPoint point) {
    // What the press chose holds for the whole drag, wherever the pointer goes before the
    // window manager takes it over.
    if (flags & MK_LBUTTON) {
        // While the left button is held, a grip press starts the window manager's bottom-right
        // sizing through a sent message, and a caption press starts a move through a posted one.
        if (m_nDragHit == HTBOTTOMRIGHT) SendMessage(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0);
        else if (m_nDragHit == HTCAPTION) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    CDialog::OnMouseMove(flags, point);
}

void CCorvaneDlg::OnLButtonDown(UINT flags, CPoint point) {
    HidePopups();
    // Outside the grip, a press drags the window only in view mode 0; in other modes m_nDragHit is
    // 0 and nothing drags.
    m_nDragHit = GripRect().PtInRect(point) ? HTBOTTOMRIGHT : (m_nViewMode == 0 ? HTCAPTION : 0);
    CDialog::OnLButtonDown(flags, point);
}

void CCorvaneDlg::OnLButtonUp(UINT flags, CPoint point) {
    m_nDragHit = 0;
    CDialog::OnLButtonUp(flags, point);
}

void CCorvaneDlg::OnRButtonUp(UINT flags, CPoint point) {
    HidePopups();
    CDialog::OnRButtonUp(flags, point);
}

BOOL CCorvaneDlg::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
    // An open volume or rate panel holds the activation, and the wheel is meant for it.
    for (CWnd* panel : {static_cast<CWnd*>(&m_vol), static_cast<CWnd*>(&m_briSpd)})
        if (panel->GetSafeHwnd() && panel->IsWindowVisible())
            return static_cast<BOOL>(panel->SendMessage(WM_MOUSEWHEEL,
                                                        MAKEWPARAM(flags, static_cast<unsigned>(delta) & 0xFFFF),
                                                        MAKELPARAM(screenPoint.x, screenPoint.y)));
    // Otherwise the playlist scrolls by the delta wherever the pointer is, and the base handler
    // still runs.
    if (m_list.GetSafeHwnd()) m_list.ScrollByWheel(delta);
    return CDialog::OnMouseWheel(flags, delta, screenPoint);
}

void CCorvaneDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = POINT{kDialogWidth, kDialogHeight};
    CDialog::OnGetMinMaxInfo(info);
}

HBRUSH CCorvaneDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (wnd) {
        for (const TextColor& entry : kTextColors) {
            // Only ids in kTextColors get their colour and a transparent background; other
            // controls get the base class's brush.
            if (static_cast<UINT>(wnd->GetDlgCtrlID()) != entry.id) continue;
            dc->SetTextColor(entry.color);
            dc->SetBkMode(TRANSPARENT);
            return CBrush::NullBrush();   // the composed background shows through
        }
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

// F1 and F2 in the language's face and sizes, F3 and F4 in Tahoma; a language switch makes
// F1 to F3 again.
void CCorvaneDlg::MakeFonts(bool all) {
    const CString face = GetFontFaceName();
    const BYTE charset = static_cast<BYTE>(GetFontValue(u"DEFAULT_UI_CHARSET"));
    const struct {
        const char16_t* size;
        bool languageFace;
    } specs[] = {{u"TEXTSIZE_CORVANE_1", true}, {u"TEXTSIZE_CORVANE_3", true}, {u"TEXTSIZE_CORVANE_2", false},
                 {u"TEXTSIZE_CORVANE_4", false}};
    for (int i = 0; i < (all ? 4 : 3); ++i) {
        CFont& font = m_fonts[static_cast<std::size_t>(i)];
        // Each font is deleted before it is created, so remaking fonts for a new language replaces
        // the old objects.
        font.DeleteObject();
        // The height comes from the size key. The language's charset goes only with the language's
        // face, and the Tahoma fonts use ANSI_CHARSET.
        font.CreateFont(GetFontValue(specs[i].size), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                        specs[i].languageFace ? charset : ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0x32,
                        specs[i].languageFace ? face : CString(u"tahoma"));
    }
}

void CCorvaneDlg::PlaceParsePercent() {
    // The percent follows the parsing text.
    CWnd* text = Text(ID_STATIC_PARSE_TEXT);
    CWnd* percent = Text(ID_STATIC_PARSE_PERCENT);
    // Returns early if either text is missing or F2 does not exist yet.
    if (!text || !percent || !m_fonts[1].IsValid()) return;
    CRect rc;
    text->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The percent is placed 10 pixels past the label's width as measured in F2, and it is 30
    // pixels wide. A label 120 pixels wide with its left edge at 300 puts the percent at x 430.
    const int width = QFontMetrics(m_fonts[1].GetQFont()).horizontalAdvance(GetLangText(u"IDS_STRING_K_088").ToQString());
    percent->MoveWindow(rc.left + width + 10, rc.top, 30, rc.Height());
}

void CCorvaneDlg::ApplyFonts() {
    const std::pair<UINT, int> fonts[] = {
        {ID_STATIC_MAIN_LABEL, 0},    {ID_STATIC_SUB_LABEL, 0},     {ID_STATIC_MAP_LABEL, 0},
        {ID_STATIC_PLAYLIST_LABEL, 0}, {ID_STATIC_CUR_TIME, 2},     {ID_STATIC_TOTAL_TIME, 2},
        {ID_STATIC_VERSION, 2},       {ID_STATIC_MODEL, 2},         {ID_STATIC_GSENSOR_X, 2},
        {ID_STATIC_GSENSOR_Y, 2},     {ID_STATIC_GSENSOR_Z, 2},     {ID_STATIC_PARSE_TEXT, 1},
        {ID_STATIC_PARSE_PERCENT, 1}, {ID_STATIC_MAIN_TITLE, 3},    {ID_STATIC_SUB_TITLE, 3},
    };
    // Skips texts that were never created and fonts that are not valid, then lets RestyleTexts
    // redraw the drawn texts.
    for (const auto& [id, index] : fonts)
        if (CWnd* w = Text(id); w && m_fonts[static_cast<std::size_t>(index)].IsValid())
            w->SetFont(&m_fonts[static_cast<std::size_t>(index)]);
    RestyleTexts();
}

void CCorvaneDlg::RestyleTexts() {
    for (const DrawnText& d : kDrawnTexts) {
        // Plain CStatic texts and missing texts fail the cast and are skipped.
        auto* text = dynamic_cast<CRStaticText*>(Text(d.id));
        if (!text) continue;
        TEXTSTYLE style;
        style.text = text->GetWindowText();
        style.normalColor = TextColorOf(d.id);
        style.overColor = RGB(255, 255, 255);
        style.pressColor = RGB(255, 255, 255);
        // A size key reads its font value; without one the entry's own size is used, 12 for the
        // parsing text.
        style.fontSize = d.sizeKey ? GetFontValue(d.sizeKey) : d.size;
        style.alignment = 0;
        CFont& font = m_fonts[static_cast<std::size_t>(d.font)];
        // A missing font or background is passed as null.
        text->SetTextAndStyle(d.plate, font.IsValid() ? &font : nullptr,
                              m_background.IsValid() ? m_background.GetDC() : nullptr, &style);
    }
}

// A linear search by control id that returns null when no text has that id, so callers check the
// result.
CWnd* CCorvaneDlg::Text(UINT id) {
    for (auto& t : m_texts)
        if (static_cast<UINT>(t->GetDlgCtrlID()) == id) return t.get();
    return nullptr;
}

void CCorvaneDlg::SetTextOf(UINT id, const CString& text) {
    CWnd* w = Text(id);
    if (!w) return;
    w->SetWindowText(text);   // kept for readers of the window text
    // A drawn text also gets the new text for its own drawing.
    if (auto* drawn = dynamic_cast<CRStaticText*>(w)) drawn->SetText(text);
}

void CCorvaneDlg::ShowText(UINT id, bool show) {
    if (CWnd* w = Text(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- shutdown ---------------------------------------------------------------------------------------

void CCorvaneDlg::OnCancel() { OnClose(); }

void CCorvaneDlg::OnClose() {
    // Makes a second close do nothing, since OnCancel also routes here.
    if (m_bClosed) return;
    m_bClosed = true;
    // The timers stop first so that no tick or probe runs during teardown.
    KillTimer(ID_TIMER_PLAY_TICK);
    KillTimer(ID_TIMER_PARSE_DONE);
    KillTimer(ID_TIMER_CARD_PROBE);
    HidePopups();
    NotifyLauncherNoCard();
    // Parsing and the watcher stop before the card data is released below.
    StopParsing();
    if (m_pCardWatcher) m_pCardWatcher->Stop();
    g_pBlackBoxData.reset();
    DeleteSkinPainter();
    // DoModal returns IDCANCEL whatever started the close.
    EndDialog(IDCANCEL);
}

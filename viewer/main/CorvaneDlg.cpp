#include "viewer/main/CorvaneDlg.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "common/version/RegistryHelper.h"
#include "common/version/Version.h"
#include "controls/skin/SkinPainter.h"
#include "platform/sys/Paths.h"
#include "platform/win/DropFiles.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBox.h"
#include "viewer/card/CardState.h"
#include "viewer/dialogs/BbInfoDlg.h"
#include "viewer/dialogs/SplashDlg.h"
#include "viewer/graph/GPSViewer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/library/RecordingFiles.h"
#include "viewer/main/DisplayRules.h"
#include "viewer/map/WebViewHost.h"

#include <QDesktopServices>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace corvane::viewer;

namespace {

constexpr UINT kWmDeviceChange = 0x0219;   // device arrival or removal (the card watcher's report)
constexpr int kDialogWidth = 965;
constexpr int kDialogHeight = 711;
constexpr COLORREF kBackground = RGB(27, 30, 35);
constexpr COLORREF kTitleText = RGB(218, 228, 236);

int g_deviceChangeDelayMs = 3000;
int g_parsePauseMs = 50;
bool g_showSplash = true;

struct TextSpec {
    UINT id;
    COLORREF color;
};
constexpr TextSpec kTextColors[] = {
    {ID_STATIC_MAIN_TITLE, RGB(63, 168, 235)},   {ID_STATIC_SUB_TITLE, RGB(63, 168, 235)},
    {ID_STATIC_CUR_TIME, RGB(63, 168, 235)},     {ID_STATIC_TOTAL_TIME, RGB(162, 172, 185)},
    {ID_STATIC_VERSION, RGB(182, 199, 215)},     {ID_STATIC_MODEL, RGB(182, 199, 215)},
    {ID_STATIC_PARSE_TEXT, RGB(182, 199, 215)},  {ID_STATIC_PARSE_PERCENT, RGB(255, 186, 0)},
    {ID_STATIC_GSENSOR_X, RGB(107, 237, 61)},    {ID_STATIC_GSENSOR_Y, RGB(243, 55, 46)},
    {ID_STATIC_GSENSOR_Z, RGB(83, 187, 253)},    {ID_STATIC_MAIN_LABEL, kTitleText},
    {ID_STATIC_SUB_LABEL, kTitleText},           {ID_STATIC_MAP_LABEL, kTitleText},           {ID_STATIC_PLAYLIST_LABEL, kTitleText},
};

bool IsCategoryTab(UINT id) { return id >= ID_BOX_LIST_CONTINUOUS && id <= ID_BOX_LIST_ARCHIVE; }

}  // namespace

void CCorvaneDlg::SetDeviceChangeDelay(int ms) { g_deviceChangeDelayMs = ms; }
void CCorvaneDlg::SetParsePause(int ms) { g_parsePauseMs = ms; }
void CCorvaneDlg::SetShowSplash(bool show) { g_showSplash = show; }

CCorvaneDlg::CCorvaneDlg(CWnd* parent, corvane::web::IWebPlatform* web)
    : CDialog(IDD_MAIN_DIALOG, parent), m_pWebPlatform(web), m_settingFlow(this) {}

CCorvaneDlg::~CCorvaneDlg() {
    // The parsing thread posts to this window and walks m_library: it ends first.
    m_parser.Stop();
    m_pCardWatcher.reset();
    m_pWebViewHost.reset();
}

// ---- start-up -----------------------------------------------------------------------------

BOOL CCorvaneDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pWebViewHost = m_pWebPlatform ? std::make_unique<CWebViewHost>(this, *m_pWebPlatform)
                                    : std::make_unique<CWebViewHost>(this);
    if (const auto tiles = g_hImageDll ? g_hImageDll->Setting(u"map", u"tile_url") : std::nullopt)
        m_pWebViewHost->SetTileUrlTemplate(*tiles);
    m_pWebViewHost->Create();
    DragAcceptFiles(TRUE);
    WriteRegistrySettings();
    SetWindowText(LoadImageDllString(IDS_BRAND_WINDOW_TITLE));

    MoveWindow(0, 0, kDialogWidth, kDialogHeight);
    GetProgramDir();
    ReadModuleVersion(g_strAppVersion);

    if (!FindVovidivCard()) NotifyLauncherNoCard();
    m_nSpeedUnit = GetInstallValue(u"unit") == u"mph" ? 1 : 0;
    CreateControls();
    ChooseMapPage();
    BuildMovieList(TRUE);

    // The splash runs on the UI thread (windows belong to it) and ends by itself; whatever its
    // result, the main dialog comes up after it.
    if (g_showSplash) {
        CSplashDlg splash;
        splash.DoModal();
    }

    m_pCardWatcher = std::make_unique<corvane::card::CCardWatcher>([hwnd = GetSafeHwnd()] {
        ::PostMessage(hwnd, kWmDeviceChange, 0, 0);
    });
    m_pCardWatcher->Start();

    m_bInitDone = TRUE;
    StartParsing();
    SetForegroundWindow();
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
    const int W = client.Width();
    const int H = client.Height();
    ComposeBackground();
    CreateVideoWnds();
    CreatePlaybackControls();
    CreateBtns();
    CreateDropBoxs();
    auto make = [&](UINT id, const CString& text, RECT rc, DWORD style = 0) {
        auto s = std::make_unique<CStatic>();
        s->Create(text, WS_CHILD | WS_VISIBLE | style, rc, this, id);
        m_texts.push_back(std::move(s));
    };
    make(ID_STATIC_MAIN_LABEL, GetLangText(u"IDS_STRING_K_018"), CRect(7, 83, 72, 105));
    make(ID_STATIC_SUB_LABEL, GetLangText(u"IDS_STRING_K_019"), CRect(W - 288, 83, W - 223, 105));
    make(ID_STATIC_MAP_LABEL, GetLangText(u"IDS_STRING_K_020"), CRect(W - 288, 360, W - 228, 375));
    make(ID_STATIC_PLAYLIST_LABEL, GetLangText(u"IDS_STRING_K_021"), CRect(W - 315, 397, W - 160, 420));
    make(ID_STATIC_MAIN_TITLE, GetLangText(u"IDS_STRING_K_105"), CRect(80, 79, 287, 101));
    make(ID_STATIC_SUB_TITLE, GetLangText(u"IDS_STRING_K_105"), CRect(W - 215, 79, W - 8, 101));
    make(ID_STATIC_CUR_TIME, u"00:00:00 /", CRect(13, H - 226, 75, H - 211));
    make(ID_STATIC_TOTAL_TIME, u"00:00:00", CRect(77, H - 226, 142, H - 211));
    make(ID_STATIC_VERSION, CString::Formatted(u"Ver %s", g_strAppVersion), CRect(W - 114, H - 16, W - 23, H), SS_RIGHT);
    make(ID_STATIC_MODEL, g_bCardFound && g_pBlackBoxData ? g_pBlackBoxData->ModelName() : CString(u"None"),
         CRect(11, H - 16, 111, H));
    make(ID_STATIC_GSENSOR_X, u"X : 0000", CRect(178, H - 109, 238, H - 96));
    make(ID_STATIC_GSENSOR_Y, u"Y : 0000", CRect(178, H - 81, 238, H - 68));
    make(ID_STATIC_GSENSOR_Z, u"Z : 0000", CRect(178, H - 53, 238, H - 40));
    make(ID_STATIC_PARSE_TEXT, GetLangText(u"IDS_STRING_K_088"), CRect(300, H - 16, 520, H));
    make(ID_STATIC_PARSE_PERCENT, u"0", CRect(530, H - 16, 580, H));
    ShowText(ID_STATIC_PARSE_TEXT, false);
    ShowText(ID_STATIC_PARSE_PERCENT, false);

    m_pGraph = std::make_unique<CGPSViewer>();
    m_pGraph->CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(254, H - 115, 612, H - 37), this,
                     ID_GSENSOR_GRAPH);
    m_pGraph->SetData(nullptr);

    m_list.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(W - 323, 470, W - 1, 690), this, IDC_PLAYLIST);
    m_rcClient = client;
}

void CCorvaneDlg::ChooseMapPage() {
    const bool hasDescription = g_pBlackBoxData != nullptr;
    const int region = hasDescription ? g_pBlackBoxData->RegionCode() : 0;
    m_strMapPage = m_strProgramDir + MapPageName(hasDescription, region, GetInstallValue(u"inst_lang"));
    if (m_pWebViewHost) m_pWebViewHost->Navigate(m_strMapPage);
}

// ---- card ---------------------------------------------------------------------------------

BOOL CCorvaneDlg::FindVovidivCard() {
    const BOOL found = corvane::card::FindVovidivCard();
    if (found) m_strCardRoot = g_strCardRoot;
    return found;
}

void CCorvaneDlg::NotifyLauncherNoCard() { corvane::card::NotifyLauncherNoCard(); }

void CCorvaneDlg::OnDeviceChange(bool shellNotification) {
    const bool knownBefore = !g_strCardRoot.IsEmpty();
    const bool found = FindVovidivCard();
    switch (corvane::card::DecideCardChange(shellNotification, knownBefore, found)) {
        case corvane::card::CardChange::Inserted: OnCardInserted(); break;
        case corvane::card::CardChange::Removed: OnCardRemoved(); break;
        case corvane::card::CardChange::None: break;
    }
    SetTextOf(ID_STATIC_MODEL, g_bCardFound && g_pBlackBoxData ? g_pBlackBoxData->ModelName() : CString(u"None"));
    const CRect title(121, 6, 286, 32);
    InvalidateRect(&title, FALSE);
}

void CCorvaneDlg::OnCardInserted() {
    if (IsVideoOpened()) VideoSTOP();
    SetCardUiState(FALSE, FALSE);
    StopParsing();
    BuildMovieList(FALSE);
    SelectCategoryTab();
    SetCardUiState(TRUE, FALSE);
    StartParsing();
    ChooseMapPage();
}

void CCorvaneDlg::OnCardRemoved() {
    SetCardUiState(FALSE, FALSE);
    StopParsing();
    m_library.Clear();
    corvane::card::ClearCardState();
    m_strCardRoot.Empty();
    ChooseMapPage();
}

void CCorvaneDlg::SetCardUiState(BOOL enable, BOOL keepDual) {
    if (enable) {
        m_wndMain.DisableContextMenu(FALSE);
        m_list.ShowHint(FALSE);
        m_bControlsEnabled = TRUE;
        EnablePlayerControls(TRUE);
        bool ticked = false;
        if (g_pBlackBoxData) {
            m_bDualAvailable = TRUE;
            m_bDualItemDisabled = FALSE;
            ticked = !m_bSingleView;
        } else {
            m_bDualAvailable = keepDual;
            m_bDualItemDisabled = !keepDual;
            ticked = keepDual;
        }
        if (CTDropBox* setting = Popup(u"Setting")) {
            setting->SetItemDisabled(ID_BOX_SETTING_PLAY, m_bDualItemDisabled ? 1 : 0);
            setting->SetItemCheck(ID_BOX_SETTING_PLAY, ticked ? 1 : 0);
        }
        return;
    }
    if (m_nViewMode == 2) ToggleExpand();
    m_wndMain.DisableContextMenu(TRUE);
    m_list.ShowHint(TRUE);
    m_list.DeleteAll();
    if (IsVideoOpened()) VideoSTOP();
    m_bControlsEnabled = FALSE;
    EnablePlayerControls(FALSE);
    ShowText(ID_STATIC_PARSE_PERCENT, false);
    ShowText(ID_STATIC_PARSE_TEXT, false);
    m_bDualItemDisabled = TRUE;
    if (CTDropBox* setting = Popup(u"Setting")) {
        setting->SetItemDisabled(ID_BOX_SETTING_PLAY, 1);
        setting->SetItemCheck(ID_BOX_SETTING_PLAY, m_bSingleView ? 0 : 1);
    }
}

// ---- lists ----------------------------------------------------------------------------------

BOOL CCorvaneDlg::BuildMovieList(BOOL atStart) {
    if (atStart && !g_bCardFound) {
        SetCardUiState(FALSE, FALSE);
        return FALSE;
    }
    m_library.Build(g_strCardRoot, g_pBlackBoxData ? g_pBlackBoxData->ModelName() : CString());
    m_nChannelTab = ID_BTN_LIST_ALLFILE;
    if (atStart) SetCardUiState(TRUE, FALSE);
    return TRUE;
}

BOOL CCorvaneDlg::FillMovieList(int index, UINT channelTab, BOOL keep) {
    if (!keep) m_list.DeleteAll();
    m_nCategory = index;
    for (const ListItem& item : m_library.Items(index, ChannelOfTab(channelTab)))
        m_list.AddItem(item.key, 0, item.path, item.size, item.channel);
    m_list.FinishAdding();
    m_list.ClampScroll();
    return TRUE;
}

void CCorvaneDlg::SelectCategoryTab() {
    const int category = CategoryOfTab(m_nCategoryTab);
    FillMovieList(category < 0 ? 0 : category, m_nChannelTab, FALSE);
}

void CCorvaneDlg::OnChannelTab(UINT id) {
    HidePopups();
    if (id >= ID_BTN_LIST_ALLFILE && id <= ID_BTN_LIST_RIGHTFILE) {
        ShowChannelTab(id);
        // Swapping needs the partner in the list.
        const BOOL swap = id == ID_BTN_LIST_ALLFILE && IsVideoOpened() && !m_list.IsPlayingSingle();
        if (CRButton* change = Button(ID_BTN_CHANGE)) change->EnableWindow(swap);
        if (m_wndMain.GetSafeHwnd()) m_wndMain.Caption().SetChangeEnabled(swap);
    }
    if (id >= ID_BTN_LIST_ALLFILE && id <= ID_BTN_LIST_RIGHTFILE && id != m_nChannelTab) {
        if (IsVideoOpened()) VideoSTOP();
        m_nChannelTab = id;
        SelectCategoryTab();
    }
    m_list.SetPlayingByName(m_strCurrentName);
}

void CCorvaneDlg::OnCategory(UINT id) {
    const int category = CategoryOfTab(id);
    if (category < 0) return;
    if (category != m_nCategory && IsVideoOpened()) VideoSTOP();
    m_nCategoryTab = id;
    SelectCategoryTab();
    PlaceMenuButtons();   // the category button shows the new label
}

void CCorvaneDlg::AddRecordingFile(const CString& path) {
    const AddResult r = m_library.AddFile(path);
    if (!r.taken) return;
    const bool hint = m_list.IsHintShown();
    if (r.category == m_nCategory || hint) {
        const CString playing = m_list.GetPlayingName();
        FillMovieList(r.category, ID_BTN_LIST_ALLFILE, FALSE);
        if (!playing.IsEmpty()) m_list.SetPlayingByName(playing);
    }
    if (hint) {
        m_nCategory = r.category;
        SetCardUiState(TRUE, r.isMp4 && !g_pBlackBoxData);
    }
}

void CCorvaneDlg::OnFileOpen() {
    CFileDialog dialog(TRUE, u"*.avi,*.mp4", CString(), OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       u"All (*.avi, *.mp4)|*.avi;*.mp4|AVI (*.avi)|*.avi|MP4 (*.mp4)|*.mp4||");
    if (dialog.DoModal() != IDOK) return;
    bool anyMp4 = false;
    for (const CString& path : dialog.GetPathNames()) {
        const AddResult r = m_library.AddFile(path, false);
        anyMp4 = anyMp4 || path.Right(4).CompareNoCase(u".mp4") == 0;
        const bool hint = m_list.IsHintShown();
        if (r.category == m_nCategory || hint) {
            const CString playing = m_list.GetPlayingName();
            FillMovieList(r.category, ID_BTN_LIST_ALLFILE, FALSE);
            if (!playing.IsEmpty()) m_list.SetPlayingByName(playing);
        }
        if (hint) {
            m_nCategory = r.category;
            SetCardUiState(TRUE, anyMp4 && !g_pBlackBoxData);
        }
    }
}

void CCorvaneDlg::SaveRecordingAs() {
    if (m_strCurrentName.IsEmpty()) return;
    const bool mp4 = m_bDualAvailable;
    CFileDialog dialog(FALSE, mp4 ? u"*.mp4" : u"*.avi", m_strCurrentName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       mp4 ? u"mp4 (*.mp4)|*.mp4||" : u"avi (*.avi)|*.avi||");
    if (dialog.DoModal() != IDOK) return;
    if (const auto source = m_library.PathOf(m_nCategory, m_strCurrentName))
        CopyRecordingFile(*source, dialog.GetPathName());
}

void CCorvaneDlg::DeleteFocusedItem() {
    const CString name = m_list.GetSelectedName();
    if (name.IsEmpty() || !m_library.PathOf(m_nCategory, name)) return;
    // A recording is gone for good once deleted: the user confirms it first.
    if (MessageBox(GetSafeHwnd(), name, GetLangText(u"IDS_STRING_K_077"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (IsVideoOpened() && name == m_strCurrentName) VideoSTOP();
    const auto path = m_library.Remove(m_nCategory, name);
    if (!path) return;
    const CString playing = m_list.GetPlayingName();
    FillMovieList(m_nCategory, ID_BTN_LIST_ALLFILE, FALSE);
    m_list.SetPlayingByName(playing);
    if (m_nCategory != 6) DeleteRecordingFile(*path);
}

// ---- parsing thread ---------------------------------------------------------------------------

void CCorvaneDlg::StartParsing() {
    const HWND hwnd = GetSafeHwnd();
    m_parser.Start(
        m_library,
        [hwnd](const ParseProgress& p) {
            // Never waits for the UI thread, which may be waiting for this thread.
            ::PostMessage(hwnd, WM_PARSE_PROGRESS, static_cast<WPARAM>(p.kind), static_cast<LPARAM>(p.percent));
        },
        std::chrono::milliseconds(g_parsePauseMs), std::chrono::milliseconds(g_parsePauseMs * 4));
}

void CCorvaneDlg::StopParsing() { m_parser.Stop(); }

void CCorvaneDlg::OnParseProgress(int kind, int percent) {
    switch (static_cast<ParseProgress::Kind>(kind)) {
        case ParseProgress::Kind::Begin:
            KillTimer(ID_TIMER_PARSE_DONE);
            m_nParsePercent = 0;
            SetTextOf(ID_STATIC_PARSE_PERCENT, u"0%");
            ShowText(ID_STATIC_PARSE_PERCENT, true);
            SetTextOf(ID_STATIC_PARSE_TEXT, GetLangText(u"IDS_STRING_K_088"));
            ShowText(ID_STATIC_PARSE_TEXT, true);
            break;
        case ParseProgress::Kind::Percent:
            m_nParsePercent = percent;
            SetTextOf(ID_STATIC_PARSE_PERCENT, CString::Formatted(u"%d%%", percent));
            break;
        case ParseProgress::Kind::Complete:
            SetTextOf(ID_STATIC_PARSE_TEXT, GetLangText(u"IDS_STRING_K_089"));
            ShowText(ID_STATIC_PARSE_PERCENT, false);
            SetTimer(ID_TIMER_PARSE_DONE, 3000);
            break;
        case ParseProgress::Kind::Incomplete:
            ShowText(ID_STATIC_PARSE_TEXT, false);
            ShowText(ID_STATIC_PARSE_PERCENT, false);
            break;
    }
}

// ---- messages -----------------------------------------------------------------------------------

LRESULT CCorvaneDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; HandlePlaybackMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case kWmDeviceChange:
        case WM_USER_MEDIACHANGED:
            // Wait for the medium to settle without blocking the window; changes that arrive
            // meanwhile share the one probe.
            m_bPendingShell = m_bPendingShell || message == WM_USER_MEDIACHANGED;
            if (!m_bProbePending) {
                m_bProbePending = true;
                SetTimer(ID_TIMER_CARD_PROBE, static_cast<UINT>(std::max(g_deviceChangeDelayMs, 1)));
            }
            break;
        case WM_LIST_RBUTTONUP:
        case WM_VIDEO_RBUTTONUP: HidePopups(); break;
        case WM_PARSE_PROGRESS: OnParseProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
        case WM_DROPFILES: {
            const HDROP drop = reinterpret_cast<HDROP>(wParam);
            const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr);
            for (UINT i = 0; i < count; ++i) {
                CString path;
                if (DragQueryFile(drop, i, &path) > 0) AddRecordingFile(path);
            }
            DragFinish(drop);
            return 0;
        }
        default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CCorvaneDlg::PreTranslateMessage(MSG* msg) {
    const bool alt = msg->message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000);
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && alt && msg->wParam == VK_RETURN) {
        SendMessage(WM_COMMAND, ID_ACCEL_FULLWND, 0);
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
        const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
        UINT command = 0;
        switch (static_cast<UINT>(msg->wParam)) {
            case 'O': command = ctrl ? ID_ACCEL_OPEN : 0; break;
            case 'S': command = ctrl && shift ? ID_ACCEL_SAVE_AS : 0; break;
            case 'Q': command = ctrl ? ID_ACCEL_EXIT : 0; break;
            case VK_DELETE: command = ID_ACCEL_DELETE; break;
            case VK_SPACE: command = ID_ACCEL_PLAY_PAUSE; break;
            case VK_RETURN: command = ctrl ? ID_ACCEL_FULLSCR : (shift ? 0 : ID_ACCEL_PLAY_ITEM); break;
            case VK_UP: command = ID_ACCEL_LIST_UP; break;
            case VK_F1: command = ID_ACCEL_HELP; break;
            case VK_DOWN: command = ID_ACCEL_LIST_DOWN; break;
            default: break;
        }
        if (command) {
            SendMessage(WM_COMMAND, command, 0);
            return TRUE;
        }
        // Neither key ends the dialog (Enter acts only through its accelerator).
        if (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN) return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CCorvaneDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = static_cast<UINT>(wParam & 0xFFFF);
    DebugTrace(CString::Formatted(u"BTN CLICK : %d", id));
    switch (id) {
        case ID_BTN_CLOSE:
        case ID_ACCEL_EXIT: SendMessage(WM_CLOSE); return TRUE;
        case ID_BTN_MIN: ShowWindow(SW_MINIMIZE); return TRUE;
        case ID_BTN_MAX: ToggleMaximize(); return TRUE;
        case ID_BTN_FILE: TogglePopup(u"File", Button(ID_BTN_FILE)); return TRUE;
        case ID_BTN_SETTING: TogglePopup(u"Setting", Button(ID_BTN_SETTING)); return TRUE;
        case ID_BTN_FILE_LIST: TogglePopup(u"FileList", Button(ID_BTN_FILE_LIST)); return TRUE;

        case ID_ACCEL_OPEN: SendMessage(WM_COMMAND, ID_BTN_FILE_OPEN); return TRUE;
        case ID_ACCEL_SAVE_AS: SendMessage(WM_COMMAND, ID_BTN_FILE_OTHER_SAVE); return TRUE;
        case ID_ACCEL_DELETE: SendMessage(WM_COMMAND, ID_LIST_CONTEXT_DELETE); return TRUE;
        case ID_ACCEL_LIST_UP: SendMessage(WM_COMMAND, ID_LIST_UP); return TRUE;
        case ID_ACCEL_LIST_DOWN: SendMessage(WM_COMMAND, ID_LIST_DOWN); return TRUE;
        case ID_ACCEL_PLAY_PAUSE:
            SendMessage(WM_COMMAND, m_video.GetState() == STATE_PLAY ? ID_BTN_PAUSE : ID_BTN_PLAY);
            m_wndMain.ShowFullScreenControls(FALSE);
            return TRUE;
        case ID_ACCEL_PLAY_ITEM: SendMessage(WM_COMMAND, ID_LIST_CONTEXT_PLAY); return TRUE;
        case ID_ACCEL_FULLSCR: SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLSCR); return TRUE;
        case ID_ACCEL_FULLWND: SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLWIN); return TRUE;
        case ID_ACCEL_HELP: SendMessage(WM_COMMAND, ID_HELP_NO_ACTION); return TRUE;

        default: break;
    }
    if (id >= ID_RANGE_LANG_FIRST && id <= ID_RANGE_LANG_LAST) {
        HidePopups();
        OnLanguage(id);
        return TRUE;
    }
    if (id >= ID_RANGE_MENU_FIRST && id <= ID_RANGE_MENU_LAST) {
        OnMenuCommand(id);
        return TRUE;
    }
    if (id >= ID_RANGE_PANEL_FIRST && id <= ID_RANGE_PANEL_LAST) {
        OnPanelButton(id);
        return TRUE;
    }
    if (id >= ID_RANGE_PLAYER_FIRST && id <= ID_RANGE_PLAYER_LAST) {
        OnPlayerButton(id);
        return TRUE;
    }
    if (id >= ID_RANGE_CHANNEL_FIRST && id <= ID_RANGE_CHANNEL_LAST) {
        OnChannelTab(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CCorvaneDlg::OnMenuCommand(UINT id) {
    HidePopups();
    switch (id) {
        case ID_BTN_FILE_OPEN: OnFileOpen(); break;
        case ID_BTN_FILE_OTHER_SAVE: SaveRecordingAs(); break;
        case ID_BTN_FILE_CLOSE: SendMessage(WM_CLOSE); break;
        case ID_BOX_SETTING_TOOL: m_settingFlow.OnSettingToolCommand(); break;
        case ID_BOX_SETTING_VIEW: {
            CBbInfoDlg info;
            info.DoModal();
            break;
        }
        case ID_LIST_CONTEXT_PLAY: m_list.PlaySelected(); break;
        case ID_BOX_CONTEXT_PLAY:
            if (m_list.IsHintShown()) break;
            if (m_video.GetState() == STATE_PAUSE) VideoPlay(FALSE);
            else VideoPause();
            break;
        case ID_BOX_CONTEXT_FULLSCR:
            if (m_list.IsHintShown()) break;
            m_wndMain.HideControlBox();
            ToggleExpand();
            SetCurrentTimeText();
            UpdateStateTexts();
            break;
        case ID_BOX_CONTEXT_FULLWIN:
            if (m_list.IsHintShown()) break;
            if (m_nViewMode == 2) {
                ToggleExpand();
                m_nViewMode = 0;
            }
            ToggleMaximize();
            m_wndMain.HideControlBox();
            break;
        case ID_BOX_CONTEXT_BIG:
        case ID_BOX_CONTEXT_SMALL:
            if (m_list.IsHintShown()) break;
            m_wndMain.HideControlBox();
            if (m_video.GetState() != STATE_STOP) {
                const float z = m_video.GetVideoViewSize();
                const float next = id == ID_BOX_CONTEXT_BIG ? (z == 0.5f ? 1.0f : z == 1.0f ? 1.5f : 2.0f)
                                                            : (z == 2.0f ? 1.5f : z == 1.5f ? 1.0f : 0.5f);
                if (next != z) m_video.SetVideoViewSize(next);
            }
            break;
        case ID_BOX_SETTING_PLAY:
            if (m_bDualAvailable && !m_bDualItemDisabled) {
                const BOOL single = m_bSingleView;
                if (CTDropBox* setting = Popup(u"Setting")) setting->SetItemCheck(ID_BOX_SETTING_PLAY, single ? 1 : 0);
                SetInstallValue(u"playtype", single ? CString(u"dual") : CString(u"single"));
                SaveConfig();
                m_bSingleView = !single;
                if (IsVideoOpened()) {
                    VideoSTOP();
                    VideoPlay(FALSE);
                }
            }
            break;
        case ID_BOX_SETTING_MIRROR_REAR:
        case ID_BOX_SETTING_MIRROR_SIDE: {
            BOOL& flag = id == ID_BOX_SETTING_MIRROR_REAR ? m_bMirrorRear : m_bMirrorSide;
            flag = !flag;
            if (CTDropBox* setting = Popup(u"Setting")) setting->SetItemCheck(static_cast<int>(id), flag ? 1 : 0);
            ApplyMirror();
            break;
        }
        case SCRSIZE_00:
        case SCRSIZE_01:
        case SCRSIZE_02:
        case SCRSIZE_03:
        case SCRSIZE_04:
            if (m_video.GetState() != STATE_STOP) {
                static constexpr float zoom[] = {1.0f, 0.5f, 1.0f, 1.5f, 2.0f};
                m_video.SetVideoViewSize(zoom[id - SCRSIZE_00]);
            }
            break;
        case ID_BOX_SCRSETTING_INIT:
            if (m_video.GetState() != STATE_STOP) {
                m_video.SetBrightness(50);
                m_video.SetVideoSpeed(1.0f);
            }
            break;
        case ID_LIST_UP: m_list.SelectPrev(); break;
        case ID_LIST_DOWN: m_list.SelectNext(); break;
        case ID_BOX_UNIT_KMH: SetSpeedUnit(0); break;
        case ID_BOX_UNIT_MPH: SetSpeedUnit(1); break;
        case ID_LIST_CONTEXT_DELETE: DeleteFocusedItem(); break;
        default:
            if (IsCategoryTab(id)) OnCategory(id);
            break;
    }
}

void CCorvaneDlg::SetSpeedUnit(int unit) {
    m_nSpeedUnit = unit;
    if (CTDropBox* box = Popup(u"Unit")) {
        box->SetItemCheck(ID_BOX_UNIT_KMH, unit == 0 ? 1 : 0);
        box->SetItemCheck(ID_BOX_UNIT_MPH, unit == 1 ? 1 : 0);
    }
    SetSpeedUnitPicture();
    SetInstallValue(u"unit", unit == 1 ? CString(u"mph") : CString(u"km/h"));
    SaveConfig();
}

void CCorvaneDlg::ToggleMaximize() {
    CRButton* max = Button(ID_BTN_MAX);
    const bool maximize = m_nViewMode == 0;
    const CString base = maximize ? CString(u"btn_before") : CString(u"btn_full");
    if (max) {
        max->SetImages(base + u"_nor.png", base + u"_over.png", base + u"_press.png", m_background.GetDC());
        max->Redraw();
    }
    ShowWindow(maximize ? SW_SHOWMAXIMIZED : SW_RESTORE);
    m_nViewMode = maximize ? 1 : 0;
}

void CCorvaneDlg::OpenBrandPage() {
    // The brand's own page; only web addresses are opened.
    const QUrl url(LoadImageDllString(IDS_BRAND_WEB_ADDRESS).ToQString().trimmed());
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return;
    if (!std::getenv("CORVANE_TEST")) QDesktopServices::openUrl(url);
}

void CCorvaneDlg::OnTimer(UINT_PTR id) {
    if (id == ID_TIMER_PLAY_TICK) {
        OnPlayTimer();
    } else if (id == ID_TIMER_PARSE_DONE) {
        KillTimer(ID_TIMER_PARSE_DONE);
        ShowText(ID_STATIC_PARSE_PERCENT, false);
        ShowText(ID_STATIC_PARSE_TEXT, false);
    } else if (id == ID_TIMER_CARD_PROBE) {
        KillTimer(ID_TIMER_CARD_PROBE);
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
    if (m_background.IsValid()) dc.BitBlt(0, 0, client.Width(), client.Height(), m_background.GetDC(), 0, 0, SRCCOPY);
    else dc.FillSolidRect(client, kBackground);
}

void CCorvaneDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (!m_background.IsValid() || type == SIZE_MINIMIZED) return;
    CRect client;
    GetClientRect(&client);
    if (client == m_rcClient) return;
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
    return CRect(client.right - 18, client.bottom - 18, client.right, client.bottom);
}

void CCorvaneDlg::OnMouseMove(UINT flags, CPoint point) {
    if (flags & MK_LBUTTON) {
        if (GripRect().PtInRect(point)) SendMessage(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0);
        else if (m_nViewMode == 0) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    CDialog::OnMouseMove(flags, point);
}

void CCorvaneDlg::OnLButtonDown(UINT flags, CPoint point) {
    HidePopups();
    CDialog::OnLButtonDown(flags, point);
}

void CCorvaneDlg::OnRButtonUp(UINT flags, CPoint point) {
    HidePopups();
    CDialog::OnRButtonUp(flags, point);
}

BOOL CCorvaneDlg::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
    if (m_list.GetSafeHwnd()) m_list.ScrollByWheel(delta);
    return CDialog::OnMouseWheel(flags, delta, screenPoint);
}

void CCorvaneDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = POINT{kDialogWidth, kDialogHeight};
    CDialog::OnGetMinMaxInfo(info);
}

HBRUSH CCorvaneDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (wnd) {
        for (const TextSpec& spec : kTextColors) {
            if (static_cast<UINT>(wnd->GetDlgCtrlID()) != spec.id) continue;
            dc->SetTextColor(spec.color);
            dc->SetBkMode(TRANSPARENT);
            return CBrush::NullBrush();   // the composed background shows through
        }
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

CWnd* CCorvaneDlg::Text(UINT id) {
    for (auto& t : m_texts)
        if (static_cast<UINT>(t->GetDlgCtrlID()) == id) return t.get();
    return nullptr;
}

void CCorvaneDlg::SetTextOf(UINT id, const CString& text) {
    if (CWnd* w = Text(id)) w->SetWindowText(text);
}

void CCorvaneDlg::ShowText(UINT id, bool show) {
    if (CWnd* w = Text(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- shutdown ---------------------------------------------------------------------------------------

void CCorvaneDlg::OnCancel() { OnClose(); }

void CCorvaneDlg::OnClose() {
    if (m_bClosed) return;
    m_bClosed = true;
    KillTimer(ID_TIMER_PLAY_TICK);
    KillTimer(ID_TIMER_PARSE_DONE);
    KillTimer(ID_TIMER_CARD_PROBE);
    HidePopups();
    NotifyLauncherNoCard();
    StopParsing();
    if (m_pCardWatcher) m_pCardWatcher->Stop();
    g_pBlackBoxData.reset();
    DeleteSkinPainter();
    EndDialog(IDCANCEL);
}

// The main dialog's memory card, recording lists, file commands and parsing thread.

#include "viewer/main/CorvaneDlg.h"

#include "common/config/Config.h"
#include "platform/win/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "viewer/card/CardState.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/library/RecordingFiles.h"
#include "viewer/main/DisplayRules.h"
#include "viewer/map/WebViewHost.h"

#include <chrono>

using namespace corvane::viewer;

namespace {

int g_parsePauseMs = 50;

}  // namespace

void CCorvaneDlg::SetParsePause(int ms) { g_parsePauseMs = ms; }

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
        EnablePlayerControls(TRUE);
        bool ticked = false;
        if (g_pBlackBoxData) {
            m_bDualAvailable = TRUE;
            m_bDualItemDisabled = FALSE;
            ticked = !m_bSingleView;
        } else {
            m_bDualAvailable = keepDual;
            m_bDualItemDisabled = !keepDual;
            ticked = keepDual && !m_bSingleView;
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
    ShowAddedRecording(r.category, r.isMp4);
}

void CCorvaneDlg::ShowAddedRecording(int category, bool mp4) {
    const bool hint = m_list.IsHintShown();
    if (category == m_nCategory || hint) {
        const CString playing = m_list.GetPlayingName();
        FillMovieList(category, ID_BTN_LIST_ALLFILE, FALSE);
        if (!playing.IsEmpty()) m_list.SetPlayingByName(playing);
    }
    if (hint) {
        m_nCategory = category;
        SetCardUiState(TRUE, mp4 && !g_pBlackBoxData);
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
        ShowAddedRecording(r.category, anyMp4);
    }
}

void CCorvaneDlg::SaveRecordingAs() {
    if (m_strCurrentName.IsEmpty()) return;
    const bool mp4 = m_bDualAvailable;
    CFileDialog dialog(FALSE, mp4 ? u"*.mp4" : u"*.avi", m_strCurrentName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       mp4 ? u"mp4 (*.mp4)|*.mp4||" : u"avi (*.avi)|*.avi||");
    // The recording itself is no target: asking whether to replace it would promise a copy
    // that cannot be made. The dialog says so before that question and stays open.
    const auto itself = [](const CString& source, const CString& target) {
        return IsSameRecordingFile(source, target) ? CString::Formatted(GetLangText(u"IDS_STRING_K_373"), target)
                                                   : CString();
    };
    if (const auto playing = m_library.PathOf(m_nCategory, m_strCurrentName))
        dialog.SetTargetCheck([itself, source = *playing](const CString& target) { return itself(source, target); });
    if (dialog.DoModal() != IDOK) return;
    const auto source = m_library.PathOf(m_nCategory, m_strCurrentName);
    if (!source) return;
    const CString target = dialog.GetPathName();
    if (const CString refusal = itself(*source, target); !refusal.IsEmpty()) {
        MessageBox(GetSafeHwnd(), refusal, GetLangText(u"IDS_STRING_K_008"), MB_OK | MB_ICONWARNING);
        return;
    }
    // A copy that failed must not look like one that worked: say where and why.
    std::error_code error;
    if (CopyRecordingFile(*source, target, &error)) return;
    const CString text = CString::Formatted(GetLangText(u"IDS_STRING_K_372"), target) + u"\n\n" +
                         CString(QString::fromLocal8Bit(error.message().c_str()));
    MessageBox(GetSafeHwnd(), text, GetLangText(u"IDS_STRING_K_008"), MB_OK | MB_ICONERROR);
}

void CCorvaneDlg::DeleteFocusedItem() {
    const CString name = m_list.GetSelectedName();
    if (name.IsEmpty() || !m_library.PathOf(m_nCategory, name)) return;
    // A recording is gone for good once deleted: the user confirms it first. The box says
    // what it asks in its text as well, for a desktop that shows no title bars.
    const CString action = GetLangText(u"IDS_STRING_K_077");
    if (MessageBox(GetSafeHwnd(), action + u"\n" + name, action, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Swapping the panes changes the current name, not what is open: the playing entry and
    // the companion beside it are both read while they play.
    if (IsVideoOpened() && (name == m_list.GetPlayingName() || name == m_strCurrentName ||
                            (m_video.IsPaired() && name == m_list.GetLinkedName())))
        VideoSTOP();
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

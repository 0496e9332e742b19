// The main dialog's memory card, recording lists, file commands and parsing thread.

#include "viewer/main/CorvaneDlg.h"

#include "common/config/Config.h"
#include "platform/win/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "recording/playback/PlaybackRules.h"
#include "viewer/card/CardState.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/library/RecordingFiles.h"
#include "viewer/main/DisplayRules.h"
#include "viewer/main/RecordingTexts.h"
#include "viewer/map/WebViewHost.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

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
    // What plays keeps its mark wherever its row lands, on screen or not: continuous play goes
    // on from the marked entry. Only a refill of the same category can list it.
    const CString playing = index == m_nCategory ? m_list.GetPlayingName() : CString();
    if (!keep) m_list.DeleteAll();
    m_nCategory = index;
    for (const ListItem& item : m_library.Items(index, ChannelOfTab(channelTab)))
        m_list.AddItem(item.key, 0, item.path, item.size, item.channel);
    m_list.FinishAdding();
    m_list.ClampScroll();
    if (!playing.IsEmpty()) m_list.MarkPlaying(playing);
    return TRUE;
}

void CCorvaneDlg::SelectCategoryTab() {
    const int category = CategoryOfTab(m_nCategoryTab);
    FillMovieList(category < 0 ? 0 : category, m_nChannelTab, FALSE);
}

void CCorvaneDlg::OnChannelTab(UINT id) {
    HidePopups();
    if (id >= ID_BTN_LIST_ALLFILE && id <= ID_BTN_LIST_RIGHTFILE) ShowChannelTabAndSwap(id);
    if (id >= ID_BTN_LIST_ALLFILE && id <= ID_BTN_LIST_RIGHTFILE && id != m_nChannelTab) {
        if (IsVideoOpened()) VideoSTOP();
        m_nChannelTab = id;
        SelectCategoryTab();
    }
    m_list.MarkPlaying(m_strCurrentName);
}

void CCorvaneDlg::ShowChannelTabAndSwap(UINT id) {
    ShowChannelTab(id);
    // Swapping needs a partner: its row, or its file playing beside a row that lists none.
    const BOOL swap = id == ID_BTN_LIST_ALLFILE && IsVideoOpened() && (!m_list.IsPlayingSingle() || m_video.IsPaired());
    if (CRButton* change = Button(ID_BTN_CHANGE)) change->EnableWindow(swap);
    if (m_wndMain.GetSafeHwnd()) m_wndMain.Caption().SetChangeEnabled(swap);
}

void CCorvaneDlg::OnCategory(UINT id) {
    const int category = CategoryOfTab(id);
    if (category < 0) return;
    if (category != m_nCategory && IsVideoOpened()) VideoSTOP();
    m_nCategoryTab = id;
    SelectCategoryTab();
    PlaceMenuButtons();   // the category button shows the new label
}

void CCorvaneDlg::AddRecordingFiles(const std::vector<CString>& paths, bool testExtension) {
    std::optional<AddResult> first;
    bool mp4 = false;
    for (const CString& path : paths) {
        const AddResult r = m_library.AddFile(path, testExtension);
        if (!r.taken) continue;
        // The open dialog's filter has chosen the files; any letter case makes an MP4 there.
        mp4 = mp4 || (testExtension ? r.isMp4 : path.Right(4).CompareNoCase(u".mp4") == 0);
        if (!first && !r.key.IsEmpty()) first = r;
    }
    if (first) ShowAddedRecording(first->category, first->key, mp4);
}

void CCorvaneDlg::ShowAddedRecording(int category, const CString& key, bool mp4) {
    const bool hint = m_list.IsHintShown();
    // Showing another category is choosing it: what plays in the one shown stops.
    if (category != m_nCategory && !hint && IsVideoOpened()) VideoSTOP();
    const UINT tab = TabOfCategory(category);
    const bool relabel = tab != m_nCategoryTab;
    m_nCategoryTab = tab;
    // The list shows every channel, so that the added recording is in it; the tabs say so.
    m_nChannelTab = ID_BTN_LIST_ALLFILE;
    FillMovieList(category, ID_BTN_LIST_ALLFILE, FALSE);
    m_list.SelectByName(key);
    if (relabel) PlaceMenuButtons();
    if (hint) SetCardUiState(TRUE, mp4 && !g_pBlackBoxData);
    else ShowChannelTabAndSwap(m_nChannelTab);
}

void CCorvaneDlg::OnFileOpen() {
    CFileDialog dialog(TRUE, u"*.avi,*.mp4", CString(), OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       u"All (*.avi, *.mp4)|*.avi;*.mp4|AVI (*.avi)|*.avi|MP4 (*.mp4)|*.mp4||");
    if (dialog.DoModal() != IDOK) return;
    AddRecordingFiles(dialog.GetPathNames(), false);
}

void CCorvaneDlg::SaveRecordingAs() {
    if (m_strCurrentName.IsEmpty()) return;
    // The copy is of the recording whose name the dialog proposes, also when playback, which
    // goes on behind the modal dialog, has moved on by the time the user confirms.
    auto found = m_library.PathOf(m_nCategory, m_strCurrentName);
    if (!found) found = UnlistedPartnerPath(m_strCurrentName);
    if (!found) return;
    const CString source = *found;
    const bool mp4 = m_bDualAvailable;
    CFileDialog dialog(FALSE, mp4 ? u"*.mp4" : u"*.avi", m_strCurrentName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       mp4 ? u"mp4 (*.mp4)|*.mp4||" : u"avi (*.avi)|*.avi||");
    // The recording itself is no target: asking whether to replace it would promise a copy
    // that cannot be made. The dialog says so before that question and stays open.
    const auto itself = [source](const CString& target) {
        return IsSameRecordingFile(source, target) ? CString::Formatted(GetLangText(u"IDS_STRING_K_373"), target)
                                                   : CString();
    };
    dialog.SetTargetCheck(itself);
    if (dialog.DoModal() != IDOK) return;
    const CString target = dialog.GetPathName();
    std::error_code error;
    if (RecordingFileExists(source)) {
        if (const CString refusal = itself(target); !refusal.IsEmpty()) {
            MessageBox(GetSafeHwnd(), refusal, GetLangText(u"IDS_STRING_K_008"), MB_OK | MB_ICONWARNING);
            return;
        }
        if (CopyRecordingFile(source, target, &error)) return;
    }
    // A copy that failed must not look like one that worked: say where and why. A recording
    // deleted or taken away with its card while the dialog was open is told as such.
    const CString why = RecordingFileExists(source)
                            ? CString(QString::fromLocal8Bit(error.message().c_str()))
                            : GoneRecordingText(source);
    const CString text = CString::Formatted(GetLangText(u"IDS_STRING_K_372"), target) + u"\n\n" + why;
    MessageBox(GetSafeHwnd(), text, GetLangText(u"IDS_STRING_K_008"), MB_OK | MB_ICONERROR);
}

std::optional<CString> CCorvaneDlg::UnlistedPartnerPath(const CString& title) {
    // The panes swapped while the playing row's partner has no row: the main pane plays it.
    if (!IsVideoOpened() || !m_video.IsPaired()) return std::nullopt;
    const auto playing = m_library.PathOf(m_nCategory, m_list.GetPlayingName());
    if (!playing || PartnerTitle(*playing) != title) return std::nullopt;
    return corvane::playback::PartnerPath(*playing);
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
    const CString playing = m_list.GetPlayingName();
    const bool open = IsVideoOpened() && (name == playing || name == m_strCurrentName ||
                                          (m_video.IsPaired() && name == m_list.GetLinkedName()));
    // A paused recording stays stopped: nothing went on to go on with.
    const bool playOn = open && m_bContinuousPlay && m_video.GetState() == STATE_PLAY;
    if (open) VideoSTOP();
    const auto path = m_library.Remove(m_nCategory, name);
    if (!path) return;
    // The list shows every channel again, and the tabs say so.
    m_nChannelTab = ID_BTN_LIST_ALLFILE;
    FillMovieList(m_nCategory, ID_BTN_LIST_ALLFILE, FALSE);
    ShowChannelTabAndSwap(m_nChannelTab);
    if (m_nCategory != 6) DeleteRecordingFile(*path);
    if (playOn) PlayOnAfterDeleting(name, playing);
}

void CCorvaneDlg::PlayOnAfterDeleting(const CString& deleted, const CString& playing) {
    // Cut short by the delete, what played ends here: continuous play goes on from the playing
    // entry as at its end, or, when that is the one deleted, with the entry that followed it
    // (the list is in key order; after the last entry comes the first).
    if (playing != deleted && m_list.MarkPlaying(playing)) {
        PlayOn();
        return;
    }
    const std::vector<PlaylistEntry>& entries = m_list.GetEntries();
    if (entries.empty()) {
        if (m_nViewMode == 2) ToggleExpand();   // nothing is left to play on with
        return;
    }
    const auto next = std::find_if(entries.begin(), entries.end(), [&](const PlaylistEntry& e) { return deleted < e.name; });
    m_list.MarkPlaying(next != entries.end() ? next->name : entries.front().name);
    VideoPlay(FALSE);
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

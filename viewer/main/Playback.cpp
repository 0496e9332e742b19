// The main dialog's playback control and the display that follows the play position.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "platform/sys/Paths.h"
#include "platform/win/Input.h"
#include "platform/win/Monitor.h"
#include "platform/win/MessageBox.h"
#include "recording/extract/Extract.h"
#include "recording/playback/PlaybackRules.h"
#include "viewer/card/CardState.h"
#include "viewer/dialogs/H265AlertDlg.h"
#include "viewer/graph/GPSViewer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/DisplayRules.h"
#include "viewer/main/RecordingTexts.h"
#include "viewer/map/WebViewHost.h"
#include "viewer/video/VideoPan.h"

#include <QDateTime>

#include <algorithm>

using namespace corvane::viewer;

namespace {

std::uint32_t NowMs() { return static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()); }

}  // namespace

// ---- windows ---------------------------------------------------------------------------------

void CCorvaneDlg::CreateVideoWnds() {
    m_wndMain.SetNotifyWnd(GetSafeHwnd());
    m_video.SetHost(&m_playbackBoxes);
    m_wndMain.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, m_rcMainVideo, this, IDC_VIDEO_MAIN);
    m_wndSub.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, m_rcSubVideo, this, IDC_VIDEO_SUB);
}

void CCorvaneDlg::CreatePlaybackControls() {
    CRect client;
    GetClientRect(&client);
    const int H = client.Height();
    m_seek.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, H - 242, 643, H - 235), this,
                        ID_SLIDER_SEEK);
    m_seek.SetNotifyId(ID_SLIDER_SEEK);
    m_seek.SetImages(u"progress_bar.9.png", u"progress_bg.9.png", u"progress_point.png", u"progress_point.png",
                     u"progress_point.png", 643, 7);
    m_seek.EnableWindow(FALSE);
    m_gauge.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(14, H - 42, 149, H - 34), this,
                         ID_SLIDER_SPEED_GAUGE);
    m_gauge.SetNotifyId(ID_SLIDER_SPEED_GAUGE);
    m_gauge.SetImagesWithBackground(u"speed_gauge_full.png", u"speed_gauge_no.png", CString(), CString(), CString(),
                                    m_background.GetDC(), 135, 8);
    m_gauge.SetLock(2);
    m_gauge.EnableWindow(FALSE);
    m_speedDigits.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(27, H - 98, 99, H - 55), this,
                               ID_SPEED_DIGITS);
    m_speedDigits.SetBackground(m_background.GetDC());
    m_speedDigits.SetValue(-1);
}

// ---- notify window for the playback manager ---------------------------------------------------

BOOL CCorvaneDlg::IsVideoOpened() const {
    const VIDEO_STATE s = m_video.GetState();
    return s == STATE_PLAY || s == STATE_PAUSE;
}

void CCorvaneDlg::PostToWindow(corvane::media::MessageId message, corvane::media::MessageWParam wParam,
                               corvane::media::MessageLParam lParam) {
    ::PostMessage(GetSafeHwnd(), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

corvane::media::MessageResult CCorvaneDlg::SendToWindow(corvane::media::MessageId message,
                                                        corvane::media::MessageWParam wParam,
                                                        corvane::media::MessageLParam lParam) {
    return SendMessage(message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

bool CCorvaneDlg::HandlePlaybackMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_GRAPH_NOTIFY: m_video.HandleGraphEvent(); return true;
        case WM_VIDEO_COMPLETE: OnVideoComplete(); return true;
        case WM_VIDEO_PAUSE: VideoPause(); return true;
        case WM_VIDEO_SIZE_CHANGED: {
            const float z = m_video.GetVideoViewSize();
            if (z == 1.5f || z == 2.0f) {
                m_wndMain.SetZoom(z);
            } else {
                m_wndMain.ResetZoom();
                // In full screen that zeroed the bar's times and slider; a playing recording
                // keeps its own.
                if (IsVideoOpened()) ShowPositionOnControlBox();
            }
            Invalidate(FALSE);
            return true;
        }
        case WM_SLIDER_CHANGE: OnSliderChange(static_cast<UINT>(wParam), static_cast<int>(lParam)); return true;
        case WM_SLIDER_RELEASE:
            if (wParam == ID_FULLSCR_BOX_HIDDEN) {
                for (const char16_t* name : {u"ScrSize", u"ScrSize02"})
                    if (CTDropBox* box = Popup(name)) box->ShowWindow(SW_HIDE);
                if (m_vol.GetSafeHwnd()) m_vol.ShowWindow(SW_HIDE);
                return true;
            }
            if (wParam == ID_SLIDER_SEEK || wParam == ID_SLIDER_FULLSCR_SEEK) ResumeAfterSeek();
            ApplyMapAreaRule();
            return true;
        case WM_VIDEO_PAINTED: ApplyMapAreaRule(); return true;
        case WM_VIDEO_PAN: {
            // The sender allocated the block; it is ours now.
            std::unique_ptr<corvane::video::VideoPanBlock> block(reinterpret_cast<corvane::video::VideoPanBlock*>(lParam));
            if (block) m_video.MoveVideoPosByPercent(block->x, block->y);
            return true;
        }
        case WM_MOVE:
            if (m_bInitDone && m_wndMain.GetSafeHwnd()) m_wndMain.MoveZoomBars();
            return false;
        case WM_SIZE:
            if (m_video.GetState() == STATE_PAUSE) m_video.ReDrawVideo();
            return false;
        default: return false;
    }
}

// ---- transport ---------------------------------------------------------------------------------

void CCorvaneDlg::ShowPlayButton(bool playing) {
    if (CRButton* b = Button(ID_BTN_PAUSE)) b->ShowWindow(playing ? SW_SHOW : SW_HIDE);
    if (CRButton* b = Button(ID_BTN_PLAY)) b->ShowWindow(playing ? SW_HIDE : SW_SHOW);
    if (m_wndMain.GetSafeHwnd()) m_wndMain.ControlBox().SetPlaying(playing);
}

BOOL CCorvaneDlg::VideoPlay(BOOL force) {
    DebugTrace(CString::Formatted(u"Corvane---->VideoPlay START. CurrentState[%d]", int(m_video.GetState())));
    // A play, pause, stop or opening during a seek's press is the last word: its release
    // resumes nothing after it.
    m_bResumePending = FALSE;
    if (m_video.GetState() == STATE_PLAY) {
        m_gauge.SetPos(0);
        ResetMap();
        m_video.Close();
    }
    if (m_video.GetState() == STATE_PAUSE && !force) {
        ShowPlayButton(true);
        SetTimer(ID_TIMER_PLAY_TICK, 100);
        SetCurrentTimeText();
        SetTotalTimeText();
        m_video.Play();
        ApplyMirror();
        return TRUE;
    }
    m_video.SetReverseMode(false);

    CString name = m_list.GetPlayingName();
    if (name.IsEmpty()) {
        name = m_list.GetSelectedName();
        if (name.IsEmpty()) return FALSE;
        m_list.MarkPlaying(name);   // also when it was scrolled out of view since it was chosen
        m_list.ClampScroll();
    }
    RecordingEntry* entry = m_library.Find(m_nCategory, name);
    if (!entry) return FALSE;
    // A recording deleted or taken away with its card since it was listed is named as gone,
    // with or without a card, and is not marked: once it is back it plays, its data read then.
    const auto stopIfGone = [&] {
        if (!corvane::IsPathGone(corvane::ToPath(entry->path))) return false;
        DebugTrace(CString(u"Corvane---->VideoPlay: no file ") + entry->path);
        m_playbackBoxes.TellRecordingGone(entry->path);
        VideoSTOP();
        return true;
    };
    if (stopIfGone()) return FALSE;

    m_pCurTextData = &entry->data;
    {
        CSingleLock lock(g_csParse);
        // A failed reading plays with whatever was read. A file that went while it was read
        // keeps no data and stays to be read; the checks below name it as gone. One that is
        // back already is read again: the parsing thread must not fill data that plays.
        if (m_library.ReadData(*entry) == CRecordingLibrary::ReadResult::Away &&
            !corvane::IsPathGone(corvane::ToPath(entry->path)))
            m_library.ReadData(*entry);
    }
    const auto& gps = m_pCurTextData->GPS();
    m_bFirstFixInvalid = !gps.empty() && !gps.front().valid;
    UpdateMapPanel(TRUE);
    if (!m_bMapCentred) {
        RunMapScript(kMapMoveOrigin);
        m_bMapCentred = TRUE;
    }
    m_speedDigits.SetValue(-1);
    if (m_pGraph) m_pGraph->SetData(m_pCurTextData);
    ResetMap();
    DrawMapTrack(name);

    if (m_briSpd.GetSafeHwnd()) m_briSpd.ResetValues();
    m_video.SetNotifyWindow(this);
    m_video.SetVideoWindows(&m_wndMain, &m_wndSub);

    if (entry->checkState == 0) {
        if (IsMp4Recording(entry->path)) {
            m_bDualAvailable = TRUE;
        } else {
            bool h264 = false;
            {
                CSingleLock lock(g_csParse);
                try {
                    h264 = CRecordingAnalyzer().CheckH264(entry->path);
                } catch (...) {
                    h264 = false;
                }
            }
            if (h264) m_bDualAvailable = FALSE;
            else if (stopIfGone()) return FALSE;   // went while it was read: no format to judge
            else entry->checkState = 2;
        }
        if (entry->checkState != 2) entry->checkState = 1;
    }
    if (entry->checkState == 2) {
        if (FindVovidivCard()) MessageBox(GetSafeHwnd(), GetLangText(u"IDS_STRING_K_086"), CString(), MB_OK);
        VideoSTOP();
        return FALSE;
    }

    if (!m_video.OnMovieOpen(entry->path, m_bSingleView, false)) {
        VideoSTOP();
        return FALSE;
    }
    // Two channels are possible for an MP4 recording only; an entry checked before keeps no
    // flag of the recording played in between.
    m_bDualAvailable = m_video.IsMp4Mode() ? TRUE : FALSE;
    if (!m_bSingleView && m_video.IsPaired() && m_video.IsHEVC() && GetInstallValue(u"hevc_alert") == u"true") {
        CH265AlertDlg alert;
        alert.DoModal();
        if (alert.m_bDoNotShowAgain) {
            SetInstallValue(u"hevc_alert", u"false");
            SaveConfig();
        }
    }
    SetTextOf(ID_STATIC_MAIN_TITLE, name);
    const bool showSub = m_bDualAvailable ? (!m_bSingleView && m_video.IsPaired()) : m_video.IsPaired();
    if (CRButton* change = Button(ID_BTN_CHANGE)) change->EnableWindow(showSub);
    if (m_bDualAvailable) m_wndMain.Caption().SetChangeEnabled(showSub);
    if (showSub) {
        SetTextOf(ID_STATIC_SUB_TITLE, LinkedTitle(*entry));
    } else {
        SetTextOf(ID_STATIC_SUB_TITLE, CString());
        m_video.ClearSubVideoWindow();
        m_wndSub.Invalidate();
    }
    m_strCurrentName = name;
    m_wndMain.SetCaptionText(name);
    // The rear file of a pair plays in the main pane, whether or not its front file has a row.
    SetReverseMode(m_bDualAvailable && !m_bSingleView && m_video.GetSourceCount() >= 2 &&
                   corvane::playback::FileNameChannel(entry->path) == 2);
    m_video.ResetSize(m_nViewMode != 2);
    m_video.Play();
    ApplyMirror();
    SetCurrentTimeText();
    SetTotalTimeText();
    m_nLastTickPos = -1;
    // A recording starts at its start: until the first tick, the bars would show the place the
    // one before reached (its end, after a drag past it that played the list on).
    MoveSeekBars(0.0f);
    SetTimer(ID_TIMER_PLAY_TICK, 100);
    ShowPlayButton(true);
    UpdateStateTexts();
    m_seek.EnableWindow(TRUE);
    m_wndMain.ControlBox().SeekSlider().EnableWindow(TRUE);
    m_wndMain.ControlBox().EnableSettingButton(!m_bDualAvailable);
    if (CRButton* b = Button(ID_BTN_VIDEO_SETTING)) b->EnableWindow(!m_bDualAvailable);
    if (CRButton* b = Button(ID_BTN_SIZE)) b->EnableWindow(TRUE);
    m_wndMain.ControlBox().EnableSizeButton(TRUE);
    SetNightVision(0);
    return TRUE;
}

BOOL CCorvaneDlg::VideoPause() {
    m_bResumePending = FALSE;
    ShowPlayButton(false);
    KillTimer(ID_TIMER_PLAY_TICK);
    m_video.Pause();
    return TRUE;
}

BOOL CCorvaneDlg::VideoSTOP() {
    m_bResumePending = FALSE;
    if (m_video.GetReverseMode()) SetReverseMode(FALSE);
    ShowPlayButton(false);
    m_pCurTextData = nullptr;
    m_bFirstFixInvalid = TRUE;
    UpdateMapPanel(FALSE);
    KillTimer(ID_TIMER_PLAY_TICK);
    m_video.Close();
    m_strCurrentName.Empty();
    SetCurrentTimeText();
    SetTotalTimeText();
    if (m_seek.GetSafeHwnd()) {
        m_seek.SetPos(0);
        m_seek.EnableWindow(FALSE);
    }
    Invalidate(FALSE);
    if (m_wndMain.GetSafeHwnd()) {
        m_wndMain.ResetZoom();
        m_wndMain.Invalidate();
        m_wndMain.SetCaptionText(CString());
        m_wndMain.ControlBox().SeekSlider().EnableWindow(FALSE);
        m_wndMain.ControlBox().EnableSettingButton(FALSE);
        m_wndMain.ControlBox().EnableSizeButton(FALSE);
        m_wndMain.ControlBox().SetNightVisionMode(0);
        m_wndMain.ControlBox().EnableNightVisionButtons(FALSE);
    }
    for (UINT id : {ID_BTN_VIDEO_SETTING, ID_BTN_SIZE, ID_BTN_NIGHTVISION_1, ID_BTN_NIGHTVISION_2, ID_BTN_NIGHTVISION_OFF})
        if (CRButton* b = Button(id)) b->EnableWindow(FALSE);
    if (m_wndSub.GetSafeHwnd()) m_wndSub.Invalidate();
    SetTextOf(ID_STATIC_MAIN_TITLE, GetLangText(u"IDS_STRING_K_105"));
    SetTextOf(ID_STATIC_SUB_TITLE, GetLangText(u"IDS_STRING_K_105"));
    if (m_speedDigits.GetSafeHwnd()) m_speedDigits.SetValue(-1);
    if (m_pGraph && m_pGraph->GetSafeHwnd()) m_pGraph->ClearData();
    SetTextOf(ID_STATIC_GSENSOR_X, u"X : 0000");
    SetTextOf(ID_STATIC_GSENSOR_Y, u"Y : 0000");
    SetTextOf(ID_STATIC_GSENSOR_Z, u"Z : 0000");
    if (m_gauge.GetSafeHwnd()) m_gauge.SetPos(0);
    if (m_list.GetSafeHwnd()) m_list.SetPlayingByName(CString());
    ResetMap();
    UpdateStateTexts();
    return TRUE;
}

void CCorvaneDlg::OnPlayerButton(UINT id) {
    if (CTDropBox* file = Popup(u"File")) file->ShowWindow(SW_HIDE);
    switch (id) {
        case ID_BTN_PLAY: VideoPlay(FALSE); break;
        case ID_BTN_PAUSE: VideoPause(); break;
        case ID_BTN_STOP: VideoSTOP(); break;
        case ID_BTN_PRE:
        case ID_BTN_NEXT:
            if (m_debounce.IsDebounced(static_cast<int>(id), 1000, NowMs()) || m_video.GetState() == STATE_STOP) break;
            if (m_video.GetState() == STATE_PAUSE) VideoPlay(FALSE);
            if (id == ID_BTN_PRE) m_list.SelectPrevItem(m_bSingleView);
            else m_list.SelectNextItem(m_bSingleView);
            break;
        case ID_BTN_SEC:
        case ID_BTN_SEC2:
            if (m_debounce.IsDebounced(static_cast<int>(id), 400, NowMs())) break;
            if (id == ID_BTN_SEC) m_video.SeekBackwards();
            else m_video.SeekForwards();
            if (m_video.GetState() == STATE_PAUSE) OnPlayTimer();
            break;
        case ID_BTN_SAVE: SaveRecordingAs(); break;
        case ID_BTN_SIZE:
            TogglePopup(m_video.GetVideoViewSize() == 1.0f ? u"ScrSize" : u"ScrSize02", Button(ID_BTN_SIZE));
            break;
        case ID_BTN_VIDEO_SETTING: TogglePanel(m_briSpd, ID_POPUP_BRISPD, 151, 150); break;
        case ID_BTN_VOLUME: TogglePanel(m_vol, ID_POPUP_VOL, 43, 116); break;
        case ID_BTN_VIDEO_CONNECT:
            m_bContinuousPlay = !m_bContinuousPlay;
            if (CRButton* b = Button(ID_BTN_VIDEO_CONNECT)) b->SetCheck(m_bContinuousPlay);
            m_wndMain.ControlBox().SetConnectCheck(m_bContinuousPlay);
            break;
        case ID_BTN_PLAY_FORCE: VideoPlay(TRUE); break;
        case ID_BTN_NIGHTVISION_1: SetNightVision(1); break;
        case ID_BTN_NIGHTVISION_2: SetNightVision(2); break;
        case ID_BTN_NIGHTVISION_OFF: SetNightVision(0); break;
        default: break;
    }
}

void CCorvaneDlg::OnSliderChange(UINT id, int position) {
    switch (id) {
        case ID_SLIDER_SEEK:
            if (m_video.GetState() == STATE_PLAY) {
                VideoPause();
                m_bResumePending = TRUE;   // after the pause, which drops any earlier one
                m_video.SetPosition(position);
            } else if (m_video.GetState() == STATE_PAUSE) {
                m_video.SetPosition(position);
            }
            if (IsVideoOpened()) ShowSeekPlace(position);
            SetCurrentTimeText();
            if (ShowDataAtTime() && !m_wndSub.IsWindowVisible()) {
                if (m_pWebViewHost) m_pWebViewHost->Resize(m_rcMap);
            } else if (m_pWebViewHost) {
                m_pWebViewHost->Resize(RECT{});
            }
            if (CRButton* noMap = Button(ID_BTN_MAP_EMPTY)) noMap->CWnd::MoveWindow(0, 0, 0, 0);
            break;
        case ID_SLIDER_BRIGHTNESS: m_video.SetBrightness(position); break;
        case ID_SLIDER_SPEED: m_video.SetVideoSpeed(RateForIndex(position)); break;
        case ID_SLIDER_VOLUME: {
            m_video.SetVolume(position);
            const int icon = VolumeIconIndex(position);
            if (CRButton* b = Button(ID_BTN_VOLUME)) b->SetIcon(icon);
            if (CTButton* twin = m_wndMain.ControlBox().GetButton(ID_BTN_VOLUME); twin && twin->GetIcon() != icon)
                twin->SetIcon(icon);
            break;
        }
        default: break;
    }
}

bool CCorvaneDlg::IsSeekHeld() {
    return m_seek.IsDragging() || m_wndMain.ControlBox().SeekSlider().IsDragging();
}

void CCorvaneDlg::ResumeAfterSeek() {
    const bool owed = m_bResumePending;
    m_bResumePending = FALSE;
    // Only the pause of the seek's own press is undone; a playing recording is never reopened.
    if (owed && m_video.GetState() == STATE_PAUSE) VideoPlay(FALSE);
}

void CCorvaneDlg::FinishReleasedSeek() {
    // The bar was let go but its release, posted behind the press's changes, is still queued:
    // a key typed right after the click acts on the state that release leaves.
    if (m_bResumePending && !IsSeekHeld()) ResumeAfterSeek();
}

void CCorvaneDlg::OnVideoComplete() {
    // A recording that broke off (the manager has said why) stops the run: the next one is
    // most likely on the same card.
    if (!m_bContinuousPlay || !m_video.GetLastPlaybackError().IsEmpty()) {
        VideoSTOP();
        return;
    }
    PlayOn();
}

void CCorvaneDlg::PlayOn() {
    if (!m_list.SelectNextItem(m_bSingleView)) {
        VideoSTOP();
        if (m_nViewMode == 2) ToggleExpand();
    }
}

void CCorvaneDlg::SetReverseMode(BOOL on) {
    if (m_video.GetVideoViewSize() != 1.0f) m_video.SetVideoViewSize(1.0f);
    m_video.SetReverseMode(on);
    SetPanelLayout(TRUE);   // both panes show while they are swapped
    UpdateStateTexts();
    for (UINT id : {ID_STATIC_MAIN_LABEL, ID_STATIC_SUB_LABEL})
        if (CWnd* label = Text(id)) label->Invalidate();
}

CString CCorvaneDlg::LinkedTitle(const RecordingEntry& entry) const {
    // The partner's row may be missing (away when the card was read, deleted since, or another
    // channel's list is shown) while the manager still found its file.
    if (m_list.GetLinkedName() != m_list.GetPlayingName()) return m_list.GetLinkedName();
    return PartnerTitle(entry.path);
}

int CCorvaneDlg::GetFocusedChannel() {
    const CString playing = m_list.GetPlayingName();
    const int channel = m_library.Find(m_nCategory, playing) ? ChannelOfKey(playing) : 0;
    return FocusedChannel(channel, m_bSingleView, m_video.IsPaired(), m_video.GetReverseMode());
}

void CCorvaneDlg::ApplyMirror() {
    if (!IsVideoOpened()) return;
    const CString playing = m_list.GetPlayingName();
    const int channel = m_library.Find(m_nCategory, playing) ? ChannelOfKey(playing) : 0;
    const MirrorState m = MirrorFor(!m_bSingleView && m_video.IsPaired(), channel, m_bMirrorRear, m_bMirrorSide);
    m_video.SetMirror(m.main, m.sub);
}

void CCorvaneDlg::SetNightVision(int mode) {
    const UINT ids[] = {ID_BTN_NIGHTVISION_1, ID_BTN_NIGHTVISION_2, ID_BTN_NIGHTVISION_OFF};
    if (!m_video.IsProcAmpSupported()) {
        for (UINT id : ids)
            if (CRButton* b = Button(id)) b->EnableWindow(FALSE);
        // The bar shows its first button disabled from now on, as before any playback.
        m_wndMain.ControlBox().ShowNightVisionMode(-1);
        return;
    }
    const auto [brightness, contrast] = NightVisionValues(mode);
    m_video.SetProcAmp(brightness, contrast);
    for (int i = 0; i < 3; ++i) {
        if (CRButton* b = Button(ids[i])) {
            b->ShowWindow(i == mode ? SW_SHOW : SW_HIDE);
            b->EnableWindow(i == mode);
        }
    }
    // The bar's twins follow while it is shown (full screen); otherwise it lays them out
    // from the mode when it next shows.
    m_wndMain.ControlBox().ShowNightVisionMode(mode);
}

void CCorvaneDlg::ToggleExpand() {
    if (m_nViewMode != 2) {
        CRect window;
        GetWindowRect(&window);
        CRect monitor(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        MONITORINFO info;
        if (HMONITOR m = MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST); m && GetMonitorInfo(m, &info))
            monitor = info.rcMonitor;
        m_wndMain.ModifyStyle(WS_CHILD, WS_POPUP);
        m_wndMain.SetParent(nullptr);
        m_wndMain.SetWindowPos(HWND_TOP, monitor.left, monitor.top, monitor.Width(), monitor.Height(), SWP_SHOWWINDOW);
        m_wndMain.SetCaptionText(m_strCurrentName);
        m_video.ResetSize(false);
        ShowWindow(SW_HIDE);
        m_nSavedViewMode = m_nViewMode;
        m_nViewMode = 2;
        ShowPositionOnControlBox();
    } else {
        m_wndMain.HideFullScreenControls();
        m_wndMain.ModifyStyle(WS_POPUP, WS_CHILD);
        m_wndMain.SetParent(this);
        m_wndMain.MoveWindow(m_rcMainVideo);
        m_video.ResetSize(true);
        ShowWindow(SW_SHOW);
        m_nViewMode = m_nSavedViewMode;
    }
}

// ---- display of the play position ----------------------------------------------------------------

void CCorvaneDlg::ShowPositionOnControlBox() {
    SetCurrentTimeText();
    SetTotalTimeText();
    const int dur = m_video.GetDuration();
    const int pos = m_video.GetPosition();
    // Within the second the dialog's bar shows, it may show a seek's place, later in it.
    const float percent = dur == 0 ? 0.0f
                          : pos == m_nLastTickPos ? m_seek.GetPos()
                                                  : static_cast<float>(pos) / static_cast<float>(dur) * 100.0f;
    m_wndMain.ControlBox().SeekSlider().SetPos(percent);
}

void CCorvaneDlg::ShowSeekPlace(int percent) {
    // The tick would draw the whole second the seek lands in, which lies before the chosen
    // place: the bars keep that place until playback reaches the next second.
    m_nLastTickPos = m_video.GetPosition();
    MoveSeekBars(static_cast<float>(percent));
}

void CCorvaneDlg::MoveSeekBars(float percent) {
    // The bar under the pointer is left to follow it.
    CSliderCore* const bars[] = {&m_seek, &m_wndMain.ControlBox().SeekSlider()};
    for (CSliderCore* bar : bars)
        if (!bar->IsDragging()) bar->SetPos(percent);
}


// The display that follows the play position (time, speed, G-sensor, map) and the right-hand panel.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "platform/win/Input.h"
#include "platform/win/Monitor.h"
#include "platform/win/MessageBox.h"
#include "recording/extract/Extract.h"
#include "viewer/card/CardState.h"
#include "viewer/dialogs/H265AlertDlg.h"
#include "viewer/graph/GPSViewer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/DisplayRules.h"
#include "viewer/map/WebViewHost.h"
#include "viewer/video/VideoPan.h"

#include <QDateTime>

#include <algorithm>

using namespace corvane::viewer;

void CCorvaneDlg::OnPlayTimer() {
    const int pos = m_video.GetPosition();
    const int dur = m_video.GetDuration();
    // Skips the work when the position has not moved since the last tick, and avoids dividing by a
    // zero duration.
    if (pos == m_nLastTickPos || dur == 0) return;
    // Position 1500 of duration 6000 gives 25.0.
    const float percent = static_cast<float>(pos) / static_cast<float>(dur) * 100.0f;
    m_seek.SetPos(percent);
    SetCurrentTimeText();
    const bool shown = ShowDataAtTime();
    // This tick manages the map area only while the sub pane is hidden; the area shows only when a
    // valid fix was found.
    if (!m_wndSub.IsWindowVisible()) ShowMapArea(shown);
    // Stored last, so a later tick at the same position returns early.
    m_nLastTickPos = pos;
    m_wndMain.ControlBox().SeekSlider().SetPos(percent);
}

BOOL CCorvaneDlg::ShowDataAtTime() {
    const int pos = m_video.GetPosition();
    const int dur = m_video.GetDuration();
    // Without recording text data or a known duration, no position is reported.
    if (!m_pCurTextData || dur == 0) return FALSE;
    std::optional<int> marker;
    const GSensorTexts g = GSensorTextsAt(*m_pCurTextData, pos, dur, &marker);
    SetTextOf(ID_STATIC_GSENSOR_X, g.x);
    SetTextOf(ID_STATIC_GSENSOR_Y, g.y);
    SetTextOf(ID_STATIC_GSENSOR_Z, g.z);
    // The graph marker moves only when the G-sensor lookup returned one.
    if (marker && m_pGraph) m_pGraph->SetPosition(*marker);

    const auto index = GpsRecordAt(*m_pCurTextData, pos, dur);
    // No GPS record for this time: the speed is blanked with -1 and the gauge drops to zero.
    if (!index) {
        m_speedDigits.SetValue(-1);
        m_gauge.SetPos(0);
        return FALSE;
    }
    const CGPSData& r = m_pCurTextData->GPS()[*index];
    // An invalid fix blanks the digits but leaves the gauge where it was.
    if (!r.valid) {
        m_speedDigits.SetValue(-1);
        return FALSE;
    }
    // The first valid fix redraws the map panel once. The flag is cleared first because
    // UpdateMapPanel calls back into this method and would otherwise go round again.
    if (m_bFirstFixInvalid) {
        m_bFirstFixInvalid = FALSE;
        UpdateMapPanel(FALSE);
    }
    const SpeedShown speed = SpeedFor(r.speed, m_nSpeedUnit == 1);
    m_speedDigits.SetValue(speed.digits);
    m_gauge.SetPos(speed.gauge);
    // Converts the coordinates from NMEA form to degrees and passes longitude first.
    RunMapScript(MapMoveScript(NmeaToDegrees(r.longitude), NmeaToDegrees(r.latitude)));
    return TRUE;
}

void CCorvaneDlg::ShowSpeedInUnit() {
    // Only the digits depend on the unit; the gauge is on the km/h scale.
    const int dur = m_video.GetDuration();
    if (!IsVideoOpened() || !m_pCurTextData || dur == 0) return;
    const auto index = GpsRecordAt(*m_pCurTextData, m_video.GetPosition(), dur);
    if (!index) return;
    const CGPSData& r = m_pCurTextData->GPS()[*index];
    // An invalid fix leaves the digits as they were.
    if (r.valid) m_speedDigits.SetValue(SpeedFor(r.speed, m_nSpeedUnit == 1).digits);
}

void CCorvaneDlg::SetCurrentTimeText() {
    const int pos = IsVideoOpened() ? m_video.GetPosition() : 0;
    if (m_wndMain.GetSafeHwnd()) m_wndMain.ControlBox().SetCurrentTime(pos);
    // The slash makes this read as the first half of "current / total".
    SetTextOf(ID_STATIC_CUR_TIME, TimeText(pos) + u" /");
}

void CCorvaneDlg::SetTotalTimeText() {
    const int dur = IsVideoOpened() ? m_video.GetDuration() : 0;
    if (m_wndMain.GetSafeHwnd()) m_wndMain.ControlBox().SetTotalTime(dur);
    SetTextOf(ID_STATIC_TOTAL_TIME, TimeText(dur));
}

void CCorvaneDlg::RunMapScript(const CString& script) {
    // Holds the 64 most recent scripts, dropping the oldest first. The list is filled even when
    // there is no web view; only the execution is skipped then.
    m_mapScripts.push_back(script);
    if (m_mapScripts.size() > 64) m_mapScripts.erase(m_mapScripts.begin());
    if (m_pWebViewHost) m_pWebViewHost->ExecuteScript(script);
}

void CCorvaneDlg::ResetMap() {
    // Resets the map in order: initialise, remove the track line, remove the point, then move to
    // the origin.
    RunMapScript(u"initialize()");
    RunMapScript(u"removePolyLine()");
    RunMapScript(u"removePoint()");
    RunMapScript(kMapMoveOrigin);
}

void CCorvaneDlg::ShowMapArea(bool map) {
    const bool subVisible = m_wndSub.GetSafeHwnd() && m_wndSub.IsWindowVisible();
    // The web view gets the map rectangle only when a position is shown and the sub pane is
    // hidden; otherwise it gets an empty rectangle.
    if (m_pWebViewHost) m_pWebViewHost->Resize(map && !subVisible ? RECT(m_rcMap) : RECT{});
    CRButton* noMap = Button(ID_BTN_MAP_EMPTY);
    if (!noMap) return;
    if (subVisible || map) {
        // The placeholder is shrunk to zero size rather than hidden.
        noMap->CWnd::MoveWindow(0, 0, 0, 0);
    } else {
        // The placeholder covers the map area while there is no position to show.
        noMap->CWnd::MoveWindow(m_rcMap);
        noMap->ShowWindow(SW_SHOW);
    }
}

void CCorvaneDlg::UpdateMapPanel(BOOL show) {
    const bool subVisible = m_wndSub.GetSafeHwnd() && m_wndSub.IsWindowVisible();
    // The map stays hidden while waiting for the first valid fix, while the sub pane covers the
    // area, or when not asked to show.
    if (m_bFirstFixInvalid || subVisible || !show) {
        ShowMapArea(false);
        return;
    }
    // Clears the point and recentres before the current position is looked up again.
    RunMapScript(u"removePoint()");
    RunMapScript(kMapMoveOrigin);
    if (ShowDataAtTime()) ShowMapArea(false);
}

void CCorvaneDlg::SetPanelLayout(BOOL showSub) {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    // Layout 1 means the sub pane is shown; 0 means the map side.
    m_nPanelLayout = showSub ? 1 : 0;
    m_wndSub.ShowWindow(showSub ? SW_SHOW : SW_HIDE);
    CRButton* down = Button(ID_BTN_FOLDN);
    CRButton* up = Button(ID_BTN_FOLUP);
    CWnd* label = Text(ID_STATIC_MAP_LABEL);
    // Placed from the right edge: with W 1280 the fold buttons sit at x 963, and their rows swap
    // between the two layouts.
    if (down) down->CWnd::MoveWindow(W - 317, showSub ? 355 : 77, 27, 27);
    if (up) up->CWnd::MoveWindow(W - 317, showSub ? 77 : 114, 27, 27);
    if (label) label->MoveWindow(W - 288, showSub ? 357 : 117, 60, 22);
    SetFoldTooltips();
    // The map rectangle is 320 by 240 and sits 2 pixels from the right edge.
    m_rcMap = CRect(W - 322, 146, W - 2, 386);
    ComposeBackground();
    Invalidate(FALSE);
    // Both branches hide the map area, because UpdateMapPanel(FALSE) ends in ShowMapArea(false).
    if (showSub) ShowMapArea(false);
    else UpdateMapPanel(FALSE);
}

void CCorvaneDlg::SetFoldTooltips() {
    // They name what the click folds or unfolds: the map, or the companion channel that the
    // sub pane shows for the focused channel (0 none, 1 front, 2 rear, 3 side left, 4 side right).
    static const char16_t* const hideSub[] = {u"IDS_STRING_K_058", u"IDS_STRING_K_058", u"IDS_STRING_K_083",
                                              u"IDS_STRING_K_344", u"IDS_STRING_K_342"};
    static const char16_t* const showSub[] = {u"IDS_STRING_K_063", u"IDS_STRING_K_063", u"IDS_STRING_K_084",
                                              u"IDS_STRING_K_343", u"IDS_STRING_K_341"};
    // The clamp keeps the focused channel a valid index into the five-entry key tables.
    const int c = std::clamp(GetFocusedChannel(), 0, 4);
    const bool subShown = m_nPanelLayout == 1;
    if (CRButton* down = Button(ID_BTN_FOLDN))
        down->SetTooltipText(GetLangText(subShown ? u"IDS_STRING_K_064" : showSub[c]));
    if (CRButton* up = Button(ID_BTN_FOLUP)) up->SetTooltipText(GetLangText(subShown ? hideSub[c] : u"IDS_STRING_K_059"));
}

void CCorvaneDlg::SwapTitles() {
    CWnd* main = Text(ID_STATIC_MAIN_TITLE);
    CWnd* sub = Text(ID_STATIC_SUB_TITLE);
    if (!main || !sub) return;
    // The old main title is saved before it is overwritten so that it can move to the sub title.
    const CString oldMain = main->GetWindowText();
    SetTextOf(ID_STATIC_MAIN_TITLE, sub->GetWindowText());
    // When dual is available and single view is on, the sub title is cleared instead.
    SetTextOf(ID_STATIC_SUB_TITLE, m_bDualAvailable && m_bSingleView ? CString() : oldMain);
    // The current name follows the new main title.
    m_strCurrentName = main->GetWindowText();
}

void CCorvaneDlg::UpdateStateTexts() {
    static const char16_t* const mainKeys[] = {u"IDS_STRING_K_018", u"IDS_STRING_K_018", u"IDS_STRING_K_019",
                                               u"IDS_STRING_K_322", u"IDS_STRING_K_323"};
    static const char16_t* const subKeys[] = {u"IDS_STRING_K_019", u"IDS_STRING_K_019", u"IDS_STRING_K_018",
                                              u"IDS_STRING_K_323", u"IDS_STRING_K_322"};
    if (m_bDualAvailable) {
        // Each subKeys entry is the mainKeys entry of the partner channel, so front and rear swap,
        // and so do the two sides.
        const int c = std::clamp(GetFocusedChannel(), 0, 4);
        SetTextOf(ID_STATIC_MAIN_LABEL, GetLangText(mainKeys[c]));
        SetTextOf(ID_STATIC_SUB_LABEL, GetLangText(subKeys[c]));
        // With no second picture (single view or unpaired), the sub title gets a fixed text.
        if (m_bSingleView || !m_video.IsPaired()) SetTextOf(ID_STATIC_SUB_TITLE, GetLangText(u"IDS_STRING_K_105"));
    } else {
        // Without dual, both labels follow only the reverse flag.
        const bool reverse = m_video.GetReverseMode();
        SetTextOf(ID_STATIC_MAIN_LABEL, GetLangText(reverse ? u"IDS_STRING_K_019" : u"IDS_STRING_K_018"));
        SetTextOf(ID_STATIC_SUB_LABEL, GetLangText(reverse ? u"IDS_STRING_K_018" : u"IDS_STRING_K_019"));
    }
}

void CCorvaneDlg::OnPanelButton(UINT id) {
    // Open popups are closed before any panel button acts.
    HidePopups();
    switch (id) {
        case ID_BTN_FOLUP:
        // Either fold button toggles between the two layouts.
        case ID_BTN_FOLDN: SetPanelLayout(m_nPanelLayout == 0); break;
        case ID_BTN_EXPAND:
            m_wndMain.HideControlBox();
            ToggleExpand();
            // The time text is refreshed only when a video is loaded, that is, not stopped.
            if (m_video.GetState() != STATE_STOP) SetCurrentTimeText();
            UpdateStateTexts();
            break;
        case ID_BTN_CHANGE:
            // Swapping needs a loaded video. The titles and labels then follow the new reverse
            // state, and the full-screen caption takes the new name.
            if (m_video.GetState() != STATE_STOP) {
                SetReverseMode(!m_video.GetReverseMode());
                SwapTitles();
                UpdateStateTexts();
                if (m_wndMain.IsFullScreen()) m_wndMain.SetCaptionText(m_strCurrentName);
            }
            break;
        case ID_BTN_ZELTA: OpenBrandPage(); break;
        case ID_BTN_FITAREA:
            if (m_video.GetState() != STATE_STOP) {
                // Zoom goes back to scale 1.0 in both the manager and the main pane.
                m_video.SetVideoViewSize(1.0f);
                m_wndMain.ResetZoom();
            }
            break;
        default: break;
    }
}

void CCorvaneDlg::DrawMapTrack(const CString& name) {
    // Nothing is drawn when the name is not in the current category or when TrackScript yields no
    // script.
    const RecordingEntry* entry = m_library.Find(m_nCategory, name);
    if (!entry) return;
    if (const auto script = TrackScript(entry->data)) RunMapScript(*script);
}

void CCorvaneDlg::ApplyMapAreaRule() {
    // Hidden until the next tick finds a position again.
    ShowMapArea(false);
}

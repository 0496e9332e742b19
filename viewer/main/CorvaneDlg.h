#pragma once
// The viewer's main dialog: card detection and the recording lists, the parsing thread and its
// progress texts, playback in the two video panes with the position display and the map, the
// commands of the menus and keys, the language switch, and the shutdown order.

#include "controls/button/RButton.h"
#include "controls/dropbox/TDropBox.h"
#include "controls/panels/TDropBriSpd.h"
#include "controls/panels/TDropVol.h"
#include "controls/playlist/RListCtrl.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/slider/RSliderCtrl.h"
#include "controls/statics/RImageNum.h"
#include "controls/statics/RStaticText.h"
#include "platform/media/NotifyWindow.h"
#include "platform/win/CDialog.h"
#include "platform/win/CStatic.h"
#include "recording/playback/VideoMgr.h"
#include "viewer/card/CardWatcher.h"
#include "viewer/library/ParseWorker.h"
#include "viewer/library/RecordingLibrary.h"
#include "viewer/main/PlaybackBoxes.h"
#include "viewer/main/PlayerRules.h"
#include "viewer/settingsdl/SettingToolFlow.h"
#include "viewer/video/VideoMainWnd.h"
#include "viewer/video/VideoPaneHost.h"
#include "viewer/video/VideoSubWnd.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CWebViewHost;
class CGPSViewer;
class JSObject;
class WebForm;
class WebformDispatchImpl;
namespace corvane::web { class IWebPlatform; }

// Queued from the parsing thread: wParam = ParseProgress::Kind, lParam = percent.
inline constexpr UINT WM_PARSE_PROGRESS = 0x0400 + 700;
// One-shot timer of the device-change probe.
inline constexpr UINT ID_TIMER_CARD_PROBE = 110;

class CCorvaneDlg : public CDialog, public IVideoPaneHost, public corvane::media::INotifyWindow {
public:
    // web: the browser platform of the map view (null: the real one).
    explicit CCorvaneDlg(CWnd* parent = nullptr, corvane::web::IWebPlatform* web = nullptr);
    ~CCorvaneDlg() override;

    // How long a device change waits before the card is probed (the medium settles).
    static void SetDeviceChangeDelay(int ms);
    // Pacing of the parsing thread per recording (50 ms; tests shorten it).
    static void SetParsePause(int ms);
    // Whether start-up shows the splash (tests leave it out).
    static void SetShowSplash(bool show);

    // Card (memory card detection).
    BOOL FindVovidivCard();
    void NotifyLauncherNoCard();
    void OnCardInserted();
    void OnCardRemoved();
    void SetCardUiState(BOOL enable, BOOL keepDual);

    // Lists.
    BOOL BuildMovieList(BOOL atStart);
    BOOL FillMovieList(int index, UINT channelTab, BOOL keep);
    void SelectCategoryTab();
    void OnChannelTab(UINT id);
    void OnCategory(UINT id);
    // Adds files the user opened or dropped (testExtension: only ".avi" and ".mp4" files are
    // taken) and shows the first one added.
    void AddRecordingFiles(const std::vector<CString>& paths, bool testExtension);
    // Shows category with the recording key selected in it, all channels listed; with the
    // hint up, also enables the card controls (mp4: an MP4 was added, the dual view may stay).
    void ShowAddedRecording(int category, const CString& key, bool mp4);
    void OnFileOpen();
    void SaveRecordingAs();
    void DeleteFocusedItem();
    // After a delete stopped what played, with continuous play on: the next entry plays.
    void PlayOnAfterDeleting(const CString& deleted, const CString& playing);

    // Playback.
    BOOL VideoPlay(BOOL force);
    BOOL VideoPause();
    BOOL VideoSTOP();
    void OnPlayerButton(UINT id);
    void OnSliderChange(UINT id, int position);
    // A press on either seek bar is held.
    bool IsSeekHeld();
    // A seek's release: resumes the recording its press paused, unless a command came since.
    void ResumeAfterSeek();
    // Before a play/pause toggle: a seek bar already let go counts as released.
    void FinishReleasedSeek();
    void OnVideoComplete();
    // Continuous play: the entry after the playing one plays; at the end of a list of one,
    // playback stops and leaves the expanded view.
    void PlayOn();
    void ApplyMirror();
    void SetNightVision(int mode);
    void SetReverseMode(BOOL on);
    void ToggleExpand();
    // The time texts and the full-screen bar's seek slider at the play position.
    void ShowPositionOnControlBox();
    // Both seek bars at a seek's chosen place (percent), until playback passes its second.
    void ShowSeekPlace(int percent);
    void MoveSeekBars(float percent);   // both seek bars, but one held
    int GetFocusedChannel();
    // Display of the play position.
    void OnPlayTimer();
    BOOL ShowDataAtTime();
    // The speed digits of the current record again, in the current unit.
    void ShowSpeedInUnit();
    void SetCurrentTimeText();
    void SetTotalTimeText();
    void ResetMap();
    void UpdateMapPanel(BOOL show);
    void DrawMapTrack(const CString& name);
    void RunMapScript(const CString& script);
    void ApplyMapAreaRule();
    void SetPanelLayout(BOOL showSub);
    void SwapTitles();
    void UpdateStateTexts();
    int PanelLayout() const { return m_nPanelLayout; }
    int ViewMode() const { return m_nViewMode; }

    // IVideoPaneHost
    BOOL IsVideoOpened() const override;
    BOOL IsDualViewAvailable() const override { return m_bDualAvailable; }
    BOOL IsSingleView() const override { return m_bSingleView; }
    const CVideoMgr* GetVideoMgr() const override { return &m_video; }
    // INotifyWindow (the playback manager's reports)
    void PostToWindow(corvane::media::MessageId message, corvane::media::MessageWParam wParam,
                      corvane::media::MessageLParam lParam) override;
    corvane::media::MessageResult SendToWindow(corvane::media::MessageId message, corvane::media::MessageWParam wParam,
                                               corvane::media::MessageLParam lParam) override;
    CVideoMgr& VideoMgr() { return m_video; }
    CVideoMainWnd& MainVideo() { return m_wndMain; }
    CVideoSubWnd& SubVideo() { return m_wndSub; }
    const CString& CurrentName() const { return m_strCurrentName; }
    BOOL IsContinuousPlay() const { return m_bContinuousPlay; }
    const CTextData* CurrentTextData() const { return m_pCurTextData; }
    // What the map page was asked to do, newest last (kept short; for tests and diagnostics).
    const std::vector<CString>& MapScripts() const { return m_mapScripts; }
    // The map's browser host (null before the dialog initialises).
    CWebViewHost* MapHost() const { return m_pWebViewHost.get(); }
    // The dormant IE host and the script object it would publish (for tests).
    WebForm* IeHost() const { return m_pWebForm.get(); }
    JSObject* ScriptObject() const { return m_pJSObject.get(); }

    // The parsing thread.
    void StartParsing();
    void StopParsing();

    // State for the windows that show it (and for tests).
    CRListCtrl& Playlist() { return m_list; }
    CRSliderCtrl& SeekSlider() { return m_seek; }
    settingsdl::CSettingToolFlow& SettingFlow() { return m_settingFlow; }
    corvane::viewer::CRecordingLibrary& Library() { return m_library; }
    const CString& CardRoot() const { return m_strCardRoot; }
    const CString& ProgramDir() const { return m_strProgramDir; }
    const CString& MapPage() const { return m_strMapPage; }
    int Category() const { return m_nCategory; }
    UINT CategoryTab() const { return m_nCategoryTab; }
    UINT ChannelTab() const { return m_nChannelTab; }
    BOOL IsHintShown() const { return m_list.IsHintShown(); }
    BOOL IsInitDone() const { return m_bInitDone; }
    BOOL IsDualAvailable() const { return m_bDualAvailable; }
    int SpeedUnit() const { return m_nSpeedUnit; }
    const CRImageNum& SpeedDigits() const { return m_speedDigits; }
    CWnd* Text(UINT id);
    CRButton* Button(UINT id);
    // The pop-up menus by name: "File", "Setting", "Lang", "Unit", "FileList", "ScrSize", "ScrSize02".
    CTDropBox* Popup(const CString& name);
    CTDropBriSpd& RatePanel() { return m_briSpd; }
    CTDropVol& VolumePanel() { return m_vol; }
    // Screen position where the pop-up with that id (ID_POPUP_SCRSIZE, ID_POPUP_SCRSIZE02,
    // ID_POPUP_BRISPD, ID_POPUP_VOL) opens; FALSE for other ids.
    BOOL GetPopupPos(UINT id, POINT& point);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnClose() override;
    void OnCancel() override;
    void OnOK() override {}
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    BOOL OnEraseBkgnd(CDC* dc) override { (void)dc; return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;

private:
    // The title of the file that plays beside the recording in the sub pane.
    CString LinkedTitle(const RecordingEntry& entry) const;
    // The file of the partner named title that plays beside the playing row without a row of
    // its own; nothing otherwise.
    std::optional<CString> UnlistedPartnerPath(const CString& title);
    void GetProgramDir();
    void WriteRegistrySettings();
    void CreateControls();
    void ArrangeTexts();
    void ChooseMapPage();
    void OnDeviceChange(bool shellNotification);
    void OnParseProgress(int kind, int percent);
    void OnMenuCommand(UINT id);
    void SetSpeedUnit(int unit);
    void ComposeBackground();
    void ArrangeControls(int dx, int dy);
    CRect GripRect() const;
    void CreateBtns();
    void CreateDropBoxs();
    void PlaceMenuButtons();
    void SetSpeedUnitPicture();
    void OpenBrandPage();
    void ToggleMaximize();
    void TogglePopup(const CString& name, CRButton* anchor);
    void TogglePanel(CWnd& panel, UINT popupId, int width, int height);
    void HidePopups();
    void OnLanguage(UINT id);
    void UpdateLanguageTexts();
    void ShowChannelTab(UINT id);
    // That channel tab on, and the swap buttons enabled when it lists the playing pair whole.
    void ShowChannelTabAndSwap(UINT id);
    void EnablePlayerControls(BOOL enable);
    void CreateVideoWnds();
    void CreatePlaybackControls();
    bool HandlePlaybackMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void ShowPlayButton(bool playing);
    void ShowMapArea(bool map);
    void OnPanelButton(UINT id);
    void SetFoldTooltips();
    void MakeFonts(bool all);
    void ApplyFonts();
    // Gives the drawn texts their plate, font and colour again over the current background.
    void RestyleTexts();
    void PlaceParsePercent();
    void SetTextOf(UINT id, const CString& text);
    void ShowText(UINT id, bool show);

    corvane::web::IWebPlatform* m_pWebPlatform;
    std::unique_ptr<CWebViewHost> m_pWebViewHost;
    std::unique_ptr<JSObject> m_pJSObject;
    std::unique_ptr<WebformDispatchImpl> m_pWebformDispatch;
    std::unique_ptr<WebForm> m_pWebForm;
    std::unique_ptr<CGPSViewer> m_pGraph;
    std::vector<std::unique_ptr<CWnd>> m_texts;   // CStatic or CRStaticText
    std::array<CFont, 4> m_fonts;   // F1-F4 of the static texts
    corvane::viewer::CRecordingLibrary m_library;
    corvane::viewer::CParseWorker m_parser;
    std::unique_ptr<corvane::card::CCardWatcher> m_pCardWatcher;
    // The panes outlive the playback manager, whose renderers draw into them.
    CVideoMainWnd m_wndMain;
    CVideoSubWnd m_wndSub;
    corvane::viewer::CPlaybackBoxes m_playbackBoxes{*this};   // outlives the manager that shows them
    CVideoMgr m_video;
    CRSliderCtrl m_seek;
    CRSliderCtrl m_gauge;
    CRImageNum m_speedDigits;
    corvane::viewer::CDebounce m_debounce;
    CTextData* m_pCurTextData = nullptr;
    std::vector<CString> m_mapScripts;
    COffscreenDC m_background;
    std::map<UINT, std::unique_ptr<CRButton>> m_buttons;
    std::map<CString, std::unique_ptr<CTDropBox>> m_popups;
    CTDropBriSpd m_briSpd;
    CTDropVol m_vol;
    CRListCtrl m_list;
    settingsdl::CSettingToolFlow m_settingFlow;

    CString m_strProgramDir;
    CString m_strCardRoot;
    CString m_strMapPage;
    CString m_strCurrentName;
    BOOL m_bInitDone = FALSE;
    BOOL m_bSingleView = TRUE;
    BOOL m_bContinuousPlay = TRUE;
    BOOL m_bResumePending = FALSE;   // a seek's press paused playback; its release resumes it
    BOOL m_bMirrorRear = FALSE;
    BOOL m_bMirrorSide = FALSE;
    BOOL m_bFirstFixInvalid = TRUE;
    BOOL m_bMapCentred = FALSE;
    int m_nLastTickPos = 0;
    int m_nViewMode = 0;
    UINT m_nDragHit = 0;   // what the left press on the dialog drags: HTBOTTOMRIGHT, HTCAPTION or nothing
    int m_nPanelLayout = 1;
    int m_nSavedViewMode = 0;
    BOOL m_bDualAvailable = FALSE;
    BOOL m_bDualItemDisabled = FALSE;
    int m_nSpeedUnit = 0;
    int m_nCategory = 0;
    UINT m_nCategoryTab = ID_CATEGORY_FIRST;
    UINT m_nChannelTab = ID_CHANNEL_ALL;
    int m_nParsePercent = 0;
    bool m_bPendingShell = false;
    bool m_bProbePending = false;
    bool m_bClosed = false;
    CRect m_rcClient;   // client rectangle at the last layout
    CRect m_rcMainVideo{2, 109, 642, 469};
    CRect m_rcSubVideo{643, 109, 963, 349};
    CRect m_rcMap{643, 146, 963, 386};

    static constexpr UINT ID_CATEGORY_FIRST = 1062;
    static constexpr UINT ID_CHANNEL_ALL = 1251;
};

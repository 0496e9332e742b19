// The main dialog's commands: keys, menus and title-bar buttons.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "platform/win/Input.h"
#include "viewer/card/CardState.h"
#include "viewer/dialogs/BbInfoDlg.h"
#include "viewer/ids/ViewerIds.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstdlib>

using namespace corvane::viewer;

namespace {

// The category menu's commands, taken as one range of ids from continuous to archive;
// OnMenuCommand's default case sends them to OnCategory.
bool IsCategoryTab(UINT id) { return id >= ID_BOX_LIST_CONTINUOUS && id <= ID_BOX_LIST_ARCHIVE; }

}  // namespace

// Keys become commands here, before the dialog's own key handling can close it; a key that maps to
// a command is sent as WM_COMMAND and then swallowed.
BOOL CCorvaneDlg::PreTranslateMessage(MSG* msg) {
    // Alt+Enter comes as WM_SYSKEYDOWN, so the message type alone shows Alt; GetKeyState covers a
    // WM_KEYDOWN that arrives while Alt is held.
    const bool alt = msg->message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000);
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && alt && msg->wParam == VK_RETURN) {
        SendMessage(WM_COMMAND, ID_ACCEL_FULLWND, 0);
        return TRUE;
    }
    // Only WM_KEYDOWN is mapped; other keys pressed with Alt come as WM_SYSKEYDOWN and pass on to
    // CDialog.
    if (msg->message == WM_KEYDOWN) {
        // The high bit of GetKeyState is set while the key is down when the message is read.
        const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
        const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
        UINT command = 0;
        // Modifiers narrow some keys: Ctrl+S without Shift gives 0 and passes on, Ctrl+Enter is
        // full screen, plain Enter plays the selected row, and Shift+Enter gives 0 and is
        // swallowed below.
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
            // SendMessage runs the command at once through OnCommand, so a key and its button or
            // menu item take the same path.
            SendMessage(WM_COMMAND, command, 0);
            return TRUE;
        }
        // Neither key ends the dialog (Enter acts only through its accelerator).
        if (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN) return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CCorvaneDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word of wParam is the command id; the high word (accelerator or control
    // notification) is ignored.
    const UINT id = static_cast<UINT>(wParam & 0xFFFF);
    DebugTrace(CString::Formatted(u"BTN CLICK : %d", id));
    switch (id) {
        case ID_BTN_CLOSE:
        // Both close routes go through WM_CLOSE, so the dialog's close handling runs for each.
        case ID_ACCEL_EXIT: SendMessage(WM_CLOSE); return TRUE;
        case ID_BTN_MIN:
            VideoPause();   // nothing plays unseen
            ShowWindow(SW_MINIMIZE);
            return TRUE;
        case ID_BTN_MAX: ToggleMaximize(); return TRUE;
        case ID_BTN_FILE: TogglePopup(u"File", Button(ID_BTN_FILE)); return TRUE;
        case ID_BTN_SETTING: TogglePopup(u"Setting", Button(ID_BTN_SETTING)); return TRUE;
        case ID_BTN_FILE_LIST: TogglePopup(u"FileList", Button(ID_BTN_FILE_LIST)); return TRUE;

        // Accelerators resend themselves as the matching menu or list command, which then reaches
        // OnMenuCommand through the range checks below.
        case ID_ACCEL_OPEN: SendMessage(WM_COMMAND, ID_BTN_FILE_OPEN); return TRUE;
        case ID_ACCEL_SAVE_AS: SendMessage(WM_COMMAND, ID_BTN_FILE_OTHER_SAVE); return TRUE;
        case ID_ACCEL_DELETE: SendMessage(WM_COMMAND, ID_LIST_CONTEXT_DELETE); return TRUE;
        case ID_ACCEL_LIST_UP: SendMessage(WM_COMMAND, ID_LIST_UP); return TRUE;
        case ID_ACCEL_LIST_DOWN: SendMessage(WM_COMMAND, ID_LIST_DOWN); return TRUE;
        case ID_ACCEL_PLAY_PAUSE:
            // A pending seek is finished before the state is read, and the state then picks the
            // opposite command: pause while playing, play otherwise.
            FinishReleasedSeek();
            SendMessage(WM_COMMAND, m_video.GetState() == STATE_PLAY ? ID_BTN_PAUSE : ID_BTN_PLAY);
            m_wndMain.ShowFullScreenControls(FALSE);
            return TRUE;
        case ID_ACCEL_PLAY_ITEM: SendMessage(WM_COMMAND, ID_LIST_CONTEXT_PLAY); return TRUE;
        case ID_ACCEL_FULLSCR: SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLSCR); return TRUE;
        case ID_ACCEL_FULLWND: SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLWIN); return TRUE;
        case ID_ACCEL_HELP: SendMessage(WM_COMMAND, ID_HELP_NO_ACTION); return TRUE;

        default: break;
    }
    // The ranges are tried after the switch; an id in none of them goes to CDialog::OnCommand.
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
    // Any menu command first closes the open popups, whether or not it goes on to act.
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
        case ID_LIST_CONTEXT_PLAY:
            m_list.PlaySelected();
            m_list.SetFocus();
            break;
        case ID_BOX_CONTEXT_PLAY:
            // With the hint shown there is no list to act on, so the video box's context commands
            // do nothing.
            if (m_list.IsHintShown()) break;
            m_wndMain.HideControlBox();
            // Only a paused recording resumes; any other state is sent to pause.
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
            // The expanded view is left first and the mode set to 0, so ToggleMaximize then
            // maximizes: mode 2 becomes 0, then 1.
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
                // The zoom steps along 0.5, 1.0, 1.5, 2.0. From 1.0, Big gives 1.5; from 2.0 it
                // gives 2.0 again and no call is made; a size off the ladder goes to 2.0 on Big
                // and 0.5 on Small.
                const float next = id == ID_BOX_CONTEXT_BIG ? (z == 0.5f ? 1.0f : z == 1.0f ? 1.5f : 2.0f)
                                                            : (z == 2.0f ? 1.5f : z == 1.5f ? 1.0f : 0.5f);
                if (next != z) m_video.SetVideoViewSize(next);
            }
            break;
        case ID_BOX_SETTING_PLAY:
            // single is the view before the toggle: the item's tick and the stored "playtype"
            // already show the new view, so a single view becomes "dual" and is ticked.
            if (m_bDualAvailable && !m_bDualItemDisabled) {
                const BOOL single = m_bSingleView;
                if (CTDropBox* setting = Popup(u"Setting")) setting->SetItemCheck(ID_BOX_SETTING_PLAY, single ? 1 : 0);
                SetInstallValue(u"playtype", single ? CString(u"dual") : CString(u"single"));
                SaveConfig();
                m_bSingleView = !single;
                if (IsVideoOpened()) {
                    // Reopened as it now plays: the recording playing, not the one selected.
                    const CString playing = m_list.GetPlayingName();
                    // The playing name is read before VideoSTOP and marked again after it, so
                    // VideoPlay opens that same recording in the new view.
                    VideoSTOP();
                    m_list.MarkPlaying(playing);
                    VideoPlay(FALSE);
                } else {
                    m_wndSub.Invalidate();   // the hint of the single view comes or goes
                    UpdateStateTexts();
                }
            }
            break;
        case ID_BOX_SETTING_MIRROR_REAR:
        case ID_BOX_SETTING_MIRROR_SIDE: {
            // The reference picks the flag to flip, and the command id doubles as the menu item
            // whose tick follows it.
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
                // Indexed by id - SCRSIZE_00, so the five ids must be consecutive; SCRSIZE_00 and
                // SCRSIZE_02 both give 1.0, SCRSIZE_03 gives 1.5.
                static constexpr float zoom[] = {1.0f, 0.5f, 1.0f, 1.5f, 2.0f};
                m_video.SetVideoViewSize(zoom[id - SCRSIZE_00]);
            }
            break;
        case ID_BOX_SCRSETTING_INIT:
            // Brightness and speed are reset only while something is open; when stopped the
            // command does nothing.
            if (m_video.GetState() != STATE_STOP) {
                m_video.SetBrightness(50);
                m_video.SetVideoSpeed(1.0f);
            }
            break;
        case ID_LIST_UP: m_list.SelectPrev(); break;
        case ID_LIST_DOWN: m_list.SelectNext(); break;
        case ID_BOX_UNIT_KMH: SetSpeedUnit(0); break;
        case ID_BOX_UNIT_MPH: SetSpeedUnit(1); break;
        case ID_LIST_CONTEXT_DELETE:
            DeleteFocusedItem();
            m_list.SetFocus();
            break;
        default:
            if (IsCategoryTab(id)) OnCategory(id);
            break;
    }
}

// unit 0 is km/h and 1 is mph; both items are set so only the chosen one is ticked, and the unit
// is saved to the config as text.
void CCorvaneDlg::SetSpeedUnit(int unit) {
    m_nSpeedUnit = unit;
    if (CTDropBox* box = Popup(u"Unit")) {
        box->SetItemCheck(ID_BOX_UNIT_KMH, unit == 0 ? 1 : 0);
        box->SetItemCheck(ID_BOX_UNIT_MPH, unit == 1 ? 1 : 0);
    }
    SetSpeedUnitPicture();
    ShowSpeedInUnit();   // also while paused, when no tick comes to redraw it
    SetInstallValue(u"unit", unit == 1 ? CString(u"mph") : CString(u"km/h"));
    SaveConfig();
}

void CCorvaneDlg::ToggleMaximize() {
    CRButton* max = Button(ID_BTN_MAX);
    // View mode 0 maximizes and becomes 1; any other mode restores and becomes 0. The button's
    // images swap with it.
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
    // While the CORVANE_TEST variable is set, to any value, the page is checked but not opened.
    if (!std::getenv("CORVANE_TEST")) QDesktopServices::openUrl(url);
}

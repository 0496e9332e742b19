/*
 * Builds the update dialog's group frames, labels, version text and two push buttons in dialog
 * units, and handles the one button the base dialog does not know. The update button's WM_COMMAND,
 * as sent by CPushButton::Click, reaches OnCommand, which shows a fixed message box. Every other
 * command goes to CDialog.
 */
#include "viewer/dialogs/UpdateDlg.h"

#include "common/config/Config.h"
#include "common/version/Version.h"
#include "platform/win/MessageBox.h"
#include "viewer/ids/ViewerIds.h"

using viewerdlg::DuRect;

namespace {

// Uses a fixed 12-pixel height with the configured face and character set. It is called once per
// font, so each member owns its own object.
std::unique_ptr<CFont> MakeFont() {
    auto font = std::make_unique<CFont>();
    font->CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, static_cast<BYTE>(GetFontValue(u"DEFAULT_UI_CHARSET")),
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_MODERN,
                     GetFontFaceName());
    return font;
}

}  // namespace

CUpdateDlg::CUpdateDlg() : CDialog(IDD_UPDATE_DIALOG) {
    SetCreateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, DuRect(0, 0, 269, 118));
}

CUpdateDlg::~CUpdateDlg() { DestroyWindow(); }

BOOL CUpdateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_textFont = MakeFont();
    m_versionFont = MakeFont();
    // The frames first, so that the texts lie on top of them.
    m_group1.Create(CString(), WS_VISIBLE, DuRect(16, 9, 240, 39), this, 0xFFFF);
    m_group2.Create(CString(), WS_VISIBLE, DuRect(16, 52, 239, 40), this, 0xFFFF);
    m_editVersionLabel.Create(GetLangText(u"IDS_STRING_K_066"), SS_LEFT | WS_VISIBLE, DuRect(30, 27, 76, 16), this,
                              IDC_UPDATE_VERSION_LABEL);
    m_editLatestLabel.Create(GetLangText(u"IDS_STRING_K_067"), SS_LEFT | WS_VISIBLE, DuRect(30, 70, 76, 16), this,
                             IDC_UPDATE_LATEST_LABEL);
    m_editVersion.Create(g_strAppVersion, SS_RIGHT | WS_VISIBLE, DuRect(179, 27, 63, 16), this, IDC_UPDATE_VERSION);
    m_btnUpdate.Create(GetLangText(u"IDS_STRING_K_068"), WS_VISIBLE, DuRect(156, 62, 89, 25), this, IDC_UPDATE_BUTTON);
    m_btnOk.Create(GetLangText(u"IDS_STRING_K_069"), WS_VISIBLE, DuRect(195, 95, 50, 14), this, IDOK);
    SetWindowText(GetLangText(u"IDS_STRING_K_068"));
    for (CWnd* w : {static_cast<CWnd*>(&m_editVersionLabel), static_cast<CWnd*>(&m_editLatestLabel),
                    static_cast<CWnd*>(&m_btnUpdate), static_cast<CWnd*>(&m_btnOk)})
        w->SetFont(m_textFont.get());
    m_editVersion.SetFont(m_versionFont.get());
    viewerdlg::CenterOnScreen(this);
    return TRUE;
}

BOOL CUpdateDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only a zero notification code counts, which is what CPushButton::Click sends.
    if (LOWORD(wParam) == IDC_UPDATE_BUTTON && HIWORD(wParam) == 0) {
        OnUpdateButton();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CUpdateDlg::OnUpdateButton() { MessageBox(GetSafeHwnd(), u"작업 중.", u"알림", MB_OK); }

HBRUSH CUpdateDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetBkColor(RGB(255, 255, 255));
    // Only the version text gets kVersionColor; every control gets the white brush.
    if (wnd == &m_editVersion) dc->SetTextColor(kVersionColor);
    return &m_whiteBrush;
}

#include "viewer/dialogs/H265AlertDlg.h"

#include "common/config/Config.h"
#include "viewer/ids/ViewerIds.h"

using viewerdlg::DuRect;

// Lays out the H.265 notice in dialog units and, on OK, turns a ticked check box into
// m_bDoNotShowAgain before ending the dialog.
CH265AlertDlg::CH265AlertDlg() : CDialog(IDD_H265ALERT_DIALOG) {
    SetCreateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, DuRect(0, 0, 310, 85));
}

CH265AlertDlg::~CH265AlertDlg() { DestroyWindow(); }

BOOL CH265AlertDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(GetLangText(u"IDS_STRING_K_327"));
    m_text.Create(GetLangText(u"IDS_STRING_K_339"), SS_LEFT | WS_VISIBLE, DuRect(7, 7, 296, 41), this,
                  IDC_H265ALERT_TEXT);
    m_check.Create(GetLangText(u"IDS_STRING_K_340"), WS_VISIBLE, DuRect(7, 53, 296, 10), this, IDC_H265ALERT_CHECK);
    m_btnOk.Create(GetLangText(u"IDS_STRING_K_069"), WS_VISIBLE, DuRect(253, 64, 50, 14), this, IDOK);
    viewerdlg::CenterOnScreen(this);
    return TRUE;
}

void CH265AlertDlg::OnOK() {
    // The flag is only ever set here, never cleared, so an unticked OK leaves its earlier value.
    if (m_check.GetCheck()) m_bDoNotShowAgain = TRUE;
    EndDialog(IDOK);
}

#pragma once
// CH265AlertDlg: the notice shown before two H.265 recordings play side by side, with a check
// box to never show it again. The caller reads the flag after the dialog ended.

#include "platform/win/CDialog.h"
#include "platform/win/CStatic.h"
#include "viewer/dialogs/DialogControls.h"

inline constexpr UINT IDC_H265ALERT_CHECK = 1022;
inline constexpr UINT IDC_H265ALERT_TEXT = 1023;

class CH265AlertDlg : public CDialog {
public:
    CH265AlertDlg();
    ~CH265AlertDlg() override;

    // Set when the user ticked the check box and confirmed with OK.
    BOOL m_bDoNotShowAgain = FALSE;

    CCheckBox& CheckBox() { return m_check; }
    CStatic& Text() { return m_text; }
    CPushButton& OkButton() { return m_btnOk; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CStatic m_text;
    CCheckBox m_check;
    CPushButton m_btnOk;
};

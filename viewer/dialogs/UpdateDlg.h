#pragma once
// CUpdateDlg: the viewer's version and a button labelled for updating. Nothing in the viewer
// shows it (the launcher does the updating); the main dialog owns one.

#include "platform/win/CDialog.h"
#include "platform/win/CStatic.h"
#include "viewer/dialogs/DialogControls.h"

#include <memory>

inline constexpr UINT IDC_UPDATE_VERSION_LABEL = 1004;
inline constexpr UINT IDC_UPDATE_LATEST_LABEL = 1005;
inline constexpr UINT IDC_UPDATE_VERSION = 1006;
inline constexpr UINT IDC_UPDATE_BUTTON = 1007;

class CUpdateDlg : public CDialog {
public:
    static constexpr COLORREF kVersionColor = RGB(255, 153, 0);

    CUpdateDlg();
    ~CUpdateDlg() override;

    CStatic& VersionLabel() { return m_editVersionLabel; }
    CStatic& LatestLabel() { return m_editLatestLabel; }
    CStatic& Version() { return m_editVersion; }
    CPushButton& UpdateButton() { return m_btnUpdate; }
    CPushButton& OkButton() { return m_btnOk; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    void OnUpdateButton();

    CGroupBox m_group1;
    CGroupBox m_group2;
    CStatic m_editVersionLabel;
    CStatic m_editLatestLabel;
    CStatic m_editVersion;
    CPushButton m_btnUpdate;
    CPushButton m_btnOk;
    std::unique_ptr<CFont> m_textFont;
    std::unique_ptr<CFont> m_versionFont;
    CBrush m_whiteBrush{RGB(255, 255, 255)};
};

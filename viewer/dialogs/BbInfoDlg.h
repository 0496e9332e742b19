#pragma once
// CBbInfoDlg: what the viewer knows about the camera whose card is inserted, one row per
// item (label left, value right) with thin lines between the rows. Reads a snapshot of the
// camera description and card size when it opens; changes nothing.

#include "controls/skin/DPIWnd.h"
#include "platform/win/CDialog.h"
#include "platform/win/CStatic.h"
#include "viewer/dialogs/CameraInfo.h"
#include "viewer/dialogs/DialogControls.h"

#include <array>
#include <memory>

// Control ids of the dialog.
inline constexpr UINT IDC_BBINFO_LABEL_MODEL = 1009;
inline constexpr UINT IDC_BBINFO_LABEL_FIRMWARE = 1010;
inline constexpr UINT IDC_BBINFO_LABEL_MEMORY = 1012;
inline constexpr UINT IDC_BBINFO_LABEL_SAFETYDB = 1013;
inline constexpr UINT IDC_BBINFO_LABEL_MICOM = 1014;
inline constexpr UINT IDC_BBINFO_LABEL_LOCALID = 1015;
inline constexpr UINT IDC_BBINFO_VALUE_MODEL = 1017;
inline constexpr UINT IDC_BBINFO_VALUE_FIRMWARE = 1018;
inline constexpr UINT IDC_BBINFO_VALUE_MEMORY = 1019;
inline constexpr UINT IDC_BBINFO_VALUE_SAFETYDB = 1020;
inline constexpr UINT IDC_BBINFO_VALUE_MICOM = 1021;
inline constexpr UINT IDC_BBINFO_VALUE_LOCALID = 1022;

// The program's own string-table text of the region row.
inline constexpr UINT IDS_LOCAL_ID = 291;
CString LoadViewerString(UINT id);

class CBbInfoDlg : public CDialog, public CDPIWnd {
public:
    static constexpr int kRows = 6;
    static constexpr COLORREF kValueColor = RGB(255, 153, 0);
    static constexpr COLORREF kLineColor = RGB(163, 181, 198);

    CBbInfoDlg();
    ~CBbInfoDlg() override;

    int GetPlacedRows() const { return m_nRows; }
    // Row r (0..5) of the table: its label and value controls.
    CStatic& Label(int row) { return m_labels[static_cast<std::size_t>(row)]; }
    CStatic& Value(int row) { return m_values[static_cast<std::size_t>(row)]; }
    CPushButton& OkButton() { return m_btnOk; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    void PlaceRow(int row, int labelWidth, int valueX, int valueWidth);

    std::array<CStatic, kRows> m_labels;
    std::array<CStatic, kRows> m_values;
    CPushButton m_btnOk;
    std::unique_ptr<CFont> m_labelFont;
    std::unique_ptr<CFont> m_valueFont;
    CBrush m_whiteBrush{RGB(255, 255, 255)};
    int m_nRows = 0;
    int m_nRowPitch = 33;
    int m_nMargin = 10;
    int m_nFirstLine = 46;
};

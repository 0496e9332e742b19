/*
 * Builds the camera information dialog. OnInitDialog creates six label/value rows of static
 * controls and the OK button, and fills the values from one ReadCameraInfo snapshot. PlaceRow then
 * stacks only the rows that have something to show, counting them in m_nRows. OnPaint draws
 * separator lines from that same count, and OnCtlColor gives every control a white background with
 * the values in kValueColor. Positions are kept in 96-dpi units and turned into pixels through
 * g_DPIScale when they are used.
 */
#include "viewer/dialogs/BbInfoDlg.h"

#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "viewer/ids/ViewerIds.h"

namespace {

// Indexed by row in the same order as the labels array in OnInitDialog, so row r's label and value
// keep matching ids.
constexpr UINT kLabelIds[CBbInfoDlg::kRows] = {IDC_BBINFO_LABEL_MODEL,    IDC_BBINFO_LABEL_FIRMWARE,
                                               IDC_BBINFO_LABEL_MEMORY,   IDC_BBINFO_LABEL_SAFETYDB,
                                               IDC_BBINFO_LABEL_MICOM,    IDC_BBINFO_LABEL_LOCALID};
constexpr UINT kValueIds[CBbInfoDlg::kRows] = {IDC_BBINFO_VALUE_MODEL,    IDC_BBINFO_VALUE_FIRMWARE,
                                               IDC_BBINFO_VALUE_MEMORY,   IDC_BBINFO_VALUE_SAFETYDB,
                                               IDC_BBINFO_VALUE_MICOM,    IDC_BBINFO_VALUE_LOCALID};

// Turns a 96-dpi length into pixels for the current scale.
int S(int v) { return g_DPIScale.Scale(v); }

std::unique_ptr<CFont> MakeFont(int height, int weight, const CString& face) {
    auto font = std::make_unique<CFont>();
    // The character set comes from the font configuration rather than a fixed value.
    font->CreateFont(height, 0, 0, 0, weight, 0, 0, 0, static_cast<BYTE>(GetFontValue(u"DEFAULT_UI_CHARSET")),
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_MODERN, face);
    return font;
}

}  // namespace

// Only IDS_LOCAL_ID has a text here; any other id gives an empty string.
CString LoadViewerString(UINT id) {
    switch (id) {
    case IDS_LOCAL_ID: return u"Local ID";
    default: return {};
    }
}

CBbInfoDlg::CBbInfoDlg() : CDialog(IDD_BBINFO_DIALOG) {
    Attach(this);
    SetCreateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, CRect(0, 0, 446, 285));
}

CBbInfoDlg::~CBbInfoDlg() { DestroyWindow(); }

BOOL CBbInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Reset so that placement starts again from the first line each time the dialog is
    // initialised.
    m_nRows = 0;
    CDPIWnd::SetWindowPos(HWND_TOP, 0, 0, 446, 285, SWP_NOMOVE | SWP_NOZORDER);
    viewerdlg::CenterOnScreen(this);

    m_labelFont = MakeFont(GetFontValue(u"TEXTSIZE_BBINFO_1"), FW_NORMAL, GetFontFaceName());
    m_valueFont = MakeFont(GetFontValue(u"TEXTSIZE_BBINFO_3"), FW_BOLD, u"tahoma");

    SetWindowText(GetLangText(u"IDS_STRING_K_070"));
    const CString labels[kRows] = {GetLangText(u"IDS_STRING_K_071"), GetLangText(u"IDS_STRING_K_073"),
                                   GetLangText(u"IDS_STRING_K_074"), GetLangText(u"IDS_STRING_K_075"),
                                   GetLangText(u"IDS_STRING_K_090"), LoadViewerString(IDS_LOCAL_ID)};
    // Controls start at 0 x 0 and are placed below; 1016 and 1023 are never used.
    for (int r = 0; r < kRows; ++r) {
        auto& label = m_labels[static_cast<std::size_t>(r)];
        auto& value = m_values[static_cast<std::size_t>(r)];
        label.Create(labels[r], SS_LEFT | WS_VISIBLE, CRect(0, 0, 0, 0), this, kLabelIds[r]);
        label.SetFont(m_labelFont.get());
        value.Create(CString(), SS_RIGHT | WS_VISIBLE, CRect(0, 0, 0, 0), this, kValueIds[r]);
        value.SetFont(m_valueFont.get());
    }
    CRect client;
    GetClientRect(&client);
    m_btnOk.Create(GetLangText(u"IDS_STRING_K_069"), WS_VISIBLE, CRect(0, 0, S(75), S(23)), this, IDOK);

    // One snapshot serves the whole dialog. Without a camera description only the first three
    // labels are placed and every value is hidden.
    const CameraInfo info = ReadCameraInfo();
    bool dbRow = false;
    if (info.hasDescription) {
        Value(0).SetWindowText(info.ModelName());
        Value(1).SetWindowText(info.FirmwareVersion());
        Value(2).SetWindowText(CString::Formatted(u"%0.2f GB", static_cast<double>(info.cardSizeGB)));
        const auto db = info.SafetyDbVersion();
        // All four bytes zero means no safety database, and row 3 is then neither filled nor
        // placed. The bytes print last to first, so {4,3,2,1} shows as 01.02.03.04.
        if (db[0] || db[1] || db[2] || db[3]) {
            dbRow = true;
            Value(3).SetWindowText(CString::Formatted(u"%02d.%02d.%02d.%02d", db[3], db[2], db[1], db[0]));
        }
        const CString micom = info.MicomVersion();
        if (!micom.IsEmpty()) Value(4).SetWindowText(micom);
        else Label(4).SetWindowText(CString());
        Value(5).SetWindowText(CString::Formatted(u"%d", info.RegionCode()));
    } else {
        for (auto& value : m_values) value.ShowWindow(SW_HIDE);
    }

    // PlaceRow works in 96-dpi units, so the client width is converted back. Every value column
    // ends 15 units from the right edge (row 0 spans w-215 to w-15), matching the labels' 15-unit
    // left margin.
    const int w = g_DPIScale.Unscale(client.Width());
    PlaceRow(0, 200, w - 215, 200);
    PlaceRow(1, 200, w - 115, 100);
    PlaceRow(2, 280, w - 115, 100);
    if (info.hasDescription) {
        // Skipped rows leave no gap: with no database and no micom version, row 5 takes the fourth
        // line.
        if (dbRow) PlaceRow(3, 260, w - 115, 100);
        if (!Label(4).GetWindowText().IsEmpty()) PlaceRow(4, 200, w - 115, 100);
        PlaceRow(5, 200, w - 115, 100);
    }

    CRect ok;
    m_btnOk.GetWindowRect(&ok);
    // Moves the button to the bottom-right corner, keeping the size it was created with.
    m_btnOk.MoveWindow(client.Width() - S(85), client.Height() - S(35), ok.Width(), ok.Height());
    return TRUE;
}

// Places a row at the next free line; every number is in 96-dpi units.
void CBbInfoDlg::PlaceRow(int row, int labelWidth, int valueX, int valueWidth) {
    // Rows are placed by count, not by index. The nth placed row sits 20 units above line n, so
    // the first is at 46 - 20 = 26 and the second at 59.
    const int y = m_nFirstLine + m_nRowPitch * m_nRows - 20;
    Label(row).MoveWindow(S(15), S(y), S(labelWidth), S(15));
    Value(row).MoveWindow(S(valueX), S(y), S(valueWidth), S(15));
    ++m_nRows;
}

void CBbInfoDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, kLineColor);
    CPen* old = dc.SelectObject(&pen);
    // Draws one line fewer than the number of placed rows, so lines only separate rows. With four
    // rows there are lines at 46, 79 and 112 units.
    for (int i = 0; i <= m_nRows - 2; ++i) {
        const int y = S(m_nFirstLine + m_nRowPitch * i);
        dc.MoveTo(S(m_nMargin), y);
        dc.LineTo(client.Width() - S(m_nMargin), y);
    }
    dc.SelectObject(old);
}

HBRUSH CBbInfoDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetBkColor(RGB(255, 255, 255));
    if (wnd)
        for (UINT id : kValueIds)
            if (static_cast<UINT>(wnd->GetDlgCtrlID()) == id) dc->SetTextColor(kValueColor);
    // Every static child, values included, is drawn transparent on the dialog's white brush.
    return &m_whiteBrush;
}

// The main dialog's skinned buttons, its pop-up menus and the language switch.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/PopupPlacement.h"
#include "viewer/card/CardState.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/ControlStyles.h"
#include "viewer/main/PlayerRules.h"

#include <algorithm>
#include <iterator>


using namespace corvane::viewer::skin;

// The map owns the buttons, so the pointer stays valid until that id's entry is replaced or
// removed; it is null for an id never created.
CRButton* CCorvaneDlg::Button(UINT id) {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second.get();
}

// The same as Button for pop-ups, looked up by name; null for a name never created.
CTDropBox* CCorvaneDlg::Popup(const CString& name) {
    const auto it = m_popups.find(name);
    return it == m_popups.end() ? nullptr : it->second.get();
}

// Creates every skinned button at positions measured from the current client size; ArrangeControls
// moves them later. Each button takes m_background's DC, so the background must be composed first.
// Creating a button again replaces and destroys the previous one with that id.
void CCorvaneDlg::CreateBtns() {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    const int H = client.Height();
    CDC* bg = m_background.GetDC();
    auto make = [&](UINT id, const CRect& rc) -> CRButton& {
        auto& b = m_buttons[id];
        b = std::make_unique<CRButton>();
        b->CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, this, id);
        return *b;
    };
    // The normal picture's suffix varies by button; the over and press suffixes are fixed. A null
    // dis gives an empty name.
    auto pictures = [&](UINT id, const CRect& rc, const CString& base, const char16_t* n, const char16_t* dis) {
        CRButton& b = make(id, rc);
        b.SetImages(base + n, base + u"_over.png", base + u"_press.png", bg, dis ? base + dis : CString());
        return &b;
    };
    pictures(ID_BTN_CLOSE, CRect(W - 45, 0, W - 16, 26), u"btn_close", u"_nor.png", nullptr);
    pictures(ID_BTN_MAX, CRect(W - 74, 0, W - 45, 26), u"btn_full", u"_nor.png", nullptr);
    pictures(ID_BTN_MIN, CRect(W - 103, 0, W - 74, 26), u"btn_minimum", u"_nor.png", nullptr);
    pictures(ID_BTN_PRE, CRect(90, H - 201, 150, H - 141), u"btn_pre", u"_normal.png", u"_dim.png");
    pictures(ID_BTN_SEC, CRect(161, H - 201, 221, H - 141), u"btn_sec1", u"_normal.png", u"_dim.png");
    pictures(ID_BTN_PLAY, CRect(232, H - 214, 318, H - 128), u"btn_play", u"_normal.png", u"_dim.png");
    // Pause shares the play button's rectangle and starts hidden.
    pictures(ID_BTN_PAUSE, CRect(232, H - 214, 318, H - 128), u"btn_pause", u"_normal.png", u"_dim.png")
        ->ShowWindow(SW_HIDE);
    pictures(ID_BTN_STOP, CRect(329, H - 214, 415, H - 128), u"btn_stop", u"_normal.png", u"_dim.png");
    pictures(ID_BTN_SEC2, CRect(426, H - 201, 486, H - 141), u"btn_sec2", u"_normal.png", u"_dim.png");
    pictures(ID_BTN_NEXT, CRect(497, H - 201, 557, H - 141), u"btn_next", u"_normal.png", u"_dim.png");
    pictures(ID_BTN_FOLUP, CRect(W - 317, 77, W - 290, 104), u"btn_folding_up", u"_nor.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_058"));
    pictures(ID_BTN_FOLDN, CRect(W - 317, 355, W - 290, 382), u"btn_folding_down", u"_nor.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_064"));
    {
        // The empty-map picture starts hidden at the origin; ArrangeControls shifts it with the
        // right edge.
        CRButton& noMap = make(ID_BTN_MAP_EMPTY, CRect(0, 0, 320, 240));
        noMap.SetImages(u"map_empty.png", u"map_empty.png", u"map_empty.png", bg);
        noMap.ShowWindow(SW_HIDE);
    }
    pictures(ID_BTN_CHANGE, CRect(W - 356, 77, W - 329, 104), u"btn_change", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_325"));
    pictures(ID_BTN_EXPAND, CRect(W - 386, 77, W - 359, 104), u"btn_expand", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_051"));
    const int B = m_rcMainVideo.bottom;
    // The three night-vision buttons share one rectangle. Their picture stems are numbered 0 to 2
    // by offset from the first id, which needs consecutive ids. All start disabled, and only the
    // first is visible.
    for (UINT id : {ID_BTN_NIGHTVISION_1, ID_BTN_NIGHTVISION_2, ID_BTN_NIGHTVISION_OFF}) {
        const CString base = CString::Formatted(u"btn_nightvision%d", int(id - ID_BTN_NIGHTVISION_1));
        CRButton& b = make(id, CRect(495, B + 12, 531, B + 36));
        b.SetImages(base + u"_normal.png", base + u"_over.png", base + u"_press.png", bg, u"btn_nightvision_dis.png");
        b.SetTooltipText(GetLangText(u"IDS_STRING_K_321"));
        b.EnableWindow(FALSE);
        if (id != ID_BTN_NIGHTVISION_1) b.ShowWindow(SW_HIDE);
    }
    {
        CRButton& connect = make(ID_BTN_VIDEO_CONNECT, CRect(459, H - 230, 495, H - 206));
        connect.SetImages(u"btn_connect_off_normal.png", u"btn_connect_over.png", u"btn_connect_press.png", bg,
                          u"btn_connect_dis.png");
        // Checked, the connect button shows the "on" picture; its check follows m_bContinuousPlay.
        connect.SetCheckedImage(u"btn_connect_on_normal.png");
        connect.SetTooltipText(GetLangText(u"IDS_STRING_K_081"));
        connect.SetCheck(m_bContinuousPlay);
    }
    pictures(ID_BTN_SIZE, CRect(531, H - 230, 567, H - 206), u"btn_size", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_053"));
    // Size starts disabled, and video setting starts disabled and hidden; EnablePlayerControls
    // keeps both disabled.
    Button(ID_BTN_SIZE)->EnableWindow(FALSE);
    pictures(ID_BTN_VIDEO_SETTING, CRect(495, H - 230, 531, H - 206), u"btn_setting", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_054"));
    Button(ID_BTN_VIDEO_SETTING)->EnableWindow(FALSE);
    Button(ID_BTN_VIDEO_SETTING)->ShowWindow(SW_HIDE);
    {
        CRButton* volume = pictures(ID_BTN_VOLUME, CRect(603, H - 230, 639, H - 206), u"btn_volume", u"_normal.png", u"_dis.png");
        volume->SetTooltipText(GetLangText(u"IDS_STRING_K_057"));
        volume->SetIcons(u"ic_volume_mute.png", u"ic_volume_01.png", u"ic_volume_02.png", u"ic_volume_03.png",
                         u"ic_volume_04.png", u"ic_volume_05.png", u"ic_volume_dis.png", 18, 4);
        volume->SetIcon(3);
    }
    {
        // The speed unit shown beside the digits; the Unit menu changes it.
        make(ID_BTN_SPEED_UNIT, CRect(104, H - 74, 143, H - 57));
        SetSpeedUnitPicture();
        // The brand mark at the top left, sized by its picture.
        RECT mark{};
        // The brand button takes its picture's size. Without a painter the size stays zero, and
        // the button is created empty.
        if (CSkinPainter* painter = EnsureSkinPainter()) painter->GetImageSize(u"bi_zelta.png", &mark);
        CRButton& zelta = make(ID_BTN_ZELTA, CRect(10, 6, 10 + mark.right, 6 + mark.bottom));
        zelta.SetImages(u"bi_zelta.png", u"bi_zelta_over.png", u"bi_zelta_press.png", bg);
        DeleteSkinPainter();
    }
    // The play type chosen last time comes back; only "single" plays one view.
    m_bSingleView = GetInstallValue(u"playtype") == u"single" ? TRUE : FALSE;
    pictures(ID_BTN_SAVE, CRect(567, H - 230, 603, H - 206), u"btn_save", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_055"));

    // Menu bar: plates sized to their texts.
    for (UINT id : {ID_BTN_FILE, ID_BTN_SETTING, ID_BTN_FILE_LIST}) {
        CRButton& b = make(id, CRect(0, 0, 0, 0));
        b.SetMouseActivate(FALSE);
    }
    PlaceMenuButtons();

    // Channel tabs above the playlist, and the list's column headers below them.
    struct ListButton {
        UINT id;
        const char16_t* key;
        CRect rc;
        const char16_t* base;   // picture name stem
    };
    auto makeListButton = [&](const ListButton& spec, const TEXTSTYLE& style) -> CRButton& {
        CRButton& b = make(spec.id, spec.rc);
        const CString base(spec.base);
        b.SetNinePatchImages(base + u"_normal.9.png", base + u"_over.9.png", base + u"_press.9.png", bg, &style,
                             base + u"_dis.9.png");
        return b;
    };
    // Three 107-pixel tabs side by side from W - 323; each also gets a picture for its checked
    // state.
    const ListButton tabs[] = {
        {ID_BTN_LIST_ALLFILE, u"IDS_STRING_K_307", CRect(W - 323, 423, W - 216, 450), u"list_menu01"},
        {ID_BTN_LIST_FRONTFILE, u"IDS_STRING_K_315", CRect(W - 214, 423, W - 107, 450), u"list_menu02"},
        {ID_BTN_LIST_REARFILE, u"IDS_STRING_K_316", CRect(W - 105, 423, W + 2, 450), u"list_menu02"},
    };
    for (const ListButton& t : tabs) {
        const TEXTSTYLE style = ListStyle(GetLangText(t.key));
        makeListButton(t, style).SetCheckedNinePatchImage(CString(t.base) + u"_selected.9.png");
    }
    // The size header is 98 pixels wide at the right, and the name header fills the rest of the
    // list width.
    const ListButton headers[] = {
        {ID_BTN_LIST_SIZE_HEADER, u"IDS_STRING_K_103", CRect(W - 99, 450, W - 1, 470), u"list_sub_menu02"},
        {ID_BTN_LIST_NAME_HEADER, u"IDS_STRING_K_102", CRect(W - 323, 450, W - 99, 470), u"list_sub_menu01"},
    };
    for (const ListButton& h : headers) {
        TEXTSTYLE style = ListStyle(GetLangText(h.key));
        style.pressColor = RGB(163, 182, 203);
        makeListButton(h, style);
    }
    // Checks the tab stored in m_nChannelTab.
    ShowChannelTab(m_nChannelTab);
}

void CCorvaneDlg::SetSpeedUnitPicture() {
    CRButton* unit = Button(ID_BTN_SPEED_UNIT);
    if (!unit) return;
    // Unit 1 is mph, the same test the Unit menu uses for its tick. The one picture serves as
    // normal, over and press.
    const CString base = m_nSpeedUnit == 1 ? CString(u"speed_mile") : CString(u"speed_km");
    unit->SetImages(base + u".png", base + u".png", base + u".png", m_background.GetDC(), base + u"_dis.png");
    unit->Redraw();
}

void CCorvaneDlg::PlaceMenuButtons() {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    CDC* bg = m_background.GetDC();
    // Returns the width used, or 0 when the button is missing. Setting text, size and pictures
    // every time lets the same call run again after a language change.
    auto place = [&](UINT id, const CString& text, int x, int y, int height, bool list) {
        CRButton* b = Button(id);
        if (!b) return 0;
        const int width = MenuButtonWidth(text);
        const TEXTSTYLE style = list ? ListStyle(text) : MenuStyle(text);
        b->SetText(text);
        b->CWnd::MoveWindow(x, y, width, height);
        b->SetNinePatchImages(u"btn_menu_nor.png", u"btn_menu_over.png", u"btn_menu_press.png", bg, &style,
                              u"btn_menu_dis.png");
        b->Redraw();
        return width;
    };
    const int fileX = GetMenuValue(u"PO_BTN_FILE_X");
    const int fileWidth = place(ID_BTN_FILE, GetLangText(u"IDS_STRING_K_001"), fileX, GetMenuValue(u"PO_BTN_FILE_Y"),
                                GetMenuValue(u"SIZE_BTN_FILE_HEIGHT"), false);
    // Setting follows File's measured width: with fileX 10, width 60 and offset 4, it starts at
    // 74.
    place(ID_BTN_SETTING, GetLangText(u"IDS_STRING_K_003"), fileX + fileWidth + GetMenuValue(u"PO_BTN_SETTING_X"),
          GetMenuValue(u"PO_BTN_SETTING_Y"), GetMenuValue(u"SIZE_BTN_SETTING_HEIGHT"), false);
    place(ID_BTN_FILE_LIST, CategoryLabel(m_nCategoryTab), GetMenuValue(u"PO_BTN_FILE_LIST_X") + W - 315, 393,
          GetMenuValue(u"SIZE_BTN_FILE_LIST_HEIGHT"), true);
}

// Creates the named drop boxes and the two panels. Lang and Unit are owned by Setting and opened
// through its items. Creating a box again replaces the previous one with that name.
void CCorvaneDlg::CreateDropBoxs() {
    // A box draws the first background it is given, so each gets its own at once.
    auto make = [&](const CString& name, CWnd* owner, int width, int height,
                    const CString& background = u"bg_rightclick.9.png") -> CTDropBox& {
        auto& box = m_popups[name];
        box = std::make_unique<CTDropBox>();
        box->CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), name,
                               WS_POPUP, 0, 0, width, height, owner, 0);
        box->SetItemImages(background, u"list_bg_press.9.png", u"list_bg_over.9.png");
        return *box;
    };
    // GetMenuHeight takes an item count; File has three items.
    CTDropBox& file = make(u"File", this, GetMenuValue(u"SIZE_BOX_FILE_WIDTH"), GetMenuHeight(3));
    file.AddItem(GetLangText(u"IDS_STRING_K_004"), GetLangText(u"IDS_STRING_K_005"), ID_BTN_FILE_OPEN, nullptr);
    file.AddItem(GetLangText(u"IDS_STRING_K_008"), GetLangText(u"IDS_STRING_K_009"), ID_BTN_FILE_OTHER_SAVE, nullptr);
    file.AddItem(GetLangText(u"IDS_STRING_K_010"), GetLangText(u"IDS_STRING_K_011"), ID_BTN_FILE_CLOSE, nullptr);

    CTDropBox& setting = make(u"Setting", this, GetMenuValue(u"SIZE_BOX_SETTING_WIDTH"), GetMenuHeight(7));
    CTDropBox& lang = make(u"Lang", &setting, GetMenuValue(u"SIZE_BOX_SETTING_LANG_WIDTH"), GetMenuHeight(14));
    CTDropBox& unit = make(u"Unit", &setting, GetMenuValue(u"SIZE_BOX_SETTING_UNIT_WIDTH"), GetMenuHeight(2));
    for (CTDropBox* box : {&setting, &lang, &unit}) {
        box->SetShowChecks(TRUE);
        box->SetCheckImages(u"ic_checkbox_normal.png", u"ic_checkbox_over.png");
    }
    setting.SetShowArrows(TRUE);
    setting.SetArrowImages(u"ic_tri_right_normal.png", u"ic_tri_right_over.png");
    setting.AddItem(GetLangText(u"IDS_STRING_K_015"), CString(), ID_BOX_SETTING_TOOL, nullptr);
    setting.AddItem(GetLangText(u"IDS_STRING_K_016"), CString(), ID_BOX_SETTING_VIEW, nullptr);
    setting.AddItem(GetLangText(u"IDS_STRING_K_017"), CString(), ID_BOX_SETTING_LANG, &lang);
    setting.AddItem(GetLangText(u"IDS_STRING_K_095"), CString(), ID_BOX_SETTING_UNIT, &unit);
    setting.AddItem(GetLangText(u"IDS_STRING_K_104"), CString(), ID_BOX_SETTING_PLAY, nullptr);
    setting.AddItem(GetLangText(u"IDS_STRING_K_320"), CString(), ID_BOX_SETTING_MIRROR_REAR, nullptr);
    setting.AddItem(GetLangText(u"IDS_STRING_K_324"), CString(), ID_BOX_SETTING_MIRROR_SIDE, nullptr);
    for (const LangItem& l : kLanguages) lang.AddItem(GetLangText(l.key), CString(), static_cast<int>(l.id), nullptr);
    unit.AddItem(GetLangText(u"IDS_STRING_K_096"), CString(), ID_BOX_UNIT_KMH, nullptr);
    unit.AddItem(GetLangText(u"IDS_STRING_K_097"), CString(), ID_BOX_UNIT_MPH, nullptr);
    unit.SetItemCheck(m_nSpeedUnit == 1 ? ID_BOX_UNIT_MPH : ID_BOX_UNIT_KMH, 1);

    // The current language's item is ticked; a name matching none ticks English.
    UINT current = ID_BOX_LANG_ENGLISH;
    const CString* names = corvane::viewer::LanguageNames();
    for (int i = 0; i < corvane::viewer::kLanguageCount; ++i)
        if (names[i] == GetLanguageName()) current = kLanguages[i].id;
    lang.SetItemCheck(static_cast<int>(current), 1);

    for (const char16_t* name : {u"ScrSize", u"ScrSize02"}) {
        const bool second = CString(name) == u"ScrSize02";
        // ScrSize02 is larger because it has the extra SCRSIZE_00 item. These sizes match the
        // popup sizes GetPopupPos uses for the two ids.
        CTDropBox& size = make(name, this, second ? 100 : 67, second ? 123 : 102, u"play_setting_bg.9.png");
        size.SetTextColors(RGB(178, 193, 222), RGB(255, 255, 255));
        if (second) size.AddItem(GetLangText(u"IDS_STRING_K_065"), CString(), SCRSIZE_00, nullptr);
        size.AddItem(u"x 0.5", CString(), SCRSIZE_01, nullptr);
        size.AddItem(u"x 1.0", CString(), SCRSIZE_02, nullptr);
        size.AddItem(u"x 1.5", CString(), SCRSIZE_03, nullptr);
        size.AddItem(u"x 2.0", CString(), SCRSIZE_04, nullptr);
    }
    const CString panelClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    // The panel sizes match their entries in GetPopupPos.
    m_briSpd.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, panelClass, u"BriSpd", WS_POPUP, 0, 0, 151, 150, this, 0);
    m_vol.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, panelClass, u"Vol", WS_POPUP, 0, 0, 43, 116, this, 0);

    CTDropBox& list = make(u"FileList", this, GetMenuValue(u"SIZE_BOX_FILE_LIST_WIDTH"),
                           GetMenuValue(u"SIZE_BOX_FILE_LIST_HEIGHT"));
    for (const CategoryItem& c : kCategories) list.AddItem(GetLangText(c.key), CString(), static_cast<int>(c.id), nullptr);
}

// Hides the top-level boxes and both panels; a panel whose window was never created is skipped.
void CCorvaneDlg::HidePopups() {
    for (const char16_t* name : {u"File", u"Setting", u"ScrSize", u"ScrSize02", u"FileList"})
        if (CTDropBox* box = Popup(name)) box->ShowWindow(SW_HIDE);
    for (CWnd* panel : {static_cast<CWnd*>(&m_briSpd), static_cast<CWnd*>(&m_vol)})
        if (panel->GetSafeHwnd()) panel->ShowWindow(SW_HIDE);
}

namespace {

// The panels and the zoom pop-ups open above their buttons; whatever would leave the monitor
// there is pushed back onto it.
POINT FitInMonitor(POINT p, int width, int height) {
    return FitPopupOnMonitor(p, POINT{p.x + width, p.y + height}, SIZE{width, height});
}

}  // namespace

// Gives the screen point where a pop-up or panel opens; it returns FALSE, with point untouched,
// for an id not in the table. Offsets come from a 965-pixel-wide layout, and every number is
// DPI-scaled before the division. Expanded view, for ScrSize at 100%: the point is left + 551 -
// 67/4 = left + 535 and top + 36 - 102 = top - 66. Normal view: x is W - 965 + 516, so 516 at
// width 965.
BOOL CCorvaneDlg::GetPopupPos(UINT id, POINT& point) {
    // Normal view: client point above the player buttons, which follow the right edge.
    // Expanded view: above the full-screen control bar, centred over its button.
    struct Place {
        UINT id;
        int x, yFromBottom;           // normal view, client coordinates
        int barX, barY, width, height; // expanded view: offsets into the bar, popup size
        int widthDivisor;
    };
    static constexpr Place kPlaces[] = {
        {ID_POPUP_SCRSIZE, 516, 332, 551, 36, 67, 102, 4},
        {ID_POPUP_SCRSIZE02, 516, 353, 551, 36, 100, 123, 4},
        {ID_POPUP_BRISPD, 438, 380, 551 + 16, 36, 151, 150, 2},
        {ID_POPUP_VOL, 599, 346, 623 + 6, 36, 43, 116, 4},
    };
    const auto* place = std::find_if(std::begin(kPlaces), std::end(kPlaces), [id](const Place& p) { return p.id == id; });
    if (place == std::end(kPlaces)) return FALSE;
    const auto s = [](int v) { return g_DPIScale.Scale(v); };
    CFullScrControlBox& bar = m_wndMain.ControlBox();
    // Mode 2 uses the bar only while its window exists; otherwise the normal-view place is used.
    if (m_nViewMode == 2 && bar.GetSafeHwnd()) {
        CRect b;
        bar.GetWindowRect(&b);
        point = {b.left + s(place->barX) - s(place->width) / place->widthDivisor, b.top + s(place->barY) - s(place->height)};
        return TRUE;
    }
    CRect client;
    GetClientRect(&client);
    point = {client.Width() - s(965) + s(place->x), client.Height() - s(place->yFromBottom)};
    ClientToScreen(&point);
    return TRUE;
}

// A second toggle of a visible panel hides it. Otherwise every pop-up is hidden first, so only one
// shows at a time. The panel is then sized, placed and, for the brightness/speed panel, laid out
// before it appears.
void CCorvaneDlg::TogglePanel(CWnd& panel, UINT popupId, int width, int height) {
    if (!panel.GetSafeHwnd()) return;
    if (panel.IsWindowVisible()) {
        HidePopups();
        return;
    }
    HidePopups();
    POINT p{};
    GetPopupPos(popupId, p);
    p = FitInMonitor(p, width, height);
    panel.SetWindowPos(HWND_TOPMOST, p.x, p.y, width, height, SWP_NOACTIVATE);
    if (&panel == &m_briSpd) m_briSpd.UpdateLayout();
    // Shown active: a click anywhere else deactivates the panel, which then hides itself.
    panel.ShowWindow(SW_SHOW);
}

// A visible box is hidden on a second toggle. The two screen-size boxes open at fixed places from
// GetPopupPos, keeping their own size, and the anchor is only checked for null. Every other box
// opens at its anchor.
void CCorvaneDlg::TogglePopup(const CString& name, CRButton* anchor) {
    CTDropBox* box = Popup(name);
    if (!box || !anchor) return;
    if (box->IsWindowVisible()) {
        HidePopups();
        return;
    }
    HidePopups();
    if (name == u"ScrSize" || name == u"ScrSize02") {
        POINT p{};
        GetPopupPos(name == u"ScrSize" ? ID_POPUP_SCRSIZE : ID_POPUP_SCRSIZE02, p);
        CRect size;
        box->GetWindowRect(&size);
        p = FitInMonitor(p, size.Width(), size.Height());
        box->CWnd::SetWindowPos(HWND_TOPMOST, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        box->ResetHover();
        box->ShowWindow(SW_SHOW);
        return;
    }
    // Counts are checked on every opening, so the disabled items follow the current library.
    if (name == u"FileList") {
        // A category without recordings cannot be chosen.
        for (const CategoryItem& c : kCategories)
            box->SetItemDisabled(static_cast<int>(c.id),
                                 m_library.Count(corvane::viewer::CategoryOfTab(c.id)) == 0 ? 1 : 0);
    }
    CRect rc;
    anchor->GetWindowRect(&rc);
    // Below its button; above it, or ending at its right edge, where the monitor ends first.
    const POINT p = FitPopupOnMonitor(POINT{rc.left - 4, rc.bottom + 4}, POINT{rc.right + 4, rc.top - 4}, *box);
    box->CWnd::SetWindowPos(HWND_TOPMOST, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    box->ResetHover();
    box->ShowWindow(SW_SHOW);   // active, like the panels
}

// Checks only the tab whose id matches, so an id matching no tab, such as 0, unchecks all three.
void CCorvaneDlg::ShowChannelTab(UINT id) {
    for (UINT tab : {ID_BTN_LIST_ALLFILE, ID_BTN_LIST_FRONTFILE, ID_BTN_LIST_REARFILE})
        if (CRButton* b = Button(tab)) b->SetCheck(tab == id);
}

// Id ranges decide which buttons follow enable, so they depend on the id order. Disabling turns
// every player and list button off. Enabling skips Change and night vision, which keep their
// state, and forces Size and video setting off. The file list button always follows g_bCardFound.
// After enabling, the tab and connect checks are restored.
void CCorvaneDlg::EnablePlayerControls(BOOL enable) {
    if (!enable) ShowChannelTab(0);   // all off, before a disabled tab stops taking it
    for (auto& [id, button] : m_buttons) {
        const bool nightVision = id >= ID_BTN_NIGHTVISION_1 && id <= ID_BTN_NIGHTVISION_OFF;
        const bool player = (id >= ID_BTN_PLAY && id <= ID_BTN_VIDEO_CONNECT) || (id >= ID_BTN_FOLUP && id <= ID_BTN_CHANGE);
        if (id == ID_BTN_CHANGE && enable) continue;   // only while a pair plays
        if ((id == ID_BTN_SIZE || id == ID_BTN_VIDEO_SETTING) && enable) {
            button->EnableWindow(FALSE);   // no recording is open yet
            continue;
        }
        if (nightVision && enable) continue;   // enabled by playback when the renderer supports them
        const bool tab = (id >= ID_BTN_LIST_ALLFILE && id <= ID_BTN_LIST_NAME_HEADER) || id == ID_BTN_SPEED_UNIT ||
                         id == ID_BTN_SETTING;
        if (player || tab) button->EnableWindow(enable);
    }
    if (CRButton* b = Button(ID_BTN_FILE_LIST)) b->EnableWindow(g_bCardFound);
    if (enable) {
        ShowChannelTab(m_nChannelTab);
        if (CRButton* connect = Button(ID_BTN_VIDEO_CONNECT)) connect->SetCheck(m_bContinuousPlay);
    }
}


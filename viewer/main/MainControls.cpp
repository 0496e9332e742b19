// The main dialog's skinned buttons, its pop-up menus and the language switch.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "controls/skin/SkinPainter.h"
#include "viewer/card/CardState.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/PlayerRules.h"

#include <QFont>
#include <QFontMetrics>

namespace {

constexpr COLORREF kPanel = RGB(16, 18, 21);

TEXTSTYLE MenuStyle(const CString& text) {
    TEXTSTYLE s;
    s.text = text;
    s.normalColor = RGB(140, 169, 188);
    s.disabledColor = RGB(64, 68, 71);
    s.overColor = RGB(255, 255, 255);
    s.pressColor = RGB(255, 255, 255);
    s.fontSize = GetFontValue(u"TEXTSIZE_CORVANE_BTN");
    s.alignment = 1;
    return s;
}

TEXTSTYLE ListStyle(const CString& text) {
    TEXTSTYLE s;
    s.text = text;
    s.normalColor = RGB(119, 148, 177);
    s.disabledColor = RGB(64, 68, 71);
    s.overColor = RGB(146, 182, 218);
    s.pressColor = RGB(255, 255, 255);
    s.fontSize = GetFontValue(u"TEXTSIZE_CORVANE_LIST_BTN");
    s.alignment = 1;
    return s;
}

// Width of a menu button: its text in the menu font, plus room for the plate's ends.
int MenuButtonWidth(const CString& text) {
    QFont font(GetFontFaceName().ToQString());
    font.setPixelSize(std::max(GetFontValue(u"TEXTSIZE_CORVANE_BTN"), 1));
    return QFontMetrics(font).horizontalAdvance(text.ToQString()) + 35;
}

struct LangItem {
    UINT id;
    const char16_t* key;
};
constexpr LangItem kLanguages[] = {
    {ID_BOX_LANG_ENGLISH, u"IDS_STRING_K_091"},           {ID_BOX_LANG_KOREAN, u"IDS_STRING_K_092"},
    {ID_BOX_LANG_SPANISH, u"IDS_STRING_K_093"},           {ID_BOX_LANG_CHINESESIMPLIFIED, u"IDS_STRING_K_094"},
    {ID_BOX_LANG_PORTUGUESE, u"IDS_STRING_K_098"},        {ID_BOX_LANG_FRENCH, u"IDS_STRING_K_099"},
    {ID_BOX_LANG_RUSSIAN, u"IDS_STRING_K_100"},           {ID_BOX_LANG_GERMAN, u"IDS_STRING_K_108"},
    {ID_BOX_LANG_ITALIAN, u"IDS_STRING_K_109"},           {ID_BOX_LANG_JAPANESE, u"IDS_STRING_K_110"},
    {ID_BOX_LANG_CHINESETRADITIONAL, u"IDS_STRING_K_111"}, {ID_BOX_LANG_CZECH, u"IDS_STRING_K_410"},
    {ID_BOX_LANG_ARABIC, u"IDS_STRING_K_411"},            {ID_BOX_LANG_HEBREW, u"IDS_STRING_K_412"},
};

struct CategoryItem {
    UINT id;
    const char16_t* key;
};
constexpr CategoryItem kCategories[] = {
    {ID_BOX_LIST_CONTINUOUS, u"IDS_STRING_K_042"}, {ID_BOX_LIST_C_INCIDENT, u"IDS_STRING_K_043"},
    {ID_BOX_LIST_PARKING, u"IDS_STRING_K_310"},    {ID_BOX_LIST_P_INCIDENT, u"IDS_STRING_K_045"},
    {ID_BOX_LIST_MANUAL, u"IDS_STRING_K_312"},     {ID_BOX_LIST_ARCHIVE, u"IDS_STRING_K_313"},
};

CString CategoryLabel(UINT tab) {
    for (const auto& c : kCategories)
        if (c.id == tab) return GetLangText(c.key);
    return GetLangText(u"IDS_STRING_K_042");
}

}  // namespace

CRButton* CCorvaneDlg::Button(UINT id) {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second.get();
}

CTDropBox* CCorvaneDlg::Popup(const CString& name) {
    const auto it = m_popups.find(name);
    return it == m_popups.end() ? nullptr : it->second.get();
}

void CCorvaneDlg::ComposeBackground() {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    const int H = client.Height();
    CSkinPainter* painter = EnsureSkinPainter();
    m_background.Destroy();
    m_background.Create(CDC::ScreenDC(), W, H);
    CDC* dc = m_background.GetDC();
    dc->FillSolidRect(client, RGB(255, 255, 255));
    // Each 9-patch is drawn at its place's size, then blended over what lies below it.
    auto blend = [&](const CString& picture, int x, int y, int width, int height) {
        if (width <= 0 || height <= 0) return;
        COffscreenDC part;
        part.Create(CDC::ScreenDC(), width, height);
        painter->DrawNinePatch(part, picture, nullptr);
        dc->AlphaBlend(x, y, width, height, part.GetDC(), 0, 0, width, height, BLENDFUNCTION{});
    };
    blend(u"bg.9.png", 0, 0, W, H);
    blend(u"gps_bg.9.png", 8, H - 122, W - 965 + 621, 92);
    auto lines = [&] {
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* old = dc->SelectObject(&pen);
        const CRect& M = m_rcMainVideo;
        const CRect& S = m_rcSubVideo;
        dc->MoveTo(M.left - 2, M.top - 1);
        dc->LineTo(M.left - 2, M.bottom);
        dc->LineTo(M.right, M.bottom);
        dc->LineTo(M.right, M.top - 1);
        dc->LineTo(M.left - 1, M.top - 1);
        dc->LineTo(M.left - 1, M.bottom);
        dc->MoveTo(S.left - 1, S.top - 1);
        dc->LineTo(S.right, S.top - 1);
        dc->LineTo(S.right, S.bottom + 1);
        dc->MoveTo(S.right + 1, S.bottom + 1);
        dc->LineTo(S.right + 1, S.top - 1 + 50);
        dc->SelectObject(old);
    };
    // The video areas stay dark until a recording shows in them.
    dc->FillSolidRect(m_rcMainVideo, kPanel);
    dc->FillSolidRect(m_rcSubVideo, kPanel);
    lines();
    blend(u"bg_title.9.png", 1, 71, W - 323, 37);
    for (int y : {71, m_nPanelLayout == 1 ? 349 : 108, 386}) blend(u"bg_title_right.9.png", W - 323, y, 322, 37);
    // The size grip in the bottom-right corner.
    COffscreenDC grip;
    grip.Create(CDC::ScreenDC(), 18, 18);
    painter->DrawStretched(grip, u"ic_expand.png");
    dc->AlphaBlend(W - 18, H - 18, 18, 18, grip.GetDC(), 0, 0, 18, 18, BLENDFUNCTION{});
    DeleteSkinPainter();
}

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
        CRButton& noMap = make(ID_BTN_MAP_EMPTY, CRect(0, 0, 320, 240));
        noMap.SetImages(u"map_empty.png", u"map_empty.png", u"map_empty.png", bg);
        noMap.ShowWindow(SW_HIDE);
    }
    pictures(ID_BTN_CHANGE, CRect(W - 356, 77, W - 329, 104), u"btn_change", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_325"));
    pictures(ID_BTN_EXPAND, CRect(W - 386, 77, W - 359, 104), u"btn_expand", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_051"));
    const int B = m_rcMainVideo.bottom;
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
        connect.SetCheckedImage(u"btn_connect_on_normal.png");
        connect.SetTooltipText(GetLangText(u"IDS_STRING_K_081"));
        connect.SetCheck(m_bContinuousPlay);
    }
    pictures(ID_BTN_SIZE, CRect(531, H - 230, 567, H - 206), u"btn_size", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_053"));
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
        if (CSkinPainter* painter = EnsureSkinPainter()) painter->GetImageSize(u"bi_zelta.png", &mark);
        CRButton& zelta = make(ID_BTN_ZELTA, CRect(10, 6, 10 + mark.right, 6 + mark.bottom));
        zelta.SetImages(u"bi_zelta.png", u"bi_zelta_over.png", u"bi_zelta_press.png", bg);
        DeleteSkinPainter();
    }
    // Every start plays both views.
    m_bSingleView = FALSE;
    pictures(ID_BTN_SAVE, CRect(567, H - 230, 603, H - 206), u"btn_save", u"_normal.png", u"_dis.png")
        ->SetTooltipText(GetLangText(u"IDS_STRING_K_055"));

    // Menu bar: plates sized to their texts.
    for (UINT id : {ID_BTN_FILE, ID_BTN_SETTING, ID_BTN_FILE_LIST}) {
        CRButton& b = make(id, CRect(0, 0, 0, 0));
        b.SetMouseActivate(FALSE);
    }
    PlaceMenuButtons();

    // Channel tabs above the playlist.
    struct Tab {
        UINT id;
        const char16_t* key;
        CRect rc;
        const char16_t* base;
    } tabs[] = {
        {ID_BTN_LIST_ALLFILE, u"IDS_STRING_K_307", CRect(W - 323, 423, W - 216, 450), u"list_menu01"},
        {ID_BTN_LIST_FRONTFILE, u"IDS_STRING_K_315", CRect(W - 214, 423, W - 107, 450), u"list_menu02"},
        {ID_BTN_LIST_REARFILE, u"IDS_STRING_K_316", CRect(W - 105, 423, W + 2, 450), u"list_menu02"},
    };
    for (const Tab& t : tabs) {
        CRButton& b = make(t.id, t.rc);
        const CString base(t.base);
        const TEXTSTYLE style = ListStyle(GetLangText(t.key));
        b.SetNinePatchImages(base + u"_normal.9.png", base + u"_over.9.png", base + u"_press.9.png", bg, &style,
                             base + u"_dis.9.png");
        b.SetCheckedNinePatchImage(base + u"_selected.9.png");
    }
    struct Header {
        UINT id;
        const char16_t* key;
        CRect rc;
        const char16_t* base;
    } headers[] = {
        {ID_BTN_LIST_SIZE_HEADER, u"IDS_STRING_K_103", CRect(W - 99, 450, W - 1, 470), u"list_sub_menu02"},
        {ID_BTN_LIST_NAME_HEADER, u"IDS_STRING_K_102", CRect(W - 323, 450, W - 99, 470), u"list_sub_menu01"},
    };
    for (const Header& h : headers) {
        CRButton& b = make(h.id, h.rc);
        const CString base(h.base);
        TEXTSTYLE style = ListStyle(GetLangText(h.key));
        style.pressColor = RGB(163, 182, 203);
        b.SetNinePatchImages(base + u"_normal.9.png", base + u"_over.9.png", base + u"_press.9.png", bg, &style,
                             base + u"_dis.9.png");
    }
    ShowChannelTab(m_nChannelTab);
}

void CCorvaneDlg::SetSpeedUnitPicture() {
    CRButton* unit = Button(ID_BTN_SPEED_UNIT);
    if (!unit) return;
    const CString base = m_nSpeedUnit == 1 ? CString(u"speed_mile") : CString(u"speed_km");
    unit->SetImages(base + u".png", base + u".png", base + u".png", m_background.GetDC(), base + u"_dis.png");
    unit->Redraw();
}

void CCorvaneDlg::PlaceMenuButtons() {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    CDC* bg = m_background.GetDC();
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
    place(ID_BTN_SETTING, GetLangText(u"IDS_STRING_K_003"), fileX + fileWidth + GetMenuValue(u"PO_BTN_SETTING_X"),
          GetMenuValue(u"PO_BTN_SETTING_Y"), GetMenuValue(u"SIZE_BTN_SETTING_HEIGHT"), false);
    place(ID_BTN_FILE_LIST, CategoryLabel(m_nCategoryTab), GetMenuValue(u"PO_BTN_FILE_LIST_X") + W - 315, 393,
          GetMenuValue(u"SIZE_BTN_FILE_LIST_HEIGHT"), true);
}

void CCorvaneDlg::CreateDropBoxs() {
    auto make = [&](const CString& name, CWnd* owner, int width, int height) -> CTDropBox& {
        auto& box = m_popups[name];
        box = std::make_unique<CTDropBox>();
        box->CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), name,
                               WS_POPUP, 0, 0, width, height, owner, 0);
        box->SetItemImages(u"bg_rightclick.9.png", u"list_bg_press.9.png", u"list_bg_over.9.png");
        return *box;
    };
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
        CTDropBox& size = make(name, this, second ? 100 : 67, second ? 123 : 102);
        size.SetItemImages(u"play_setting_bg.9.png", u"list_bg_press.9.png", u"list_bg_over.9.png");
        size.SetTextColors(RGB(178, 193, 222), RGB(255, 255, 255));
        if (second) size.AddItem(GetLangText(u"IDS_STRING_K_065"), CString(), SCRSIZE_00, nullptr);
        size.AddItem(u"x 0.5", CString(), SCRSIZE_01, nullptr);
        size.AddItem(u"x 1.0", CString(), SCRSIZE_02, nullptr);
        size.AddItem(u"x 1.5", CString(), SCRSIZE_03, nullptr);
        size.AddItem(u"x 2.0", CString(), SCRSIZE_04, nullptr);
    }
    const CString panelClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    m_briSpd.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, panelClass, u"BriSpd", WS_POPUP, 0, 0, 151, 150, this, 0);
    m_vol.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, panelClass, u"Vol", WS_POPUP, 0, 0, 43, 116, this, 0);

    CTDropBox& list = make(u"FileList", this, GetMenuValue(u"SIZE_BOX_FILE_LIST_WIDTH"),
                           GetMenuValue(u"SIZE_BOX_FILE_LIST_HEIGHT"));
    for (const CategoryItem& c : kCategories) list.AddItem(GetLangText(c.key), CString(), static_cast<int>(c.id), nullptr);
}

void CCorvaneDlg::HidePopups() {
    for (const char16_t* name : {u"File", u"Setting", u"ScrSize", u"ScrSize02", u"FileList"})
        if (CTDropBox* box = Popup(name)) box->ShowWindow(SW_HIDE);
    for (CWnd* panel : {static_cast<CWnd*>(&m_briSpd), static_cast<CWnd*>(&m_vol)})
        if (panel->GetSafeHwnd()) panel->ShowWindow(SW_HIDE);
}

void CCorvaneDlg::TogglePanel(CWnd& panel, int x, int yFromBottom, int width, int height) {
    if (!panel.GetSafeHwnd()) return;
    if (panel.IsWindowVisible()) {
        HidePopups();
        return;
    }
    HidePopups();
    CRect client;
    GetClientRect(&client);
    // Panels under the player buttons follow the buttons' move to the right.
    POINT p{client.Width() - 965 + x, client.Height() - yFromBottom};
    ClientToScreen(&p);
    panel.SetWindowPos(HWND_TOPMOST, p.x, p.y, width, height, SWP_NOACTIVATE);
    if (&panel == &m_briSpd) m_briSpd.UpdateLayout();
    panel.ShowWindow(SW_SHOWNA);
}

void CCorvaneDlg::TogglePopup(const CString& name, CRButton* anchor) {
    CTDropBox* box = Popup(name);
    if (!box || !anchor) return;
    if (box->IsWindowVisible()) {
        HidePopups();
        return;
    }
    HidePopups();
    if (name == u"ScrSize" || name == u"ScrSize02") {
        CRect client;
        GetClientRect(&client);
        POINT p{client.Width() - 965 + 516, client.Height() - (name == u"ScrSize" ? 332 : 353)};
        ClientToScreen(&p);
        box->CWnd::SetWindowPos(HWND_TOPMOST, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        box->ResetHover();
        box->ShowWindow(SW_SHOWNA);
        return;
    }
    if (name == u"FileList") {
        // A category without recordings cannot be chosen.
        for (const CategoryItem& c : kCategories)
            box->SetItemDisabled(static_cast<int>(c.id),
                                 m_library.Count(corvane::viewer::CategoryOfTab(c.id)) == 0 ? 1 : 0);
    }
    CRect rc;
    anchor->GetWindowRect(&rc);
    box->CWnd::SetWindowPos(HWND_TOPMOST, rc.left - 4, rc.bottom + 4, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    box->ResetHover();
    box->ShowWindow(SW_SHOWNA);
}

void CCorvaneDlg::ShowChannelTab(UINT id) {
    for (UINT tab : {ID_BTN_LIST_ALLFILE, ID_BTN_LIST_FRONTFILE, ID_BTN_LIST_REARFILE})
        if (CRButton* b = Button(tab)) b->SetCheck(tab == id);
}

void CCorvaneDlg::EnablePlayerControls(BOOL enable) {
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

void CCorvaneDlg::OnLanguage(UINT id) {
    int index = -1;
    for (int i = 0; i < corvane::viewer::kLanguageCount; ++i)
        if (kLanguages[i].id == id) index = i;
    if (index < 0) return;
    const CString name = corvane::viewer::LanguageNames()[index];
    if (name == GetLanguageName()) return;
    // A language that does not load leaves the current one in place (and in the settings).
    if (!LoadLanguage(name)) return;
    SetInstallValue(u"language", name);
    SaveConfig();
    WriteRegistrySettings();
    if (CTDropBox* lang = Popup(u"Lang"))
        for (const LangItem& l : kLanguages) lang->SetItemCheck(static_cast<int>(l.id), l.id == id ? 1 : 0);
    UpdateLanguageTexts();
}

void CCorvaneDlg::UpdateLanguageTexts() {
    UpdateStateTexts();
    SetTextOf(ID_STATIC_PARSE_TEXT, GetLangText(u"IDS_STRING_K_088"));
    SetTextOf(ID_STATIC_PARSE_PERCENT, CString::Formatted(u"%d%%", m_nParsePercent));
    SetTextOf(ID_STATIC_MAP_LABEL, GetLangText(u"IDS_STRING_K_020"));
    SetTextOf(ID_STATIC_PLAYLIST_LABEL, GetLangText(u"IDS_STRING_K_021"));
    if (!IsVideoOpened()) {
        SetTextOf(ID_STATIC_MAIN_TITLE, GetLangText(u"IDS_STRING_K_105"));
        SetTextOf(ID_STATIC_SUB_TITLE, GetLangText(u"IDS_STRING_K_105"));
    }
    if (CTDropBox* file = Popup(u"File")) {
        file->SetItemText(ID_BTN_FILE_OPEN, GetLangText(u"IDS_STRING_K_004"), GetLangText(u"IDS_STRING_K_005"));
        file->SetItemText(ID_BTN_FILE_OTHER_SAVE, GetLangText(u"IDS_STRING_K_008"), GetLangText(u"IDS_STRING_K_009"));
        file->SetItemText(ID_BTN_FILE_CLOSE, GetLangText(u"IDS_STRING_K_010"), GetLangText(u"IDS_STRING_K_011"));
    }
    if (CTDropBox* setting = Popup(u"Setting")) {
        const std::pair<UINT, const char16_t*> items[] = {
            {ID_BOX_SETTING_TOOL, u"IDS_STRING_K_015"}, {ID_BOX_SETTING_VIEW, u"IDS_STRING_K_016"},
            {ID_BOX_SETTING_LANG, u"IDS_STRING_K_017"}, {ID_BOX_SETTING_UNIT, u"IDS_STRING_K_095"},
            {ID_BOX_SETTING_PLAY, u"IDS_STRING_K_104"}, {ID_BOX_SETTING_MIRROR_REAR, u"IDS_STRING_K_320"},
            {ID_BOX_SETTING_MIRROR_SIDE, u"IDS_STRING_K_324"}};
        for (const auto& [itemId, key] : items) setting->SetItemText(static_cast<int>(itemId), GetLangText(key), CString());
    }
    if (CTDropBox* unit = Popup(u"Unit")) {
        unit->SetItemText(ID_BOX_UNIT_KMH, GetLangText(u"IDS_STRING_K_096"), CString());
        unit->SetItemText(ID_BOX_UNIT_MPH, GetLangText(u"IDS_STRING_K_097"), CString());
    }
    if (CTDropBox* list = Popup(u"FileList"))
        for (const CategoryItem& c : kCategories) list->SetItemText(static_cast<int>(c.id), GetLangText(c.key), CString());
    if (CTDropBox* lang = Popup(u"Lang"))
        for (const LangItem& l : kLanguages) lang->SetItemText(static_cast<int>(l.id), GetLangText(l.key), CString());
    // Sizes follow the language (some texts are longer).
    const std::pair<const char16_t*, std::pair<int, int>> sizes[] = {
        {u"File", {GetMenuValue(u"SIZE_BOX_FILE_WIDTH"), GetMenuHeight(3)}},
        {u"Setting", {GetMenuValue(u"SIZE_BOX_SETTING_WIDTH"), GetMenuHeight(7)}},
        {u"Lang", {GetMenuValue(u"SIZE_BOX_SETTING_LANG_WIDTH"), GetMenuHeight(14)}},
        {u"Unit", {GetMenuValue(u"SIZE_BOX_SETTING_UNIT_WIDTH"), GetMenuHeight(2)}},
        {u"FileList", {GetMenuValue(u"SIZE_BOX_FILE_LIST_WIDTH"), GetMenuValue(u"SIZE_BOX_FILE_LIST_HEIGHT")}},
    };
    for (const auto& [name, size] : sizes) {
        if (CTDropBox* box = Popup(name)) {
            box->CWnd::SetWindowPos(HWND_TOP, 0, 0, size.first, size.second,
                                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            box->SetWidth(size.first);
            box->RecalcItemRects();
            box->ResetHover();
        }
    }
    for (auto& [name, box] : m_popups) box->RefreshFont();
    const std::pair<UINT, const char16_t*> tabs[] = {{ID_BTN_LIST_ALLFILE, u"IDS_STRING_K_307"},
                                                     {ID_BTN_LIST_FRONTFILE, u"IDS_STRING_K_315"},
                                                     {ID_BTN_LIST_REARFILE, u"IDS_STRING_K_316"}};
    const std::pair<UINT, const char16_t*> headers[] = {{ID_BTN_LIST_SIZE_HEADER, u"IDS_STRING_K_103"},
                                                        {ID_BTN_LIST_NAME_HEADER, u"IDS_STRING_K_102"}};
    for (const auto& [headerId, key] : headers) {
        if (CRButton* b = Button(headerId)) {
            const CString base = headerId == ID_BTN_LIST_SIZE_HEADER ? CString(u"list_sub_menu02") : CString(u"list_sub_menu01");
            TEXTSTYLE style = ListStyle(GetLangText(key));
            style.pressColor = RGB(163, 182, 203);
            b->SetNinePatchImages(base + u"_normal.9.png", base + u"_over.9.png", base + u"_press.9.png",
                                  m_background.GetDC(), &style, base + u"_dis.9.png");
            b->Redraw();
        }
    }
    for (const auto& [tabId, key] : tabs) {
        if (CRButton* b = Button(tabId)) {
            const CString base = tabId == ID_BTN_LIST_ALLFILE ? CString(u"list_menu01") : CString(u"list_menu02");
            const TEXTSTYLE style = ListStyle(GetLangText(key));
            b->SetNinePatchImages(base + u"_normal.9.png", base + u"_over.9.png", base + u"_press.9.png",
                                  m_background.GetDC(), &style, base + u"_dis.9.png");
            b->Redraw();
        }
    }
    PlaceMenuButtons();
    m_list.UpdateLanguage();
    m_wndMain.UpdateLanguage();
    if (m_briSpd.GetSafeHwnd()) m_briSpd.UpdateLayout();
    if (CTDropBox* size = Popup(u"ScrSize02")) size->SetItemText(SCRSIZE_00, GetLangText(u"IDS_STRING_K_056"), CString());
    Invalidate(FALSE);
}

void CCorvaneDlg::ArrangeControls(int dx, int dy) {
    DebugTrace(u"Corvane---->ArrangeControls START");
    auto shift = [&](UINT id, int mx, int my, int growW, int growH) {
        CWnd* w = GetDlgItem(static_cast<int>(id));
        if (!w) return;
        CRect r;
        w->GetWindowRect(&r);
        ScreenToClient(&r);
        w->MoveWindow(r.left + mx, r.top + my, r.Width() + growW, r.Height() + growH);
    };
    auto range = [&](UINT first, UINT last, int mx, int my) {
        for (UINT id = first; id <= last; ++id) shift(id, mx, my, 0, 0);
    };
    range(ID_BTN_CLOSE, ID_BTN_MAX, dx, 0);
    range(ID_BTN_FOLUP, ID_PANEL_NO_ACTION, dx, 0);
    range(ID_STATIC_SUB_LABEL, ID_STATIC_SUB_TITLE, dx, 0);
    range(ID_BTN_LIST_ALLFILE, ID_BTN_LIST_NAME_HEADER, dx, 0);
    range(ID_BTN_MAP_EMPTY, ID_BTN_MAP_EMPTY, dx, 0);
    range(ID_BTN_FILE_LIST, ID_BTN_FILE_LIST, dx, 0);
    range(ID_STATIC_CUR_TIME, 1162, 0, dy);
    range(ID_SLIDER_SPEED_GAUGE, ID_SLIDER_SPEED_GAUGE, 0, dy);
    range(ID_BTN_SPEED_UNIT, ID_BTN_SPEED_UNIT, 0, dy);
    range(ID_BTN_PLAY, ID_BTN_NEXT, dx / 2, dy);
    range(ID_STATIC_PARSE_TEXT, ID_STATIC_PARSE_PERCENT, dx / 2, dy);
    range(ID_BTN_SIZE, ID_BTN_NIGHTVISION_OFF, dx, dy);
    range(ID_STATIC_VERSION, ID_STATIC_VERSION, dx, dy);
    shift(ID_STATIC_MODEL, 0, dy, 0, 0);
    shift(IDC_PLAYLIST, dx, 0, 0, dy);
    shift(ID_GSENSOR_GRAPH, 0, dy, dx, 0);
    m_rcMainVideo.right += dx;
    m_rcMainVideo.bottom += dy;
    m_rcSubVideo.OffsetRect(dx, 0);
    if (m_wndMain.GetSafeHwnd() && m_nViewMode != 2) {
        m_wndMain.MoveWindow(m_rcMainVideo);
        m_wndMain.LayoutZoomBars();
    }
    if (m_wndSub.GetSafeHwnd()) m_wndSub.MoveWindow(m_rcSubVideo);
    m_video.ResetSize(true);
    if (m_seek.GetSafeHwnd()) m_seek.CWnd::MoveWindow(0, m_rcMainVideo.bottom, m_rcMainVideo.Width() + 3, 7);
    m_rcMap = CRect(m_rcClient.right - 322, 146, m_rcClient.right - 2, 386);
    DebugTrace(u"Corvane---->ArrangeControls END");
}

// The main dialog's language switch: texts, sizes and pictures of every control in the new language.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "controls/skin/SkinPainter.h"
#include "viewer/card/CardState.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/ControlStyles.h"
#include "viewer/main/PlayerRules.h"

using namespace corvane::viewer::skin;

// The menu id is mapped to an index in kLanguages, which must line up with LanguageNames() by
// position. An id matching no entry is ignored, and so is a choice of the language already in use.
void CCorvaneDlg::OnLanguage(UINT id) {
    int index = -1;
    for (int i = 0; i < corvane::viewer::kLanguageCount; ++i)
        if (kLanguages[i].id == id) index = i;
    if (index < 0) return;
    const CString name = corvane::viewer::LanguageNames()[index];
    if (name == GetLanguageName()) return;
    // A language that does not load leaves the current one in place (and in the settings).
    if (!LoadLanguage(name)) return;
    // The name is stored only after the load succeeded: first in the install values, then the
    // config file, then the registry.
    SetInstallValue(u"language", name);
    SaveConfig();
    WriteRegistrySettings();
    // Exactly one language item stays ticked: the one just chosen.
    if (CTDropBox* lang = Popup(u"Lang"))
        for (const LangItem& l : kLanguages) lang->SetItemCheck(static_cast<int>(l.id), l.id == id ? 1 : 0);
    UpdateLanguageTexts();
}

// Rebuilds every language-dependent text, size and picture. Fonts are remade and applied first, so
// the later widths and layouts are measured with the new language's fonts.
void CCorvaneDlg::UpdateLanguageTexts() {
    MakeFonts(false);
    ApplyFonts();
    PlaceParsePercent();
    UpdateStateTexts();
    SetTextOf(ID_STATIC_PARSE_TEXT, GetLangText(u"IDS_STRING_K_088"));
    SetTextOf(ID_STATIC_PARSE_PERCENT, CString::Formatted(u"%d%%", m_nParsePercent));
    SetTextOf(ID_STATIC_MAP_LABEL, GetLangText(u"IDS_STRING_K_020"));
    SetTextOf(ID_STATIC_PLAYLIST_LABEL, GetLangText(u"IDS_STRING_K_021"));
    // The titles fall back to the no-video text only while nothing is open; an open video's titles
    // are left alone.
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
        // Setting items have no second text, so an empty CString clears it.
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
    // Each box is resized in place without moving or activating. Its width and item rectangles are
    // then recomputed so the items fit the new size, and hover is cleared because the old hovered
    // rectangle may no longer match.
    for (const auto& [name, size] : sizes) {
        if (CTDropBox* box = Popup(name)) {
            box->CWnd::SetWindowPos(HWND_TOP, 0, 0, size.first, size.second,
                                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            box->SetWidth(size.first);
            box->RecalcItemRects();
            box->ResetHover();
        }
    }
    // Every pop-up refreshes its font, including the two screen-size boxes that are not resized
    // above.
    for (auto& [name, box] : m_popups) box->RefreshFont();
    const std::pair<UINT, const char16_t*> tabs[] = {{ID_BTN_LIST_ALLFILE, u"IDS_STRING_K_307"},
                                                     {ID_BTN_LIST_FRONTFILE, u"IDS_STRING_K_315"},
                                                     {ID_BTN_LIST_REARFILE, u"IDS_STRING_K_316"}};
    const std::pair<UINT, const char16_t*> headers[] = {{ID_BTN_LIST_SIZE_HEADER, u"IDS_STRING_K_103"},
                                                        {ID_BTN_LIST_NAME_HEADER, u"IDS_STRING_K_102"}};
    // Header and tab texts are baked into their nine-patch style, so the pictures are set again
    // with the new text. The picture stems and the header press colour must match those in
    // CreateBtns, or the buttons change look after a switch.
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
            // As in CreateBtns, only the all-files tab uses the list_menu01 pictures.
            const CString base = tabId == ID_BTN_LIST_ALLFILE ? CString(u"list_menu01") : CString(u"list_menu02");
            const TEXTSTYLE style = ListStyle(GetLangText(key));
            b->SetNinePatchImages(base + u"_normal.9.png", base + u"_over.9.png", base + u"_press.9.png",
                                  m_background.GetDC(), &style, base + u"_dis.9.png");
            b->Redraw();
        }
    }
    const std::pair<UINT, const char16_t*> tooltips[] = {
        {ID_BTN_CHANGE, u"IDS_STRING_K_325"},         {ID_BTN_EXPAND, u"IDS_STRING_K_051"},
        {ID_BTN_SIZE, u"IDS_STRING_K_053"},           {ID_BTN_VIDEO_SETTING, u"IDS_STRING_K_054"},
        {ID_BTN_SAVE, u"IDS_STRING_K_055"},           {ID_BTN_VOLUME, u"IDS_STRING_K_057"},
        {ID_BTN_VIDEO_CONNECT, u"IDS_STRING_K_081"},  {ID_BTN_NIGHTVISION_1, u"IDS_STRING_K_321"},
        {ID_BTN_NIGHTVISION_2, u"IDS_STRING_K_321"},  {ID_BTN_NIGHTVISION_OFF, u"IDS_STRING_K_321"},
    };
    // A button that does not exist is skipped; the three night-vision buttons share one text.
    for (const auto& [buttonId, key] : tooltips)
        if (CRButton* b = Button(buttonId)) b->SetTooltipText(GetLangText(key));
    SetFoldTooltips();
    // Menu bar plates are sized to their texts, so they are placed again after the texts change.
    PlaceMenuButtons();
    m_list.UpdateLanguage();
    m_wndMain.UpdateLanguage();
    // The brightness/speed panel is laid out again only if its window was created.
    if (m_briSpd.GetSafeHwnd()) m_briSpd.UpdateLayout();
    // Only ScrSize02 has a translated item; the zoom factor items are fixed text.
    if (CTDropBox* size = Popup(u"ScrSize02")) size->SetItemText(SCRSIZE_00, GetLangText(u"IDS_STRING_K_056"), CString());
    // FALSE repaints the dialog without erasing its background first.
    Invalidate(FALSE);
}

#pragma once
// Looks shared by the main dialog's control code: text styles of its buttons, the language and
// category menu tables, and the dark panel colour.

#include "common/config/Config.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/WinTypes.h"
#include "viewer/ids/ViewerIds.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace corvane::viewer::skin {

inline constexpr COLORREF kPanel = RGB(16, 18, 21);

// Centred button text, grey when disabled and white when pressed.
inline TEXTSTYLE ButtonTextStyle(const CString& text, COLORREF normal, COLORREF over, const char16_t* sizeKey) {
    TEXTSTYLE s;
    s.text = text;
    s.normalColor = normal;
    s.disabledColor = RGB(64, 68, 71);
    s.overColor = over;
    s.pressColor = RGB(255, 255, 255);
    s.fontSize = GetFontValue(sizeKey);
    s.alignment = 1;
    return s;
}

inline TEXTSTYLE MenuStyle(const CString& text) {
    return ButtonTextStyle(text, RGB(140, 169, 188), RGB(255, 255, 255), u"TEXTSIZE_CORVANE_BTN");
}

inline TEXTSTYLE ListStyle(const CString& text) {
    return ButtonTextStyle(text, RGB(119, 148, 177), RGB(146, 182, 218), u"TEXTSIZE_CORVANE_LIST_BTN");
}

// Width of a menu button: its text in the menu font, plus room for the plate's ends.
inline int MenuButtonWidth(const CString& text) {
    QFont font(GetFontFaceName().ToQString());
    font.setPixelSize(std::max(GetFontValue(u"TEXTSIZE_CORVANE_BTN"), 1));
    return QFontMetrics(font).horizontalAdvance(text.ToQString()) + 35;
}

// A menu item: its command id and the key of its text.
struct MenuItemText {
    UINT id;
    const char16_t* key;
};
using LangItem = MenuItemText;
using CategoryItem = MenuItemText;

inline constexpr LangItem kLanguages[] = {
    {ID_BOX_LANG_ENGLISH, u"IDS_STRING_K_091"},           {ID_BOX_LANG_KOREAN, u"IDS_STRING_K_092"},
    {ID_BOX_LANG_SPANISH, u"IDS_STRING_K_093"},           {ID_BOX_LANG_CHINESESIMPLIFIED, u"IDS_STRING_K_094"},
    {ID_BOX_LANG_PORTUGUESE, u"IDS_STRING_K_098"},        {ID_BOX_LANG_FRENCH, u"IDS_STRING_K_099"},
    {ID_BOX_LANG_RUSSIAN, u"IDS_STRING_K_100"},           {ID_BOX_LANG_GERMAN, u"IDS_STRING_K_108"},
    {ID_BOX_LANG_ITALIAN, u"IDS_STRING_K_109"},           {ID_BOX_LANG_JAPANESE, u"IDS_STRING_K_110"},
    {ID_BOX_LANG_CHINESETRADITIONAL, u"IDS_STRING_K_111"}, {ID_BOX_LANG_CZECH, u"IDS_STRING_K_410"},
    {ID_BOX_LANG_ARABIC, u"IDS_STRING_K_411"},            {ID_BOX_LANG_HEBREW, u"IDS_STRING_K_412"},
};

inline constexpr CategoryItem kCategories[] = {
    {ID_BOX_LIST_CONTINUOUS, u"IDS_STRING_K_042"}, {ID_BOX_LIST_C_INCIDENT, u"IDS_STRING_K_043"},
    {ID_BOX_LIST_PARKING, u"IDS_STRING_K_310"},    {ID_BOX_LIST_P_INCIDENT, u"IDS_STRING_K_045"},
    {ID_BOX_LIST_MANUAL, u"IDS_STRING_K_312"},     {ID_BOX_LIST_ARCHIVE, u"IDS_STRING_K_313"},
};

inline CString CategoryLabel(UINT tab) {
    for (const auto& c : kCategories)
        if (c.id == tab) return GetLangText(c.key);
    return GetLangText(u"IDS_STRING_K_042");
}


}  // namespace corvane::viewer::skin

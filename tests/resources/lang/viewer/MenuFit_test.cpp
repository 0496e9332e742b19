// The drop-down menus have fixed widths per language (the [menu] numbers); every item text must
// fit its box in the language's own face and menu text height.

#include "tests/resources/lang/GuiApplication.h"
#include "tests/resources/lang/LangResourceCheck.h"
#include "tests/resources/lang/viewer/ViewerLanguageNames.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <cstdio>
#include <vector>

using namespace langtest;

namespace {

QString Text(const ValueMap& values, int number) {
    char key[40];
    std::snprintf(key, sizeof key, "text/IDS_STRING_K_%03d", number);
    const auto found = values.find(key);
    return found == values.end() ? QString() : found->second;
}

// Room an item's text has in a box: the background's content padding, the text inset (wider with
// the check column), and on the right the content edge's 3 pixels and the sub-menu arrow or the
// gap before a right-aligned shortcut text.
struct Box {
    const char* widthKey;
    int fixedWidth;  // when there is no [menu] key
    bool checks;
    bool arrows;
    std::vector<std::pair<int, int>> items;  // text key, shortcut key (0: none)
};

class MenuFit : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuFit, EveryItemTextFitsItsBox) {
    EnsureGuiApplication();
    const std::optional<QByteArray> bytes = LoadLanguageResource(GetParam());
    ASSERT_TRUE(bytes.has_value());
    const ValueMap values = ParseResource(*bytes);
    QFont font(values.at("font/DEFAULT_UI_FACENAME"));
    font.setPixelSize(values.at("font/TEXTSIZE_TDROPBOX").toInt());
    const QFontMetrics metrics(font);

    const Box boxes[] = {
        {"SIZE_BOX_FILE_WIDTH", 0, false, false, {{4, 5}, {8, 9}, {10, 11}}},
        {"SIZE_BOX_SETTING_WIDTH", 0, true, true, {{15, 0}, {16, 0}, {17, 0}, {95, 0}, {104, 0}, {320, 0}, {324, 0}}},
        {"SIZE_BOX_SETTING_LANG_WIDTH", 0, true, false,
         {{91, 0}, {92, 0}, {93, 0}, {94, 0}, {98, 0}, {99, 0}, {100, 0}, {108, 0}, {109, 0}, {110, 0}, {111, 0},
          {410, 0}, {411, 0}, {412, 0}}},
        {"SIZE_BOX_SETTING_UNIT_WIDTH", 0, true, false, {{96, 0}, {97, 0}}},
        {"SIZE_BOX_FILE_LIST_WIDTH", 0, false, false, {{42, 0}, {43, 0}, {310, 0}, {45, 0}, {312, 0}, {313, 0}}},
        {nullptr, 100, false, false, {{65, 0}, {56, 0}}},         // zoom box
        {nullptr, 256, false, false, {{30, 31}, {34, 35}, {36, 37}}},  // video context menu
        {nullptr, 256, false, false, {{76, 0}, {77, 0}}},         // playlist context menu
    };
    for (const Box& box : boxes) {
        const int width = box.widthKey ? values.at(std::string("menu/") + box.widthKey).toInt() : box.fixedWidth;
        constexpr int kPadding = 4;
        const int inset = kPadding + 5 + (box.checks ? 20 : 0);
        const int rightMargin = kPadding + 3 + (box.arrows ? 25 : 2);
        for (const auto& [textKey, shortcutKey] : box.items) {
            const QString text = Text(values, textKey);
            int used = metrics.horizontalAdvance(text);
            if (shortcutKey) used += 15 + metrics.horizontalAdvance(Text(values, shortcutKey));
            EXPECT_LE(used, width - inset - rightMargin)
                << GetParam() << " " << textKey << " \"" << text.toStdString() << "\" in a box " << width << " wide";
        }
    }
}

// Labels, tabs and headers of the main dialog and the playback-speed panel have fixed widths.
TEST_P(MenuFit, FixedWidthLabelsFit) {
    EnsureGuiApplication();
    const std::optional<QByteArray> bytes = LoadLanguageResource(GetParam());
    ASSERT_TRUE(bytes.has_value());
    const ValueMap values = ParseResource(*bytes);
    const QString face = values.at("font/DEFAULT_UI_FACENAME");
    struct Label {
        int key;
        const char* sizeKey;  // [font] height, or null for a fixed height
        int fixedSize;
        int width;
    };
    const Label labels[] = {
        {18, "TEXTSIZE_CORVANE_1", 0, 65},        {19, "TEXTSIZE_CORVANE_1", 0, 65},   // pane labels
        {322, "TEXTSIZE_CORVANE_1", 0, 65},       {323, "TEXTSIZE_CORVANE_1", 0, 65},
        {20, "TEXTSIZE_CORVANE_1", 0, 60},        {21, "TEXTSIZE_CORVANE_1", 0, 200},  // map, playlist
        {307, "TEXTSIZE_CORVANE_LIST_BTN", 0, 100}, {315, "TEXTSIZE_CORVANE_LIST_BTN", 0, 100},  // tabs
        {316, "TEXTSIZE_CORVANE_LIST_BTN", 0, 100}, {102, "TEXTSIZE_CORVANE_LIST_BTN", 0, 216},  // headers
        {103, "TEXTSIZE_CORVANE_LIST_BTN", 0, 90},
        {28, nullptr, 12, 105},  // speed panel title
        {29, nullptr, 11, 84},   // its reset button
    };
    for (const Label& label : labels) {
        QFont font(face);
        font.setPixelSize(label.sizeKey ? values.at(std::string("font/") + label.sizeKey).toInt() : label.fixedSize);
        const QString text = Text(values, label.key);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), label.width)
            << GetParam() << " " << label.key << " \"" << text.toStdString() << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(All, MenuFit, ::testing::ValuesIn(kViewerLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

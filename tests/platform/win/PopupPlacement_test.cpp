// Pop-ups lie inside the monitor they open on: opened right of and below their point where
// there is room, flipped to the other side where there is none, pushed in when neither fits.

#include "platform/win/PopupPlacement.h"

#include <gtest/gtest.h>

namespace {

constexpr RECT kMonitor{1920, 0, 3840, 1080};   // the second of two monitors side by side
constexpr SIZE kMenu{256, 78};

struct Placement {
    const char* where;
    POINT open, flip;
    SIZE size;
    POINT expected;
};

// A menu at the pointer (open = flip = the pointer) and a sub-menu beside its item (flip.x: the
// left edge of its menu, flip.y: the item's foot).
const Placement kPlacements[] = {
    {"middle", {2500, 500}, {2500, 500}, kMenu, {2500, 500}},
    {"top-left corner", {1920, 0}, {1920, 0}, kMenu, {1920, 0}},
    {"top edge", {2500, 0}, {2500, 0}, kMenu, {2500, 0}},
    {"left edge", {1920, 500}, {1920, 500}, kMenu, {1920, 500}},
    {"20 px from the right edge", {3820, 500}, {3820, 500}, kMenu, {3820 - 256, 500}},
    {"right edge", {3839, 500}, {3839, 500}, kMenu, {3839 - 256, 500}},
    {"top-right corner", {3830, 0}, {3830, 0}, kMenu, {3830 - 256, 0}},
    {"bottom edge", {2500, 1070}, {2500, 1070}, kMenu, {2500, 1070 - 78}},
    {"bottom-left corner", {1925, 1079}, {1925, 1079}, kMenu, {1925, 1079 - 78}},
    {"bottom-right corner", {3839, 1079}, {3839, 1079}, kMenu, {3839 - 256, 1079 - 78}},
    {"just fits on the right", {3840 - 256, 500}, {3840 - 256, 500}, kMenu, {3840 - 256, 500}},
    {"just fits below", {2500, 1080 - 78}, {2500, 1080 - 78}, kMenu, {2500, 1080 - 78}},
    {"no room on either side ends at the right edge", {2000, 500}, {2000, 500}, {1900, 78}, {3840 - 1900, 500}},
    {"no room above or below ends at the bottom", {2500, 100}, {2500, 100}, {256, 1000}, {2500, 80}},
    {"larger than the monitor keeps its corner on it", {2500, 500}, {2500, 500}, {2500, 1200}, {1920, 0}},
    {"sub-menu with room on the right", {2800, 300}, {2600, 323}, {150, 300}, {2800, 300}},
    {"sub-menu at the right edge opens left of its menu", {3800, 300}, {3600, 323}, {150, 300}, {3450, 300}},
    {"sub-menu at the bottom ends at its item's foot", {2800, 900}, {2600, 923}, {150, 300}, {2800, 623}},
    {"panel above a button: only pushed in", {3800, -20}, {3800 + 43, -20 + 116}, {43, 116}, {3840 - 43, 0}},
};

class PopupPlacementTest : public ::testing::TestWithParam<Placement> {};

TEST_P(PopupPlacementTest, LiesInsideTheMonitor) {
    const Placement& p = GetParam();
    const POINT at = FitPopup(p.open, p.flip, p.size, kMonitor);
    EXPECT_EQ(at.x, p.expected.x);
    EXPECT_EQ(at.y, p.expected.y);
    if (p.size.cx <= kMonitor.right - kMonitor.left && p.size.cy <= kMonitor.bottom - kMonitor.top) {
        EXPECT_GE(at.x, kMonitor.left);
        EXPECT_GE(at.y, kMonitor.top);
        EXPECT_LE(at.x + p.size.cx, kMonitor.right);
        EXPECT_LE(at.y + p.size.cy, kMonitor.bottom);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PopupPlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                             std::string name;
                             for (const char* c = info.param.where; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace

/*
 * Checks the pure player rules by feeding each one fixed inputs and comparing the exact result. No
 * window or file is involved. Each test stands alone and needs no order.
 */
#include "viewer/main/PlayerRules.h"

#include <gtest/gtest.h>

using namespace corvane::viewer;

TEST(PlayerRules, RatesVolumeAndNightVision) {
    EXPECT_FLOAT_EQ(RateForIndex(0), 0.2f);
    EXPECT_FLOAT_EQ(RateForIndex(3), 1.0f);
    EXPECT_FLOAT_EQ(RateForIndex(6), 4.0f);
    // An index past the end is clamped to the fastest rate.
    EXPECT_FLOAT_EQ(RateForIndex(99), 4.0f);
    // Volume 0 shows icon 0, 1 to 19 icon 1, and 80 or more icon 5.
    const std::pair<int, int> volumes[] = {{0, 0}, {1, 1}, {19, 1}, {20, 2}, {59, 3}, {79, 4}, {80, 5}, {100, 5}};
    for (const auto& [v, icon] : volumes) EXPECT_EQ(VolumeIconIndex(v), icon) << v;
    EXPECT_EQ(NightVisionValues(1), std::make_pair(8.0f, 10.0f));
    EXPECT_EQ(NightVisionValues(2), std::make_pair(25.0f, 15.0f));
    EXPECT_EQ(NightVisionValues(0), std::make_pair(0.0f, 0.0f));
}

// After 1104 passes at 5000, a press at 5500 is held inside its 1000 ms window. Once 1103 acts in
// between, 1104 passes again at 5700.
TEST(PlayerRules, DebounceIsPerIdAndSurvivesWrap) {
    CDebounce d;
    EXPECT_FALSE(d.IsDebounced(1104, 1000, 5000));
    EXPECT_TRUE(d.IsDebounced(1104, 1000, 5500));
    EXPECT_FALSE(d.IsDebounced(1103, 1000, 5600));   // another id acts
    EXPECT_FALSE(d.IsDebounced(1104, 1000, 5700));
    EXPECT_FALSE(d.IsDebounced(1104, 1000, 6700));
    CDebounce w;
    EXPECT_FALSE(w.IsDebounced(1105, 400, 0xFFFFFF00u));
    // Unsigned subtraction gives 272 ms, under the 400 ms window, so the wrap keeps the hold.
    EXPECT_TRUE(w.IsDebounced(1105, 400, 0x00000010u));   // 0x110 ms later, across the wrap
}

TEST(PlayerRules, ChannelsAndMirroring) {
    EXPECT_EQ(ChannelOfKey(u"REC_2026_12_14_08_00_00_F"), 1);
    EXPECT_EQ(ChannelOfKey(u"REC_2026_12_14_08_00_00_R"), 2);
    EXPECT_EQ(ChannelOfKey(u"EVT_2026_12_14_08_00_00_SL"), 3);
    EXPECT_EQ(ChannelOfKey(u"EVT_2026_12_14_08_00_00_SR"), 4);
    // Only a recognised suffix after the timestamp counts; a lone suffix or a bare name gives
    // channel 0.
    EXPECT_EQ(ChannelOfKey(u"_FRONT"), 0);
    EXPECT_EQ(ChannelOfKey(u"EVENT_20261214_080000"), 0);

    struct Case {
        bool paired;
        int channel;
        bool rear, side;
        bool main, sub;
    } cases[] = {
        {true, 1, true, false, false, true},  {true, 2, true, true, false, true},  {true, 3, false, true, true, true},
        {false, 2, true, false, true, false}, {false, 4, false, true, true, false}, {false, 1, true, true, false, false},
        {true, 0, true, true, false, false},
    };
    for (const auto& c : cases) {
        const MirrorState m = MirrorFor(c.paired, c.channel, c.rear, c.side);
        EXPECT_EQ(m.main, c.main) << c.paired << c.channel;
        EXPECT_EQ(m.sub, c.sub) << c.paired << c.channel;
    }
    EXPECT_EQ(FocusedChannel(2, false, true, false), 1);
    EXPECT_EQ(FocusedChannel(2, true, true, false), 2);
    EXPECT_EQ(FocusedChannel(1, false, true, true), 2);
    EXPECT_EQ(FocusedChannel(3, false, true, true), 4);
}

TEST(PlayerRules, StartupLanguage) {
    EXPECT_EQ(StartupLanguage(true, u"hebrew"), CString(u"hebrew"));
    EXPECT_EQ(StartupLanguage(true, u"arabic"), CString(u"arabic"));
    // Names are folded to lower case. Korean in any case and thai fall back to "english", as does
    // any name when the flag is false.
    EXPECT_EQ(StartupLanguage(true, u"English"), CString(u"english"));
    EXPECT_EQ(StartupLanguage(true, u"KOREAN"), CString(u"english"));
    EXPECT_EQ(StartupLanguage(true, u"korean "), CString(u"english"));
    EXPECT_EQ(StartupLanguage(false, u"korean"), CString(u"english"));
    EXPECT_EQ(StartupLanguage(true, u"thai"), CString(u"english"));
}

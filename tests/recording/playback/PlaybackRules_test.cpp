/*
 * Checks the playback rules as tables of input and expected result, one table per rule. Each test
 * runs every row and names the failing input. No player or recording is needed.
 */
#include "recording/playback/PlaybackRules.h"

#include <gtest/gtest.h>

using namespace corvane::playback;

TEST(PlaybackRules, DurationRule)
{
    struct Case { std::int64_t d; int seconds; };
    // Rows sit on the edges where the result jumps: 580'000'000 gives 58, but one more gives 60.
    // Zero gives 0.
    const Case cases[] = {
        {196'000'000, 20}, {209'000'000, 20}, {580'000'000, 58}, {580'000'001, 60}, {585'000'000, 60},
        {619'000'000, 60}, {619'999'999, 60}, {620'000'000, 62}, {700'000'000, 70}, {705'000'000, 71},
        {0, 0}, {14'000'000, 1}, {200'000'000, 20}, {1'805'000'000, 181},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationSeconds(c.d), c.seconds) << c.d;
}

TEST(PlaybackRules, VolumeCurve)
{
    struct Case { int volume; LONG value; };
    // Volumes below 0 and above 100 are expected to give the same values as 0 and 100.
    const Case cases[] = {{0, -10000}, {1, -2000}, {10, -999}, {25, -602}, {50, -301}, {75, -124}, {100, 0},
                          {-5, -10000}, {150, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.value) << c.volume;
}

TEST(PlaybackRules, ChannelComesFromTheFileNameOnly)
{
    struct Case { const char* path; int channel; };
    // Only the last path part counts. The suffix must be upper case and must follow the date and
    // time directly. Numbers without padding still match.
    const Case cases[] = {
        {"/media/card/REC_2023_05_06_07_08_09_F.mp4", 1},
        {"/media/card/REC_2023_05_06_07_08_09_R.mp4", 2},
        {"EVT_20230506_070809_SL.MP4", 3},
        {"EVT_20230506_070809_SR.MP4", 4},
        {"/media/CAM_R/evt_Rear/REC_2023_05_06_07_08_09_F.mp4", 1},   // "_R" in folders does not count
        {"REC_2023_05_06_07_08_09_EVT_R.mp4", 0},                     // more text before the channel
        {"REC_2023_05_06_07_08_09_r.mp4", 0},
        {"clip_R.mp4", 0},                                            // no date and time
        {"D:\\evt_rec\\REC_2023_5_6_7_8_9_R.mp4", 2},                 // numbers without padding
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameChannel(CString(c.path)), c.channel) << c.path;
}

TEST(PlaybackRules, PartnerSwapTouchesTheFileNameOnly)
{
    struct Case { const char* path; const char* partner; };
    // The swap must leave the folders untouched, even folders that hold "_F" or "_R". An empty
    // result means the file has no partner.
    const Case cases[] = {
        {"/card/REC_2023_05_06_07_08_09_F.mp4", "/card/REC_2023_05_06_07_08_09_R.mp4"},
        {"/card/REC_2023_05_06_07_08_09_R.mp4", "/card/REC_2023_05_06_07_08_09_F.mp4"},
        {"/card/EVT_20230506_070809_SL.mp4", "/card/EVT_20230506_070809_SR.mp4"},
        {"/x_F.dir/REC_2023_05_06_07_08_09_R.mp4", "/x_F.dir/REC_2023_05_06_07_08_09_F.mp4"},
        {"/x_R.d/clip.mp4", ""},
        {"_F.mp4", ""},   // the rule's text must not begin the name
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartnerPath(CString(c.path)), CString(c.partner)) << c.path;
}

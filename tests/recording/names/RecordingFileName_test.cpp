/*
 * Checks that ParseRecordingFileName splits a path into folder, prefix, date and time, channel
 * suffix and extension, for both the underscored and the run-together date form, and which fields
 * it still fills for names it rejects. The pairing tests create real files in a fresh temporary
 * folder per test, because FindPairedRecording looks the partner up on disk and reports the path
 * as stored there. PartnerChannel swaps 1 with 2 and 3 with 4, and BuildPairedFileName keeps the
 * parsed folder's separator.
 */
#include "recording/names/RecordingFileName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// One table row; the date, channel, extension and compact fields are only compared when parses is
// true, so rejected rows carry zeros there.
struct ParseCase {
    const char* path;
    bool parses;
    const char* prefix;
    int year, month, day, hour, minute, second;
    // Expected channel: F gives 1, R 2, SL 3 and SR 4, and 0 in the rows with a lower-case suffix,
    // an extra EVT token or no dot after the suffix.
    int channel;
    const char* extension;
    const char* folder;
    // 1 for the run-together date form, as in 20230506_070809, else 0.
    int compact;
};

TEST(ParseRecordingFileName, Table) {
    const ParseCase cases[] = {
        {"D:\\cont_rec\\REC_2023_05_06_07_08_09_F.mp4", true, "REC", 2023, 5, 6, 7, 8, 9, 1, "mp4", "D:\\cont_rec", 0},
        {"/card/evt_rec/EVT_20230506_070809_SR.MP4", true, "EVT", 2023, 5, 6, 7, 8, 9, 4, "MP4", "/card/evt_rec", 1},
        {"REC_2023_5_6_7_8_9_F.mp4", true, "REC", 2023, 5, 6, 7, 8, 9, 1, "mp4", "", 0},
        {"REC_2023_05_06_07_08_09_f.mp4", true, "REC", 2023, 5, 6, 7, 8, 9, 0, "mp4", "", 0},
        {"REC_2023_05_06_07_08_09_EVT_F.mp4", true, "REC", 2023, 5, 6, 7, 8, 9, 0, "mp4", "", 0},
        {"REC_2023_05_06_07_08_09_F", true, "REC", 2023, 5, 6, 7, 8, 9, 0, "F", "", 0},
        {"REC_2023_05_06_07_08_09_SL.avi", true, "REC", 2023, 5, 6, 7, 8, 9, 3, "avi", "", 0},
        {"REC_2023_05_06_07_08_09_R.tar.gz", true, "REC", 2023, 5, 6, 7, 8, 9, 2, "tar.gz", "", 0},
        {"_2023_05_06_07_08_09_R.mp4", true, "", 2023, 5, 6, 7, 8, 9, 2, "mp4", "", 0},
        {"clip.mp4", false, "", 0, 0, 0, 0, 0, 0, 0, "", "", 0},
        {"REC_2023_05_06_07_08_09_", false, "REC", 0, 0, 0, 0, 0, 0, 0, "", "", 0},
        {"REC_2023-05-06_07_08_09_F.mp4", false, "REC", 0, 0, 0, 0, 0, 0, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingFileName r;
        EXPECT_EQ(ParseRecordingFileName(r, CString(c.path)), c.parses);
        // Prefix and folder are compared even for rejected names: the trailing-underscore row
        // still expects prefix REC, so the parser must fill it before failing.
        EXPECT_EQ(r.prefix, CString(c.prefix));
        EXPECT_EQ(r.folder, CString(c.folder));
        if (!c.parses) continue;
        // struct tm counts years from 1900 and months from 0, so 2023 and May must be stored as
        // 123 and 4.
        EXPECT_EQ(r.time.tm_year, c.year - 1900);
        EXPECT_EQ(r.time.tm_mon, c.month - 1);
        EXPECT_EQ(r.time.tm_mday, c.day);
        EXPECT_EQ(r.time.tm_hour, c.hour);
        EXPECT_EQ(r.time.tm_min, c.minute);
        EXPECT_EQ(r.time.tm_sec, c.second);
        // -1 leaves daylight saving for mktime to work out.
        EXPECT_EQ(r.time.tm_isdst, -1);
        EXPECT_EQ(r.channel, c.channel);
        EXPECT_EQ(r.extension, CString(c.extension));
        EXPECT_EQ(r.compact, c.compact);
    }
}

// A 300-character extension must come back whole, with the channel still read from the F before
// the dot.
TEST(ParseRecordingFileName, RemainderOfAnyLength) {
    const std::string ext(300, 'x');
    RecordingFileName r;
    ASSERT_TRUE(ParseRecordingFileName(r, CString("REC_2023_05_06_07_08_09_F." + ext)));
    EXPECT_EQ(r.extension.GetLength(), 300);
    EXPECT_EQ(r.channel, 1);
}

class PairTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, which is why the string's own buffer is
        // passed.
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-names-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    CString Touch(const std::string& name) {
        // The temporary stream writes one byte and closes at the end of the statement, so the file
        // exists before its path is returned.
        std::ofstream(dir / name) << "x";
        return CString((dir / name).string());
    }
    std::filesystem::path dir;
};

TEST_F(PairTest, PartnerNamesAndLookup) {
    struct Case {
        const char* file;
        const char* partner;
        int channel;
    } cases[] = {
        {"REC_2023_05_06_07_08_09_F.mp4", "REC_2023_05_06_07_08_09_R.mp4", 1},
        {"REC_2023_05_06_07_08_09_R.mp4", "REC_2023_05_06_07_08_09_F.mp4", 2},
        {"EVT_20230506_070809_SR.MP4", "EVT_20230506_070809_SL.MP4", 4},
        {"EVT_20230506_070809_SL.MP4", "EVT_20230506_070809_SR.MP4", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CString path = Touch(c.file);
        CString partner;
        int32_t channel = -1;
        // Earlier rows already create some partners (row one's F file is row two's partner), so a
        // find only counts as wrong while that partner file is absent.
        EXPECT_FALSE(FindPairedRecording(path, partner, channel) && !std::filesystem::exists(dir / c.partner));
        Touch(c.partner);
        ASSERT_TRUE(FindPairedRecording(path, partner, channel));
        // The channel reported is that of the file passed in, not that of its partner.
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(partner, CString((dir / c.partner).string()));
    }
}

TEST_F(PairTest, UnpaddedNameFindsPaddedPartner) {
    // The unpadded name parses to the same time, and the partner is matched against the
    // zero-padded name on disk.
    const CString path = Touch("REC_2023_5_6_7_8_9_F.mp4");
    Touch("REC_2023_05_06_07_08_09_R.mp4");
    CString partner;
    int32_t channel = 0;
    ASSERT_TRUE(FindPairedRecording(path, partner, channel));
    EXPECT_EQ(partner, CString((dir / "REC_2023_05_06_07_08_09_R.mp4").string()));
}

TEST_F(PairTest, LookupIgnoresCaseAsOnTheCard) {
    const CString path = Touch("REC_2023_05_06_07_08_09_F.mp4");
    // Prefix, suffix and extension differ only in case from the name that would be built.
    Touch("rec_2023_05_06_07_08_09_r.MP4");
    CString partner;
    int32_t channel = 0;
    ASSERT_TRUE(FindPairedRecording(path, partner, channel));
    EXPECT_EQ(partner, CString((dir / "rec_2023_05_06_07_08_09_r.MP4").string()));  // the name on disk
}

TEST_F(PairTest, NoPartner) {
    CString partner = u"unchanged";
    int32_t channel = -1;
    EXPECT_FALSE(FindPairedRecording(Touch("clip.mp4"), partner, channel));
    EXPECT_EQ(channel, -1);  // not reported for a name that does not parse
    EXPECT_EQ(partner, CString(u"unchanged"));
    // This name parses with channel 0, which is written back even though no partner is found.
    EXPECT_FALSE(FindPairedRecording(Touch("REC_2023_05_06_07_08_09_EVT_F.mp4"), partner, channel));
    EXPECT_EQ(channel, 0);
    Touch("REC_2023_05_06_07_08_09_EVT_R.mp4");
    // Channel 0 has no partner channel, so even an existing EVT_R file does not pair.
    EXPECT_FALSE(FindPairedRecording(CString((dir / "REC_2023_05_06_07_08_09_EVT_F.mp4").string()), partner, channel));
    EXPECT_EQ(PartnerChannel(1), 2);
    EXPECT_EQ(PartnerChannel(3), 4);
    EXPECT_EQ(PartnerChannel(0), 0);
}

TEST(BuildPairedFileName, BackslashFolderKeepsItsSeparator) {
    RecordingFileName r;
    ASSERT_TRUE(ParseRecordingFileName(r, CString("D:\\cont_rec\\REC_2023_05_06_07_08_09_F.mp4")));
    CString partner;
    // The partner name is filled even though the call returns false for the missing folder.
    EXPECT_FALSE(BuildPairedFileName(r, partner));  // no such folder here
    EXPECT_EQ(partner, CString("D:\\cont_rec\\REC_2023_05_06_07_08_09_R.mp4"));
}

}  // namespace

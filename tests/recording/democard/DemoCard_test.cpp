// The demo card is a card the viewer can use: every folder, the camera description, pairs,
// singles, AVI and HEVC recordings, all with telemetry.
#include "recording/extract/Extract.h"
#include "recording/mp4core/Probes.h"
#include "recording/scan/RecordingIndex.h"
#include "tests/support/FixtureCache.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Shared fixture: SetUpTestSuite fills the static members once for the whole suite, and every test
// first asserts ok, so a failed build is reported through error by each test instead of crashing
// on a missing card.
class DemoCard : public ::testing::Test {
protected:
    // The card is made once for each build of the generator; the tests only read it.
    static void SetUpTestSuite() {
        const fs::path maker = fs::path(CORVANE_BIN_DIR) / "make_demo_card";
        parent = corvane::testsupport::CachedFixture(
            "demo-card",
            [&](const fs::path& folder, std::string* why) {
                QProcess p;
                p.start(QString::fromStdString(maker.string()), {QString::fromStdString((folder / "card").string())});
                // waitForFinished takes milliseconds, so the generator gets two minutes; a timeout
                // also returns false and counts as a failure.
                if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
                *why = "make_demo_card failed: " + p.readAllStandardError().toStdString();
                return false;
            },
            &error, {maker});
        // card must match the folder name the builder hands to the generator; ok is derived from
        // parent because the shown code treats an empty parent as a failed fixture.
        card = parent / "card";
        ok = !parent.empty();
    }
    // Each call uses a new analyzer and a new map, so results from one folder never mix with
    // another; folder is taken relative to the card root.
    RecordingMap Scan(const char* folder) {
        RecordingMap map;
        CRecordingAnalyzer().ScanFolder(CString((card / folder).string()), map);
        return map;
    }
    static inline fs::path parent, card;
    static inline std::string error;
    static inline bool ok = false;
};

TEST_F(DemoCard, LayoutAndDescription) {
    ASSERT_TRUE(ok) << error;
    for (const char* f : {"cont_rec", "sos_rec", "Driving", "evt_rec", "Driving_Shock", "Driving_Event", "DUALSAVE",
                          "manual_rec", "Manual", "motion_rec", "motion_timelapse_rec", "Parking", "parking_rec",
                          "Parking_Shock", "Parking_Event", "Safety_Box", "Saved_Videos"})
        EXPECT_TRUE(fs::is_directory(card / f)) << f;
    std::ifstream cfg(card / "setting" / "setup.cfg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(cfg)), std::istreambuf_iterator<char>());
    // The exact size is checked first so that reading from offset 8 stays inside the buffer; the
    // std::string built from c_str() + 8 stops at the first NUL byte.
    ASSERT_EQ(bytes.size(), 764u);
    EXPECT_EQ(std::string(bytes.c_str() + 8), "QA20(2CH)");
    EXPECT_FALSE(fs::exists(parent / "card.part"));
}

TEST_F(DemoCard, CategoriesHoldTheRecordingKinds) {
    ASSERT_TRUE(ok) << error;
    const RecordingMap cont = Scan("cont_rec");
    EXPECT_EQ(cont.size(), 8u);  // four pairs, two in a date folder; the zero-byte file is passed over
    for (const auto& [key, e] : cont) EXPECT_NE(e.channel, 0) << key.ToUtf8();
    const RecordingMap evt = Scan("evt_rec");
    int side = 0, avi = 0;
    for (const auto& [key, e] : evt) {
        // The comparisons yield bool, which adds 0 or 1, so side counts channels 3 and above and
        // avi counts entries with a legacy AVI name.
        side += e.channel >= 3;
        avi += IsLegacyAviName(e.path);
    }
    EXPECT_EQ(side, 2);
    EXPECT_EQ(avi, 1);
    const RecordingMap manual = Scan("manual_rec");
    ASSERT_EQ(manual.size(), 1u);
    EXPECT_EQ(manual.begin()->second.channel, 0);  // a lone channel
    const RecordingMap motion = Scan("motion_rec");
    ASSERT_EQ(motion.size(), 2u);
    EXPECT_TRUE(IsHEVCRecording(motion.begin()->second.path));
    // A parked camera's time-lapse pair, one picture a second.
    const RecordingMap timeLapse = Scan("motion_timelapse_rec");
    ASSERT_EQ(timeLapse.size(), 2u);
    for (const auto& [key, e] : timeLapse) EXPECT_NE(e.channel, 0) << key.ToUtf8();
    const RecordingMap parking = Scan("parking_rec");
    ASSERT_EQ(parking.size(), 1u);
    EXPECT_TRUE(CRecordingAnalyzer().CheckH264(parking.begin()->second.path));
}

TEST_F(DemoCard, EveryRecordingCarriesAMovingTrack) {
    ASSERT_TRUE(ok) << error;
    for (const char* folder : {"cont_rec", "evt_rec", "manual_rec", "motion_rec", "motion_timelapse_rec", "parking_rec",
                               "sos_rec", "DUALSAVE"}) {
        for (const auto& [key, e] : Scan(folder)) {
            SCOPED_TRACE(key.ToUtf8());
            CTextData d;
            ASSERT_TRUE(ExtractText(e.path, d));
            // With at least 9 fixes, the middle and last are distinct points apart in time; with
            // exactly 9, indices 4 and 8 are compared, and a change in either coordinate counts as
            // movement.
            ASSERT_GE(d.GPS().size(), 9u);
            EXPECT_GE(d.GSensor().size(), 80u);
            const CGPSData& a = d.GPS()[d.GPS().size() / 2];
            const CGPSData& b = d.GPS().back();
            EXPECT_TRUE(a.latitude != b.latitude || a.longitude != b.longitude);
        }
    }
}

}  // namespace

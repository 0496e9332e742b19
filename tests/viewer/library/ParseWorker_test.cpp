/*
 * Tests CParseWorker's walk over a CRecordingLibrary. Each test builds the library from files
 * under a temporary root and often swaps in an extractor that counts, sleeps, throws or moves
 * files. It then starts the worker with a reporter that appends every ParseProgress to reports
 * under m. Wait lets the walk end on its own and then calls Stop, so the counts, reports and entry
 * data checked afterwards are settled. A run's reports start with Begin, carry one percent per
 * entry walked, and end with Complete, or with Incomplete when an entry could not be read or the
 * walk was stopped.
 */
#include "viewer/library/ParseWorker.h"

#include "LibraryTestUtil.h"
#include "platform/sys/Paths.h"
#include "recording/extract/Extract.h"
#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace corvane::viewer;
using namespace std::chrono_literals;
using Kind = ParseProgress::Kind;

class ParseWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { root = libtest::MakeTempDir("parse"); }
    void TearDown() override {
        // Stop comes before the folder is removed, so the worker's thread neither reads files that
        // are being deleted nor calls the reporter once the test is over.
        worker.Stop();
        fs::remove_all(root);
    }
    // The reporter may be called from the worker's thread, hence the lock around each append. It
    // captures this fixture, which outlives every run because TearDown stops the worker first.
    CParseWorker::Reporter Recorder() {
        return [this](const ParseProgress& p) {
            std::lock_guard l(m);
            reports.push_back(p);
        };
    }
    // Polls up to 500 times at 10 ms, about 5 s, for the walk to end or be asked to stop. It then
    // calls Stop, which waits for the thread, so a test may read reports and the library without
    // racing the walk.
    void Wait() {
        for (int i = 0; i < 500 && !worker.IsStopRequestedOrEnded(); ++i) std::this_thread::sleep_for(10ms);
        worker.Stop();
    }
    // Creates n AVI placeholders in cont_rec (category 0) whose keys differ only in the digit
    // after 08_0, from 0 to n-1. It then rebuilds the library so the walk sees exactly these
    // entries.
    void Placeholders(int n) {
        for (int i = 0; i < n; ++i)
            libtest::Touch(root / "cont_rec" / ("REC_2026_12_14_08_0" + std::to_string(i) + "_00_F.avi"));
        lib.Build(corvane::FromPath(root), u"");
    }
    fs::path root;
    CRecordingLibrary lib;
    CParseWorker worker;
    std::mutex m;
    // Every progress report in arrival order; appended only under m.
    std::vector<ParseProgress> reports;
};

// Two real MP4s, one in cont_rec (category 0) and one in evt_rec (category 1). The reports are
// Begin, 50 after the first of two entries, 100 after the second, then Complete, and both entries
// hold the data the real extraction found.
TEST_F(ParseWorkerTest, ParsesEveryEntryAndReportsCompletion) {
    ASSERT_TRUE(libtest::RealMp4(root / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4", 1));
    ASSERT_TRUE(libtest::RealMp4(root / "evt_rec" / "EVT_2026_12_14_08_01_00_F.mp4", 2));
    lib.Build(corvane::FromPath(root), u"");
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_FALSE(lib.Find(0, u"REC_2026_12_14_08_00_00_F")->data.GSensor().empty());
    EXPECT_FALSE(lib.Find(1, u"EVT_2026_12_14_08_01_00_F")->data.GPS().empty());
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].kind, Kind::Begin);
    EXPECT_EQ(reports[1].percent, 50);
    EXPECT_EQ(reports[2].percent, 100);
    EXPECT_EQ(reports[3].kind, Kind::Complete);
    EXPECT_EQ(worker.Percent(), 100);
}

TEST_F(ParseWorkerTest, EmptyLibraryEndsWithoutReports) {
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(worker.IsStopRequestedOrEnded());
}

// The middle entry already holds a G-sensor record, so the walk does not extract it but still
// counts it. With 3 entries the percents are 1 * 100 / 3 = 33 and 2 * 100 / 3 = 66, and the five
// reports are Begin, 33, 66, 100, Complete.
TEST_F(ParseWorkerTest, ParsedEntriesAreSkippedButCounted) {
    Placeholders(3);
    lib.Find(0, u"REC_2026_12_14_08_01_00_F")->data.ParseTextLine(std::string_view("gsensor,1,2,3"), 0);
    std::atomic<int> calls{0};
    // The extractor runs on the worker's thread while the test reads the count, so the counter is
    // atomic.
    lib.SetExtractor([&](const CString&, CTextData&) { ++calls; return true; });
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[1].percent, 33);
    EXPECT_EQ(reports[2].percent, 66);
    EXPECT_EQ(reports.back().kind, Kind::Complete);
}

// The first extraction throws. The walk still goes on to the other two entries (3 calls), but the
// run ends Incomplete.
TEST_F(ParseWorkerTest, FailedExtractionGoesOnButIsIncomplete) {
    Placeholders(3);
    std::atomic<int> calls{0};
    lib.SetExtractor([&](const CString&, CTextData&) -> bool {
        if (++calls == 1) throw std::runtime_error("damaged");
        return true;
    });
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(reports.back().kind, Kind::Incomplete);
}

// Each extraction takes 100 ms, and Stop is called while the first is running. Stop returns only
// after that extraction has left the extractor, and no second entry is started.
TEST_F(ParseWorkerTest, StopTakesEffectAfterTheCurrentEntry) {
    Placeholders(5);
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    lib.SetExtractor([&](const CString&, CTextData&) {
        inside = true;
        ++calls;
        std::this_thread::sleep_for(100ms);
        inside = false;
        return true;
    });
    worker.Start(lib, Recorder(), 0ms, 0ms);
    ASSERT_TRUE(corvane::testsupport::PollUntil([&] { return calls > 0; }, 10000)) << "timed out waiting for the first extraction";
    worker.Stop();   // waits for the running extraction
    EXPECT_FALSE(inside);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reports.back().kind, Kind::Incomplete);
    // Stopping again does not wait or fail.
    worker.Stop();
}

// Entries are replaced while the walk runs: each REC_ placeholder is removed as an ADD_ file is
// added, 1 ms apart, against 2 ms per extraction. The walk still ends with Complete and a last
// percent no higher than 100, and only the six added entries remain.
TEST_F(ParseWorkerTest, AddingAndRemovingWhileWalking) {
    Placeholders(6);
    lib.SetExtractor([&](const CString&, CTextData& d) {
        std::this_thread::sleep_for(2ms);
        d.ParseTextLine(std::string_view("gsensor,1,2,3"), 0);
        return true;
    });
    worker.Start(lib, Recorder(), 1ms, 0ms);
    for (int i = 0; i < 6; ++i) {
        const auto f = libtest::Touch(root / "cont_rec" / ("ADD_2026_12_14_09_0" + std::to_string(i) + "_00_F.avi"));
        lib.AddFile(corvane::FromPath(f));
        lib.Remove(0, CString::Formatted(u"REC_2026_12_14_08_0%d_00_F", i));
        std::this_thread::sleep_for(1ms);
    }
    Wait();
    EXPECT_EQ(lib.Count(0), 6u);
    EXPECT_LE(reports.back().percent, 100);
    EXPECT_EQ(reports.back().kind, Kind::Complete);
}

// The second Start follows the first at once, so it ends the first run, which reports Incomplete
// once. The second run completes, so exactly one Incomplete is counted over both runs.
TEST_F(ParseWorkerTest, RestartStopsTheRunningThread) {
    Placeholders(4);
    worker.Start(lib, Recorder(), 20ms, 0ms);
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    std::lock_guard l(m);
    EXPECT_EQ(reports.back().kind, Kind::Complete);
    int incomplete = 0;
    for (const auto& r : reports) incomplete += r.kind == Kind::Incomplete;
    EXPECT_EQ(incomplete, 1);
}

// An entry read once stays read even when the reading found nothing. The extractor here adds no
// data, yet a second run calls it for no entry. Only Build clears those marks, after which both
// entries are read again (1 + 2 = 3 calls).
TEST_F(ParseWorkerTest, RecordingWithoutGSensorIsReadOnce) {
    Placeholders(2);
    std::atomic<int> calls{0};
    lib.SetExtractor([&](const CString&, CTextData&) { ++calls; return true; });   // finds nothing
    {
        // Playback read the first one already (and found no G-sensor data).
        CSingleLock parse(g_csParse);
        // The mark is set while g_csParse is held, the same lock ReadData is called under in the
        // library's reading tests.
        lib.MarkParsed(*lib.Find(0, u"REC_2026_12_14_08_00_00_F"));
    }
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_EQ(calls, 1);
    worker.Start(lib, Recorder(), 0ms, 0ms);   // a second run reads nothing again
    Wait();
    EXPECT_EQ(calls, 1);
    // A rebuild starts afresh.
    lib.Build(corvane::FromPath(root), u"");
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_EQ(calls, 3);
}

// A recording taken away while the walk reads it keeps nothing of that reading and is read by
// the next run once it is back; the others keep what the first run read, and are not read again.
TEST_F(ParseWorkerTest, RecordingGoneWhileReadIsReadOnceBack) {
    const fs::path files[] = {root / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4",
                              root / "cont_rec" / "REC_2026_12_14_08_01_00_F.mp4",
                              root / "cont_rec" / "REC_2026_12_14_08_02_00_F.mp4"};
    const CString keys[] = {u"REC_2026_12_14_08_00_00_F", u"REC_2026_12_14_08_01_00_F", u"REC_2026_12_14_08_02_00_F"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(libtest::RealMp4(files[i], i + 1));
    CTextData whole;
    // The reference data: a direct extraction of the second file, compared with the entry once it
    // has been read again.
    ASSERT_TRUE(ExtractText(corvane::FromPath(files[1]), whole));
    ASSERT_FALSE(whole.GSensor().empty());
    ASSERT_FALSE(whole.GPS().empty());
    lib.Build(corvane::FromPath(root), u"");
    const fs::path aside = root / "aside.mp4";
    // The extractor appends on the worker's thread while the test thread clears read between runs,
    // so appends are locked.
    std::mutex readLock;
    std::vector<CString> read;
    lib.SetExtractor([&](const CString& path, CTextData& data) {
        {
            std::lock_guard l(readLock);
            read.push_back(path);
        }
        // Only the second file is interfered with. After one G-sensor record the extractor moves
        // the file aside and reports failure, so that record must not be kept.
        if (path != corvane::FromPath(files[1])) return ExtractText(path, data);
        // The first second, then the file goes.
        data.ParseTextLine(std::string_view("gsensor,1,2,3"), 0);
        fs::rename(files[1], aside);
        return false;
    });
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_EQ(reports.back().kind, Kind::Incomplete);
    // The first run kept the other two entries' data and nothing of the second.
    for (int i : {0, 2}) EXPECT_FALSE(lib.Find(0, keys[i])->data.GSensor().empty()) << i;
    EXPECT_TRUE(lib.Find(0, keys[1])->data.IsEmpty());

    fs::rename(aside, files[1]);
    read.clear();
    reports.clear();
    lib.SetExtractor([&](const CString& path, CTextData& data) {
        {
            std::lock_guard l(readLock);
            read.push_back(path);
        }
        return ExtractText(path, data);
    });
    worker.Start(lib, Recorder(), 0ms, 0ms);
    Wait();
    EXPECT_EQ(reports.back().kind, Kind::Complete);
    // The second run reads only the entry that was away; the others keep their marks from the
    // first run and are skipped.
    EXPECT_EQ(read, std::vector<CString>{corvane::FromPath(files[1])});
    const CTextData& data = lib.Find(0, keys[1])->data;
    EXPECT_EQ(data.GSensor().size(), whole.GSensor().size());
    EXPECT_EQ(data.GPS().size(), whole.GPS().size());
}

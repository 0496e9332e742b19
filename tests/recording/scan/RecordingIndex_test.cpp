/*
 * Checks how CRecordingAnalyzer builds a RecordingMap. AnalysisFile adds one recording and, for
 * MP4, its front or rear partner; ScanFolder and ScanFolderTree walk folders; CheckH264 reads an
 * AVI header; FindRecordingsInArea filters entries by GPS records. Each test works in its own
 * temporary folder, made in SetUp and removed in TearDown, with filler files unless recgen writes
 * real ones. Map keys are file names without the extension, and a key in a different case counts
 * as one already listed.
 */
#include "recording/scan/RecordingIndex.h"
#include "recording/telemetry/Trace.h"
#include "tests/support/PollUntil.h"
#include "tools/recgen/RecGen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class IndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of tmpl.
        std::string tmpl = (fs::temp_directory_path() / "corvane-scan-XXXXXX").string();
        root = mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(root); }
    // Writes `bytes` filler characters, creating parent folders as needed, and returns the full
    // path. The default of 16 keeps files non-empty, since empty files are passed over.
    CString Put(const std::string& rel, size_t bytes = 16) {
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
        return CString(p.string());
    }
    CString Path(const std::string& rel) const { return CString((root / rel).string()); }
    fs::path root;
    CRecordingAnalyzer analyzer;
};

// Both orders run in the same folder with a fresh map each round. Put overwrites the files, so the
// second round sees the same two files.
TEST_F(IndexTest, PairAddedTogetherWhicheverComesFirst) {
    for (const char* first : {"REC_2023_05_06_07_08_09_F.mp4", "REC_2023_05_06_07_08_09_R.mp4"}) {
        SCOPED_TRACE(first);
        Put("cont_rec/REC_2023_05_06_07_08_09_F.mp4");
        Put("cont_rec/REC_2023_05_06_07_08_09_R.mp4", 32);
        RecordingMap map;
        ASSERT_TRUE(analyzer.AnalysisFile(Path(std::string("cont_rec/") + first), CString(first), map, false, 0));
        ASSERT_EQ(map.size(), 2u);
        // The front gets channel 1 and the rear channel 2. Each entry keeps its own file's size,
        // so the rear shows 32.
        EXPECT_EQ(map.at(CString("REC_2023_05_06_07_08_09_F")).channel, 1);
        EXPECT_EQ(map.at(CString("REC_2023_05_06_07_08_09_R")).channel, 2);
        EXPECT_EQ(map.at(CString("REC_2023_05_06_07_08_09_R")).size, 32u);
        EXPECT_EQ(map.at(CString("REC_2023_05_06_07_08_09_F")).checkState, 0);
        // Adding either file again changes nothing.
        EXPECT_FALSE(analyzer.AnalysisFile(Path("cont_rec/REC_2023_05_06_07_08_09_R.mp4"),
                                           CString("REC_2023_05_06_07_08_09_R.mp4"), map, false, 0));
        EXPECT_EQ(map.size(), 2u);
    }
}

// The dangling symlink appears in the folder listing but cannot be opened. The front is still
// added, with its channel left at 0.
TEST_F(IndexTest, PartnerThatCannotBeAddedResetsTheChannel) {
    Put("a/REC_2023_05_06_07_08_09_F.mp4");
    fs::create_symlink(root / "nowhere.mp4", root / "a/REC_2023_05_06_07_08_09_R.mp4");  // listed, unreadable
    RecordingMap map;
    ASSERT_TRUE(analyzer.AnalysisFile(Path("a/REC_2023_05_06_07_08_09_F.mp4"), CString("REC_2023_05_06_07_08_09_F.mp4"), map, false, 0));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second.channel, 0);
}

TEST_F(IndexTest, ChannelsOfSinglesAndAvi) {
    Put("a/REC_2023_05_06_07_08_09_F.mp4");
    Put("a/REC_2023_05_06_07_08_10_F.avi");
    Put("a/REC_2023_05_06_07_08_10_R.avi");
    RecordingMap map;
    analyzer.AnalysisFile(Path("a/REC_2023_05_06_07_08_09_F.mp4"), CString("REC_2023_05_06_07_08_09_F.mp4"), map, false, 0);
    analyzer.AnalysisFile(Path("a/REC_2023_05_06_07_08_10_F.avi"), CString("REC_2023_05_06_07_08_10_F.avi"), map, false, 0);
    // An AVI front does not pull in its rear, and a lone MP4 front has no partner, so every
    // channel stays 0.
    ASSERT_EQ(map.size(), 2u);  // an AVI's partner is not brought in
    for (const auto& [key, e] : map) EXPECT_EQ(e.channel, 0) << key.ToUtf8();
}

TEST_F(IndexTest, SameNameInTwoFoldersListedOnce) {
    Put("a/REC_2023_05_06_07_08_09_F.mp4");
    Put("b/rec_2023_05_06_07_08_09_f.MP4");
    RecordingMap map;
    EXPECT_TRUE(analyzer.AnalysisFile(Path("a/REC_2023_05_06_07_08_09_F.mp4"), CString("REC_2023_05_06_07_08_09_F.mp4"), map, false, 0));
    // The lower-case name in another folder maps to the same key and is refused. The first path is
    // kept.
    EXPECT_FALSE(analyzer.AnalysisFile(Path("b/rec_2023_05_06_07_08_09_f.MP4"), CString("rec_2023_05_06_07_08_09_f.MP4"), map, false, 0));
    EXPECT_EQ(map.begin()->second.path, Path("a/REC_2023_05_06_07_08_09_F.mp4"));
}

TEST_F(IndexTest, MissingFile) {
    std::vector<std::string> lines;
    // SetTraceSink returns the previous sink, which is restored once the call has traced.
    auto old = corvane::recording::SetTraceSink([&](const CString& l) { lines.push_back(l.ToUtf8()); });
    RecordingMap map;
    EXPECT_FALSE(analyzer.AnalysisFile(Path("gone.mp4"), CString("gone.mp4"), map, true, 0));
    corvane::recording::SetTraceSink(old);
    EXPECT_TRUE(map.empty());
    ASSERT_FALSE(lines.empty());
    // The first trace line reports the failed open.
    EXPECT_NE(lines[0].find("AnalysisFile: File Open Error cause (0)"), std::string::npos);
}

TEST_F(IndexTest, ExtractsTelemetryOfBothFilesOfAPair) {
    const auto drive = recgen::MakeDrive(1797235200, 2);
    std::string a, b, err;
    recgen::Mp4Options o;
    o.audio = false;
    // recgen writes a real MP4 pair without audio, carrying telemetry. Both entries must hold GPS
    // and G-sensor records, not just the file that was named.
    ASSERT_TRUE(recgen::WriteMp4Pair((root / "cont_rec").string(), "REC", drive, o, {}, &a, &b, &err)) << err;
    RecordingMap map;
    const CString name = CString(fs::path(a).filename().string());
    ASSERT_TRUE(analyzer.AnalysisFile(CString(a), name, map, true, 0));
    ASSERT_EQ(map.size(), 2u);
    for (const auto& [key, e] : map) {
        EXPECT_EQ(e.data.GPS().size(), 2u) << key.ToUtf8();
        EXPECT_EQ(e.data.GSensor().size(), 20u) << key.ToUtf8();
    }
}

TEST_F(IndexTest, ScanTakesRecordingsOfTheWholeTree) {
    Put("card/cont_rec/2026_12_14/REC_2026_12_14_08_00_00_F.mp4");
    Put("card/cont_rec/2026_12_14/REC_2026_12_14_08_00_00_R.mp4");
    Put("card/cont_rec/2026_12_14/deeper/EVT_1.AVI");
    // The cases after the pair cover a zero-byte file, a non-recording extension, no extension, a
    // name that is only an extension, and a folder with a recording's name.
    Put("card/cont_rec/x.mp4", 0);          // zero bytes: passed over
    Put("card/cont_rec/notes.txt");
    Put("card/cont_rec/mp4");               // no extension at all
    Put("card/cont_rec/.mp4");              // the whole name is the extension
    fs::create_directories(root / "card/cont_rec/empty.mp4");  // a folder named like a recording
    RecordingMap map;
    analyzer.ScanFolder(Path("card/cont_rec"), map);
    std::vector<std::string> keys;
    for (const auto& [k, e] : map) keys.push_back(k.ToUtf8());
    // The map iterates in key order. ".mp4" yields the empty key, which sorts first. The AVI in a
    // deeper folder with an upper-case extension is found too.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "EVT_1", "REC_2026_12_14_08_00_00_F", "REC_2026_12_14_08_00_00_R"}));
    EXPECT_EQ(map.at(CString("REC_2026_12_14_08_00_00_F")).channel, 1);
    EXPECT_TRUE(map.at(CString("EVT_1")).data.IsEmpty());  // no telemetry at scan time
    RecordingMap none;
    // A folder that does not exist leaves the map empty rather than failing.
    analyzer.ScanFolder(Path("card/no_such_folder"), none);
    EXPECT_TRUE(none.empty());
}

// The folder scan reads each folder once; it must list exactly what AnalysisFile, called for
// every recording in file-system order, would.
void ReferenceScan(CRecordingAnalyzer& a, const fs::path& dir, RecordingMap& map) {
    // Files of a folder are taken in directory order first, and subfolders are recursed into
    // afterwards. Zero-size and non-regular entries are skipped, and the extension test ignores
    // case.
    std::vector<fs::path> subs;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::error_code ec;
        if (fs::is_directory(e.path(), ec)) {
            subs.push_back(e.path());
            continue;
        }
        if (!fs::is_regular_file(e.path(), ec) || fs::file_size(e.path(), ec) == 0) continue;
        const CString name(e.path().filename().string());
        if (name.Right(4).CompareNoCase(u".mp4") == 0 || name.Right(4).CompareNoCase(u".avi") == 0)
            a.AnalysisFile(CString(e.path().string()), name, map, false, 0);
    }
    for (const auto& s : subs) ReferenceScan(a, s, map);
}

TEST_F(IndexTest, ScanListsWhatAnalysisFileWould) {
    const char* files[] = {
        "c/REC_2023_05_06_07_08_09_F.mp4", "c/REC_2023_05_06_07_08_09_R.mp4",      // pair
        "c/REC_20230506_070810_SL.MP4", "c/REC_20230506_070810_SR.mp4",            // side pair, mixed case
        "c/REC_2023_05_06_07_08_11_F.mp4", "c/rec_2023_05_06_07_08_11_r.MP4",      // partner in other case
        "c/REC_2023_05_06_07_08_12_R.mp4",                                         // lone rear
        "c/REC_2023_05_06_07_08_13_F.avi", "c/REC_2023_05_06_07_08_13_R.avi",      // AVI: no pairing
        "c/d1/REC_2023_05_06_07_08_09_F.mp4",                                      // same key again
        "c/d1/EVT_2023_5_6_7_8_9_F.mp4", "c/d1/EVT_2023_05_06_07_08_09_R.mp4",      // unpadded name
        "c/d1/Über_2023_05_06_07_08_09_F.mp4", "c/d1/über_2023_05_06_07_08_09_R.mp4",
        "c/d2/x.mp4", "c/d2/clip.AVI", "c/d2/REC_2023_05_06_07_08_14_F.mp4",
    };
    // The files after the list cover partners that are empty, dangling or a folder. In each case
    // the front must end up with channel 0, like the reference.
    for (const char* f : files) Put(f);
    Put("c/REC_2023_05_06_07_08_15_F.mp4");
    Put("c/REC_2023_05_06_07_08_15_R.mp4", 0);                                    // empty partner
    Put("c/REC_2023_05_06_07_08_16_F.mp4");
    fs::create_symlink(root / "nowhere", root / "c/REC_2023_05_06_07_08_16_R.mp4"); // dangling partner
    Put("c/d2/REC_2023_05_06_07_08_17_F.mp4");
    fs::create_directories(root / "c/d2/REC_2023_05_06_07_08_17_R.mp4");            // a folder as partner
    RecordingMap fast, reference;
    analyzer.ScanFolderTree(Path("c"), fast);
    ReferenceScan(analyzer, root / "c", reference);
    ASSERT_EQ(fast.size(), reference.size());
    // Both maps are ordered and of equal size, so walking them side by side pairs equal keys.
    for (auto a = fast.begin(), b = reference.begin(); a != fast.end(); ++a, ++b) {
        SCOPED_TRACE(a->first.ToUtf8());
        EXPECT_EQ(a->first, b->first);
        EXPECT_EQ(a->second.path, b->second.path);
        EXPECT_EQ(a->second.size, b->second.size);
        EXPECT_EQ(a->second.channel, b->second.channel);
    }
    EXPECT_EQ(fast.at(CString("REC_2023_05_06_07_08_11_F")).channel, 1);
    EXPECT_EQ(fast.at(CString("REC_2023_05_06_07_08_16_F")).channel, 0);
}

TEST_F(IndexTest, SymlinkLoopsAreNotFollowed) {
    Put("card/evt_rec/a/EVT_1.mp4");
    fs::create_directory_symlink(root / "card/evt_rec", root / "card/evt_rec/a/loop");
    fs::create_directory_symlink(root / "card/evt_rec/a", root / "card/evt_rec/a/self");
    RecordingMap map;
    std::atomic<bool> done = false;
    // The scan runs on its own thread so that a scan that never ends is caught. If it is not done
    // within the poll, the program is ended, because the thread could never be joined.
    std::thread t([&] {
        analyzer.ScanFolderTree(Path("card/evt_rec"), map);
        done = true;
    });
    if (!corvane::testsupport::PollUntil([&] { return done.load(); }, 10000))
        corvane::testsupport::FailAndEndProgram("the scan of a folder tree with symlink loops to end", 10000);
    t.join();
    ASSERT_EQ(map.size(), 1u);
    // Only the real file is listed. Neither the link back to the parent tree nor the link to its
    // own folder adds it again.
    EXPECT_EQ(map.begin()->second.path, Path("card/evt_rec/a/EVT_1.mp4"));   // found where it is, not through a link
}

TEST_F(IndexTest, CheckH264ReadsTheFirstStreamHandler) {
    // Builds a minimal AVI with one 16×16 video stream and a single chunk, whose handler is the
    // only thing that varies.
    auto write = [&](const std::string& name, const char* handler) {
        recgen::AviLayout L;
        recgen::AviStream v;
        v.handler = handler;
        v.width = 16;
        v.height = 16;
        L.streams.push_back(v);
        L.chunks.push_back({0, {0, 0, 0, 1}, true, {}});
        recgen::WriteBytes((root / name).string(), recgen::BuildAvi(L), nullptr);
        return Path(name);
    };
    EXPECT_TRUE(analyzer.CheckH264(write("a.avi", "H264")));
    EXPECT_TRUE(analyzer.CheckH264(write("b.avi", "AVC1")));
    // The handler match is case-sensitive: "H264" and "AVC1" pass while "h264" does not. Filler
    // bytes and a missing file are both false.
    EXPECT_FALSE(analyzer.CheckH264(write("c.avi", "h264")));
    EXPECT_FALSE(analyzer.CheckH264(write("d.avi", "XVID")));
    EXPECT_FALSE(analyzer.CheckH264(Put("short.avi", 100)));
    EXPECT_FALSE(analyzer.CheckH264(Path("missing.avi")));
}

TEST_F(IndexTest, RecordingsInArea) {
    RecordingMap map;
    CTextData inside, outside;
    // Coordinates stay in the sentence's raw form, such as 3733.0. The bounds passed below use the
    // same form.
    inside.ParseTextLine(std::string_view("GPRMC,1,A,3700.0,N,12700.0,E,1,1,010101"), 0);
    inside.ParseTextLine(std::string_view("GPRMC,1,A,3733.0,N,12701.0,E,1,1,010101"), 0);
    inside.ParseTextLine(std::string_view("GPRMC,1,A,3734.0,N,12702.0,E,1,1,010101"), 0);
    outside.ParseTextLine(std::string_view("GPRMC,1,A,3800.0,N,12700.0,E,1,1,010101"), 0);
    map[CString("A")].data = inside;
    map[CString("B")].data = outside;
    RecordingMap out;
    std::vector<AreaHit> hits;
    // The latitude bounds come first (3710 to 3750), then the longitude bounds (12690 to 12710).
    // A's first record at 3700 is outside, so its hit is 3733. B's only record at 3800 is outside.
    CRecordingAnalyzer::FindRecordingsInArea(map, 3710.0, 3750.0, 12690.0, 12710.0, out, hits);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].key, CString("A"));
    EXPECT_DOUBLE_EQ(hits[0].latitude, 3733.0);  // the first record inside
    EXPECT_DOUBLE_EQ(hits[0].longitude, 12701.0);
    hits.clear();
    out.clear();
    // With the lower bounds equal to the 3733 / 12701 record, that record no longer counts. The
    // hit moves to 3734, showing that the bounds are exclusive.
    CRecordingAnalyzer::FindRecordingsInArea(map, 3733.0, 3750.0, 12701.0, 12710.0, out, hits);  // strictly inside
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0].latitude, 3734.0);
}

}  // namespace

/*
 * Tests CRecordingLibrary. It covers how folder names and tab ids map to categories and channels,
 * and how Build sorts a card's files into per-category lists with front/rear and side pairs
 * linked. It also covers how Remove, AddFile and the channel filter keep those links, and how
 * ReadData treats an entry whose file is away or fails while being read. Most tests build a
 * library from a temporary card tree and compare, in order, the keys Items(category, channel)
 * returns. ReadingAnEntry is table-driven: each ReadCase names what happens to the file during one
 * reading and the result, kept records and parse mark expected afterwards.
 */
#include "viewer/library/RecordingLibrary.h"

#include "LibraryTestUtil.h"
#include "platform/sys/Paths.h"
#include "viewer/ids/ViewerIds.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace corvane::viewer;
using libtest::Touch;

namespace {

// Keys in the order the list returns them, so whole lists compare at once.
std::vector<CString> Keys(const std::vector<ListItem>& items) {
    std::vector<CString> keys;
    for (const auto& i : items) keys.push_back(i.key);
    return keys;
}

CString Text(const fs::path& p) { return corvane::FromPath(p); }

}  // namespace

// The category AddFile takes from a file's folder name. The match is exact: CONT_REC and parking,
// like names not in the table and the empty name, give 0. Build sorts some of these folders
// differently, for example Saved_Videos into 5 and Driving_Event into 1.
TEST(RecordingCategories, FolderNamesOfAddedFiles) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"cont_rec", 0},   {u"Driving", 0},       {u"evt_rec", 1},       {u"Driving_Shock", 1},
        {u"manual_rec", 2}, {u"Manual", 2},        {u"motion_rec", 3},    {u"Parking", 3},
        {u"parking", 0},    {u"parking_rec", 4},   {u"Parking_Shock", 4}, {u"Safety_Box", 5},
        {u"Saved_Videos", 0}, {u"sos_rec", 0},     {u"DUALSAVE", 0},      {u"Driving_Event", 0},
        {u"", 0},           {u"CONT_REC", 0},
    };
    for (const auto& [name, category] : cases) EXPECT_EQ(CategoryOfFolderName(name), category) << CString(name).ToUtf8();
}

// Category tabs are not in category order: the manual tab is 2 and the parking tab 3. An id that
// is no category tab gives -1. Channel tabs map as all 0, front 1, rear 2, left 3, right 4.
TEST(RecordingCategories, Tabs) {
    EXPECT_EQ(CategoryOfTab(ID_BOX_LIST_CONTINUOUS), 0);
    EXPECT_EQ(CategoryOfTab(ID_BOX_LIST_C_INCIDENT), 1);
    EXPECT_EQ(CategoryOfTab(ID_BOX_LIST_PARKING), 3);
    EXPECT_EQ(CategoryOfTab(ID_BOX_LIST_P_INCIDENT), 4);
    EXPECT_EQ(CategoryOfTab(ID_BOX_LIST_MANUAL), 2);
    EXPECT_EQ(CategoryOfTab(ID_BOX_LIST_ARCHIVE), 5);
    EXPECT_EQ(CategoryOfTab(1068), -1);
    EXPECT_EQ(ChannelOfTab(ID_BTN_LIST_ALLFILE), 0);
    EXPECT_EQ(ChannelOfTab(ID_BTN_LIST_FRONTFILE), 1);
    EXPECT_EQ(ChannelOfTab(ID_BTN_LIST_REARFILE), 2);
    EXPECT_EQ(ChannelOfTab(ID_BTN_LIST_LEFTFILE), 3);
    EXPECT_EQ(ChannelOfTab(ID_BTN_LIST_RIGHTFILE), 4);
}

// A card mixing folder names. It holds a nested folder under CONT_REC, side files (_SL, _SR), a
// folder of no category (other), a text file and an empty MP4.
class LibraryCard : public ::testing::Test {
protected:
    void SetUp() override {
        root = libtest::MakeTempDir("lib");
        Touch(root / "CONT_REC" / "REC_2026_12_14_08_00_00_F.mp4");
        Touch(root / "CONT_REC" / "REC_2026_12_14_08_00_00_R.mp4");
        Touch(root / "CONT_REC" / "day" / "REC_2026_12_14_08_01_00_F.mp4");
        Touch(root / "sos_rec" / "SOS_2026_12_14_08_02_00_F.mp4");
        Touch(root / "evt_rec" / "EVT_2026_12_14_08_03_00_SL.mp4");
        Touch(root / "evt_rec" / "EVT_2026_12_14_08_03_00_SR.mp4");
        Touch(root / "DUALSAVE" / "DUAL_2026_12_14_08_04_00_F.mp4");
        Touch(root / "Parking" / "PRK_20261214_080500_F.avi");
        Touch(root / "motion_timelapse_rec" / "MOT_2026_12_14_08_06_00_F.mp4");
        Touch(root / "Saved_Videos" / "REC_2026_12_14_08_07_00_F.mp4");
        Touch(root / "Driving_Event" / "EVT_2026_12_14_08_08_00_F.mp4");
        Touch(root / "Parking_Event" / "PEV_2026_12_14_08_09_00_F.mp4");
        Touch(root / "other" / "REC_2026_12_14_08_10_00_F.mp4");
        Touch(root / "CONT_REC" / "notes.txt");
        // An empty file is left out as unfinished: its key appears in none of the lists below.
        std::ofstream(root / "CONT_REC" / "REC_2026_12_14_08_11_00_F.mp4");   // empty: unfinished
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
    CRecordingLibrary lib;
};

TEST_F(LibraryCard, BuildSortsFoldersIntoCategories) {
    lib.Build(Text(root), u"QA20");
    // Lists are ordered by key whatever the folder: in category 1 DUAL_ comes before EVT_, and in
    // category 3 MOT_ comes before PRK_. The file in the nested day folder is included.
    EXPECT_EQ(Keys(lib.Items(0, 0)), (std::vector<CString>{u"REC_2026_12_14_08_00_00_F", u"REC_2026_12_14_08_00_00_R",
                                                             u"REC_2026_12_14_08_01_00_F", u"SOS_2026_12_14_08_02_00_F"}));
    EXPECT_EQ(Keys(lib.Items(1, 0)), (std::vector<CString>{u"DUAL_2026_12_14_08_04_00_F", u"EVT_2026_12_14_08_03_00_SL",
                                                             u"EVT_2026_12_14_08_03_00_SR", u"EVT_2026_12_14_08_08_00_F"}));
    EXPECT_EQ(lib.Count(2), 0u);
    EXPECT_EQ(Keys(lib.Items(3, 0)), (std::vector<CString>{u"MOT_2026_12_14_08_06_00_F", u"PRK_20261214_080500_F"}));
    EXPECT_EQ(Keys(lib.Items(4, 0)), (std::vector<CString>{u"PEV_2026_12_14_08_09_00_F"}));
    EXPECT_EQ(Keys(lib.Items(5, 0)), (std::vector<CString>{u"REC_2026_12_14_08_07_00_F"}));
    EXPECT_EQ(lib.Count(6), 0u);
    // 4 + 4 + 0 + 2 + 1 + 1 = 12. The file under other, the text file and the empty MP4 are not
    // counted, and category 6, past the last, is empty.
    EXPECT_EQ(lib.TotalCount(), 12u);
    // Pairs are linked; a single front file is not.
    const auto all = lib.Items(0, 0);
    ASSERT_EQ(all.size(), 4u);
    // In the all-channels list the front of a pair shows 1 and its rear 2; the lone front file
    // shows 0.
    EXPECT_EQ(all[0].channel, 1);
    EXPECT_EQ(all[1].channel, 2);
    EXPECT_EQ(all[2].channel, 0);
}

// DUALSAVE joins category 1 only for the model spelled exactly QA20. A lower-case, padded, other
// or empty model gives 3 entries; QA20 gives 4.
TEST_F(LibraryCard, DualSaveOnlyForExactModel) {
    for (const char16_t* model : {u"qa20", u"QA20 ", u"QC50", u""}) {
        lib.Build(Text(root), model);
        EXPECT_EQ(lib.Count(1), 3u) << CString(model).ToUtf8();
    }
    lib.Build(Text(root), u"QA20");
    EXPECT_EQ(lib.Count(1), 4u);
}

// A rebuild replaces the lists, so sos_rec's entry is gone and category 0 has 3 left. An empty
// root leaves no entries at all.
TEST_F(LibraryCard, RebuildReplacesAndEmptyRootClears) {
    lib.Build(Text(root), u"QA20");
    fs::remove_all(root / "sos_rec");
    lib.Build(Text(root), u"QA20");
    EXPECT_EQ(lib.Count(0), 3u);
    lib.Build(CString(), u"QA20");
    EXPECT_EQ(lib.TotalCount(), 0u);
}

// The front list also holds the lone front files, whose channel is 0 in the all list. Categories
// out of range, above or below, give empty lists.
TEST_F(LibraryCard, ChannelFilter) {
    lib.Build(Text(root), u"QA20");
    EXPECT_EQ(Keys(lib.Items(0, 1)), (std::vector<CString>{u"REC_2026_12_14_08_00_00_F", u"REC_2026_12_14_08_01_00_F",
                                                             u"SOS_2026_12_14_08_02_00_F"}));
    EXPECT_EQ(Keys(lib.Items(0, 2)), (std::vector<CString>{u"REC_2026_12_14_08_00_00_R"}));
    EXPECT_EQ(Keys(lib.Items(1, 3)), (std::vector<CString>{u"EVT_2026_12_14_08_03_00_SL"}));
    EXPECT_EQ(Keys(lib.Items(1, 4)), (std::vector<CString>{u"EVT_2026_12_14_08_03_00_SR"}));
    EXPECT_TRUE(lib.Items(7, 0).empty());
    EXPECT_TRUE(lib.Items(-1, 0).empty());
}

// Remove gives back the removed file's path, which also tests true, and the rear partner then
// stands alone with channel 0. Removing one side file keeps the other's channel 3. An unknown key
// gives nothing, and the removed key has no path any more.
TEST_F(LibraryCard, RemoveUnlinksThePartner) {
    lib.Build(Text(root), u"QA20");
    ASSERT_EQ(lib.Remove(0, u"REC_2026_12_14_08_00_00_F"), Text(root / "CONT_REC" / "REC_2026_12_14_08_00_00_F.mp4"));
    auto items = lib.Items(0, 0);
    ASSERT_EQ(items[0].key, CString(u"REC_2026_12_14_08_00_00_R"));
    EXPECT_EQ(items[0].channel, 0);

    ASSERT_TRUE(lib.Remove(1, u"EVT_2026_12_14_08_03_00_SR"));   // side channels keep their links
    EXPECT_EQ(lib.Items(1, 0)[1].channel, 3);
    EXPECT_FALSE(lib.Remove(1, u"NOT_THERE"));
    EXPECT_FALSE(lib.PathOf(0, u"REC_2026_12_14_08_00_00_F"));
}

// Removing the rear instead leaves the front alone with channel 0.
TEST_F(LibraryCard, RemoveRearUnlinksTheFront) {
    lib.Build(Text(root), u"QA20");
    ASSERT_TRUE(lib.Remove(0, u"REC_2026_12_14_08_00_00_R"));
    EXPECT_EQ(lib.Items(0, 0)[0].channel, 0);
}

// AddFile takes a file by its extension and places it by its folder name. A text file is not
// taken. An upper-case .AVI is taken but is no MP4; the folder Parking gives category 3, while
// lower-case parking gives 0.
TEST_F(LibraryCard, AddFileByFolderAndExtension) {
    EXPECT_FALSE(lib.AddFile(Text(root / "CONT_REC" / "notes.txt")).taken);
    EXPECT_EQ(lib.TotalCount(), 0u);

    const auto parking = Touch(root / "Parking" / "X_2026_12_14_09_00_00_F.AVI");
    auto r = lib.AddFile(Text(parking));
    EXPECT_TRUE(r.taken);
    EXPECT_FALSE(r.isMp4);
    EXPECT_EQ(r.category, 3);
    EXPECT_EQ(lib.Count(3), 1u);

    const auto lower = Touch(root / "parking" / "Y_2026_12_14_09_00_00_F.Mp4");
    r = lib.AddFile(Text(lower));
    EXPECT_TRUE(r.taken);
    EXPECT_FALSE(r.isMp4);   // only ".mp4" and ".MP4" count as MP4
    EXPECT_EQ(r.category, 0);

    // The partner comes along.
    r = lib.AddFile(Text(root / "CONT_REC" / "REC_2026_12_14_08_00_00_F.mp4"));
    // Adding a front whose rear lies beside it adds both, and the list stays in key order.
    EXPECT_TRUE(r.isMp4);
    EXPECT_EQ(Keys(lib.Items(0, 0)), (std::vector<CString>{u"REC_2026_12_14_08_00_00_F", u"REC_2026_12_14_08_00_00_R",
                                                             u"Y_2026_12_14_09_00_00_F"}));
    // The dialog path does not test the extension.
    const auto other = Touch(root / "x" / "clip.mov");
    // With false the extension is not tested, so even a .mov file is taken.
    EXPECT_TRUE(lib.AddFile(Text(other), false).taken);
}

// AddFile reads the entry's data itself: G-sensor and GPS records are there without any parse
// walk.
TEST(LibraryAdd, AddedFileIsParsedAtOnce) {
    const fs::path root = libtest::MakeTempDir("libadd");
    const fs::path file = root / "evt_rec" / "EVT_2026_12_14_08_00_00_F.mp4";
    ASSERT_TRUE(libtest::RealMp4(file));
    CRecordingLibrary lib;
    EXPECT_EQ(lib.AddFile(Text(file)).category, 1);
    const RecordingEntry* e = lib.Find(1, u"EVT_2026_12_14_08_00_00_F");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->data.GSensor().empty());
    EXPECT_FALSE(e->data.GPS().empty());
    fs::remove_all(root);
}

// Reading an entry's data, by what happens to its file meanwhile. A file that is away when it
// is read, or goes in the middle of the reading, keeps no data and stays to be read: once it
// is back, the next reading gives its real data.
namespace {

using Result = CRecordingLibrary::ReadResult;

enum class Meanwhile { Nothing, AwayBefore, GoesWhileRead, Throws, GoesAndThrows };

// One row of the table: the first reading's expected result, the records it leaves, and whether
// the entry is still to be read afterwards.
struct ReadCase {
    const char* what;
    Meanwhile meanwhile;
    Result result;
    std::size_t recordsKept;   // G-sensor records of the entry afterwards
    bool stillToRead;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadingAnEntry : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { root = libtest::MakeTempDir("read"); }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// Each case reads one AVI placeholder's entry once, with an extractor that writes one record, may
// move the file away or throw, and then writes a second. With the file back, the entry is read
// again by an extractor that writes three records.
TEST_P(ReadingAnEntry, KeepsOnlyWhatWasReadWhileTheFileWasThere) {
    const ReadCase& c = GetParam();
    const fs::path file = Touch(root / "cont_rec" / "REC_2026_12_14_08_00_00_F.avi");
    const fs::path aside = root / "aside.avi";
    CRecordingLibrary lib;
    lib.Build(Text(root), u"");
    RecordingEntry* entry = lib.Find(0, u"REC_2026_12_14_08_00_00_F");
    ASSERT_NE(entry, nullptr);
    // Away before the reading: ReadData must not call the extractor at all, so reads stays 0.
    if (c.meanwhile == Meanwhile::AwayBefore) fs::rename(file, aside);

    int reads = 0;
    // Two records, the file going (or the reading failing) between them.
    const auto partly = [&](const CString&, CTextData& data) -> bool {
        ++reads;
        data.ParseTextLine(std::string_view("gsensor,1,2,3"), 0);
        if (c.meanwhile == Meanwhile::GoesWhileRead || c.meanwhile == Meanwhile::GoesAndThrows) fs::rename(file, aside);
        if (c.meanwhile == Meanwhile::Throws || c.meanwhile == Meanwhile::GoesAndThrows) throw std::runtime_error("read");
        data.ParseTextLine(std::string_view("gsensor,4,5,6"), 100);
        return true;
    };
    // ReadData is called with g_csParse held for the rest of the test.
    CSingleLock parse(g_csParse);
    lib.SetExtractor(partly);
    EXPECT_EQ(lib.ReadData(*entry), c.result);
    EXPECT_EQ(reads, c.meanwhile == Meanwhile::AwayBefore ? 0 : 1);
    EXPECT_EQ(entry->data.GSensor().size(), c.recordsKept);
    EXPECT_EQ(lib.NeedsParsing(*entry), c.stillToRead);

    // Back (or there all along): read again only when it was away, then whole.
    if (fs::exists(aside)) fs::rename(aside, file);
    const auto whole = [&](const CString&, CTextData& data) -> bool {
        ++reads;
        data.ParseTextLine(std::string_view("gsensor,1,2,3"), 0);
        data.ParseTextLine(std::string_view("gsensor,4,5,6"), 100);
        data.ParseTextLine(std::string_view("gsensor,7,8,9"), 200);
        return true;
    };
    const int before = reads;
    lib.SetExtractor(whole);
    // An entry still to be read is read once more and keeps all three records. Any other gives
    // AlreadyRead without calling the extractor and keeps what it had. Either way it needs no
    // parsing afterwards.
    EXPECT_EQ(lib.ReadData(*entry), c.stillToRead ? Result::Read : Result::AlreadyRead);
    EXPECT_EQ(reads - before, c.stillToRead ? 1 : 0);
    EXPECT_EQ(entry->data.GSensor().size(), c.stillToRead ? 3u : c.recordsKept);
    EXPECT_FALSE(lib.NeedsParsing(*entry));
}

// Failed keeps the one record written before the throw and counts as read, because the file was
// there throughout. Every case where the file went keeps nothing and stays to be read.
const ReadCase kReadCases[] = {
    {"ThereIsReadOnce", Meanwhile::Nothing, Result::Read, 2, false},
    {"AwayIsNotReadAndStaysToBeRead", Meanwhile::AwayBefore, Result::Away, 0, true},
    {"GoneWhileReadKeepsNothingOfIt", Meanwhile::GoesWhileRead, Result::Away, 0, true},
    {"FailedReadingKeepsWhatItRead", Meanwhile::Throws, Result::Failed, 1, false},
    {"FailedBecauseItWentKeepsNothing", Meanwhile::GoesAndThrows, Result::Away, 0, true},
};

// The test names are the cases' what strings.
INSTANTIATE_TEST_SUITE_P(Cases, ReadingAnEntry, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

}  // namespace

/*
 * Sets up a picture folder with the library's pictures and flat row pictures in known colours,
 * loads the English texts, and creates a spy main dialog with the playlist as its child at (10,
 * 10). Tests refill the list through Fill, which clears the dialog's record afterwards, so later
 * checks see only the messages the test itself caused. Commands and Marked read back the
 * WM_COMMAND wParams and the indices of entries carrying a given mark.
 */
#pragma once
// A main dialog with the playlist in it (322 x 200: ten rows of 20 pixels and the bar), the
// library's pictures with flat row pictures of our own, and the English texts.

#include "tests/controls/dropbox/TestPictures.h"

#include "common/config/Config.h"
#include "controls/playlist/RListCtrl.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/SyntheticInput.h"
#include "viewer/ids/ViewerIds.h"

namespace pltest {

// Distinct opaque colours, so that one pixel read from a painted row tells which picture drew it.
constexpr QRgb kOdd = 0xFF102030;
constexpr QRgb kEven = 0xFF203848;
constexpr QRgb kOver = 0xFF305878;
constexpr QRgb kPress = 0xFF607888;
constexpr QRgb kNowPlaying = 0xFFF0A000;
constexpr QRgb kFrontLink = 0xFF00E000;
constexpr QRgb kRearLink = 0xFFE000E0;

// Writes through a callback so that both this fixture and the row test can store the pictures in
// their own folder.
template <typename SaveFn>
void SaveRowPictures(SaveFn save) {
    save("bg_list01.9.png", ctltest::FlatNinePatch(30, 20, kOdd, 2, 18));
    save("bg_list02.9.png", ctltest::FlatNinePatch(30, 20, kEven, 2, 18));
    save("bg_list_over.9.png", ctltest::FlatNinePatch(30, 20, kOver, 2, 18));
    save("bg_list_press.9.png", ctltest::FlatNinePatch(30, 20, kPress, 2, 18));
    save("ic_nowplaying.png", ctltest::FramedPicture(4, 7, kNowPlaying));
    save("ic_front_link.png", ctltest::FramedPicture(7, 20, kFrontLink));
    save("ic_rear_link.png", ctltest::FramedPicture(7, 20, kRearLink));
}

class PlaylistTest : public ctltest::PictureFolderTest {
protected:
    // A height of 200 with rows of 20 pixels gives the ten rows checked at the end of SetUp.
    static constexpr int kListX = 10, kListY = 10, kListW = 322, kListH = 200;

    void SetUp() override {
        PictureFolderTest::SetUp();
        CopyLibraryPictures();
        SaveRowPictures([this](const char* name, const QImage& img) { Save(name, img); });
        ASSERT_TRUE(LoadLanguage(CString("ENGLISH")));
        ASSERT_TRUE(dialog.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 30, 30, 700, 500, nullptr, 0));
        CRect rc(kListX, kListY, kListX + kListW, kListY + kListH);
        // Made through CDPIWnd::Create as a child with IDC_PLAYLIST, so the list's reports reach
        // the spy dialog.
        ASSERT_TRUE(list.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &dialog, IDC_PLAYLIST));
        ASSERT_EQ(list.GetRowCount(), 10);
    }

    // Entries named N000, N001, ... with the given channels (all 0 when none are given).
    void Fill(int count, std::vector<int> channels = {}) {
        list.DeleteAll();
        for (int i = 0; i < count; ++i) {
            // Entries past the end of the given channels get channel 0.
            const int channel = i < static_cast<int>(channels.size()) ? channels[static_cast<size_t>(i)] : 0;
            // Sizes grow by one MiB per entry: entry 0 has 1048576 bytes, shown as "1.00mb".
            list.AddItem(Name(i), 0, CString("/card/") + Name(i) + CString(".mp4"), 1048576ull * (i + 1), channel);
        }
        list.FinishAdding();
        // Additions do not relayout the rows; without this step the rows would show no entries.
        list.ClampScroll();
        // Drops what filling sent, so a test's checks start from an empty record.
        dialog.Clear();
    }
    static CString Name(int i) { return CString::Formatted(CString("N%03d"), i); }

    // Screen point in the middle of row i.
    CPoint RowPoint(int row) {
        // x 100 lies in the name cell; row 3 gives y 70, the middle of its 20 pixels.
        POINT p{100, row * 20 + 10};
        list.ClientToScreen(&p);
        return CPoint(p);
    }

    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> out;
        for (const auto& m : dialog.Only(WM_COMMAND)) out.push_back(m.wParam);
        return out;
    }
    // The pointer to member chooses the mark, so one helper serves both selected and playing.
    std::vector<int> Marked(int PlaylistEntry::*mark) const {
        std::vector<int> out;
        const auto& e = list.GetEntries();
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i].*mark) out.push_back(static_cast<int>(i));
        return out;
    }

    corvane::wintest::CSpyWnd dialog;
    CRListCtrl list;
    corvane::wintest::SyntheticInput input;
};

}  // namespace pltest

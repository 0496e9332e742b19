// The playlist: entries and rows, scrolling (bar, wheel, keys of the dialog), selection and
// playing marks from the mouse, the play order over paired channels, the context menu, the
// reports to the main dialog and hint mode.

#include "PlaylistFixture.h"

#include "platform/win/testing/TestApp.h"

#include <functional>


namespace {

using namespace pltest;
using corvane::wintest::ProcessEvents;

TEST_F(PlaylistTest, SizeTextsAreMegabytesWithTwoDecimals) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{1048576, "1.00mb"}, {0, "0.00mb"}, {1572864, "1.50mb"}, {10485, "0.01mb"}, {5000000000ull, "4768.37mb"}};
    for (const Case& c : cases) {
        list.AddItem(CString("X"), 0, CString("/x"), c.bytes, 0);
        EXPECT_EQ(list.GetEntries().back().sizeText, CString(c.text)) << c.bytes;
    }
}

TEST_F(PlaylistTest, EntriesKeepTheOrderAddedAndFillTheRowsFromTheFirstVisible) {
    list.AddItem(CString("B"), 0, CString("/b"), 1, 2);
    list.AddItem(CString("A"), 0, CString("/a"), 1, 1);
    list.AddItem(CString("C"), 0, CString("/c"), 1, 0);
    EXPECT_EQ(list.GetRow(0).GetIndex(), -1);   // additions do not relayout
    list.ClampScroll();
    ASSERT_EQ(list.GetEntries().size(), 3u);
    EXPECT_EQ(list.GetRow(0).GetName(), CString("B"));
    EXPECT_EQ(list.GetRow(1).GetName(), CString("A"));
    EXPECT_EQ(list.GetRow(1).GetEntry().channel, 1);
    EXPECT_EQ(list.GetRow(2).GetName(), CString("C"));
    EXPECT_EQ(list.GetRow(3).GetIndex(), -1);
    EXPECT_EQ(list.GetRow(3).GetName(), CString(""));
    EXPECT_EQ(list.GetRow(0).GetParity(), 1);
    EXPECT_EQ(list.GetRow(1).GetParity(), 0);
    EXPECT_EQ(list.GetRow(9).GetRect(), CRect(0, 180, kListW - 15, 200));

    // Parity follows the entry, not the row.
    Fill(30);
    list.ScrollTo(3);
    EXPECT_EQ(list.GetRow(0).GetIndex(), 3);
    EXPECT_EQ(list.GetRow(0).GetParity(), 0);
    EXPECT_EQ(list.GetRow(1).GetParity(), 1);

    list.DeleteAll();
    EXPECT_TRUE(list.GetEntries().empty());
    EXPECT_EQ(list.GetFirstVisible(), 0);
    EXPECT_EQ(list.GetRow(0).GetIndex(), -1);
    EXPECT_EQ(list.GetPlayingIndex(), -1);
    EXPECT_EQ(list.GetSelectedIndex(), -1);
}

TEST_F(PlaylistTest, AShortListNeverScrollsAndItsBarHasNothingToScroll) {
    Fill(3);
    for (int to : {5, -3, 2}) {
        list.ScrollTo(to);
        EXPECT_EQ(list.GetFirstVisible(), 0) << to;
    }
    CRScrollBar& bar = list.GetScrollBar();
    EXPECT_TRUE(bar.IsWindowVisible());
    // Total 1, page 1: the thumb fills the whole track.
    EXPECT_EQ(bar.GetThumbRect(), CRect(2, 13, 13, kListH - 13));
}

TEST_F(PlaylistTest, ThumbDragPercentagesMapToTheFirstVisibleEntry) {
    Fill(100);
    CRScrollBar& bar = list.GetScrollBar();
    const CRect atTop = bar.GetThumbRect();
    list.SendMessage(WM_SCROLL_VPOS, 100, 0);
    EXPECT_EQ(list.GetFirstVisible(), 90);   // not 91
    EXPECT_EQ(list.GetRow(9).GetIndex(), 99);
    EXPECT_EQ(bar.GetThumbRect(), atTop) << "the thumb being dragged is left where the user holds it";
    list.SendMessage(WM_SCROLL_VPOS, 50, 0);
    EXPECT_EQ(list.GetFirstVisible(), 45);
    list.SendMessage(WM_SCROLL_VPOS, 0, 0);
    EXPECT_EQ(list.GetFirstVisible(), 0);
    // Other changes move the thumb again.
    list.ScrollTo(90);
    EXPECT_GT(bar.GetThumbRect().top, atTop.top);
}

TEST_F(PlaylistTest, ArrowMessagesScrollByTwoOrByOne) {
    Fill(100);
    struct Step {
        UINT message;
        WPARAM wParam;
        int expected;
    } steps[] = {{WM_SCROLL_LINEDOWN, 0, 2}, {WM_SCROLL_LINEDOWN, 1, 3}, {WM_SCROLL_LINEUP, 0, 1},
                 {WM_SCROLL_LINEUP, 0, 0},   {WM_SCROLL_LINEUP, 1, 0}};
    for (const Step& s : steps) {
        list.SendMessage(s.message, s.wParam, 0);
        EXPECT_EQ(list.GetFirstVisible(), s.expected);
    }
    list.ScrollTo(89);
    list.SendMessage(WM_SCROLL_LINEDOWN, 0, 0);
    EXPECT_EQ(list.GetFirstVisible(), 90);
}

TEST_F(PlaylistTest, TheBarsArrowsAndThumbScrollTheList) {
    Fill(100);
    ProcessEvents();
    CRScrollBar& bar = list.GetScrollBar();
    CRect barRect;
    bar.GetWindowRect(&barRect);
    // The down arrow at the bottom of the bar.
    input.LeftClick(CPoint(barRect.left + 7, barRect.bottom - 6));
    ProcessEvents();
    EXPECT_EQ(list.GetFirstVisible(), 2);
    input.LeftClick(CPoint(barRect.left + 7, barRect.top + 6));
    ProcessEvents();
    EXPECT_EQ(list.GetFirstVisible(), 0);

    // Dragging the thumb to the bottom shows the last entries.
    const CRect thumb = bar.GetThumbRect();
    input.MoveTo(CPoint(barRect.left + 7, barRect.top + thumb.top + 5));
    input.LeftDown();
    for (int y = thumb.top + 5; y <= kListH; ++y) input.MoveTo(CPoint(barRect.left + 7, barRect.top + y));
    input.LeftUp();
    ProcessEvents();
    EXPECT_EQ(list.GetFirstVisible(), 90);
}

TEST_F(PlaylistTest, ThumbDraggedPastTheBarsEndsShowsTheLastOrTheFirstRow) {
    Fill(94);   // thumb 18 pixels long, starting at 13..169
    CRScrollBar& bar = list.GetScrollBar();
    CRect barRect;
    bar.GetWindowRect(&barRect);
    const auto dragBy = [&](int dy) { input.MoveTo(CPoint(input.Position().x, input.Position().y + dy)); };
    // One move far past the end, the steps of a quick drag, a slow drag.
    for (const int step : {600, 41, 3}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        list.ScrollTo(40);
        const CRect thumb = bar.GetThumbRect();
        input.MoveTo(CPoint(barRect.left + 7, barRect.top + thumb.CenterPoint().y));
        input.LeftDown();
        // A short move first, so that the drag starts from a middle percentage.
        dragBy(7);
        ASSERT_GT(list.GetFirstVisible(), 0);
        ASSERT_LT(list.GetFirstVisible(), 84);

        while (input.Position().y < barRect.bottom + 40) dragBy(step);
        EXPECT_EQ(list.GetFirstVisible(), 84);
        EXPECT_EQ(list.GetRow(9).GetIndex(), 93) << "the last entry in the bottom row";
        EXPECT_EQ(bar.GetThumbRect(), CRect(2, 169, 13, 187));

        while (input.Position().y > barRect.top - 40) dragBy(-step);
        EXPECT_EQ(list.GetFirstVisible(), 0);
        EXPECT_EQ(list.GetRow(0).GetIndex(), 0);
        EXPECT_EQ(bar.GetThumbRect(), CRect(2, 13, 13, 31));
        input.LeftUp();
        ProcessEvents();
    }
}

TEST_F(PlaylistTest, TheWheelScrollsByTwoEntriesPerNotchOnly) {
    Fill(100);
    list.ScrollTo(10);
    for (short delta : {240, -360, 60}) {
        list.ScrollByWheel(delta);
        EXPECT_EQ(list.GetFirstVisible(), 10) << delta;
    }
    list.ScrollByWheel(-120);
    EXPECT_EQ(list.GetFirstVisible(), 12);
    list.ScrollByWheel(120);
    list.ScrollByWheel(120);
    EXPECT_EQ(list.GetFirstVisible(), 8);
    // The wheel does nothing while the bar is hidden.
    list.GetScrollBar().ShowWindow(SW_HIDE);
    list.ScrollByWheel(-120);
    EXPECT_EQ(list.GetFirstVisible(), 8);
}

TEST_F(PlaylistTest, ALeftClickSelectsTheRowsEntryAndTellsNobody) {
    Fill(30);
    list.ScrollTo(4);
    input.MoveTo(RowPoint(2));
    input.LeftDown();
    EXPECT_EQ(list.GetSelectedIndex(), 6);
    EXPECT_EQ(Marked(&PlaylistEntry::selected), std::vector<int>{6});
    EXPECT_EQ(list.GetRow(2).GetMouseState(), 2);
    EXPECT_EQ(list.GetRow(2).GetEntry().selected, 1);
    input.LeftUp();
    EXPECT_EQ(list.GetRow(2).GetMouseState(), 0);
    EXPECT_EQ(list.GetSelectedName(), Name(6));
    input.LeftClick(RowPoint(5));
    EXPECT_EQ(Marked(&PlaylistEntry::selected), std::vector<int>{9});
    EXPECT_EQ(list.GetRow(2).GetEntry().selected, 0);
    ProcessEvents();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(dialog.Count(WM_LIST_RBUTTONUP), 0);

    // The click shows at once: the selected row is drawn with its pictures.
    list.UpdateWindow();
    EXPECT_EQ(ctltest::Rgb(list.GetSurfaceImage(), 200, 5 * 20 + 1), kOver & 0xFFFFFF);
    EXPECT_EQ(ctltest::Rgb(list.GetSurfaceImage(), 200, 4 * 20 + 1), kOdd & 0xFFFFFF);   // entry 8
    EXPECT_EQ(ctltest::Rgb(list.GetSurfaceImage(), 200, 6 * 20 + 1), kOdd & 0xFFFFFF);   // entry 10

    // Below the last entry: no selection.
    Fill(3);
    input.LeftClick(RowPoint(1));
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    input.LeftClick(RowPoint(7));
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_TRUE(Marked(&PlaylistEntry::selected).empty());
}

TEST_F(PlaylistTest, AClickBelowTheLastEntryLeavesEveryRowPlain) {
    Fill(3);
    // Row 7 shows no entry: its shade by position (parity 1 on even rows: the odd picture).
    const auto shade = [&](int row) {
        list.UpdateWindow();
        return ctltest::Rgb(list.GetSurfaceImage(), 200, row * 20 + 1);
    };
    const auto plain = [](int row) { return (row % 2 == 0 ? kOdd : kEven) & 0xFFFFFF; };
    const struct {
        const char* what;
        std::function<void()> click;
    } clicks[] = {
        {"left press", [&] { input.MoveTo(RowPoint(7)); input.LeftDown(); }},
        {"left click", [&] { input.LeftClick(RowPoint(7)); }},
        {"right click", [&] { input.MoveTo(RowPoint(7)); input.RightDown(); input.RightUp(); }},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        input.LeftClick(RowPoint(1));
        ASSERT_EQ(list.GetSelectedIndex(), 1);
        ASSERT_EQ(shade(1), kOver & 0xFFFFFF);
        c.click();
        EXPECT_EQ(list.GetSelectedIndex(), -1);
        EXPECT_EQ(list.GetRow(7).GetEntry().selected, 0);
        EXPECT_EQ(list.GetRow(7).GetMouseState(), 0);
        EXPECT_EQ(shade(7), plain(7));
        EXPECT_EQ(shade(1), plain(1));   // the earlier selection's look went with it
        input.LeftUp();
        list.GetContextMenu().ShowWindow(SW_HIDE);
        // A relayout shows the same: no entry keeps a stale mark.
        list.Redraw();
        EXPECT_TRUE(Marked(&PlaylistEntry::selected).empty());
        EXPECT_EQ(shade(1), plain(1));
    }
}

TEST_F(PlaylistTest, ADoubleClickPlaysTheEntryAndSendsPlayForce) {
    Fill(5);
    input.LeftDoubleClick(RowPoint(3));
    // Sent, not posted: the dialog has it before any event runs.
    ASSERT_EQ(Commands(), std::vector<WPARAM>{ID_BTN_PLAY_FORCE});
    EXPECT_EQ(dialog.Only(WM_COMMAND)[0].lParam, 0);
    EXPECT_EQ(list.GetPlayingIndex(), 3);
    EXPECT_EQ(list.GetPlayingName(), Name(3));
    EXPECT_EQ(Marked(&PlaylistEntry::playing), std::vector<int>{3});
    EXPECT_EQ(list.GetRow(3).GetEntry().playing, 1);

    // Below the last entry: nothing sent, the playing entry stays marked.
    dialog.Clear();
    input.LeftDoubleClick(RowPoint(8));
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(list.GetPlayingIndex(), 3);
    EXPECT_EQ(Marked(&PlaylistEntry::playing), std::vector<int>{3});
    EXPECT_EQ(list.GetRow(3).GetEntry().playing, 1);
}

// Sees whether the context menu is already shown when the list reports the right click.
class MainDialog : public corvane::wintest::CSpyWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LIST_RBUTTONUP && menu) menuShownAtReport = menu->IsWindowVisible();
        return CSpyWnd::WindowProc(message, wParam, lParam);
    }
    CWnd* menu = nullptr;
    int menuShownAtReport = -1;
};

TEST_F(PlaylistTest, ARightClickSelectsReportsAndOpensTheContextMenuAtThePointer) {
    dialog.ShowWindow(SW_HIDE);   // the input goes to this test's own dialog
    MainDialog main;
    ASSERT_TRUE(main.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 30, 30, 700, 500, nullptr, 0));
    CRListCtrl other;
    CRect rc(10, 10, 10 + kListW, 10 + kListH);
    ASSERT_TRUE(other.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &main, IDC_PLAYLIST));
    main.menu = &other.GetContextMenu();
    for (int i = 0; i < 4; ++i) other.AddItem(Name(i), 0, CString("/x"), 1, 0);
    other.ClampScroll();
    EXPECT_EQ(other.GetContextMenu().GetParent(), &main);   // owner rule: commands go to the dialog

    POINT p{100, 2 * 20 + 10};
    other.ClientToScreen(&p);
    input.MoveTo(CPoint(p));
    input.RightDown();
    input.RightUp();
    EXPECT_EQ(other.GetSelectedIndex(), 2);
    ASSERT_EQ(main.Count(WM_LIST_RBUTTONUP), 1);
    EXPECT_EQ(main.menuShownAtReport, 0);
    CTDropBox& menu = other.GetContextMenu();
    ASSERT_TRUE(menu.IsWindowVisible());
    CRect placed;
    menu.GetWindowRect(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(p.x, p.y));
    ASSERT_EQ(menu.GetItems().size(), 2u);
    EXPECT_EQ(menu.GetItems()[0].text, CString("Play"));
    EXPECT_EQ(menu.GetItems()[0].shortcut, CString("Enter"));
    EXPECT_EQ(menu.GetItems()[1].id, static_cast<int>(ID_LIST_CONTEXT_DELETE));

    // Choosing Delete: the command is posted to the main dialog.
    const CRect item = menu.GetItems()[1].rect;
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    menu.ClientToScreen(&at);
    main.Clear();
    input.LeftClick(CPoint(at));
    EXPECT_EQ(main.Count(WM_COMMAND), 0);
    ProcessEvents();
    ASSERT_EQ(main.Count(WM_COMMAND), 1);
    EXPECT_EQ(main.Only(WM_COMMAND)[0].wParam, ID_LIST_CONTEXT_DELETE);
    menu.ShowWindow(SW_HIDE);

    // Below the last entry: no selection, still the report and the menu.
    main.Clear();
    POINT below{100, 8 * 20 + 10};
    other.ClientToScreen(&below);
    input.MoveTo(CPoint(below));
    input.RightDown();
    input.RightUp();
    EXPECT_EQ(other.GetSelectedIndex(), -1);
    EXPECT_EQ(main.Count(WM_LIST_RBUTTONUP), 1);
    EXPECT_TRUE(menu.IsWindowVisible());
    menu.ShowWindow(SW_HIDE);

    // An empty list does nothing on a right click.
    other.DeleteAll();
    main.Clear();
    input.RightDown();
    input.RightUp();
    EXPECT_EQ(main.Count(WM_LIST_RBUTTONUP), 0);
    EXPECT_FALSE(menu.IsWindowVisible());
}

TEST_F(PlaylistTest, TheDialogsKeysMoveTheSelectionWithWrapAndScrolling) {
    Fill(1);
    EXPECT_FALSE(list.SelectNext());
    EXPECT_FALSE(list.SelectPrev());
    EXPECT_EQ(list.GetSelectedIndex(), -1);

    Fill(25);
    EXPECT_TRUE(list.SelectNext());   // no selection: the first entry
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    for (int i = 0; i < 9; ++i) list.SelectNext();
    EXPECT_EQ(list.GetSelectedIndex(), 9);
    EXPECT_EQ(list.GetFirstVisible(), 0);
    list.SelectNext();   // one row below the last visible row: scroll by two
    EXPECT_EQ(list.GetSelectedIndex(), 10);
    EXPECT_EQ(list.GetFirstVisible(), 2);
    EXPECT_EQ(Marked(&PlaylistEntry::selected), std::vector<int>{10});
    EXPECT_EQ(list.GetRow(8).GetEntry().selected, 1);
    EXPECT_EQ(list.GetRow(7).GetEntry().selected, 0);

    list.ScrollTo(15);
    while (list.GetSelectedIndex() != 24) list.SelectNext();
    list.SelectNext();   // from the last entry: the first, at the top
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(list.GetFirstVisible(), 0);
    EXPECT_EQ(list.GetRow(0).GetEntry().selected, 1);
    EXPECT_EQ(Marked(&PlaylistEntry::selected), std::vector<int>{0});

    list.SelectPrev();   // from the first entry: the last, scrolled into view
    EXPECT_EQ(list.GetSelectedIndex(), 24);
    EXPECT_EQ(list.GetFirstVisible(), 15);
    EXPECT_EQ(list.GetRow(9).GetEntry().selected, 1);
    EXPECT_EQ(Marked(&PlaylistEntry::selected), std::vector<int>{24});
    for (int i = 0; i < 9; ++i) list.SelectPrev();
    EXPECT_EQ(list.GetSelectedIndex(), 15);
    EXPECT_EQ(list.GetFirstVisible(), 15);
    list.SelectPrev();   // one row above the first visible row: scroll up by two
    EXPECT_EQ(list.GetSelectedIndex(), 14);
    EXPECT_EQ(list.GetFirstVisible(), 13);
    EXPECT_EQ(list.GetRow(1).GetEntry().selected, 1);

    // Going up without a selection starts at the last entry.
    list.DeleteAll();
    Fill(4);
    EXPECT_TRUE(list.SelectPrev());
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    EXPECT_EQ(list.GetRow(3).GetEntry().selected, 1);
    ProcessEvents();
    EXPECT_TRUE(Commands().empty()) << "moving the selection tells nobody";
}

struct StepCase {
    std::vector<int> channels;
    bool single;
    int playing;
    int expected;
};

// Plays `c.playing`, steps once and checks the new playing entry and the one report.
void ExpectStep(PlaylistTest* t, CRListCtrl& list, corvane::wintest::CSpyWnd& dialog, const StepCase& c, bool forward,
                const std::function<void(int, std::vector<int>)>& fill) {
    fill(static_cast<int>(c.channels.size()), c.channels);
    list.ScrollTo(0);
    // Mark the playing entry the way the dialog does after a double click.
    list.SetPlayingByName(CString::Formatted(CString("N%03d"), c.playing));
    ASSERT_EQ(list.GetPlayingIndex(), c.playing);
    dialog.Clear();
    const BOOL moved = forward ? list.SelectNextItem(c.single ? TRUE : FALSE) : list.SelectPrevItem(c.single ? TRUE : FALSE);
    EXPECT_TRUE(moved);
    EXPECT_EQ(list.GetPlayingIndex(), c.expected);
    std::vector<int> marked;
    for (size_t i = 0; i < list.GetEntries().size(); ++i)
        if (list.GetEntries()[i].playing) marked.push_back(static_cast<int>(i));
    EXPECT_EQ(marked, std::vector<int>{c.expected});
    ASSERT_EQ(dialog.Count(WM_COMMAND), 1);
    EXPECT_EQ(dialog.Only(WM_COMMAND)[0].wParam, ID_BTN_PLAY);
    (void)t;
}

// Channels: 0 alone, 1 front, 2 rear, 3 side left, 4 side right. With both channels playing
// (single false) a step skips exactly the playing recording's partner; one channel alone steps
// entry by entry.
TEST_F(PlaylistTest, NextItemStepsOverThePlayingRecordingsPartner) {
    const StepCase cases[] = {
        {{1, 2, 1, 2}, false, 0, 2}, {{1, 2, 1, 2}, false, 2, 0}, {{1, 2, 1}, false, 1, 2},
        {{1, 2, 1, 2}, true, 0, 1},  {{1, 2, 1, 2}, true, 3, 0},  {{0, 0, 0}, false, 1, 2},
        {{3, 4, 0, 1}, false, 0, 2}, {{0, 1, 2}, false, 0, 1},    {{1, 2, 3, 4}, false, 1, 2},
        {{1, 2, 3, 4}, false, 0, 2}, {{0, 1, 2}, false, 2, 0},    {{0, 1, 2}, true, 1, 2},
        {{0, 1, 2}, true, 0, 1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << " single " << c.single);
        ExpectStep(this, list, dialog, c, true, [this](int n, std::vector<int> ch) { Fill(n, std::move(ch)); });
    }
}

// Going back, a pair is played from its first entry, after the wrap to the end as well.
TEST_F(PlaylistTest, PreviousItemStepsBackOverPairs) {
    const StepCase cases[] = {
        {{1, 2, 1, 2}, false, 2, 0}, {{1, 2, 1, 2}, false, 3, 0}, {{1, 2, 1, 2}, false, 1, 2},
        {{1, 2, 1, 2}, true, 2, 1},  {{1, 2, 1, 2}, false, 0, 2}, {{0, 0, 0}, false, 2, 1},
        {{0, 1, 2}, false, 0, 1},    {{1, 2, 3, 4}, false, 3, 0}, {{1, 2, 3, 4}, false, 2, 0},
        {{0, 3, 4}, false, 1, 0},    {{0, 1, 2}, true, 0, 2},     {{1, 2, 0}, false, 2, 0},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << " single " << c.single);
        ExpectStep(this, list, dialog, c, false, [this](int n, std::vector<int> ch) { Fill(n, std::move(ch)); });
    }
}

TEST_F(PlaylistTest, StepsWithoutAPlayingEntry) {
    // Next: nothing playing and nothing selected stops without a report.
    Fill(5);
    EXPECT_FALSE(list.SelectNextItem(FALSE));
    EXPECT_TRUE(Commands().empty());
    // Next from the selection when nothing plays.
    list.SelectNext();
    list.SelectNext();
    EXPECT_TRUE(list.SelectNextItem(TRUE));
    EXPECT_EQ(list.GetPlayingIndex(), 2);
    // A list of one: next does nothing, previous plays it again.
    Fill(1);
    EXPECT_FALSE(list.SelectNextItem(FALSE));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(list.SelectPrevItem(FALSE));
    EXPECT_EQ(list.GetPlayingIndex(), 0);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{ID_BTN_PLAY});
    // Previous with nothing playing plays the last entry; on an empty list it does nothing.
    Fill(12);
    EXPECT_TRUE(list.SelectPrevItem(FALSE));
    EXPECT_EQ(list.GetPlayingIndex(), 11);
    EXPECT_EQ(list.GetFirstVisible(), 2);
    EXPECT_EQ(list.GetRow(9).GetEntry().playing, 1);
    list.DeleteAll();
    dialog.Clear();
    EXPECT_FALSE(list.SelectPrevItem(FALSE));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(PlaylistTest, NextItemWrapsToTheTopAndKeepsThePlayingRowInView) {
    Fill(30);
    list.ScrollTo(0);
    list.SetPlayingByName(Name(9));
    list.SelectNextItem(FALSE);   // entry 10 is below the rows: scroll by two
    EXPECT_EQ(list.GetPlayingIndex(), 10);
    EXPECT_EQ(list.GetFirstVisible(), 2);
    EXPECT_EQ(list.GetRow(8).GetEntry().playing, 1);
    list.SelectNextItem(TRUE);
    EXPECT_EQ(list.GetPlayingIndex(), 11);
    EXPECT_EQ(list.GetFirstVisible(), 2);

    // Wrapping also makes entry 0 the selection index, without drawing it selected.
    list.ScrollTo(20);
    input.LeftClick(RowPoint(5));   // select entry 25
    list.SetPlayingByName(Name(29));
    list.SelectNextItem(TRUE);
    EXPECT_EQ(list.GetPlayingIndex(), 0);
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(list.GetFirstVisible(), 0);
    EXPECT_TRUE(Marked(&PlaylistEntry::selected).empty());
    EXPECT_EQ(list.GetRow(0).GetEntry().playing, 1);
}

TEST_F(PlaylistTest, PlaySelectedMakesTheSelectionPlayAndReportsIt) {
    Fill(6);
    list.SetPlayingByName(Name(1));
    input.LeftClick(RowPoint(4));
    dialog.Clear();
    list.PlaySelected();
    EXPECT_EQ(list.GetPlayingIndex(), 4);
    EXPECT_EQ(Marked(&PlaylistEntry::playing), std::vector<int>{4});
    EXPECT_EQ(list.GetRow(1).GetEntry().playing, 0);
    EXPECT_EQ(list.GetRow(4).GetEntry().playing, 1);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{ID_BTN_PLAY_FORCE});

    // Without a selection: every playing mark goes, nothing is sent.
    input.LeftClick(RowPoint(8));
    dialog.Clear();
    list.PlaySelected();
    EXPECT_EQ(list.GetPlayingIndex(), -1);
    EXPECT_TRUE(Marked(&PlaylistEntry::playing).empty());
    EXPECT_EQ(list.GetRow(4).GetEntry().playing, 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(PlaylistTest, NamesAndPartners) {
    Fill(15, {1, 2, 0, 3, 4, 2, 1});
    EXPECT_EQ(list.FindItem(Name(4)), 4);
    EXPECT_EQ(list.FindItem(CString("n004")), -1);   // exact case
    EXPECT_EQ(list.FindItem(CString("nothing")), -1);
    EXPECT_EQ(list.GetPlayingName(), CString(""));
    EXPECT_EQ(list.GetLinkedName(), CString(""));

    struct Case {
        int playing;
        const char* linked;
        BOOL rear, single;
    } cases[] = {{0, "N001", FALSE, FALSE}, {1, "N000", TRUE, FALSE}, {2, "N002", FALSE, TRUE},
                 {3, "N004", FALSE, FALSE}, {4, "N003", FALSE, FALSE}, {5, "N005", TRUE, FALSE},
                 {6, "N006", FALSE, FALSE}};
    for (const Case& c : cases) {
        list.SetPlayingByName(Name(c.playing));
        EXPECT_EQ(list.GetLinkedName(), CString(c.linked)) << c.playing;
        EXPECT_EQ(list.IsPlayingRear(), c.rear) << c.playing;
        EXPECT_EQ(list.IsPlayingSingle(), c.single) << c.playing;
    }

    // A name scrolled out of view changes no entry and keeps the playing index.
    list.ScrollTo(5);
    list.SetPlayingByName(Name(1));
    EXPECT_EQ(list.GetPlayingIndex(), 6);
    EXPECT_EQ(Marked(&PlaylistEntry::playing), std::vector<int>{6});
    list.SetPlayingByName(Name(12));
    EXPECT_EQ(list.GetPlayingIndex(), 12);
    EXPECT_EQ(list.GetRow(7).GetEntry().playing, 1);
    // An empty name: nothing plays.
    list.SetPlayingByName(CString());
    EXPECT_EQ(list.GetPlayingIndex(), -1);
}

// Marking by name reaches every entry, on screen or not, as after a refill from the top that
// left the playing recording's row below the rows; the next step goes on from it.
TEST_F(PlaylistTest, MarkPlayingFindsTheEntryWhereverItStands) {
    std::vector<int> pairs;
    for (int i = 0; i < 30; ++i) pairs.push_back(1 + i % 2);   // front and rear pairs
    Fill(30, pairs);
    list.SetPlayingByName(Name(3));
    struct Case {
        int firstVisible;
        int name;      // the entry named
        int playing;   // the playing entry afterwards; -1: no such name, nothing changes
    } cases[] = {{0, 20, 20}, {0, 4, 4}, {15, 2, 2}, {0, 29, 29}, {10, -1, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.ScrollTo(c.firstVisible);
        const BOOL marked = list.MarkPlaying(c.name < 0 ? CString("N999") : Name(c.name));
        EXPECT_EQ(marked, c.name >= 0 ? TRUE : FALSE);
        EXPECT_EQ(list.GetPlayingIndex(), c.playing);
        EXPECT_EQ(Marked(&PlaylistEntry::playing), std::vector<int>{c.playing});
        EXPECT_EQ(list.GetFirstVisible(), c.firstVisible) << "marking does not scroll";
        for (int i = 0; i < list.GetRowCount(); ++i)
            EXPECT_EQ(list.GetRow(i).GetEntry().playing, list.GetRow(i).GetIndex() == c.playing ? 1 : 0) << "row " << i;
    }
    EXPECT_FALSE(list.MarkPlaying(CString()));
    EXPECT_EQ(list.GetPlayingIndex(), 29);

    list.ScrollTo(0);
    ASSERT_TRUE(list.MarkPlaying(Name(20)));
    dialog.Clear();
    EXPECT_TRUE(list.SelectNextItem(FALSE));   // over the pair's rear entry
    EXPECT_EQ(list.GetPlayingIndex(), 22);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{ID_BTN_PLAY});
}

TEST_F(PlaylistTest, HintModeShowsTheCardTextsAndIgnoresLeftClicks) {
    Fill(4);
    list.ShowHint(TRUE);
    EXPECT_TRUE(list.IsHintShown());
    input.LeftClick(RowPoint(1));
    input.LeftDoubleClick(RowPoint(2));
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_EQ(list.GetPlayingIndex(), -1);
    EXPECT_TRUE(Commands().empty());

    list.UpdateWindow();
    const QImage& shown = list.GetSurfaceImage();
    // The rows' background is the stretched list picture; the texts are light on it.
    EXPECT_EQ(ctltest::Rgb(shown, 5, 5), kEven & 0xFFFFFF);
    int light = 0;
    for (int y = 0; y < kListH - 3; ++y)
        for (int x = 0; x < kListW - 15; ++x)
            if (qRed(shown.pixel(x, y)) > 0x90 && qBlue(shown.pixel(x, y)) > 0x90) ++light;
    EXPECT_GT(light, 50);

    // A right click still selects and opens the menu.
    input.MoveTo(RowPoint(2));
    input.RightDown();
    input.RightUp();
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    EXPECT_TRUE(list.GetContextMenu().IsWindowVisible());
    list.GetContextMenu().ShowWindow(SW_HIDE);

    list.ShowHint(FALSE);
    input.LeftClick(RowPoint(1));
    EXPECT_EQ(list.GetSelectedIndex(), 1);
}

TEST_F(PlaylistTest, ResizingRemakesTheRowsAndKeepsTheEndInView) {
    Fill(20);
    list.ScrollTo(10);
    list.CWnd::MoveWindow(kListX, kListY, kListW, 300, TRUE);
    EXPECT_EQ(list.GetRowCount(), 15);
    EXPECT_EQ(list.GetFirstVisible(), 5);
    EXPECT_EQ(list.GetRow(14).GetIndex(), 19);
    CRect bar;
    list.GetScrollBar().GetWindowRect(&bar);
    list.ScreenToClient(&bar);
    EXPECT_EQ(bar, CRect(kListW - 15, 0, kListW, 300));
    list.CWnd::MoveWindow(kListX, kListY, kListW, 105, TRUE);   // 5 whole rows
    EXPECT_EQ(list.GetRowCount(), 5);
}

TEST_F(PlaylistTest, UpdateLanguageRelabelsTheContextMenu) {
    CTDropBox& menu = list.GetContextMenu();
    ASSERT_TRUE(LoadLanguage(CString("GERMAN")));
    list.UpdateLanguage();
    EXPECT_EQ(menu.GetItems()[0].text, GetLangText(CString("IDS_STRING_K_076")));
    EXPECT_EQ(menu.GetItems()[1].text, GetLangText(CString("IDS_STRING_K_077")));
    EXPECT_NE(menu.GetItems()[0].text, CString("Play"));
    EXPECT_EQ(menu.GetItems()[1].shortcut, CString("Delete"));
    ASSERT_TRUE(LoadLanguage(CString("ENGLISH")));
}

// The rows draw in the language's face and size (Japanese: another face, 11 pixels); a switch
// shows them so at once, not only when the list is next refilled or scrolled.
TEST_F(PlaylistTest, UpdateLanguageRedrawsTheRowsInTheNewFont) {
    Fill(4);
    list.UpdateWindow();
    const CRect rows(0, 0, kListW - 15, 4 * 20);
    const QImage english = list.GetSurfaceImage().copy(rows.left, rows.top, rows.Width(), rows.Height());

    ASSERT_TRUE(LoadLanguage(CString("JAPANESE")));
    list.UpdateLanguage();
    list.UpdateWindow();
    const QImage switched = list.GetSurfaceImage().copy(rows.left, rows.top, rows.Width(), rows.Height());
    list.Redraw();
    list.UpdateWindow();
    const QImage fresh = list.GetSurfaceImage().copy(rows.left, rows.top, rows.Width(), rows.Height());
    ASSERT_TRUE(LoadLanguage(CString("ENGLISH")));

    EXPECT_NE(fresh, english);   // the fixture can tell the two fonts apart
    EXPECT_EQ(switched, fresh);
}

}  // namespace

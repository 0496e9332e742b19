// The skinned menu: item layout, commands posted to the main dialog (also from sub-menus,
// through the menu that owns them) by a choice that closes the menu, hover and sub-menus,
// hiding rules and the drawn rows.

#include "TestPictures.h"

#include "controls/dropbox/TDropBox.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/support/EventWait.h"

#include <QApplication>

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;
using corvane::wintest::SyntheticInput;

namespace {

// Each picture is one flat colour, so a pixel read from the drawn menu tells which picture drew
// it. The tests compare against the colour masked with 0xFFFFFF, which drops the alpha byte.
constexpr QRgb kBackground = 0xFF202830;
constexpr QRgb kHoverRow = 0xFF3060A0;
constexpr QRgb kPressRow = 0xFF80C040;
constexpr QRgb kCheckNormal = 0xFFC02020;
constexpr QRgb kCheckHover = 0xFF20C0C0;
constexpr QRgb kSeparator = 0xFFE0E000;

// Saves the menu pictures into the test's picture folder, then creates a 600 x 400 top-level
// dialog at (40, 40) with a child control of id 1004. The tests look for every chosen command
// among the dialog's WM_COMMAND messages.
class DropBoxTest : public ctltest::PictureFolderTest {
protected:
    void SetUp() override {
        PictureFolderTest::SetUp();
        Save("menu_bg.9.png", ctltest::FlatNinePatch(18, 18, kBackground));
        Save("row_over.9.png", ctltest::FlatNinePatch(8, 8, kHoverRow));
        Save("row_press.9.png", ctltest::FlatNinePatch(8, 8, kPressRow));
        Save("check_n.png", ctltest::FlatPicture(16, 16, kCheckNormal));
        Save("check_h.png", ctltest::FlatPicture(16, 16, kCheckHover));
        // The separator is an 8 x 2 picture in kSeparator, so its drawn line is easy to tell from
        // the background.
        Save("sep.9.png", ctltest::FlatNinePatch(8, 2, kSeparator, 0));
        ASSERT_TRUE(dialog.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 40, 40, 600, 400, nullptr, 0));
        // The control only gives a child window to pass as a menu's parent (see the second test).
        ASSERT_TRUE(control.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 40), &dialog, 1004));
    }

    // A menu as the main dialog makes them: hidden, top-most tool pop-up with its pictures.
    void MakeMenu(CTDropBox& box, CWnd* parent, const char* name, int x, int y, int w, int h) {
        // WS_POPUP without WS_VISIBLE leaves the menu hidden. The tests show it with SW_SHOWNA, so
        // showing it does not take the activation.
        ASSERT_TRUE(box.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW),
                                          CString(name), WS_POPUP, x, y, w, h, parent, 0));
        // Pressed row first, hovered row second.
        box.SetItemImages(CString("menu_bg.9.png"), CString("row_press.9.png"), CString("row_over.9.png"));
    }

    // Screen point of an item's middle (design = device pixels at 100 percent).
    static CPoint ItemPoint(CTDropBox& box, size_t index, int dx = 0) {
        // at() checks the index, so a wrong item index fails the test instead of reading past the
        // list.
        const CRect r = box.GetItems().at(index).rect;
        // Integer middle of the item, moved right by dx. For example, a rect of (3, 3, 190, 23)
        // gives (96, 13) before the client-to-screen step.
        POINT p{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2};
        box.ClientToScreen(&p);
        return CPoint(p);
    }

    // Keeps the order and count of the posted ids, so comparing with a vector checks both which
    // commands arrived and that none came twice.
    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> out;
        for (const auto& m : dialog.Only(WM_COMMAND)) out.push_back(m.wParam);
        return out;
    }

    CSpyWnd dialog, control;
    SyntheticInput input;
};

// Items are 20 high with a 1-pixel gap. The separator, added before any item, makes the second
// item 24 high (4 + 20) and the others stay 20.
TEST_F(DropBoxTest, ItemsStackOnePixelApartAndASeparatorWidensTheItemItFollows) {
    CTDropBox box;
    MakeMenu(box, &dialog, "File", 100, 100, 200, 120);
    const CRect content = box.GetContentRect();
    ASSERT_GT(content.Width(), 0);
    box.AddSeparator(CString("sep.9.png"), 150, 4, 10, 30, 1);
    box.AddItem(CString("Open"), CString("Ctrl+O"), 1021, nullptr);
    box.AddItem(CString("Save"), CString(), 1023, nullptr);
    box.AddItem(CString("Close"), CString(), 1024, nullptr);
    const auto& items = box.GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].rect, CRect(content.left, content.top, content.right, content.top + 20));
    // The second item starts 21 below the content top: 20 for the first item plus the 1-pixel gap.
    EXPECT_EQ(items[1].rect, CRect(content.left, content.top + 21, content.right, content.top + 21 + 4 + 20));
    EXPECT_EQ(items[2].rect, CRect(content.left, items[1].rect.bottom + 1, content.right, items[1].rect.bottom + 21));

    // A width of 120 gives a content right edge of left + 120 - 13 - 3, which is 104 wide. After
    // RecalcItemRects the second item is 104 wide and back to 20 high, so the third item starts at
    // top + 41 + 1 = 42.
    box.SetWidth(120);
    EXPECT_EQ(box.GetContentRect().right, content.left + 120 - 13 - 3);
    box.RecalcItemRects();
    EXPECT_EQ(items[1].rect, CRect(content.left, content.top + 21, content.left + 104, content.top + 41));
    EXPECT_EQ(items[2].rect.top, content.top + 42);

    // The separator picture is drawn once, at its place.
    box.ShowWindow(SW_SHOWNA);
    // The layered image is the menu as drawn. On row 31, x = 120 must be the separator colour and
    // x = 165 the background, so the separator sits at its place and does not span the whole row.
    const QImage& shown = box.GetLayeredImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(ctltest::Rgb(shown, 120, 31), kSeparator & 0xFFFFFF);
    EXPECT_EQ(ctltest::Rgb(shown, 165, 31), kBackground & 0xFFFFFF);
}

TEST_F(DropBoxTest, AChosenItemIsPostedToTheMainDialogAsACommand) {
    CTDropBox box;
    // The menu is made with the child control as its parent, but GetParent reports the dialog. For
    // a WS_POPUP window, Windows makes the top-level window of a child parent its owner.
    MakeMenu(box, &control, "File", 100, 100, 200, 100);   // made with a child as parent
    EXPECT_EQ(box.GetParent(), &dialog);
    box.AddItem(CString("Open"), CString(), 1021, nullptr);
    box.AddItem(CString("Save"), CString(), 1023, nullptr);
    box.ShowWindow(SW_SHOWNA);

    input.LeftClick(ItemPoint(box, 1));
    // Nothing is there before the events run: the command is posted and arrives only in
    // ProcessEvents.
    EXPECT_TRUE(Commands().empty());   // posted, not sent
    ProcessEvents();
    ASSERT_EQ(Commands(), std::vector<WPARAM>{1023});
    EXPECT_EQ(dialog.Only(WM_COMMAND)[0].lParam, 0);
    EXPECT_FALSE(box.IsWindowVisible());   // a choice closes it, whatever its owner does
    EXPECT_FALSE(box.IsPressed());
    EXPECT_EQ(box.GetHoveredItem(), -1);   // nothing left highlighted for the next opening
}

TEST_F(DropBoxTest, DisabledItemsAndEmptySpaceSendNothing) {
    CTDropBox box, sub;
    MakeMenu(box, &dialog, "FileList", 100, 100, 200, 120);
    // A menu created with another menu as parent serves as that menu's sub-menu.
    MakeMenu(sub, &box, "Unit", 0, 0, 100, 60);
    sub.AddItem(CString("km/h"), CString(), 1034, nullptr);
    box.AddItem(CString("Continuous"), CString(), 1062, nullptr);
    box.AddItem(CString("Incident"), CString(), 1063, nullptr);
    box.AddItem(CString("Units"), CString(), 1033, &sub);
    // The item is looked up by its command id (1063), not by its index.
    box.SetItemDisabled(1063, 1);
    box.ShowWindow(SW_SHOWNA);

    input.LeftClick(ItemPoint(box, 1));                       // disabled
    const CRect last = box.GetItems()[2].rect;
    // Ten pixels below the last item, still inside the 120-high menu, where no item lies.
    POINT below{last.left + 5, last.bottom + 10};
    box.ClientToScreen(&below);
    input.LeftClick(CPoint(below));                           // no item
    ProcessEvents();
    EXPECT_FALSE(sub.IsWindowVisible());
    EXPECT_TRUE(box.IsWindowVisible());                       // nothing chosen: still open
    // Clicking an item that has a sub-menu opens the sub-menu and posts nothing.
    input.LeftClick(ItemPoint(box, 2));                       // a sub-menu: opened, not sent
    ProcessEvents();
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(sub.IsWindowVisible());
    EXPECT_TRUE(box.IsWindowVisible());

    // Once enabled again, the same click is a choice. It closes both the menu and its open
    // sub-menu.
    box.SetItemDisabled(1063, 0);
    input.LeftClick(ItemPoint(box, 1));
    ProcessEvents();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{1063});
    EXPECT_FALSE(box.IsWindowVisible());
    EXPECT_FALSE(sub.IsWindowVisible());
}

TEST_F(DropBoxTest, SubMenuOpensBesideItsItemAndItsChoiceReachesTheMainDialogThroughTheMenu) {
    CTDropBox setting, lang;
    MakeMenu(setting, &dialog, "Setting", 100, 100, 200, 100);
    MakeMenu(lang, &setting, "Lang", 0, 0, 150, 80);
    EXPECT_EQ(lang.GetParent(), &setting);
    lang.AddItem(CString("English"), CString(), 1069, nullptr);
    lang.AddItem(CString("Deutsch"), CString(), 1070, nullptr);
    setting.AddItem(CString("Tool"), CString(), 1030, nullptr);
    setting.AddItem(CString("Language"), CString(), 1032, &lang);
    setting.AddItem(CString("View"), CString(), 1031, nullptr);
    setting.ShowWindow(SW_SHOWNA);

    // Hovering alone, with no click, opens the item's sub-menu.
    input.MoveTo(ItemPoint(setting, 1));
    ASSERT_TRUE(lang.IsWindowVisible());
    EXPECT_EQ(setting.GetHoveredItem(), 1);
    const CRect item = setting.GetItems()[1].rect;
    POINT corner{item.right, item.top};
    setting.ClientToScreen(&corner);
    CRect placed;
    lang.GetWindowRect(&placed);
    // The sub-menu's top-left lands on the item's top-right corner, 3 pixels higher, in screen
    // coordinates.
    EXPECT_EQ(placed.TopLeft(), CPoint(corner.x, corner.y - 3));
    EXPECT_EQ(lang.GetHoveredItem(), -1);

    // Its item reaches the main dialog once, through the menu; the choice closes both.
    input.LeftClick(ItemPoint(lang, 1));
    ProcessEvents();
    // Exactly one 1070 arrives, so the choice passing through the parent menu does not post it
    // twice.
    EXPECT_EQ(Commands(), std::vector<WPARAM>{1070});
    EXPECT_FALSE(lang.IsWindowVisible());
    EXPECT_FALSE(setting.IsWindowVisible());

    // Another item of the menu closes the sub-menu; hovering its item again reopens it.
    setting.ShowWindow(SW_SHOWNA);
    input.MoveTo(ItemPoint(setting, 1));
    ASSERT_TRUE(lang.IsWindowVisible());
    // Hovering a sibling item closes the sub-menu of the item that was hovered before.
    input.MoveTo(ItemPoint(setting, 2));
    EXPECT_FALSE(lang.IsWindowVisible());
    input.MoveTo(ItemPoint(setting, 1));
    EXPECT_TRUE(lang.IsWindowVisible());
    // Hiding the menu hides its open sub-menus.
    setting.ShowWindow(SW_HIDE);
    EXPECT_FALSE(lang.IsWindowVisible());
}

TEST_F(DropBoxTest, LosingActivationClosesTheMenuUnlessItStaysWithinIt) {
    // Setting opens Lang, Lang opens Region: one menu.
    CTDropBox setting, lang, region;
    MakeMenu(setting, &dialog, "Setting", 100, 100, 200, 100);
    MakeMenu(lang, &setting, "Lang", 0, 0, 150, 80);
    MakeMenu(region, &lang, "Region", 0, 0, 150, 80);
    region.AddItem(CString("Europe"), CString(), 1090, nullptr);
    lang.AddItem(CString("English"), CString(), 1069, &region);
    setting.AddItem(CString("Tool"), CString(), 1030, nullptr);
    setting.AddItem(CString("Language"), CString(), 1032, &lang);
    const HWND outside = dialog.GetSafeHwnd();
    // Losing activation to a window outside the menu chain closes the whole chain. Losing it to
    // one of its own deeper sub-menus closes nothing. Losing it to a menu above closes the losing
    // menu and its sub-menus only (Region losing to Setting leaves Lang open).
    const struct {
        const char* what;
        CTDropBox* losing;
        HWND gaining;   // null: a window of another program takes it
        bool settingShown, langShown, regionShown;
    } cases[] = {
        {"menu to its sub-menu", &setting, lang.GetSafeHwnd(), true, true, true},
        {"menu to its sub-menu's sub-menu", &setting, region.GetSafeHwnd(), true, true, true},
        {"sub-menu to its own sub-menu", &lang, region.GetSafeHwnd(), true, true, true},
        {"sub-menu back to the menu", &lang, setting.GetSafeHwnd(), true, false, false},
        {"innermost back to the menu", &region, setting.GetSafeHwnd(), true, true, false},
        {"innermost back to its opener", &region, lang.GetSafeHwnd(), true, true, false},
        {"menu with open sub-menus to the dialog", &setting, outside, false, false, false},
        {"sub-menu to the dialog", &lang, outside, false, false, false},
        {"innermost to the dialog", &region, outside, false, false, false},
        {"menu to no window of this program", &setting, nullptr, false, false, false},
        {"innermost to no window of this program", &region, nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the row left highlighted by the previous case, so each case starts with nothing
        // hovered.
        setting.ResetHover();   // as owners open their menus
        setting.ShowWindow(SW_SHOWNA);
        input.MoveTo(ItemPoint(setting, 1));
        // Hovering Language opens Lang. Hovering English in Lang then opens Region, so all three
        // are open.
        input.MoveTo(ItemPoint(lang, 0));
        ASSERT_TRUE(lang.IsWindowVisible());
        ASSERT_TRUE(region.IsWindowVisible());
        if (c.gaining) {
            // WM_ACTIVATE with WA_INACTIVE carries the window that gains the activation in lParam.
            // SendMessage handles it at once, so no event run is needed before the checks.
            c.losing->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(c.gaining));
        } else {
            // Which of the menu's windows holds the activation then is the window system's affair.
            ASSERT_TRUE(corvane::wintest::SyntheticInput::Activate(c.losing));
            // A Qt top-level widget stands for another program's window. The wait of up to 5000 ms
            // lets the window system move the activation to it.
            QWidget stranger;
            stranger.setGeometry(500, 500, 50, 50);
            stranger.show();
            stranger.activateWindow();
            ASSERT_TRUE(corvane::testsupport::RunEventsUntil([&] { return QApplication::activeWindow() == &stranger; }, 5000));
            ProcessEvents();
        }
        EXPECT_EQ(setting.IsWindowVisible(), c.settingShown);
        EXPECT_EQ(lang.IsWindowVisible(), c.langShown);
        EXPECT_EQ(region.IsWindowVisible(), c.regionShown);
        // Hiding the menu also hides its sub-menus, and the pointer leaves the menu so the next
        // case starts fresh.
        setting.ShowWindow(SW_HIDE);
        input.MoveTo(CPoint(20, 20));
    }

    // Without an open sub-menu any other window takes it away; activation itself changes nothing.
    setting.ShowWindow(SW_SHOWNA);
    // With no sub-menu open, losing the activation to the dialog closes the menu. The WA_ACTIVE
    // message that follows leaves it shown.
    setting.SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(outside));
    EXPECT_FALSE(setting.IsWindowVisible());
    setting.ShowWindow(SW_SHOWNA);
    setting.SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_TRUE(setting.IsWindowVisible());
}

TEST_F(DropBoxTest, EscapeClosesTheInnermostOpenMenu) {
    CTDropBox setting, lang;
    MakeMenu(setting, &dialog, "Setting", 100, 100, 200, 100);
    MakeMenu(lang, &setting, "Lang", 0, 0, 150, 80);
    lang.AddItem(CString("English"), CString(), 1069, nullptr);
    setting.AddItem(CString("Language"), CString(), 1032, &lang);
    setting.ShowWindow(SW_SHOW);
    // Keys go to the active window, so the menu is shown with SW_SHOW and activated before Escape
    // is sent.
    ASSERT_TRUE(SyntheticInput::Activate(&setting));
    input.MoveTo(ItemPoint(setting, 0));
    ASSERT_TRUE(lang.IsWindowVisible());
    // The first Escape closes only the innermost menu. The second closes the menu itself, and
    // neither posts a command.
    ASSERT_TRUE(input.Key(Qt::Key_Escape));
    EXPECT_FALSE(lang.IsWindowVisible());
    EXPECT_TRUE(setting.IsWindowVisible());
    ASSERT_TRUE(input.Key(Qt::Key_Escape));
    EXPECT_FALSE(setting.IsWindowVisible());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DropBoxTest, CommandsPostedToTheMenuGoOnToItsOwner) {
    CTDropBox box;
    MakeMenu(box, &dialog, "File", 100, 100, 200, 100);
    box.PostMessage(WM_COMMAND, 1021, 0);
    // The high word of wParam is the notification code. Only code 0 is passed on, so 1022 must not
    // reach the dialog.
    box.PostMessage(WM_COMMAND, MAKEWPARAM(1022, 1), 0);   // not a command notification of code 0
    ProcessEvents();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{1021});
}

TEST_F(DropBoxTest, RowsChecksAndTextFollowHoverAndPress) {
    CTDropBox box;
    MakeMenu(box, &dialog, "Unit", 100, 100, 200, 100);
    box.SetCheckImages(CString("check_n.png"), CString("check_h.png"));
    box.SetShowChecks(TRUE);
    box.SetTextColors(RGB(0, 0, 0), RGB(255, 255, 255));
    box.AddItem(CString("MMMM"), CString(), 1034, nullptr);
    box.AddItem(CString("MMMM"), CString(), 1035, nullptr);
    // Both items are checked, so the check picture shows in each row and only its hover variant
    // differs.
    box.SetItemCheck(1034, 1);
    box.SetItemCheck(1035, 1);
    box.ShowWindow(SW_SHOWNA);
    const CRect r0 = box.GetItems()[0].rect, r1 = box.GetItems()[1].rect;
    auto at = [&](int x, int y) { return ctltest::Rgb(box.GetLayeredImage(), x, y); };

    // Three pixels in from the row's right edge shows the row background. The check is sampled at
    // (left + 5, top + 2) plus 8, the middle of its 16 x 16 picture.
    EXPECT_EQ(at(r0.right - 3, r0.top + 10), kBackground & 0xFFFFFF);
    EXPECT_EQ(at(r0.left + 5 + 8, r0.top + 2 + 8), kCheckNormal & 0xFFFFFF);

    // Moving 40 to the right of the middle still lies in item 0, away from the check.
    input.MoveTo(ItemPoint(box, 0, 40));
    EXPECT_EQ(box.GetHoveredItem(), 0);
    EXPECT_EQ(at(r0.right - 3, r0.top + 10), kHoverRow & 0xFFFFFF);
    EXPECT_EQ(at(r0.left + 5 + 8, r0.top + 2 + 8), kCheckHover & 0xFFFFFF);
    EXPECT_EQ(at(r1.right - 3, r1.top + 10), kBackground & 0xFFFFFF);
    EXPECT_EQ(at(r1.left + 5 + 8, r1.top + 2 + 8), kCheckNormal & 0xFFFFFF);
    // The hovered text is drawn in the hovered colour (white), the other in black.
    auto brightest = [&](const CRect& r) {
        int best = 0;
        for (int y = r.top + 2; y < r.bottom - 1; ++y)
            for (int x = r.left + 25; x < r.left + 90; ++x) best = std::max(best, qRed(box.GetLayeredImage().pixel(x, y)));
        return best;
    };
    EXPECT_GT(brightest(r0), 200);
    EXPECT_LT(brightest(r1), qRed(kBackground) + 1);

    input.LeftDown();
    EXPECT_TRUE(box.IsPressed());
    EXPECT_EQ(at(r0.right - 3, r0.top + 10), kPressRow & 0xFFFFFF);
    // A release over the pressed item is a choice. The menu closes, and the drawn image also loses
    // the press colour.
    input.LeftUp();   // a choice: the menu closes with nothing left highlighted
    EXPECT_FALSE(box.IsWindowVisible());
    EXPECT_EQ(box.GetHoveredItem(), -1);
    EXPECT_EQ(at(r0.right - 3, r0.top + 10), kBackground & 0xFFFFFF);

    // Opening again starts without the highlight.
    box.ShowWindow(SW_SHOWNA);
    input.MoveTo(ItemPoint(box, 0, 30));
    ASSERT_EQ(at(r0.right - 3, r0.top + 10), kHoverRow & 0xFFFFFF);
    // ResetHover drops the highlight and redraws it at once, with no pointer move needed.
    box.ResetHover();
    EXPECT_EQ(box.GetHoveredItem(), -1);
    EXPECT_EQ(at(r0.right - 3, r0.top + 10), kBackground & 0xFFFFFF);

    // An unchecked item draws no check, so the background shows where the check was.
    box.SetItemCheck(1035, 0);
    EXPECT_EQ(at(r1.left + 5 + 8, r1.top + 2 + 8), kBackground & 0xFFFFFF);
}

TEST_F(DropBoxTest, CheckAndDisableRepaintOnlyOnAChange) {
    CTDropBox box;
    MakeMenu(box, &dialog, "Unit", 100, 100, 200, 100);
    box.AddItem(CString("km/h"), CString(), 1034, nullptr);
    box.ShowWindow(SW_SHOWNA);
    // QImage's cacheKey changes when the image is modified. An equal key after the calls means no
    // repaint happened for values that were already set.
    const qint64 before = box.GetLayeredImage().cacheKey();
    box.SetItemCheck(1034, 0);
    box.SetItemDisabled(1034, 0);
    EXPECT_EQ(box.GetLayeredImage().cacheKey(), before);
    box.SetItemCheck(1034, 1);
    EXPECT_NE(box.GetLayeredImage().cacheKey(), before);
    EXPECT_EQ(box.GetItems()[0].checked, 1);
}

// Text and shortcut change on every item with the id. Check and disable act on the first item with
// that id only.
TEST_F(DropBoxTest, SetItemTextChangesEveryItemWithThatId) {
    CTDropBox box;
    MakeMenu(box, &dialog, "ScrSize02", 100, 100, 200, 120);
    box.AddItem(CString("a"), CString("x"), 1042, nullptr);
    box.AddItem(CString("b"), CString(), 1043, nullptr);
    box.AddItem(CString("c"), CString(), 1042, nullptr);
    box.SetItemText(1042, CString("new"), CString("Enter"));
    const auto& items = box.GetItems();
    EXPECT_EQ(items[0].text, CString("new"));
    EXPECT_EQ(items[0].shortcut, CString("Enter"));
    EXPECT_EQ(items[1].text, CString("b"));
    EXPECT_EQ(items[2].text, CString("new"));
    EXPECT_EQ(items[2].shortcut, CString("Enter"));
    // Check and disable act on the first item with the id only.
    box.SetItemCheck(1042, 1);
    EXPECT_EQ(items[0].checked, 1);
    EXPECT_EQ(items[2].checked, 0);
}

}  // namespace

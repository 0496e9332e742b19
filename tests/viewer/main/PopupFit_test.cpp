// Every pop-up of the main dialog, opened the way a user opens it from a control moved next to
// the bottom-right corner of a small monitor, lies inside that monitor: the menus below their
// buttons, the panels and the zoom pop-up above theirs, the playlist's and the video's menus at
// the pointer and a sub-menu beside its menu.

#include "viewer/main/CorvaneDlg.h"

#include "platform/win/Monitor.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestApp.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/WindowGeometry.h"
#include "viewer/ids/ViewerIds.h"

#include <QElapsedTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using corvane::wintest::ProcessEvents;
using corvane::wintest::SyntheticInput;
using viewertest::Centre;
using viewertest::Touch;
using viewertest::WaitUntil;
using viewertest::WindowRect;
using viewertest::WriteSetupCfg;

namespace {

// The control's point put this far from the monitor's right and bottom edges.
constexpr int kFromEdge = 6;

CPoint ScreenPoint(CWnd& wnd, CPoint client) {
    POINT p = client;
    wnd.ClientToScreen(&p);
    return CPoint(p);
}

// Where a pop-up must end up besides lying on the monitor.
enum class Side {
    Anywhere,
    LeftOfItsMenu,     // a sub-menu flipped to the left of the menu it opens from
    AtThePointer,      // a menu at the pointer flipped to end there, left and above
};

struct FitRow {
    const char* what;
    // The point the user acts on; the dialog is moved to bring it next to the corner.
    std::function<CPoint(CCorvaneDlg&)> point;
    // Opens the pop-up from that point the way the user does; the pop-up, null when it failed.
    std::function<CWnd*(CCorvaneDlg&, SyntheticInput&, CPoint)> open;
    Side side = Side::Anywhere;
};

// A button of the dialog: its click reaches the dialog as its command.
FitRow ButtonRow(const char* what, UINT id, std::function<CWnd*(CCorvaneDlg&)> popup) {
    return {what, [id](CCorvaneDlg& dlg) { return Centre(*dlg.Button(id)); },
            [id, popup](CCorvaneDlg& dlg, SyntheticInput&, CPoint) {
                dlg.SendMessage(WM_COMMAND, id);
                return popup(dlg);
            }};
}

std::vector<FitRow> Rows() {
    std::vector<FitRow> rows;
    rows.push_back(ButtonRow("volume panel", ID_BTN_VOLUME, [](CCorvaneDlg& d) -> CWnd* { return &d.VolumePanel(); }));
    rows.push_back(ButtonRow("brightness panel", ID_BTN_VIDEO_SETTING, [](CCorvaneDlg& d) -> CWnd* { return &d.RatePanel(); }));
    rows.push_back(ButtonRow("zoom pop-up", ID_BTN_SIZE, [](CCorvaneDlg& d) -> CWnd* { return d.Popup(u"ScrSize"); }));
    rows.push_back(ButtonRow("File menu", ID_BTN_FILE, [](CCorvaneDlg& d) -> CWnd* { return d.Popup(u"File"); }));
    rows.push_back(ButtonRow("category list", ID_BTN_FILE_LIST, [](CCorvaneDlg& d) -> CWnd* { return d.Popup(u"FileList"); }));

    // Setting menu open, its language item hovered.
    rows.push_back({"language sub-menu", [](CCorvaneDlg& dlg) { return Centre(*dlg.Button(ID_BTN_SETTING)); },
                    [](CCorvaneDlg& dlg, SyntheticInput& input, CPoint) -> CWnd* {
                        CTDropBox* setting = dlg.Popup(u"Setting");
                        dlg.SendMessage(WM_COMMAND, ID_BTN_SETTING);
                        if (!WaitUntil([&] { return setting->IsWindowVisible(); })) return nullptr;
                        const auto& items = setting->GetItems();
                        const auto item = std::find_if(items.begin(), items.end(), [](const DropBoxItem& i) {
                            return i.id == static_cast<int>(ID_BOX_SETTING_LANG);
                        });
                        if (item == items.end()) return nullptr;
                        const CPoint at = ScreenPoint(*setting, item->rect.CenterPoint());
                        if (!WaitUntil([&] {
                                return SyntheticInput::WindowAt(at) == setting->GetQWidget()->windowHandle();
                            }))
                            return nullptr;
                        input.MoveTo(at);
                        return dlg.Popup(u"Lang");
                    },
                    Side::LeftOfItsMenu});

    // Right clicks: on the playlist's first row, in the middle of the video.
    const auto rightClick = [](std::function<CWnd*(CCorvaneDlg&)> menu) {
        return [menu](CCorvaneDlg& dlg, SyntheticInput& input, CPoint at) {
            input.MoveTo(at);
            input.RightDown();
            input.RightUp();
            return menu(dlg);
        };
    };
    rows.push_back({"playlist menu",
                    [](CCorvaneDlg& dlg) {
                        CRListCtrl& list = dlg.Playlist();
                        return ScreenPoint(list, list.GetRow(0).GetRect().CenterPoint());
                    },
                    rightClick([](CCorvaneDlg& d) -> CWnd* { return &d.Playlist().GetContextMenu(); }), Side::AtThePointer});
    rows.push_back({"video menu", [](CCorvaneDlg& dlg) { return Centre(dlg.MainVideo()); },
                    rightClick([](CCorvaneDlg& d) -> CWnd* { return &d.MainVideo().ContextMenu(); }), Side::AtThePointer});
    return rows;
}

void HideAll(CCorvaneDlg& dlg) {
    std::vector<CWnd*> popups{&dlg.VolumePanel(), &dlg.RatePanel(), &dlg.Playlist().GetContextMenu(),
                              &dlg.MainVideo().ContextMenu()};
    for (const char16_t* name : {u"Lang", u"Setting", u"File", u"FileList", u"ScrSize"}) popups.push_back(dlg.Popup(name));
    for (CWnd* popup : popups)
        if (popup->IsWindowVisible()) popup->ShowWindow(SW_HIDE);
}

class PopupFit : public viewertest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        WriteSetupCfg(card, "QA20(2CH)");
        Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4");
        Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_R.mp4");
    }
};

TEST_F(PopupFit, PopupsOpenedNextToTheCornerOfASmallMonitorLieInsideIt) {
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.Playlist().GetEntries().empty(); }))
            << "the card's recordings never reached the playlist";
        MONITORINFO info;
        ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &info));
        const CRect monitor(info.rcMonitor);
        CRect dialog = WindowRect(dlg);
        ASSERT_TRUE(dialog.Width() > monitor.Width() / 2 && dialog.Height() > monitor.Height() / 2)
            << "the monitor is not small beside the dialog";
        const CPoint corner(monitor.right - kFromEdge, monitor.bottom - kFromEdge);
        SyntheticInput input;

        for (const FitRow& row : Rows()) {
            SCOPED_TRACE(row.what);
            const CPoint before = row.point(dlg);
            dialog = WindowRect(dlg);
            dlg.SetWindowPos(nullptr, dialog.left + corner.x - before.x, dialog.top + corner.y - before.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ProcessEvents();
            const CPoint at = row.point(dlg);
            ASSERT_EQ(at, corner) << "the dialog did not move its control to the corner";

            CWnd* popup = row.open(dlg, input, at);
            ASSERT_NE(popup, nullptr) << "its way of opening did not get through";
            ASSERT_TRUE(WaitUntil([&] { return popup->IsWindowVisible(); })) << "it never opened";
            const CRect placed = WindowRect(*popup);
            EXPECT_GE(placed.left, monitor.left) << placed.left;
            EXPECT_GE(placed.top, monitor.top) << placed.top;
            EXPECT_LE(placed.right, monitor.right) << placed.right;
            EXPECT_LE(placed.bottom, monitor.bottom) << placed.bottom;
            if (row.side == Side::LeftOfItsMenu) {
                EXPECT_EQ(placed.right, WindowRect(*popup->GetParent()).left) << "not flipped to the left of its menu";
            } else if (row.side == Side::AtThePointer) {
                EXPECT_EQ(placed.right, at.x) << "not flipped to end left of the pointer";
                EXPECT_EQ(placed.bottom, at.y) << "not flipped to end above the pointer";
            }
            HideAll(dlg);
            ASSERT_TRUE(WaitUntil([&] { return !popup->IsWindowVisible(); }));
        }
    });
}

}  // namespace

#pragma once
// Shared set-up of the video-pane tests: the application, the image library and English texts,
// a stand-in for the main dialog (it hosts the panes, records what they report and frees
// WM_VIDEO_PAN blocks as the real one does), and helpers for full screen.

#include "common/brand/ImageLibrary.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPictures.h"
#include "platform/win/Input.h"
#include "platform/win/Monitor.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestApp.h"
#include "platform/win/testing/TestDialogs.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/VideoMainWnd.h"
#include "viewer/video/VideoPan.h"
#include "viewer/video/VideoPaneHost.h"
#include "viewer/video/VideoSubWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace videotest {

using corvane::wintest::ProcessEvents;
using corvane::wintest::SyntheticInput;

// One recorded message. For WM_VIDEO_PAN, lParam is stored as 0, because the block it pointed to
// has already been taken.
struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The main dialog as the panes see it.
class DialogStandIn : public CWnd, public IVideoPaneHost {
public:
    // Destroys the window while the derived object is still whole. PaneTest declares the panes
    // after the dialog, so they are destroyed first.
    ~DialogStandIn() override { DestroyWindow(); }

    // The pane-host answers come straight from the public fields below, which tests set.
    BOOL IsVideoOpened() const override { return opened; }
    BOOL IsDualViewAvailable() const override { return dual; }
    BOOL IsSingleView() const override { return single; }
    const CVideoMgr* GetVideoMgr() const override { return mgr; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VIDEO_PAN) {
            // The pan block is taken out of lParam at once. A missing block is recorded as (-999,
            // -999), a point no real pan gives.
            const auto block = corvane::video::TakeVideoPan(lParam);
            pans.push_back(block ? CPoint(block->x, block->y) : CPoint(-999, -999));
            received.push_back({message, wParam, 0});
            return 0;
        }
        if (message == WM_CLOSE) {
            received.push_back({message, wParam, lParam});
            return 0;   // the real dialog ends its modal loop; its window stays
        }
        received.push_back({message, wParam, lParam});
        // Every other message is recorded and then handled by the default window procedure.
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // The matching messages, kept in arrival order.
    std::vector<Received> Only(UINT message) const
    {
        std::vector<Received> out;
        for (const auto& r : received)
            if (r.message == message)
                out.push_back(r);
        return out;
    }
    int Count(UINT message) const { return static_cast<int>(Only(message).size()); }
    std::vector<UINT> Commands() const
    {
        std::vector<UINT> ids;
        for (const auto& r : Only(WM_COMMAND))
            ids.push_back(LOWORD(r.wParam));
        return ids;
    }
    // Empties both lists, so later counts and pans cover only what follows.
    void Clear()
    {
        received.clear();
        pans.clear();
    }

    // All three flags start FALSE and the manager pointer starts null, which makes the panes paint
    // idle until a test changes them.
    BOOL opened = FALSE;
    BOOL dual = FALSE;
    BOOL single = FALSE;
    const CVideoMgr* mgr = nullptr;
    std::vector<Received> received;
    std::vector<CPoint> pans;
};

inline CRect MonitorRect()
{
    // Starts from the primary screen size. If the monitor nearest (0, 0) can be queried, its
    // rectangle is used instead.
    CRect rc(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    POINT origin{0, 0};
    if (HMONITOR mon = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info;
        if (GetMonitorInfo(mon, &info))
            rc = info.rcMonitor;
    }
    return rc;
}

class PaneTest : public ::testing::Test {
protected:
    // Runs once for the suite. The DPI of 96 fixes pixel sizes, so the exact rectangles the tests
    // compare hold.
    static void SetUpTestSuite()
    {
        corvane::wintest::EnsureApplication();
        g_DPIScale.SetDPI(96);
        ASSERT_TRUE(LoadImageLibrary(std::filesystem::path(CORVANE_BIN_DIR) / "VmImage.rcc"));
        ASSERT_TRUE(LoadLanguage(CString(u"ENGLISH")));
    }

    void SetUp() override
    {
        corvane::SetSkinPictureFolder({});
        // The dialog must exist before the panes, which are created as its children.
        ASSERT_TRUE(dialog.CreateEx(0, CString(), CString(u"dialog"), WS_POPUP | WS_VISIBLE, 0, 0, 965, 711, nullptr,
                                    0));
        // The main pane's notify window is set before it is created, so nothing it reports at
        // creation is lost.
        mainPane.SetNotifyWnd(dialog.GetSafeHwnd());
        // The main pane is 640x360 at (2, 109) and the sub pane 320x240 at (643, 109).
        ASSERT_TRUE(mainPane.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(2, 109, 642, 469), &dialog,
                                    IDC_VIDEO_MAIN));
        ASSERT_TRUE(subPane.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(643, 109, 963, 349), &dialog,
                                   IDC_VIDEO_SUB));
        // Parks the pointer far outside the panes. Clear then drops every message sent during
        // creation.
        input.MoveTo(CPoint(5000, 5000));
        ProcessEvents();
        dialog.Clear();
    }

    void TearDown() override
    {
        // Releases any capture a drag left behind, so the next test starts without one.
        ReleaseCapture();
        ProcessEvents();
    }

    // What the main dialog does to expand the video: the pane becomes a pop-up over the monitor.
    void Expand(const CRect& rc)
    {
        mainPane.ModifyStyle(WS_CHILD, WS_POPUP);
        mainPane.SetParent(nullptr);
        mainPane.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
        mainPane.ShowWindow(SW_SHOW);
        dialog.ShowWindow(SW_HIDE);
        ProcessEvents();
    }
    void Collapse()
    {
        // Hides the full-screen controls before the pane goes back into the dialog at its original
        // 640x360 rectangle.
        mainPane.HideFullScreenControls();
        mainPane.ModifyStyle(WS_POPUP, WS_CHILD);
        mainPane.SetParent(&dialog);
        mainPane.MoveWindow(2, 109, 640, 360);
        dialog.ShowWindow(SW_SHOW);
        ProcessEvents();
    }

    corvane::wintest::TestMessageBoxes boxes;
    DialogStandIn dialog;
    CVideoMainWnd mainPane;
    CVideoSubWnd subPane;
    SyntheticInput input;
};

}  // namespace videotest

#pragma once
// A main dialog that owns the panel under test, the library's pictures and English texts.

#include "tests/controls/dropbox/TestPictures.h"
#include "tests/support/EventWait.h"

#include "common/config/Config.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/SyntheticInput.h"
#include "viewer/ids/ViewerIds.h"

namespace paneltest {

class PanelTest : public ctltest::PictureFolderTest {
protected:
    void SetUp() override {
        PictureFolderTest::SetUp();
        CopyLibraryPictures();
        ASSERT_TRUE(LoadLanguage(CString("ENGLISH")));
        ASSERT_TRUE(dialog.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 20, 20, 800, 560, nullptr, 0));
        ASSERT_TRUE(control.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(600, 500, 636, 524), &dialog, 1048));
    }
    // Values of the WM_SLIDER_CHANGE messages the dialog got for one slider id.
    std::vector<LPARAM> Changes(UINT id) const {
        std::vector<LPARAM> out;
        for (const auto& m : dialog.Only(WM_SLIDER_CHANGE))
            if (m.wParam == id) out.push_back(m.lParam);
        return out;
    }
    // Shows a panel and waits until it has painted its picture: on a real X server the first
    // paint follows the window's exposure, some time after the show.
    static void OpenPanel(CWnd& panel) {
        panel.ShowWindow(SW_SHOWNA);
        ASSERT_TRUE(corvane::testsupport::RunEventsUntil(
            [&] { return panel.IsWindowVisible() && !panel.GetLayeredImage().isNull(); }, 10000))
            << "the panel never painted its picture";
        corvane::wintest::ProcessEvents();
    }
    // Screen point of a client point of a window.
    static CPoint Screen(CWnd& wnd, int x, int y) {
        POINT p{x, y};
        wnd.ClientToScreen(&p);
        return CPoint(p);
    }

    corvane::wintest::CSpyWnd dialog, control;
    corvane::wintest::SyntheticInput input;
};

}  // namespace paneltest

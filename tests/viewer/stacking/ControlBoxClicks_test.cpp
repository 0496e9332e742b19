// The full-screen control box on a real X server with no compositing manager: its buttons are
// windows of their own, cut to their picture's shape. A click anywhere on a button's face must
// reach that button, not the video under it, even between the strokes of a line icon.

#include "XServer.h"

#include "tests/viewer/video/VideoTestSupport.h"
#include "viewer/ids/ViewerIds.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace stackingtest {
namespace {

// The top-level window the server finds under a screen point: the one a click there goes to.
xcb_window_t WindowAt(CPoint point)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    xcb_flush(c);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, root, root, static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)),
            nullptr),
        &std::free);
    return reply ? reply->child : 0;
}

class ControlBoxClicks : public videotest::PaneTest {};

TEST_F(ControlBoxClicks, EveryButtonTakesAClickAnywhereOnItsFace)
{
    Expand(videotest::MonitorRect());
    CFullScrControlBox& box = mainPane.ControlBox();
    // As while a recording plays: the zoom button is enabled.
    box.EnableSizeButton(TRUE);
    box.SetPlaying(TRUE);
    mainPane.ShowFullScreenControls(FALSE);
    ASSERT_TRUE(WaitMapped({&box}));

    int checked = 0;
    for (UINT id : {ID_BTN_SIZE, ID_BTN_SAVE, ID_BTN_VOLUME, ID_BTN_VIDEO_CONNECT, ID_BTN_PAUSE,
                    ID_BTN_STOP, ID_BTN_NEXT, ID_BTN_PRE, ID_BTN_SEC, ID_BTN_SEC2}) {
        CTButton* button = box.GetButton(id);
        ASSERT_NE(button, nullptr) << "button " << id;
        ASSERT_TRUE(WaitMapped({button})) << "button " << id;
        CRect rc;
        button->GetWindowRect(&rc);
        // The face: the button less the rounding of its corners.
        const int inset = std::min(rc.Width(), rc.Height()) / 4;
        const CPoint centre = rc.CenterPoint();
        for (const CPoint p : {centre, CPoint(centre.x - 2, centre.y), CPoint(centre.x, centre.y - 2),
                               CPoint(rc.left + inset, centre.y), CPoint(rc.right - 1 - inset, centre.y),
                               CPoint(centre.x, rc.top + inset), CPoint(centre.x, rc.bottom - 1 - inset)}) {
            EXPECT_EQ(WindowAt(p), XWindow(*button))
                << "a click at (" << p.x - rc.left << ", " << p.y - rc.top << ") of the button \""
                << button->GetWindowText().ToQString().toStdString() << "\" goes to another window";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 10);
    Collapse();
}

}  // namespace
}  // namespace stackingtest

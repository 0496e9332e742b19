// On an X server, a layered window's transparent pixels show what lies under it: cut to the
// shape of its picture where no compositing manager runs, blended by the manager where one does.
// Runs on xcb only (the xcb run of this program); elsewhere windows always blend.

#include "platform/win/CWnd.h"
#include "platform/win/LayeredShape.h"
#include "platform/win/testing/TestApp.h"
#include "tests/support/EventWait.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using corvane::testsupport::RunEventsUntil;

constexpr int kShapeWaitMs = 15000;
constexpr QRgb kShapeBlue = qRgb(0, 0, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);

xcb_connection_t* AppConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The colour the X server shows at a screen point.
QRgb ScreenPixel(CPoint at) {
    xcb_connection_t* c = AppConnection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(at.x),
                                             static_cast<int16_t>(at.y), 1, 1, ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 4) return 0;
    const uint8_t* p = xcb_get_image_data(image.get());   // 32 bits per pixel, blue first
    return qRgb(p[2], p[1], p[0]);
}

// Plays a compositing manager: holds the selection that one owns while it runs.
class CompositorStandIn {
public:
    CompositorStandIn() {
        m_connection = xcb_connect(nullptr, &m_screen);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "_NET_WM_CM_S" + std::to_string(m_screen);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
                                  nullptr),
            &std::free);
        if (atom) xcb_set_selection_owner(m_connection, m_window, atom->atom, XCB_CURRENT_TIME);
        Sync();
    }
    ~CompositorStandIn() { xcb_disconnect(m_connection); }

private:
    void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }
    xcb_connection_t* m_connection = nullptr;
    int m_screen = 0;
    xcb_window_t m_window = 0;
};

class LayeredShapeTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        corvane::wintest::EnsureApplication();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    }
};

TEST_P(LayeredShapeTest, TransparentCornerShowsWhatLiesUnderIt) {
    const bool compositor = GetParam();
    std::unique_ptr<CompositorStandIn> manager;
    if (compositor) manager = std::make_unique<CompositorStandIn>();
    EXPECT_EQ(corvane::win::WindowsBlend(), compositor);

    // A plain window (drawn white) under a layered one whose top-left corner is transparent.
    CWnd under, layered;
    ASSERT_TRUE(under.CreateEx(WS_EX_TOOLWINDOW, CString(), CString(u"under"), WS_POPUP, 100, 100, 200, 200, nullptr, 0));
    ASSERT_TRUE(layered.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, CString(), CString(u"layered"),
                                 WS_POPUP, 150, 150, 60, 60, nullptr, 0));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 60, 60));
    CBitmap* old = mem.SelectObject(&bmp);
    bmp.Image().fill(kShapeBlue);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) bmp.Image().setPixel(x, y, 0);
    const SIZE size{60, 60};
    const POINT at{150, 150};
    const POINT src{0, 0};
    BLENDFUNCTION blend;
    ASSERT_TRUE(layered.UpdateLayeredWindow(nullptr, &at, &size, &mem, &src, 0, &blend, 2));
    mem.SelectObject(old);
    under.ShowWindow(SW_SHOWNA);
    layered.ShowWindow(SW_SHOWNA);

    if (compositor) {
        // The manager blends the window: it keeps its whole rectangle and its alpha.
        EXPECT_TRUE(layered.GetQWidget()->mask().isEmpty());
        return;
    }
    const CPoint inside(150 + 30, 150 + 30), corner(150 + 2, 150 + 2);
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenPixel(inside) == kShapeBlue && ScreenPixel(CPoint(120, 120)) == kWhite; },
                               kShapeWaitMs))
        << "waited " << kShapeWaitMs << " ms for both windows to be drawn";
    EXPECT_EQ(ScreenPixel(corner), kWhite) << "the corner shows " << std::hex << ScreenPixel(corner);
    EXPECT_FALSE(layered.GetQWidget()->mask().contains(QPoint(2, 2)));
}

INSTANTIATE_TEST_SUITE_P(Compositor, LayeredShapeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Running" : "Absent"; });

}  // namespace

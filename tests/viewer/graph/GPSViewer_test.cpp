#include "viewer/graph/GPSViewer.h"

#include "controls/skin/DPIScale.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/TestApp.h"
#include "viewer/ids/ViewerIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kX = 20, kY = 30, kW = 358, kH = 78;

// The parent's composed picture: a pattern that no grid, curve or marker colour matches.
COLORREF PictureAt(int x, int y) { return RGB(100 + (x % 50), 10 + (y % 40), 150 + ((x + y) % 30)); }

COLORREF Pixel(const CWnd& w, int x, int y) {
    const QRgb p = w.GetSurfaceImage().pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

CTextData Samples(const std::vector<std::array<int, 3>>& xyz) {
    CTextData data;
    for (const auto& s : xyz) {
        const std::string line = "gsensor," + std::to_string(s[0]) + "," + std::to_string(s[1]) + "," + std::to_string(s[2]);
        data.ParseTextLine(std::string_view(line), 0);
    }
    return data;
}

class GPSViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::wintest::EnsureApplication();
        g_DPIScale.SetDPI(96);
        ASSERT_TRUE(parent.Create(CString(), CString("dlg"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
        ASSERT_TRUE(picture.Create(CDC::ScreenDC(), 500, 300));
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 500; ++x) picture.GetDC()->FillSolidRect(x, y, 1, 1, PictureAt(x, y));
        }
        RECT rc{kX, kY, kX + kW, kY + kH};
        // Design numbers, scaled by the DPI mix-in (100 percent).
        ASSERT_TRUE(graph.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &parent, ID_GSENSOR_GRAPH));
        graph.CaptureBackground(picture.GetDC());
    }

    bool IsGridRow(int y) const { return (y % 6 == 0 && y <= 72) || y == 77; }

    // Grid over the background, nothing else.
    void ExpectGridOnly() {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const COLORREF want = IsGridRow(y) ? CGPSViewer::kGridColor : PictureAt(x + kX, y + kY);
                ASSERT_EQ(want, Pixel(graph, x, y)) << x << "," << y;
            }
        }
    }

    corvane::wintest::CSpyWnd parent;
    COffscreenDC picture;
    CGPSViewer graph;
};

}  // namespace

TEST_F(GPSViewerTest, GridOverTheParentsPicture) {
    ExpectGridOnly();
    // Rows between the lines show the parent's picture exactly under the window.
    EXPECT_EQ(PictureAt(kX + 5, kY + 3), Pixel(graph, 5, 3));
    EXPECT_EQ(PictureAt(kX + kW - 1, kY + 76), Pixel(graph, kW - 1, 76));
}

TEST_F(GPSViewerTest, CurvesAcrossTheWidth) {
    // x: 0, +1 g, -4 g; y and z flat (z is drawn last, over the middle line).
    CTextData data = Samples({{0, 0, 0}, {128, 0, 0}, {-512, 0, 0}});
    EXPECT_TRUE(graph.SetData(&data));
    EXPECT_EQ(&data, graph.GetData());
    // Middle line y = 39; +128 at y = 33 and x = 179 (step 358 / 2); -512 at y = 62.
    EXPECT_EQ(CGPSViewer::kXColor, Pixel(graph, 179, 33));
    EXPECT_EQ(CGPSViewer::kZColor, Pixel(graph, 100, 39));
    EXPECT_EQ(CGPSViewer::kZColor, Pixel(graph, 300, 39));
    // The last segment runs from (179, 33) to (358, 62): near its end it is at y 61 or 62.
    const COLORREF a = Pixel(graph, 356, 62), b = Pixel(graph, 356, 61);
    EXPECT_TRUE(a == CGPSViewer::kXColor || b == CGPSViewer::kXColor);
    // Away from the curves the background is untouched.
    EXPECT_EQ(PictureAt(kX + 20, kY + 70), Pixel(graph, 20, 70));

    graph.ClearData();
    EXPECT_EQ(nullptr, graph.GetData());
    ExpectGridOnly();
}

TEST_F(GPSViewerTest, CurvesStayWhenTheParentsPictureIsTakenAgain) {
    CTextData data = Samples({{0, 128, -128}, {0, 128, -128}});
    graph.SetData(&data);
    graph.CaptureBackground(picture.GetDC());   // the dialog recomposed its picture
    EXPECT_EQ(&data, graph.GetData());
    EXPECT_EQ(CGPSViewer::kYColor, Pixel(graph, 200, 33));
    EXPECT_EQ(CGPSViewer::kZColor, Pixel(graph, 200, 44));
    EXPECT_EQ(PictureAt(kX + 200, kY + 50), Pixel(graph, 200, 50));
}

TEST_F(GPSViewerTest, YAndZCurvesKeepTheirColours) {
    CTextData data = Samples({{0, 128, -128}, {0, 128, -128}});
    graph.SetData(&data);
    // y at 39 - 5.875 -> 33 (red); z at 39 + 5.875 -> 44 (blue); x flat on the middle line.
    EXPECT_EQ(CGPSViewer::kYColor, Pixel(graph, 200, 33));
    EXPECT_EQ(CGPSViewer::kZColor, Pixel(graph, 200, 44));
    EXPECT_EQ(CGPSViewer::kXColor, Pixel(graph, 200, 39));
    EXPECT_EQ(PictureAt(kX + 200, kY + 50), Pixel(graph, 200, 50));
}

TEST_F(GPSViewerTest, NoSamplesOrOneSample) {
    CTextData empty;
    graph.SetData(&empty);
    ExpectGridOnly();

    CTextData one = Samples({{128, 0, 0}});
    graph.SetData(&one);
    // A single sample is a dot at the left edge.
    EXPECT_EQ(CGPSViewer::kXColor, Pixel(graph, 0, 33));
    EXPECT_EQ(PictureAt(kX + 1, kY + 33), Pixel(graph, 1, 33));
    EXPECT_EQ(PictureAt(kX + 0, kY + 35), Pixel(graph, 0, 35));

    // Values far beyond the window are clipped, not overflowed: x leaves the top edge at the
    // left and comes back from the bottom at the right, y the other way round; both cross
    // the window in the middle column (y drawn over x), z stays on the middle line.
    CTextData wild = Samples({{2147483647, -2147483647, 0}, {-2147483647, 2147483647, 0}});
    graph.SetData(&wild);
    for (int y = 0; y < kH; ++y) {
        const COLORREF want = y < 39 ? CGPSViewer::kXColor : y == 39 ? CGPSViewer::kZColor : CGPSViewer::kYColor;
        ASSERT_EQ(want, Pixel(graph, 0, y)) << y;
        int crossing = 0;
        for (int x = kW / 2 - 2; x <= kW / 2 + 2; ++x) crossing += Pixel(graph, x, y) == CGPSViewer::kYColor;
        if (y != 39) {
            EXPECT_GT(crossing, 0) << y;
        }
    }
    for (int x = 1; x < kW; ++x) ASSERT_EQ(CGPSViewer::kZColor, Pixel(graph, x, 39)) << x;
    // Elsewhere grid and picture as before.
    for (int x : {2, 100, 170, 188, 300, kW - 1})
        for (int y : {3, 20, 33, 50, 70})
            EXPECT_EQ(PictureAt(kX + x, kY + y), Pixel(graph, x, y)) << x << "," << y;
}

TEST_F(GPSViewerTest, MarkerFollowsThePosition) {
    CTextData data = Samples({{0, 0, 0}, {0, 0, 0}});
    graph.SetData(&data);
    EXPECT_TRUE(graph.SetPosition(50));
    for (int y = 0; y < kH; ++y) ASSERT_EQ(CGPSViewer::kMarkerColor, Pixel(graph, 179, y)) << y;
    EXPECT_NE(CGPSViewer::kMarkerColor, Pixel(graph, 178, 10));

    graph.SetPosition(0);   // the earlier marker goes
    EXPECT_EQ(CGPSViewer::kMarkerColor, Pixel(graph, 0, 10));
    EXPECT_EQ(PictureAt(kX + 179, kY + 10), Pixel(graph, 179, 10));

    graph.SetPosition(100);   // the right edge is outside the window
    EXPECT_EQ(PictureAt(kX + 0, kY + 10), Pixel(graph, 0, 10));
}

// A paused recording is repainted and resized with no position update to follow: every
// redraw shows the marker of the last position, at that percent of the current width.
TEST_F(GPSViewerTest, MarkerStaysThroughRepaintsAndResizesUntilTheDataGoes) {
    CTextData data = Samples({{0, 0, 0}, {0, 0, 0}});
    const auto repaint = [&] {
        graph.Invalidate(FALSE);
        graph.UpdateWindow();
        corvane::wintest::ProcessEvents();
    };
    const auto markerColumns = [&] {
        std::vector<int> columns;
        const int width = graph.GetSurfaceImage().width();
        for (int x = 0; x < width; ++x) {
            int rows = 0;
            for (int y = 0; y < kH; ++y) rows += Pixel(graph, x, y) == CGPSViewer::kMarkerColor;
            if (rows == kH) columns.push_back(x);
        }
        return columns;
    };
    const struct {
        const char* what;
        std::function<void()> redraw;
        std::vector<int> marker;   // the columns that show it afterwards
    } steps[] = {
        {"a repaint", repaint, {179}},
        {"the parent's picture taken again", [&] { graph.CaptureBackground(picture.GetDC()); }, {179}},
        {"a narrower window", [&] { graph.CWnd::MoveWindow(kX, kY, 200, kH, TRUE); }, {100}},
        {"a repaint at that size", repaint, {100}},
        {"the width again", [&] { graph.CWnd::MoveWindow(kX, kY, kW, kH, TRUE); }, {179}},
        {"the same data again", [&] { graph.SetData(&data); }, {179}},
        {"the data cleared", [&] { graph.ClearData(); }, {}},
        {"a repaint without data", repaint, {}},
    };
    graph.SetData(&data);
    graph.SetPosition(50);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.redraw();
        corvane::wintest::ProcessEvents();
        EXPECT_EQ(markerColumns(), step.marker);
    }
    EXPECT_EQ(std::nullopt, graph.GetPosition());

    // Another recording starts without the position of the one before.
    graph.SetData(&data);
    graph.SetPosition(25);
    CTextData next = Samples({{0, 0, 0}, {0, 0, 0}});
    graph.SetData(&next);
    repaint();
    EXPECT_EQ(markerColumns(), std::vector<int>{});
    EXPECT_EQ(CGPSViewer::kZColor, Pixel(graph, 89, 39));   // the curves stay
}

TEST_F(GPSViewerTest, SizeChangeRedrawsForTheNewSize) {
    CTextData data = Samples({{0, 0, 0}, {128, 0, 0}, {0, 0, 0}});
    graph.SetData(&data);
    graph.CWnd::MoveWindow(kX, kY, 200, kH, TRUE);
    corvane::wintest::ProcessEvents();
    ASSERT_EQ(200, graph.GetSurfaceImage().width());
    // Step 200 / 2: the peak moves to x = 100.
    EXPECT_EQ(CGPSViewer::kXColor, Pixel(graph, 100, 33));
    for (int y : {0, 6, 72, 77}) EXPECT_EQ(CGPSViewer::kGridColor, Pixel(graph, 199, y)) << y;
    EXPECT_EQ(&data, graph.GetData());
}

TEST_F(GPSViewerTest, MouseMessagesReachTheParentFirst) {
    parent.Clear();
    const LPARAM at = MAKELPARAM(12, 34);
    graph.SendMessage(WM_MOUSEMOVE, 0, at);
    graph.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    graph.SendMessage(WM_LBUTTONUP, 0, at);
    graph.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
    const auto seq = parent.Sequence({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN});
    EXPECT_EQ((std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}), seq);
    for (const auto& m : parent.Only(WM_LBUTTONDOWN)) {
        EXPECT_EQ(at, m.lParam);
        EXPECT_EQ(static_cast<WPARAM>(MK_LBUTTON), m.wParam);
    }
}

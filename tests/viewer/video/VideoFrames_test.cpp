// The panes show what the playback manager's renderers draw into them: a real CVideoMgr plays a
// generated front/rear pair into the two panes.

#include "VideoTestSupport.h"

#include "platform/media/NotifyWindow.h"
#include "platform/media/VideoRenderer.h"
#include "recording/playback/VideoMgr.h"
#include "tests/support/EventWait.h"
#include "tools/recgen/RecGen.h"

#include <QTemporaryDir>

#include <functional>
#include <mutex>
#include <stdexcept>

namespace videotest {
namespace {

// Paths of the generated front and rear recordings, filled by WriteMp4Pair through its two
// out-pointers.
struct Pair {
    std::string front, rear;
};

// Makes the pair once per process with call_once and hands every test the same paths. The static
// QTemporaryDir keeps the files for the whole run. If WriteMp4Pair fails, the lambda throws, so
// the once flag stays unset and the next call tries again.
const Pair& Recordings()
{
    static QTemporaryDir dir;
    static Pair pair;
    static std::once_flag once;
    std::call_once(once, [] {
        recgen::Mp4Options options;
        // A small 160x96 picture at 10 fps, enough for pixel comparisons in the panes.
        options.width = 160;
        options.height = 96;
        options.fps = 10;
        std::string err;
        // The drive's second argument is its length in seconds, as make_demo_card passes it, so
        // the pair runs for 4 seconds. The empty braces take the default pair options.
        if (!recgen::WriteMp4Pair(dir.path().toStdString(), "REC", recgen::MakeDrive(1704164645, 4), options, {},
                                  &pair.front, &pair.rear, &err))
            throw std::runtime_error("fixture: " + err);
    });
    return pair;
}

// Every wait in this file shares the 8000 ms default, and its result is asserted, so a timeout
// fails the test instead of hanging it.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 8000)
{
    return corvane::testsupport::RunEventsUntil(condition, timeoutMs);
}

// Drains graph events as the main dialog does.
class GraphEvents : public corvane::media::QueuedNotifyWindow {
public:
    // Holds a reference, so the manager must outlive this window. In the fixture, mgr is declared
    // before events, which makes that hold.
    explicit GraphEvents(CVideoMgr& mgr) : m_mgr(mgr) {}

protected:
    corvane::media::MessageResult WindowProc(corvane::media::MessageId message, corvane::media::MessageWParam,
                                             corvane::media::MessageLParam) override
    {
        // Only graph notifications reach the manager. Every other queued message is swallowed with
        // 0.
        if (message == corvane::playback::WM_GRAPH_NOTIFY)
            m_mgr.HandleGraphEvent();
        return 0;
    }

private:
    CVideoMgr& m_mgr;
};

// Answers every message box with kAnswerOk, so no prompt from the manager can block a test.
class SilentHost : public corvane::playback::IPlaybackHost {
public:
    int MessageBox(const CString&, const CString&, UINT) override { return corvane::playback::kAnswerOk; }
};

// The picture a renderer's current frame makes in a pane of that size.
QImage Expected(const corvane::media::VideoRenderer* renderer, QSize size)
{
    // Composes the renderer's current frame with its placement into an image of the pane's size.
    // Zoom and pan offsets are therefore part of the expected picture.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    corvane::media::ComposeVideo(image, renderer->CurrentFrame(), renderer->Placement());
    return image;
}

bool SamePixels(const QImage& a, const QImage& b)
{
    // Both sides become RGB32, so a difference in alpha or pixel format does not count. What
    // remains is an exact pixel match.
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class VideoFramesTest : public PaneTest {
protected:
    void SetUp() override
    {
        // The base fixture creates the dialog and panes first; the manager is bound to windows
        // that already exist.
        PaneTest::SetUp();
        mgr.SetHost(&host);
        mgr.SetNotifyWindow(&events);
        mgr.SetVideoWindows(&mainPane, &subPane);
        // Lets the panes reach the manager through the dialog's GetVideoMgr.
        dialog.mgr = &mgr;
        Repaint();
        // copy() detaches the idle captures from the surfaces, which later frames overwrite.
        mainIdle = mainPane.GetSurfaceImage().copy();
        subIdle = subPane.GetSurfaceImage().copy();
    }
    void TearDown() override
    {
        // Closes playback before the base tear-down, so renderers stop while the panes still
        // exist. ProcessEvents then drains what the close posted.
        mgr.Close();
        ProcessEvents();
        PaneTest::TearDown();
    }
    // UpdateWindow paints at once whatever Invalidate marked, so the panes are drawn when this
    // returns.
    void Repaint()
    {
        mainPane.Invalidate();
        mainPane.UpdateWindow();
        subPane.Invalidate();
        subPane.UpdateWindow();
    }
    // Opens the pair and plays until both panes got frames.
    void PlayPair()
    {
        // Only the front path is passed. The wait below still needs the sub renderer to present
        // frames, so the rear must come from the same open.
        ASSERT_TRUE(mgr.OnMovieOpen(CString(Recordings().front.c_str()), false, false));
        // The panes ask the dialog, not the manager, whether video is open. Without this flag they
        // would keep painting the idle picture.
        dialog.opened = TRUE;
        ASSERT_EQ(mgr.Play(), corvane::media::S_OK);
        ASSERT_TRUE(WaitUntil([&] {
            // Three frames on each renderer ensure both have a current frame before the test
            // pauses or compares.
            return mgr.MainRenderer()->FramesPresented() >= 3 && mgr.SubRenderer()->FramesPresented() >= 3;
        }));
    }

    CVideoMgr mgr;
    SilentHost host;
    // Initialised after mgr, whose reference it keeps.
    GraphEvents events{mgr};
    QImage mainIdle, subIdle;
};

TEST_F(VideoFramesTest, PanesShowTheRenderersFramesAndKeepThemWhenPaused)
{
    // Before anything is opened, both panes paint their idle pictures.
    ASSERT_TRUE(mainPane.LastPaintWasIdle());
    ASSERT_EQ(subPane.LastPainted(), CVideoSubWnd::Shown::Idle);
    PlayPair();

    ASSERT_EQ(mgr.Pause(), corvane::media::S_OK);
    const auto shows = [&](CWnd& pane, const auto* renderer) {
        const QImage surface = pane.GetSurfaceImage();
        // Compares what the pane shows with what its renderer's current frame composes at the same
        // size.
        return SamePixels(surface, Expected(renderer, surface.size()));
    };
    // The paused frame reaches the surface through the event loop, so this polls until it does or
    // times out.
    EXPECT_TRUE(WaitUntil([&] { return shows(mainPane, mgr.MainRenderer()) && shows(subPane, mgr.SubRenderer()); }))
        << "timed out waiting for both panes to show their renderers' paused frames";
    // Guards against the paused picture matching the idle one by chance.
    EXPECT_FALSE(SamePixels(mainPane.GetSurfaceImage(), mainIdle));

    // A repaint of the paused panes draws the still picture again, not the idle picture.
    dialog.Clear();
    Repaint();
    EXPECT_FALSE(mainPane.LastPaintWasIdle());
    EXPECT_EQ(subPane.LastPainted(), CVideoSubWnd::Shown::Video);
    EXPECT_TRUE(shows(mainPane, mgr.MainRenderer()));
    EXPECT_TRUE(shows(subPane, mgr.SubRenderer()));
    // received was cleared just before the repaint, so exactly one WM_VIDEO_PAINTED per pane is
    // expected.
    EXPECT_EQ(dialog.Count(WM_VIDEO_PAINTED), 2);

    // Closed: the idle pictures come back.
    mgr.Close();
    // Both the manager and the dialog flag must report closed before the panes fall back to idle.
    dialog.opened = FALSE;
    Repaint();
    EXPECT_TRUE(mainPane.LastPaintWasIdle());
    EXPECT_EQ(subPane.LastPainted(), CVideoSubWnd::Shown::Idle);
    // After closing, the surfaces match the idle captures from SetUp pixel for pixel.
    EXPECT_TRUE(SamePixels(mainPane.GetSurfaceImage(), mainIdle));
    EXPECT_TRUE(SamePixels(subPane.GetSurfaceImage(), subIdle));
}

TEST_F(VideoFramesTest, ZoomAndPanReachThePaneThroughTheRenderer)
{
    PlayPair();
    ASSERT_EQ(mgr.Pause(), corvane::media::S_OK);
    // The manager's view size and the pane's own zoom are both set to 2x, as the main dialog keeps
    // them in step.
    mgr.SetVideoViewSize(2.0f);
    mainPane.SetZoom(2.0f);
    dialog.Clear();
    mainPane.SendMessage(WM_SCROLL_HPOS, 50);
    ASSERT_EQ(dialog.pans.size(), 1u);
    mgr.MoveVideoPosByPercent(dialog.pans[0].x, dialog.pans[0].y);   // what the main dialog does
    // After the pan, the 2x picture starts left of the pane's origin.
    EXPECT_LT(mgr.MainRenderer()->Placement().destination.left(), 0);   // moved left by the pan
    EXPECT_TRUE(WaitUntil([&] {
        const QImage surface = mainPane.GetSurfaceImage();
        return SamePixels(surface, Expected(mgr.MainRenderer(), surface.size()));
    })) << "timed out waiting for the pane to show the panned frame";
}

TEST_F(VideoFramesTest, ZoomBarsDraggedPastTheirEndsShowTheLastPartOfThePicture)
{
    PlayPair();
    ASSERT_EQ(mgr.Pause(), corvane::media::S_OK);
    mgr.SetVideoViewSize(2.0f);
    mainPane.SetZoom(2.0f);
    // Lets the zoomed pane lay out its scroll bars before the drags look for their thumbs.
    ProcessEvents();
    // Each thumb in one move from its middle far past the end of its bar.
    const auto flick = [&](CRScrollBarBase& bar, CPoint by) {
        CPoint grab = bar.GetThumbRect().CenterPoint();
        bar.ClientToScreen(&grab);
        // Waits until the bar is actually under the grab point; otherwise the synthetic press
        // would land elsewhere.
        ASSERT_TRUE(SyntheticInput::WaitShownAt(bar, grab)) << "the zoom bar is not shown";
        input.MoveTo(grab);
        input.LeftDown();
        // A first small step of one hundredth of the offset produces a pan with a middle value
        // before the far jump.
        input.MoveTo(CPoint(grab.x + by.x / 100, grab.y + by.y / 100));   // a middle percentage first
        input.MoveTo(CPoint(grab.x + by.x, grab.y + by.y));
        input.LeftUp();
        // Parks the pointer far off, so hovering does not affect later input.
        input.MoveTo(CPoint(5000, 5000));
    };
    dialog.Clear();
    flick(mainPane.VerticalBar(), CPoint(0, 800));
    flick(mainPane.HorizontalBar(), CPoint(800, 0));
    ASSERT_FALSE(dialog.pans.empty());
    // Both thumbs clamp at their ends: the last pan carries -100 for x and 100 for y.
    ASSERT_EQ(dialog.pans.back(), CPoint(-100, 100));
    mgr.MoveVideoPosByPercent(dialog.pans.back().x, dialog.pans.back().y);   // what the main dialog does

    // The zoomed picture's right and bottom edges meet the bars.
    CRect client;
    mainPane.GetClientRect(&client);
    const QRect dest = mgr.MainRenderer()->Placement().destination;
    // Twice the 640x360 main pane created by PaneTest gives 1280x720.
    EXPECT_EQ(dest.size(), QSize(1280, 720));
    // The picture ends where the bars begin: 15 pixels from the client's right edge and 14 from
    // its bottom.
    EXPECT_EQ(dest.x() + dest.width(), client.right - 15);
    EXPECT_EQ(dest.y() + dest.height(), client.bottom - 14);
    EXPECT_TRUE(WaitUntil([&] {
        const QImage surface = mainPane.GetSurfaceImage();
        return SamePixels(surface, Expected(mgr.MainRenderer(), surface.size()));
    })) << "timed out waiting for the pane to show the panned frame";
}

TEST_F(VideoFramesTest, ClearedSubPaneShowsNoStaleFrame)
{
    PlayPair();
    // Clears the sub pane's window while playing. The repaint below must then show idle, not the
    // last rear frame.
    mgr.ClearSubVideoWindow();
    subPane.Invalidate();
    subPane.UpdateWindow();
    EXPECT_EQ(subPane.LastPainted(), CVideoSubWnd::Shown::Idle);
    EXPECT_TRUE(SamePixels(subPane.GetSurfaceImage(), subIdle));

    // A companion channel left out on purpose shows the hint instead.
    dialog.dual = TRUE;
    dialog.single = TRUE;
    subPane.Invalidate();
    subPane.UpdateWindow();
    EXPECT_EQ(subPane.LastPainted(), CVideoSubWnd::Shown::Hint);
    EXPECT_FALSE(SamePixels(subPane.GetSurfaceImage(), subIdle));
}

TEST_F(VideoFramesTest, ExpandedPaneStillRepaintsThePausedPicture)
{
    PlayPair();
    ASSERT_EQ(mgr.Pause(), corvane::media::S_OK);
    const CRect monitor = MonitorRect();
    // Turns the main pane into a monitor-sized pop-up, as full screen does. ResetSize and
    // ReDrawVideo then fit the renderer to the new size.
    Expand(monitor);
    mgr.ResetSize(false);
    mgr.ReDrawVideo();
    mainPane.Invalidate();
    mainPane.UpdateWindow();
    EXPECT_FALSE(mainPane.LastPaintWasIdle());
    const QSize size = mainPane.GetSurfaceImage().size();
    // The surface follows the window, so it is as large as the monitor.
    EXPECT_EQ(size, QSize(monitor.Width(), monitor.Height()));
    EXPECT_TRUE(SamePixels(mainPane.GetSurfaceImage(), Expected(mgr.MainRenderer(), size)));
    // Returns the pane to the dialog before tear-down.
    Collapse();
}

// Runs without a manager: dialog.mgr stays null and no video is opened.
TEST_F(PaneTest, SubPaneHintOnlyForACompanionLeftOut)
{
    struct Case {
        BOOL dual, single;
        CVideoSubWnd::Shown shown;
    };
    // Of the four combinations, only dual and single both TRUE show the hint.
    for (const Case c : {Case{FALSE, FALSE, CVideoSubWnd::Shown::Idle}, Case{TRUE, FALSE, CVideoSubWnd::Shown::Idle},
                         Case{FALSE, TRUE, CVideoSubWnd::Shown::Idle}, Case{TRUE, TRUE, CVideoSubWnd::Shown::Hint}}) {
        dialog.dual = c.dual;
        dialog.single = c.single;
        subPane.Invalidate();
        subPane.UpdateWindow();
        // Streams both flags, so a failing case can be told from the others.
        EXPECT_EQ(subPane.LastPainted(), c.shown) << c.dual << c.single;
    }
}

}  // namespace
}  // namespace videotest

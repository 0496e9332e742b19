#include "MediaFixtures.h"

#include "platform/media/Gst.h"
#include "platform/media/VideoFrame.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <QPainter>

#include <string>
#include <vector>

using namespace corvane::media;

namespace {

// An I420 frame whose left half is white and right half black.
VideoFrame HalfWhiteFrame(int w, int h, int parN = 1, int parD = 1)
{
    EnsureGstreamer();
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, w, h);
    info.par_n = parN;
    info.par_d = parD;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, info.size, nullptr);
    GstVideoFrame frame;
    gst_video_frame_map(&frame, &info, buffer, GST_MAP_WRITE);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)) + y * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        for (int x = 0; x < w; ++x)
            row[x] = x < w / 2 ? 235 : 16;
    }
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < h / 2; ++y)
            memset(static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p)) + y * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p),
                   128, w / 2);
    gst_video_frame_unmap(&frame);
    GST_BUFFER_PTS(buffer) = 3 * GST_SECOND;
    GstCaps* caps = gst_video_info_to_caps(&info);
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    GstSample* sample = gst_sample_new(buffer, caps, &segment, nullptr);
    VideoFrame result = VideoFrame::FromSample(sample);
    gst_sample_unref(sample);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
    return result;
}

int Gray(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.left()) + "," +
           std::to_string(r.top());
}

}  // namespace

TEST(VideoFrame, CarriesSizeTimeAndConvertsToRgb)
{
    VideoFrame f = HalfWhiteFrame(64, 36);
    ASSERT_TRUE(f.IsValid());
    EXPECT_EQ(f.Width(), 64);
    EXPECT_EQ(f.Height(), 36);
    EXPECT_EQ(f.StreamTime(), 30'000'000);
    QImage img = f.ToImage(QSize(32, 18));
    ASSERT_EQ(img.size(), QSize(32, 18));
    EXPECT_GT(Gray(img, 2, 9), 240);
    EXPECT_LT(Gray(img, 29, 9), 15);
    EXPECT_FALSE(VideoFrame().IsValid());
    EXPECT_TRUE(VideoFrame().ToImage().isNull());
}

TEST(VideoFrame, PictureRectLetterboxes)
{
    struct Case { QSize picture; QRect dest; bool letterbox; QRect expected; };
    const Case cases[] = {
        {{160, 90}, {0, 0, 320, 180}, true, {0, 0, 320, 180}},      // same aspect
        {{160, 90}, {0, 0, 320, 320}, true, {0, 70, 320, 180}},     // bars above and below
        {{90, 160}, {0, 0, 320, 180}, true, {109, 0, 101, 180}},    // bars left and right
        {{160, 90}, {0, 0, 320, 320}, false, {0, 0, 320, 320}},     // stretched
        {{160, 90}, {10, 20, 640, 360}, true, {10, 20, 640, 360}},  // zoomed, offset
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureRect(c.picture, c.dest, c.letterbox), c.expected) << c.dest.width() << "x" << c.dest.height();
}

TEST(VideoFrame, ComposeMirrorsAndLetterboxes)
{
    VideoFrame f = HalfWhiteFrame(64, 36);
    QImage pane(QSize(100, 100), QImage::Format_RGB32);
    ComposeVideo(pane, f, VideoPlacement{QRect(0, 0, 100, 100), true, false});
    // 100 wide at 16:9 is 56 high, centred: rows 22..77.
    EXPECT_LT(Gray(pane, 5, 5), 10);          // bar
    EXPECT_GT(Gray(pane, 5, 50), 240);        // white half on the left
    EXPECT_LT(Gray(pane, 95, 50), 15);

    ComposeVideo(pane, f, VideoPlacement{QRect(0, 0, 100, 100), true, true});
    EXPECT_LT(Gray(pane, 5, 50), 15);         // mirrored: white on the right
    EXPECT_GT(Gray(pane, 95, 50), 240);

    // A pixel aspect ratio of 2:1 doubles the displayed width.
    EXPECT_EQ(HalfWhiteFrame(64, 36, 2, 1).DisplaySize(), QSize(128, 36));
}

// Pixel aspect ratios as demuxers derive them from header sizes: the formats' own ratios widen
// or narrow the picture; one from a header whose picture width is absurd (160 pixels shown
// where 16385 are claimed) leaves the pixels square.
TEST(VideoFrame, DisplaySizeTakesOnlyPlausiblePixelAspectRatios)
{
    struct Case { int parN, parD; QSize expected; };
    const Case cases[] = {
        {1, 1, {160, 96}},     {4, 3, {213, 96}},    {3, 4, {120, 96}},
        {4, 1, {640, 96}},     {1, 4, {40, 96}},     {32, 3277, {160, 96}},
        {65532, 160, {160, 96}}, {9, 2, {160, 96}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HalfWhiteFrame(160, 96, c.parN, c.parD).DisplaySize(), c.expected) << c.parN << ":" << c.parD;
}

TEST(VideoFrame, ComposedStraightIntoTheSurfaceAsWhenConvertedApart)
{
    // The panes' surfaces: a picture inside them is converted in place; it must look as the
    // picture converted on its own and drawn there, in either surface format.
    const VideoFrame f = HalfWhiteFrame(64, 36);
    const QImage apart = f.ToImage(QSize(40, 20));
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage pane(100, 60, format);
        const QRect target(30, 25, 40, 20);   // inside, off the corner
        ComposeVideo(pane, f, VideoPlacement{target, false, false});
        for (int y = 0; y < pane.height(); ++y)
            for (int x = 0; x < pane.width(); ++x) {
                const QRgb want = target.contains(x, y) ? apart.pixel(x - target.left(), y - target.top()) : qRgb(0, 0, 0);
                ASSERT_EQ(pane.pixel(x, y) | 0xff000000u, want | 0xff000000u) << format << " at " << x << "," << y;
                ASSERT_EQ(qAlpha(pane.pixel(x, y)), 255) << format << " at " << x << "," << y;
            }
    }
}

// Zoom and pan rounding put a picture on the pane's edge or a pixel past it. Only a picture
// wholly inside is converted in place; any other takes the safe path, which looks the same
// where the pane shows it and writes nothing outside the surface. The surface lies inside a
// larger block whose margins must stay as they were.
TEST(VideoFrame, PictureOnOrPastThePaneEdgeWritesNothingOutsideTheSurface)
{
    constexpr int kW = 100, kH = 60;
    constexpr int kStride = kW * 4;
    constexpr int kMargin = 2 * kStride;
    constexpr uchar kCanary = 0xA5;
    const VideoFrame f = HalfWhiteFrame(64, 36);
    struct Case { QRect target; bool inPlace; };
    const Case cases[] = {
        {{0, 0, kW, kH}, true},            // fills the pane exactly
        {{0, 0, kW + 1, kH + 1}, false},   // one pixel larger than the pane
        {{0, 0, kW + 1, kH}, false},       // one pixel past the right edge
        {{0, 0, kW, kH + 1}, false},       // one row past the bottom
        {{-1, 0, kW, kH}, false},          // panned a pixel past the left edge
        {{0, -1, kW, kH}, false},          // and past the top
        {{1, 1, kW, kH}, false},           // past the right and the bottom corner
        {{-1, -1, kW + 2, kH + 2}, false}, // zoomed: past every edge
    };
    for (const auto& c : cases) {
        std::vector<uchar> block(kMargin + kStride * kH + kMargin, kCanary);
        QImage pane(block.data() + kMargin, kW, kH, kStride, QImage::Format_RGB32);
        EXPECT_EQ(f.ConvertInto(pane, c.target), c.inPlace) << Text(c.target);
        ComposeVideo(pane, f, VideoPlacement{c.target, false, false});
        for (int i = 0; i < kMargin; ++i) {
            ASSERT_EQ(block[i], kCanary) << Text(c.target) << ": written " << kMargin - i << " bytes before the surface";
            ASSERT_EQ(block[block.size() - 1 - i], kCanary) << Text(c.target) << ": written past the surface";
        }
        // What the safe path shows: the picture converted apart and drawn clipped.
        QImage want(kW, kH, QImage::Format_RGB32);
        want.fill(Qt::black);
        QPainter(&want).drawImage(c.target.topLeft(), f.ToImage(c.target.size()));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(pane.pixel(x, y), want.pixel(x, y)) << Text(c.target) << " at " << x << "," << y;
    }
    // A surface of its own: under the address sanitizer a write past it is reported.
    QImage own(kW, kH, QImage::Format_ARGB32_Premultiplied);
    for (const auto& c : cases)
        ComposeVideo(own, f, VideoPlacement{c.target, false, false});
}

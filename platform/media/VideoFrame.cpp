#include "platform/media/VideoFrame.h"

#include "platform/media/Gst.h"

#include <gst/video/video.h>

#include <QPainter>

#include <algorithm>
#include <array>

namespace corvane::media {

// Keeps the buffer, not the sample: the sink may reuse its sample object once we return.
struct VideoFrame::Data {
    GstBuffer* buffer = nullptr;
    GstVideoInfo info{};
    std::int64_t streamTime = -1;
    double rate = 1.0;
    ~Data() { if (buffer) gst_buffer_unref(buffer); }
};

VideoFrame VideoFrame::FromSample(GstSample* sample)
{
    VideoFrame frame;
    if (!sample)
        return frame;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    auto data = std::make_shared<Data>();
    if (!caps || !buffer || !gst_video_info_from_caps(&data->info, caps))
        return frame;
    data->buffer = gst_buffer_ref(buffer);
    const GstSegment* segment = gst_sample_get_segment(sample);
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (segment)
        data->rate = segment->rate * segment->applied_rate;
    if (segment && GST_CLOCK_TIME_IS_VALID(pts)) {
        // "full": a picture that begins just before an accurate seek's target still has a time.
        guint64 st = 0;
        if (gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, pts, &st) > 0)
            data->streamTime = static_cast<std::int64_t>(st / 100);
    }
    frame.m_data = std::move(data);
    return frame;
}

int VideoFrame::Width() const { return m_data ? GST_VIDEO_INFO_WIDTH(&m_data->info) : 0; }
int VideoFrame::Height() const { return m_data ? GST_VIDEO_INFO_HEIGHT(&m_data->info) : 0; }

QSize VideoFrame::DisplaySize() const
{
    if (!m_data)
        return {};
    int w = Width();
    const std::int64_t n = GST_VIDEO_INFO_PAR_N(&m_data->info);
    const std::int64_t d = GST_VIDEO_INFO_PAR_D(&m_data->info);
    // A demuxer derives the ratio from the header's sizes; one beyond what any camera or TV
    // format uses comes from a damaged header, and the pixels are taken as square instead of
    // shrinking the picture to a sliver.
    constexpr std::int64_t kMaxPixelAspect = 4;
    if (n > 0 && d > 0 && n != d && n <= d * kMaxPixelAspect && d <= n * kMaxPixelAspect)
        w = static_cast<int>(static_cast<std::int64_t>(w) * n / d);
    return {w, Height()};
}

std::int64_t VideoFrame::StreamTime() const { return m_data ? m_data->streamTime : -1; }

double VideoFrame::Rate() const { return m_data ? m_data->rate : 1.0; }

namespace {

struct ConverterFree {
    void operator()(GstVideoConverter* c) const { if (c) gst_video_converter_free(c); }
};

// A few converters per thread, one for each geometry in use (the two panes paint in turn),
// the least recently used rebuilt for a new one: building one allocates its scaling tables.
struct CachedConverter {
    std::unique_ptr<GstVideoConverter, ConverterFree> converter;
    GstVideoInfo in{};
    GstVideoInfo out{};
    unsigned long long used = 0;
};

GstVideoConverter* ConverterFor(const GstVideoInfo& in, const GstVideoInfo& out)
{
    thread_local std::array<CachedConverter, 4> cache;
    thread_local unsigned long long uses = 0;
    ++uses;
    for (CachedConverter& c : cache) {
        if (c.converter && gst_video_info_is_equal(&c.in, &in) && gst_video_info_is_equal(&c.out, &out)) {
            c.used = uses;
            return c.converter.get();
        }
    }
    CachedConverter& slot =
        *std::min_element(cache.begin(), cache.end(), [](const auto& a, const auto& b) { return a.used < b.used; });
    slot.converter.reset(gst_video_converter_new(const_cast<GstVideoInfo*>(&in), const_cast<GstVideoInfo*>(&out), nullptr));
    slot.in = in;
    slot.out = out;
    slot.used = uses;
    return slot.converter.get();
}

}  // namespace

// Converts the picture, scaled to size, into `bits`: rows of `stride` bytes in `format`.
bool VideoFrame::ConvertTo(int format, uchar* bits, int stride, QSize size) const
{
    GstVideoInfo outInfo;
    gst_video_info_set_format(&outInfo, static_cast<GstVideoFormat>(format), size.width(), size.height());
    // The converter wants the timing and field layout of both sides to agree.
    outInfo.fps_n = GST_VIDEO_INFO_FPS_N(&m_data->info);
    outInfo.fps_d = GST_VIDEO_INFO_FPS_D(&m_data->info);
    GST_VIDEO_INFO_INTERLACE_MODE(&outInfo) = GST_VIDEO_INFO_INTERLACE_MODE(&m_data->info);
    outInfo.stride[0] = stride;
    // The last row ends at the picture's right edge, which may be inside a larger surface.
    outInfo.size = static_cast<gsize>(stride) * static_cast<gsize>(size.height() - 1) +
                   static_cast<gsize>(size.width()) * 4;

    GstVideoFrame in;
    if (!gst_video_frame_map(&in, const_cast<GstVideoInfo*>(&m_data->info), m_data->buffer, GST_MAP_READ))
        return false;
    GstMiniPtr<GstBuffer> outBuffer(gst_buffer_new_wrapped_full(
        static_cast<GstMemoryFlags>(0), bits, outInfo.size, 0, outInfo.size, nullptr, nullptr));
    GstVideoFrame out;
    bool ok = gst_video_frame_map(&out, &outInfo, outBuffer.get(), GST_MAP_WRITE);
    if (ok) {
        GstVideoConverter* conv = ConverterFor(m_data->info, outInfo);
        ok = conv != nullptr;
        if (ok)
            gst_video_converter_frame(conv, &in, &out);
        gst_video_frame_unmap(&out);
    }
    gst_video_frame_unmap(&in);
    return ok;
}

QImage VideoFrame::ToImage(QSize size) const
{
    if (!m_data)
        return {};
    if (size.isEmpty())
        size = QSize(Width(), Height());
    QImage image(size, QImage::Format_RGB32);   // B, G, R, x in memory on little-endian: BGRx
    if (image.isNull())
        return {};
    return ConvertTo(GST_VIDEO_FORMAT_BGRx, image.bits(), static_cast<int>(image.bytesPerLine()), size) ? image
                                                                                                       : QImage();
}

bool VideoFrame::ConvertInto(QImage& surface, const QRect& target) const
{
    if (!m_data || target.isEmpty() || !surface.rect().contains(target))
        return false;
    GstVideoFormat format = GST_VIDEO_FORMAT_UNKNOWN;
    switch (surface.format()) {
    case QImage::Format_RGB32: format = GST_VIDEO_FORMAT_BGRx; break;
    // Opaque: alpha 255, the same premultiplied or not.
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: format = GST_VIDEO_FORMAT_BGRA; break;
    default: return false;
    }
    const auto stride = static_cast<int>(surface.bytesPerLine());
    uchar* bits = surface.bits() + static_cast<qsizetype>(target.top()) * stride + target.left() * 4;
    return ConvertTo(format, bits, stride, target.size());
}

QRect PictureRect(QSize picture, const QRect& dest, bool letterbox)
{
    if (!letterbox || picture.isEmpty() || dest.isEmpty())
        return dest;
    const std::int64_t pw = picture.width(), ph = picture.height();
    const std::int64_t dw = dest.width(), dh = dest.height();
    std::int64_t w = dw, h = dh;
    if (pw * dh > ph * dw)
        h = std::max<std::int64_t>(1, dw * ph / pw);   // wider than the destination: bars above and below
    else
        w = std::max<std::int64_t>(1, dh * pw / ph);   // taller: bars left and right
    return QRect(static_cast<int>(dest.left() + (dw - w) / 2), static_cast<int>(dest.top() + (dh - h) / 2),
                 static_cast<int>(w), static_cast<int>(h));
}

void ComposeVideo(QImage& surface, const VideoFrame& frame, const VideoPlacement& placement)
{
    if (surface.isNull())
        return;
    surface.fill(Qt::black);
    if (!frame.IsValid())
        return;
    const QRect dest = placement.destination.isEmpty() ? surface.rect() : placement.destination;
    const QRect target = PictureRect(frame.DisplaySize(), dest, placement.letterbox);
    const QRect visible = target.intersected(surface.rect());
    if (visible.isEmpty())
        return;
    // Straight into the surface where the picture lies inside it: no picture-sized block to
    // allocate and fault in at every frame.
    if (!placement.mirrored && frame.ConvertInto(surface, target))
        return;
    // Convert only at the size shown; a zoomed picture larger than the pane is cut by the painter.
    QImage picture = frame.ToImage(target.size());
    if (picture.isNull())
        return;
    if (placement.mirrored)
        picture = picture.mirrored(true, false);
    QPainter painter(&surface);
    painter.drawImage(target.topLeft(), picture);
}

}  // namespace corvane::media

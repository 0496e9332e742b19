#pragma once
// A decoded picture handed from a video renderer to the pane that shows it, and how the
// pane lays it out. Frames share the decoder's buffer (no copy); a pane converts to RGB
// only at its own size, when it paints.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

typedef struct _GstSample GstSample;

namespace corvane::media {

class VideoFrame {
public:
    VideoFrame() = default;
    // Takes a reference of its own on the sample's buffer.
    static VideoFrame FromSample(GstSample* sample);

    bool IsValid() const { return static_cast<bool>(m_data); }
    int Width() const;
    int Height() const;
    // Display size: the picture's size with its pixel aspect ratio applied.
    QSize DisplaySize() const;
    // Position of the picture in its recording (100-ns units), -1 when unknown.
    std::int64_t StreamTime() const;
    // The playback rate the picture was played at (1.0 normal).
    double Rate() const;
    // The picture converted to RGB32, scaled to size (its own size when empty).
    QImage ToImage(QSize size = {}) const;
    // Converts the picture, scaled to the target's size, into that part of an RGB32 or ARGB32
    // surface; false (nothing written) for another format or a target not inside the surface.
    bool ConvertInto(QImage& surface, const QRect& target) const;

private:
    bool ConvertTo(int format, uchar* bits, int stride, QSize size) const;

    struct Data;
    std::shared_ptr<const Data> m_data;
};

struct VideoPlacement {
    QRect destination;      // where the picture goes, in the pane's client coordinates
    bool letterbox = true;  // keep the picture's aspect inside the destination
    bool mirrored = false;  // left and right exchanged
};

// The rectangle the picture fills inside dest: dest itself, or the largest centred
// rectangle of the picture's aspect ratio when letterboxing.
QRect PictureRect(QSize picture, const QRect& dest, bool letterbox);

// Paints the frame into a pane's surface as the renderer lays it out: black where
// the picture does not cover the pane, the picture in its rectangle, mirrored when asked.
void ComposeVideo(QImage& surface, const VideoFrame& frame, const VideoPlacement& placement);

// What a video renderer needs of the pane it draws into. Called on the UI thread only.
class IVideoWindow {
public:
    virtual ~IVideoWindow() = default;
    virtual QRect VideoClientRect() const = 0;
    virtual void PresentVideo(const VideoFrame& frame, const VideoPlacement& placement) = 0;
};

}  // namespace corvane::media

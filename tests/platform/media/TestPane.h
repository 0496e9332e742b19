#pragma once
// A stand-in for a video pane: records what the renderer presents and composes it as
// the pane would paint it.

#include "platform/media/VideoFrame.h"

#include <vector>

namespace corvane::testing {

class TestPane : public media::IVideoWindow {
public:
    explicit TestPane(QSize size = QSize(320, 180)) : m_size(size) {}

    QRect VideoClientRect() const override { return QRect(QPoint(0, 0), m_size); }
    void PresentVideo(const media::VideoFrame& frame, const media::VideoPlacement& placement) override
    {
        ++presented;
        last = frame;
        lastPlacement = placement;
        if (frame.StreamTime() >= 0)
            times.push_back(frame.StreamTime());
    }

    // The pane's picture as it would be painted now.
    QImage Compose() const
    {
        QImage surface(m_size, QImage::Format_RGB32);
        media::ComposeVideo(surface, last, lastPlacement);
        return surface;
    }
    void Resize(QSize size) { m_size = size; }
    std::int64_t LastTime() const { return last.StreamTime(); }

    int presented = 0;
    media::VideoFrame last;
    media::VideoPlacement lastPlacement;
    std::vector<std::int64_t> times;

private:
    QSize m_size;
};

}  // namespace corvane::testing

#pragma once
// A skinned window keeps its last composed picture as a bitmap and only composes again after
// a change; every paint selects the kept bitmap into the window's paint buffer and shows it.

#include "platform/win/CDC.h"

#include <memory>
#include <utility>

namespace corvane::controls {

// Selects kept into buffer and runs present(buffer). When nothing is kept, a bitmap
// compatible with reference, cx x cy, is made and kept first and compose(buffer) draws it.
// The buffer's previous bitmap is selected back at the end. FALSE, with nothing composed or
// presented, when no bitmap could be made.
template <class Compose, class Present>
bool ShowKeptComposite(std::unique_ptr<CBitmap>& kept, CDC* buffer, CDC* reference, int cx, int cy,
                       Compose&& compose, Present&& present) {
    CBitmap* previous = nullptr;
    if (kept) {
        previous = buffer->SelectObject(kept.get());
    } else {
        auto made = std::make_unique<CBitmap>();
        if (!made->CreateCompatibleBitmap(reference, cx, cy)) return false;
        kept = std::move(made);
        previous = buffer->SelectObject(kept.get());
        std::forward<Compose>(compose)(buffer);
    }
    std::forward<Present>(present)(buffer);
    buffer->SelectObject(previous);
    return true;
}

}  // namespace corvane::controls

#pragma once
// COffscreenDC: a memory DC with a bitmap of its own, in which skin pictures, composed
// backgrounds and double buffers live. Either it is created (DC, bitmap and size set) or
// empty. Sizes are device pixels; an empty size or a missing reference DC fails.

#include "platform/win/CDC.h"

#include <memory>

class COffscreenDC {
public:
    COffscreenDC() = default;
    ~COffscreenDC() { Destroy(); }
    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

    // Starts from nothing: destroys what exists, then makes a cx x cy bitmap.
    BOOL Create(CDC* reference, int cx, int cy);
    // Only when empty (else FALSE, nothing changed): as Create with cx and cy DPI-scaled.
    BOOL CreateScaled(CDC* reference, int cx, int cy);
    void Destroy();
    BOOL IsValid() const { return m_dc != nullptr; }
    CDC* GetDC() const { return m_dc.get(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    std::unique_ptr<CDC> m_dc;
    std::unique_ptr<CBitmap> m_bitmap;
    CBitmap* m_previous = nullptr;
    int m_width = 0;
    int m_height = 0;
};

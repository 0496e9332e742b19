/*
 * Creates and releases the memory DC and bitmap pair, keeping the DC's original bitmap to put back
 * on release.
 */
#include "controls/skin/OffscreenDC.h"

#include "controls/skin/DPIScale.h"

BOOL COffscreenDC::Create(CDC* reference, int cx, int cy) {
    // Destroying first means a failed Create leaves the object empty.
    Destroy();
    if (!reference) return FALSE;
    auto dc = std::make_unique<CDC>();
    auto bitmap = std::make_unique<CBitmap>();
    if (!dc->CreateCompatibleDC(reference) || !bitmap->CreateCompatibleBitmap(reference, cx, cy)) return FALSE;
    m_previous = dc->SelectObject(bitmap.get());
    m_dc = std::move(dc);
    m_bitmap = std::move(bitmap);
    m_width = cx;
    m_height = cy;
    return TRUE;
}

BOOL COffscreenDC::CreateScaled(CDC* reference, int cx, int cy) {
    // An existing buffer is kept, so repeated calls do not resize it.
    if (IsValid()) return FALSE;
    return Create(reference, g_DPIScale.Scale(cx), g_DPIScale.Scale(cy));
}

void COffscreenDC::Destroy() {
    if (m_dc && m_previous) m_dc->SelectObject(m_previous);
    m_dc.reset();
    m_bitmap.reset();
    m_previous = nullptr;
    m_width = 0;
    m_height = 0;
}

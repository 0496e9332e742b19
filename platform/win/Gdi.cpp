/*
 * Turns font, pen, brush and bitmap descriptions into objects a CDC can draw with. A font keeps
 * the LOGFONT it was made from and the QFont built from it once, at creation. Pens and brushes
 * only record style, width and colour. A bitmap owns a QImage, and its validity is whether that
 * image exists.
 */
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cstdlib>

namespace {

// An empty face name keeps Qt's default family. Width, escapement, orientation, charset and the
// precisions are never read here, so they stay only in the stored LOGFONT.
QFont MakeQFont(const LOGFONT& lf) {
    QFont f;
    if (!lf.lfFaceName.IsEmpty()) f.setFamilies({lf.lfFaceName.ToQString()});
    // The requested height is the character (em) height, whatever its sign. Fitting the em into
    // the line height instead would follow each face's line metrics, and faces with tall ones
    // (Arabic, CJK) would shrink to a fraction of the size asked for.
    const int height = lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight);
    // Height 0 gives 12 pixels, and -16 or 16 both give 16.
    f.setPixelSize(std::max(1, height));
    // A weight of 0 keeps Qt's default weight; any other positive weight is clamped to 1..1000, so
    // 2000 becomes 1000.
    if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
    else if (lf.lfQuality == ANTIALIASED_QUALITY) f.setStyleStrategy(QFont::PreferAntialias);
    // Only the family nibble is compared, so the pitch bits in the low nibble do not affect the
    // hint.
    if ((lf.lfPitchAndFamily & 0xF0) == FF_MODERN) f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace

BOOL CFont::CreateFontIndirect(const LOGFONT& lf) {
    m_logFont = lf;
    m_font = MakeQFont(lf);
    m_valid = true;
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const CString& faceName) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.lfFaceName = faceName;
    return CreateFontIndirect(lf);
}

// Returns FALSE on a second call, because the first one cleared m_valid.
BOOL CFont::DeleteObject() {
    const BOOL had = m_valid ? TRUE : FALSE;
    m_valid = false;
    m_font = QFont();
    m_logFont = LOGFONT{};
    return had;
}

std::unique_ptr<CFont> CreateFontIndirect(const LOGFONT& lf) {
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(lf)) return nullptr;
    return font;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    m_style = style;
    // A width below 1 is raised to 1, so 0 or -3 both give a one-pixel pen.
    m_width = std::max(1, width);
    m_color = color;
    m_valid = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    m_color = color;
    m_valid = true;
    m_null = false;
    return TRUE;
}

// One shared brush, built on first use and alive until exit; callers get the same pointer each
// time.
CBrush* CBrush::NullBrush() {
    static CBrush brush = [] {
        CBrush b;
        b.m_valid = true;
        b.m_null = true;
        return b;
    }();
    return &brush;
}

// Index 8 gives black and every other index gives white.
COLORREF GetSysColor(int index) { return index == 8 ? RGB(0, 0, 0) : RGB(255, 255, 255); }

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) { return CreateBitmap(width, height); }

BOOL CBitmap::CreateBitmap(int width, int height) {
    // Cleared first so that a refused size leaves the bitmap invalid rather than keeping its old
    // picture.
    m_image = QImage();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return FALSE;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A null image here means the allocation failed.
    if (image.isNull()) return FALSE;
    image.fill(0);
    m_image = std::move(image);
    return TRUE;
}

BOOL CBitmap::DeleteObject() {
    const BOOL had = IsValid() ? TRUE : FALSE;
    m_image = QImage();
    return had;
}

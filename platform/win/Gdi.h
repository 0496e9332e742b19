#pragma once
// Drawing objects: fonts, pens, brushes and bitmaps. A bitmap is a premultiplied ARGB32
// image; the others describe how a CDC draws. Each owns what it holds (RAII); the
// factory functions return owners, and the H* aliases are non-owning pointers.

#include "platform/sys/CString.h"
#include "platform/win/WinTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <memory>

// Font description. The height is in device pixels and, positive or negative, is the character
// (em) height: the sizes the language texts give are meant as the size the letters appear at.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_MODERN = 0x30;

struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    CString lfFaceName;
};

class CFont {
public:
    CFont() = default;
    BOOL CreateFontIndirect(const LOGFONT& lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const CString& faceName);
    BOOL DeleteObject();
    bool IsValid() const { return m_valid; }
    const LOGFONT& GetLogFont() const { return m_logFont; }
    // The Qt font this description resolves to (valid fonts only).
    const QFont& GetQFont() const { return m_font; }

private:
    LOGFONT m_logFont;
    QFont m_font;
    bool m_valid = false;
};
using HFONT = CFont*;

// Makes a font owned by the caller; null when the description cannot be used.
std::unique_ptr<CFont> CreateFontIndirect(const LOGFONT& lf);

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    int GetStyle() const { return m_style; }
    int GetWidth() const { return m_width; }
    COLORREF GetColor() const { return m_color; }
    bool IsValid() const { return m_valid; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
    bool m_valid = false;
};

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    // A null brush paints nothing (the stock NULL_BRUSH).
    bool IsNull() const { return m_null; }
    bool IsValid() const { return m_valid; }
    static CBrush* NullBrush();

private:
    COLORREF m_color = 0;
    bool m_valid = false;
    bool m_null = false;
};
using HBRUSH = CBrush*;

// The classic system colours: window = white, window text = black.
COLORREF GetSysColor(int index);

class CDC;

// A bitmap: premultiplied ARGB32 pixels. A new bitmap is fully transparent black.
class CBitmap {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Size in pixels; both must be positive and reasonable (at most 16384 each).
    BOOL CreateCompatibleBitmap(CDC* reference, int width, int height);
    BOOL CreateBitmap(int width, int height);
    BOOL DeleteObject();
    bool IsValid() const { return !m_image.isNull(); }
    CSize GetSize() const { return {m_image.width(), m_image.height()}; }
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }

    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};
using HBITMAP = CBitmap*;

// QColor of a COLORREF (opaque).
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

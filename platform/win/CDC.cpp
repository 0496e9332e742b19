/*
 * Implements GDI-style drawing on Qt: each operation wraps the DC's current surface (a window
 * surface, else the selected bitmap's image) in a CDCPainter, which also applies the DC's clip.
 * Selection and colour setters only record state that later calls read. Copies clip to both source
 * and target, and text is split into lines, wrapped and placed by DrawText's flags. Window DCs
 * attach a window's surface instead of a bitmap and push the drawn pixels to the screen from their
 * destructors.
 */
#include "platform/win/CDC.h"

#include "platform/win/CWnd.h"
#include "platform/win/TextLineBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// Removes '&' mnemonic marks ("&&" stays one '&').
QString StripPrefix(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // "a&&b" gives "a&b", "a&b" gives "ab", and a trailing lone '&' is dropped.
            if (i + 1 < text.size() && text[i + 1] == u'&') { out += u'&'; ++i; }
            continue;
        }
        out += text[i];
    }
    return out;
}

QString TrimEnd(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace()) --n;
    return text.left(n);
}

// Breaks a line where the script allows (between words, and between ideographs or kana,
// which are written without spaces), so that each piece fits the width where it can.
QStringList WrapLine(const QString& line, const QFontMetrics& fm, int width) {
    // A width of zero or less disables wrapping, and a line that already fits comes back whole.
    if (width <= 0 || fm.horizontalAdvance(line) <= width) return {line};
    QStringList out;
    QString current;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    qsizetype start = 0;
    while (start < line.size()) {
        qsizetype end = breaks.toNextBoundary();
        // A boundary at or before start (including the -1 at the end of text) takes the rest of
        // the line, so the loop always advances.
        if (end <= start) end = line.size();
        const QString piece = line.mid(start, end - start);
        const QString candidate = current + piece;
        // Trailing spaces are not counted against the width, and a piece is never broken inside: a
        // single word wider than the box stays on its own line, over-wide.
        if (!current.isEmpty() && fm.horizontalAdvance(TrimEnd(candidate)) > width) {
            out << TrimEnd(current);
            current = piece;
        } else {
            current = candidate;
        }
        start = end;
    }
    out << TrimEnd(current);
    return out;
}

}  // namespace

// A painter on a DC's surface with the DC's clip applied.
class CDCPainter {
public:
    explicit CDCPainter(const CDC& dc) : m_image(dc.GetSurface()) {
        // A missing or null image leaves the painter unstarted and Ok() false; every drawing call
        // checks Ok() first.
        if (!m_image || m_image->isNull()) { m_image = nullptr; return; }
        m_painter.begin(m_image);
        if (!dc.m_clip.isEmpty()) m_painter.setClipRegion(dc.m_clip);
    }
    bool Ok() const { return m_image != nullptr; }
    QPainter& P() { return m_painter; }
    const QRect Bounds() const { return m_image->rect(); }

private:
    QImage* m_image;
    QPainter m_painter;
};

CDC::CDC() = default;
CDC::~CDC() = default;

BOOL CDC::CreateCompatibleDC(CDC*) {
    // The reference DC is ignored; the 1 x 1 stock bitmap gives the DC a surface before anything
    // is selected.
    m_stockBitmap.CreateBitmap(1, 1);
    m_bitmap = &m_stockBitmap;
    m_surface = nullptr;
    m_valid = true;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    // Returns TRUE only when the DC was valid; colours, background mode and position are kept.
    const BOOL had = m_valid ? TRUE : FALSE;
    m_valid = false;
    m_bitmap = nullptr;
    m_surface = nullptr;
    m_font = nullptr;
    m_pen = nullptr;
    m_brush = nullptr;
    return had;
}

void CDC::AttachSurface(QImage* surface, const QRegion& clip) {
    m_surface = surface;
    m_clip = clip;
    // A window DC is valid exactly when it has a surface.
    m_valid = surface != nullptr;
}

QImage* CDC::GetSurface() const {
    // A window surface takes precedence over any selected bitmap.
    if (m_surface) return m_surface;
    return m_bitmap ? &m_bitmap->Image() : nullptr;
}

CDC* CDC::ScreenDC() {
    static CDC screen;
    // The static initialiser runs CreateCompatibleDC once, on the first call.
    static const bool ready = screen.CreateCompatibleDC(nullptr) != FALSE;
    (void)ready;
    return &screen;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // Window DCs and invalid DCs refuse bitmaps and return null, so nothing is selected back
    // later.
    if (!bitmap || m_surface || !m_valid) return nullptr;
    CBitmap* previous = m_bitmap;
    m_bitmap = bitmap;
    return previous;
}

// Fonts, pens and brushes are stored as given, including null, which the drawing code reads as
// "use the default".
CFont* CDC::SelectObject(CFont* font) { CFont* p = m_font; m_font = font; return p; }
CPen* CDC::SelectObject(CPen* pen) { CPen* p = m_pen; m_pen = pen; return p; }
CBrush* CDC::SelectObject(CBrush* brush) { CBrush* p = m_brush; m_brush = brush; return p; }

COLORREF CDC::SetTextColor(COLORREF color) { const COLORREF p = m_textColor; m_textColor = color; return p; }
COLORREF CDC::SetBkColor(COLORREF color) { const COLORREF p = m_bkColor; m_bkColor = color; return p; }
int CDC::SetBkMode(int mode) { const int p = m_bkMode; m_bkMode = mode; return p; }
UINT CDC::SetTextAlign(UINT align) { const UINT p = m_textAlign; m_textAlign = align; return p; }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD) {
    if (!source) return FALSE;
    const QImage* src = source->GetSurface();
    CDCPainter painter(*this);
    // A missing source or target fails; an empty copy or one that lies wholly outside the source
    // or the target succeeds without drawing.
    if (!painter.Ok() || !src || src->isNull()) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    const QRect wanted(xSrc, ySrc, width, height);
    const QRect fromSrc = wanted.intersected(src->rect());
    if (fromSrc.isEmpty()) return TRUE;
    // Example: x = 10, xSrc = -5, width 20 on a 100-wide source gives fromSrc x 0 to 14; the
    // target starts at 10 + 0 + 5 = 15, width 15, and on a 20-wide target is cut to width 5.
    const QRect to = QRect(x + fromSrc.x() - xSrc, y + fromSrc.y() - ySrc, fromSrc.width(), fromSrc.height())
                         .intersected(painter.Bounds());
    if (to.isEmpty()) return TRUE;
    // The source rectangle is shifted by what the target clipping cut from the left and top, so
    // source and target pixels stay paired.
    const QRect from(fromSrc.x() + (to.x() - (x + fromSrc.x() - xSrc)), fromSrc.y() + (to.y() - (y + fromSrc.y() - ySrc)),
                     to.width(), to.height());
    const QImage part = src->copy(from);   // safe when source and target are the same surface
    // Source mode replaces target pixels, alpha included, instead of blending.
    painter.P().setCompositionMode(QPainter::CompositionMode_Source);
    painter.P().drawImage(to.topLeft(), part);
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
    // Equal sizes take BitBlt's exact path; any scaling goes through AlphaBlend with a marker
    // BlendOp.
    if (width == srcWidth && height == srcHeight) return BitBlt(x, y, width, height, source, xSrc, ySrc, rop);
    BLENDFUNCTION copy;
    copy.BlendOp = 0xFF;   // marks a plain copy for AlphaBlend's shared path
    return AlphaBlend(x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, copy);
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, BLENDFUNCTION blend) {
    if (!source) return FALSE;
    const QImage* src = source->GetSurface();
    CDCPainter painter(*this);
    if (!painter.Ok() || !src || src->isNull()) return FALSE;
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return TRUE;
    const QRect wanted(xSrc, ySrc, srcWidth, srcHeight);
    const QRect from = wanted.intersected(src->rect());
    if (from.isEmpty()) return TRUE;
    // Scale factors map the clipped source rectangle to target coordinates, e.g. 10 source pixels
    // drawn 20 wide give fx = 2.
    const double fx = static_cast<double>(width) / srcWidth;
    const double fy = static_cast<double>(height) / srcHeight;
    const QRectF to(x + (from.x() - xSrc) * fx, y + (from.y() - ySrc) * fy, from.width() * fx, from.height() * fy);
    QImage part = src->copy(from);
    QPainter& p = painter.P();
    p.setClipRect(painter.Bounds(), Qt::IntersectClip);
    // Smooth transformation is off so that scaling picks nearest pixels.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (blend.BlendOp == 0xFF) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
    } else {
        if ((blend.AlphaFormat & AC_SRC_ALPHA) == 0)
            part = part.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The constant alpha scales the whole copy, e.g. 128 gives an opacity of about 0.5.
        p.setOpacity(blend.SourceConstantAlpha / 255.0);
    }
    p.drawImage(to, part, QRectF(part.rect()));
    return TRUE;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
    FillSolidRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, color);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    CDCPainter painter(*this);
    if (!painter.Ok() || width <= 0 || height <= 0) return;
    // Source mode writes the colour as is, so the fill is opaque whatever the target held.
    painter.P().setCompositionMode(QPainter::CompositionMode_Source);
    painter.P().fillRect(QRect(x, y, width, height), ToQColor(color));
}

int CDC::FillRect(const RECT* rect, CBrush* brush) {
    if (!rect || !brush || !brush->IsValid()) return 0;
    // A null brush counts as success without painting anything.
    if (!brush->IsNull()) FillSolidRect(*rect, brush->GetColor());
    return 1;
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint previous = m_pos;
    m_pos = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y) {
    const CPoint from = m_pos;
    // The position moves even when nothing is drawn or the painter fails.
    m_pos = CPoint(x, y);
    if (from == m_pos) return TRUE;
    // A PS_NULL pen draws nothing; with no pen selected the line is one pixel wide and black.
    if (m_pen && m_pen->GetStyle() == PS_NULL) return TRUE;
    CDCPainter painter(*this);
    if (!painter.Ok()) return FALSE;
    const int width = m_pen ? m_pen->GetWidth() : 1;
    const COLORREF color = m_pen ? m_pen->GetColor() : RGB(0, 0, 0);
    // The end point itself is not drawn: stop one pixel short along the longer axis.
    const int dx = x - from.x, dy = y - from.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // Example: from (0, 0) to (10, 3) gives steps 10, end (9, 2.7), drawn to (9, 3). steps is at
    // least 1 here because equal points returned earlier.
    const double ex = from.x + dx * static_cast<double>(steps - 1) / steps;
    const double ey = from.y + dy * static_cast<double>(steps - 1) / steps;
    QPainter& p = painter.P();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // A one-step line covers only its start pixel, since the end is excluded.
    if (steps == 1) p.drawPoint(from.x, from.y);
    else p.drawLine(QPointF(from.x, from.y), QPointF(std::lround(ex), std::lround(ey)));
    return TRUE;
}

QFont CDC::EffectiveFont() const {
    if (m_font && m_font->IsValid()) return m_font->GetQFont();
    QFont f;
    // With no valid font selected, text uses the default family at 12 pixels.
    f.setPixelSize(12);
    return f;
}

int CDC::DrawText(const CString& source, RECT* rect, UINT format) {
    if (!rect) return 0;
    const QFont font = EffectiveFont();
    const QFontMetrics fm(font);
    QString text = source.ToQString();
    // Mnemonic '&' marks are removed unless DT_NOPREFIX is given.
    if ((format & DT_NOPREFIX) == 0) text = StripPrefix(text);
    if (format & DT_EXPANDTABS) text.replace(u'\t', QString(8, u' '));
    QStringList lines;
    const CRect box(*rect);
    if (format & DT_SINGLELINE) {
        text.remove(u'\r');
        // Single-line text joins its lines with spaces; an empty string gives no lines and a
        // height of 0.
        text.replace(u'\n', u' ');
        if (!text.isEmpty()) lines << text;
    } else if (!text.isEmpty()) {
        // CRLF, LF and CR each end a line; wrapping is applied to each line separately.
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            if (format & DT_WORDBREAK) lines << WrapLine(line, fm, box.Width());
            else lines << line;
        }
    }
    const corvane::win::LineBox lineBox = corvane::win::TextLineBox(font);
    const int lineHeight = lineBox.height;
    // The height is the line count times the font's line box height, whether or not drawn.
    const int total = static_cast<int>(lines.size()) * lineHeight;
    int widest = 0;
    for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        // Measuring never paints and does not need a surface.
        return total;
    }
    CDCPainter painter(*this);
    if (!painter.Ok() || lines.isEmpty()) return total;
    QPainter& p = painter.P();
    if ((format & DT_NOCLIP) == 0) p.setClipRect(QRect(box.left, box.top, box.Width(), box.Height()), Qt::IntersectClip);
    int y = box.top;
    if (format & DT_SINGLELINE) {
        // Vertical centring and bottom alignment apply only to single-line text; other text starts
        // at the top.
        if (format & DT_VCENTER) y = box.top + (box.Height() - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
    }
    // A single line in a box lower than its line: where the letters themselves would be cut,
    // they are centred on the box instead (the line box leaves room for marks and descenders
    // that most texts do not have).
    if (lines.size() == 1 && (format & DT_NOCLIP) == 0 && lineHeight > box.Height()) {
        const QRect ink = fm.tightBoundingRect(lines.front());
        const int inkTop = y + lineBox.ascent + ink.top();
        // The ink top is the baseline (y plus ascent) plus the glyphs' top offset; the line moves
        // only when ink would cross the box edge.
        if (!ink.isEmpty() && (inkTop < box.top || inkTop + ink.height() > box.bottom))
            y = box.top + (box.Height() - ink.height()) / 2 - lineBox.ascent - ink.top();
    }
    p.setFont(font);
    for (const QString& line : lines) {
        const int w = fm.horizontalAdvance(line);
        int x = box.left;
        if (format & DT_CENTER) x = box.left + (box.Width() - w) / 2;
        else if (format & DT_RIGHT) x = box.right - w;
        // In opaque mode each line's own advance and line height are filled with the background
        // colour before the text is drawn.
        if (m_bkMode == OPAQUE) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(QRect(x, y, w, lineHeight), ToQColor(m_bkColor));
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(ToQColor(m_textColor));
        p.drawText(x, y + lineBox.ascent, line);
        y += lineHeight;
    }
    return total;
}

CSize CDC::GetTextExtent(const CString& text) {
    const QFont font = EffectiveFont();
    const QFontMetrics fm(font);
    // The width is the text's advance in the effective font; the height is the line box height, as
    // DrawText uses.
    return CSize(fm.horizontalAdvance(text.ToQString()), corvane::win::TextLineBox(font).height);
}

// ---- window DCs ------------------------------------------------------------------------

CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd) {
    // A null window gives a plain memory DC; otherwise it draws on the window's whole surface with
    // no clip.
    if (wnd) AttachSurface(&wnd->m_surface, QRegion());
    else CreateCompatibleDC(nullptr);
}

CClientDC::~CClientDC() {
    // The whole surface is flushed, whatever was drawn.
    if (m_wnd) m_wnd->FlushSurface(m_wnd->m_surface.rect());
}

CPaintDC::CPaintDC(CWnd* wnd) : m_wnd(wnd) {
    if (!wnd) { CreateCompatibleDC(nullptr); return; }
    QRegion region = wnd->m_paintRegion;
    // Outside a paint with a pending region, the whole surface counts as needing paint.
    if (region.isEmpty()) region = QRegion(wnd->m_surface.rect());
    AttachSurface(&wnd->m_surface, region);
    const QRect b = region.boundingRect();
    // PaintRect is the bounding rectangle of the region, converted to right and bottom edges.
    m_rcPaint = CRect(b.x(), b.y(), b.x() + b.width(), b.y() + b.height());
}

CPaintDC::~CPaintDC() {
    // It flushes only when the window has no paint region pending; otherwise it leaves the surface
    // unflushed.
    if (m_wnd && m_wnd->m_paintRegion.isEmpty()) m_wnd->FlushSurface(m_wnd->m_surface.rect());
}

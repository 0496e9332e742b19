#include "controls/skin/SkinPainter.h"

#include "controls/skin/SkinPictures.h"
#include "platform/win/MessageBox.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace {

CSkinPainter g_painter;

// A decoded picture: raw (straight alpha, colour of transparent pixels kept) for reading
// marks, and a memory DC holding the premultiplied pixels for drawing.
class Picture {
public:
    bool Load(const CString& name) {
        const std::optional<QByteArray> bytes = corvane::LoadSkinPictureBytes(name);
        if (!bytes || bytes->isEmpty()) return false;
        QImage image;
        if (!image.loadFromData(*bytes, "PNG") || image.isNull()) return false;
        raw = image.convertToFormat(QImage::Format_ARGB32);
        if (!bitmap.CreateBitmap(raw.width(), raw.height())) return false;
        bitmap.Image() = raw.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        dc.CreateCompatibleDC(nullptr);
        previous = dc.SelectObject(&bitmap);
        return true;
    }
    ~Picture() {
        if (previous) dc.SelectObject(previous);
    }
    int Width() const { return raw.width(); }
    int Height() const { return raw.height(); }
    QRgb At(int x, int y) const { return raw.pixel(x, y); }

    QImage raw;
    CBitmap bitmap;
    CDC dc;
    CBitmap* previous = nullptr;
};

bool IsBlack(QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0; }
bool IsWhite(QRgb p) { return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255; }
// A stretch mark is black with any alpha but 0.
bool IsMark(QRgb p) { return IsBlack(p) && p != 0; }

void ShowMissing(const char* format, const CString& name) {
    AfxMessageBox(CString::Formatted(CString(format), name), MB_OK);
}

// Draws an image onto a DC's surface (source over, scaled when the sizes differ).
void DrawImage(CDC* dc, const QRect& to, const QImage& image) {
    QImage* surface = dc ? dc->GetSurface() : nullptr;
    if (!surface || surface->isNull() || image.isNull() || to.isEmpty()) return;
    QPainter p(surface);
    p.setRenderHint(QPainter::SmoothPixmapTransform, to.size() != image.size());
    p.drawImage(to, image);
}

// One pass of the 9-patch stretch along one axis. src has s pixels along the axis, dst d;
// 'other' is the extent across. Marks are positions in src. Exactly d - 1 pixels of content
// are produced, so the picture's far frame line always lands at d - 1, outside what is kept.
class Pass {
public:
    Pass(CDC* src, CDC* dst, int other, bool horizontal) : m_src(src), m_dst(dst), m_other(other), m_h(horizontal) {}

    void Run(int s, int d, const std::vector<int>& marks, std::vector<int>& stretches, bool sameSizeIsCopy) {
        if (sameSizeIsCopy && s == d) {
            Copy(0, 0, s);
            return;
        }
        if (marks.size() == 1) {
            const int c = marks[0];
            const int S = std::max(0, d - s + 1);
            Copy(0, 0, c);
            Stretch(c, c, S);
            stretches.push_back(S);
            Copy(c + S, c + 1, s - c - 1);
        } else if (marks.size() == 2) {
            const int c = marks[0], e = marks[1];
            // The stretch is split between the two marks; an odd pixel goes to the second.
            const int total = std::max(0, d - s + 2);
            const int s1 = total / 2;
            const int s2 = total - s1;
            Copy(0, 0, c);
            Stretch(c, c, s1);
            stretches.push_back(s1);
            Copy(s1 + c, c + 1, e - c - 1);
            Stretch(s1 + e - 1, e, s2);
            stretches.push_back(s2);
            Copy(s1 + s2 + e - 1, e + 1, s - e - 1);
        } else {
            // No marks (or more than two, which a 9-patch picture does not have): unstretched,
            // without the far frame line.
            Copy(0, 0, std::min(d, s - 1));
        }
    }

private:
    void Copy(int to, int from, int length) {
        if (length <= 0) return;
        if (m_h) m_dst->BitBlt(to, 0, length, m_other, m_src, from, 0, SRCCOPY);
        else m_dst->BitBlt(0, to, m_other, length, m_src, 0, from, SRCCOPY);
    }
    void Stretch(int to, int from, int length) {
        if (length <= 0) return;
        if (m_h) m_dst->StretchBlt(to, 0, length, m_other, m_src, from, 0, 1, m_other, SRCCOPY);
        else m_dst->StretchBlt(0, to, m_other, length, m_src, 0, from, m_other, 1, SRCCOPY);
    }

    CDC* m_src;
    CDC* m_dst;
    int m_other;
    bool m_h;
};

// Content range along the right frame column (vertical) or the bottom frame row.
std::pair<int, int> ContentRange(const Picture& pic, bool vertical) {
    const int n = vertical ? pic.Height() : pic.Width();
    auto at = [&](int i) { return vertical ? pic.At(pic.Width() - 1, i) : pic.At(i, pic.Height() - 1); };
    int start = -1, end = -1;
    for (int i = 0; i < n; ++i)
        if (IsBlack(at(i))) { start = i; break; }
    if (start > 0)
        for (int j = start + 1; j < n; ++j)
            if (IsWhite(at(j))) { end = j - 1; break; }
    return {start, end};
}

int ContentLength(std::pair<int, int> range, const std::vector<int>& marks, const std::vector<int>& stretches) {
    int length = range.second - range.first + 1;
    if (marks.size() == stretches.size())
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i] + 1 >= range.first && marks[i] + 1 <= range.second) length += stretches[i];
    return length;
}

}  // namespace

std::atomic<CSkinPainter*> g_pSkinPainter{nullptr};

CSkinPainter* EnsureSkinPainter() {
    CSkinPainter* expected = nullptr;
    g_pSkinPainter.compare_exchange_strong(expected, &g_painter);
    return &g_painter;
}

void DeleteSkinPainter() { g_pSkinPainter.store(nullptr); }

BOOL CSkinPainter::GetImageSize(const CString& name, RECT* rect) const {
    if (!rect) return FALSE;
    Picture pic;
    if (!pic.Load(name)) {
        *rect = RECT{};
        return FALSE;
    }
    *rect = RECT{0, 0, pic.Width(), pic.Height()};
    return TRUE;
}

void CSkinPainter::DrawStretched(COffscreenDC& target, const CString& name) const {
    if (!target.IsValid()) return;
    Picture pic;
    if (!pic.Load(name)) {
        ShowMissing("Error : Fail to load normal image [%s]\n", name);
        return;
    }
    DrawImage(target.GetDC(), QRect(0, 0, target.GetWidth(), target.GetHeight()), pic.bitmap.Image());
}

BOOL CSkinPainter::DrawNatural(CDC* reference, COffscreenDC& target, const CString& name) const {
    Picture pic;
    if (!pic.Load(name)) return FALSE;
    if (!target.Create(reference, pic.Width(), pic.Height())) return FALSE;
    target.GetDC()->BitBlt(0, 0, pic.Width(), pic.Height(), &pic.dc, 0, 0, SRCCOPY);
    return TRUE;
}

void CSkinPainter::DrawNinePatch(COffscreenDC& target, const CString& name, RECT* content) const {
    if (!target.IsValid()) return;
    Picture pic;
    if (!pic.Load(name)) {
        ShowMissing("Error : Fail to load nine patch image [%s]\n", name);
        return;
    }
    const int w = pic.Width(), h = pic.Height();
    const int W = target.GetWidth(), H = target.GetHeight();
    if (w < 3 || h < 3) return;   // no room for a frame and content

    std::vector<int> columnMarks, rowMarks, stretchWidths, stretchHeights;
    for (int x = 0; x < w; ++x)
        if (IsMark(pic.At(x, 0))) columnMarks.push_back(x - 1);
    for (int y = 0; y < h; ++y)
        if (IsMark(pic.At(0, y))) rowMarks.push_back(y - 1);
    // A mark in the corner (x or y 0) is no column or row of the picture.
    std::erase_if(columnMarks, [](int m) { return m < 0; });
    std::erase_if(rowMarks, [](int m) { return m < 0; });

    CDC* ref = target.GetDC();
    COffscreenDC a, b, c;
    if (!a.Create(ref, w - 1, h - 1) || !b.Create(ref, W + 1, h - 1) || !c.Create(ref, W + 1, H + 1)) return;
    a.GetDC()->BitBlt(0, 0, w - 1, h - 1, &pic.dc, 1, 1, SRCCOPY);
    Pass(a.GetDC(), b.GetDC(), h - 1, true).Run(w - 1, W + 1, columnMarks, stretchWidths, false);
    Pass(b.GetDC(), c.GetDC(), W + 1, false).Run(h - 1, H + 1, rowMarks, stretchHeights, true);

    if (content) {
        const auto vertical = ContentRange(pic, true);
        const auto horizontal = ContentRange(pic, false);
        const int height = ContentLength(vertical, rowMarks, stretchHeights);
        const int width = ContentLength(horizontal, columnMarks, stretchWidths);
        content->left = horizontal.first;
        content->top = vertical.first;
        content->right = content->left + width;
        content->bottom = content->top + height;
    }
    ref->BitBlt(0, 0, W, H, c.GetDC(), 0, 0, SRCCOPY);
}

void CSkinPainter::SplitThreeH(CDC* reference, const CString& name, COffscreenDC& first, COffscreenDC& middle,
                               COffscreenDC& last) const {
    SplitThree(reference, name, first, middle, last, true);
}

void CSkinPainter::SplitThreeV(CDC* reference, const CString& name, COffscreenDC& first, COffscreenDC& middle,
                               COffscreenDC& last) const {
    SplitThree(reference, name, first, middle, last, false);
}

void CSkinPainter::SplitThree(CDC* reference, const CString& name, COffscreenDC& first, COffscreenDC& middle,
                              COffscreenDC& last, bool horizontal) const {
    Picture pic;
    const bool loaded = pic.Load(name) && pic.Width() >= 3 && pic.Height() >= 3;
    first.Destroy();
    middle.Destroy();
    last.Destroy();
    if (!loaded || !reference) return;
    const int w = pic.Width(), h = pic.Height();
    const int along = horizontal ? w : h;
    int split = 0;
    for (int i = 0; i < along; ++i) {
        if (IsBlack(horizontal ? pic.At(i, 0) : pic.At(0, i))) {
            split = std::max(0, i - 1);
            break;
        }
    }
    COffscreenDC inner;
    if (!inner.Create(reference, w - 2, h - 2)) return;
    inner.GetDC()->BitBlt(0, 0, w - 2, h - 2, &pic.dc, 1, 1, SRCCOPY);
    CDC* src = inner.GetDC();
    // Slices keep the picture's full extent across (the copy leaves what the inner picture
    // lacks transparent), as the thumbs are laid out with these sizes.
    auto make = [&](COffscreenDC& slice, int from, int length) {
        if (horizontal) {
            if (slice.Create(reference, length, h)) slice.GetDC()->BitBlt(0, 0, length, h, src, from, 0, SRCCOPY);
        } else {
            if (slice.Create(reference, w, length)) slice.GetDC()->BitBlt(0, 0, w, length, src, 0, from, SRCCOPY);
        }
    };
    if (split != 0) make(first, 0, split);
    make(middle, split, 1);
    if (split != along - 3) make(last, split + 1, along - split - 1);
}

std::unique_ptr<CBitmap> CreateTextBitmap(const CString& text, HFONT font, COLORREF color) {
    if (text.IsEmpty()) return nullptr;
    CDC dc;
    dc.CreateCompatibleDC(CDC::ScreenDC());
    dc.SelectObject(font);
    CRect measure(0, 0, 0, 0);
    dc.DrawText(text, &measure, DT_CALCRECT);
    if (measure.Width() <= 0 || measure.Height() <= 0) return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->CreateBitmap(measure.Width(), measure.Height())) return nullptr;
    CBitmap* previous = dc.SelectObject(bitmap.get());
    dc.FillSolidRect(measure, RGB(0, 0, 0));
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkColor(RGB(0, 0, 0));
    dc.SetBkMode(OPAQUE);
    dc.DrawText(text, &measure, DT_NOCLIP);
    dc.SelectObject(previous);
    // The blue byte is the coverage: it becomes alpha, and the colour is premultiplied by it.
    QImage& img = bitmap->Image();
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int c = qBlue(line[x]);
            line[x] = qRgba((r * c) >> 8, (g * c) >> 8, (b * c) >> 8, c);
        }
    }
    return bitmap;
}

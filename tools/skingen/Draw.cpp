#include "Draw.h"

#include "Icons.h"
#include "NinePatch.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>
#include <map>

namespace skingen {
namespace {

// The theme: a dark slate surface with one blue accent.
const QColor kAccent(0x3F, 0xA8, 0xEB);
const QColor kAccentDeep(0x1F, 0x5A, 0x85);
const QColor kIcon(0xA9, 0xB7, 0xC6);
const QColor kIconBright(0xDD, 0xE6, 0xEE);
const QColor kDim(0x4A, 0x52, 0x5C);
const QColor kWhite(0xFF, 0xFF, 0xFF);

QImage Blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void Begin(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

void RoundRect(QPainter& p, const QRectF& r, double radius, const QBrush& fill, const QColor& border = QColor()) {
    p.setBrush(fill);
    if (border.isValid()) p.setPen(QPen(border, 1));
    else p.setPen(Qt::NoPen);
    const QRectF rr = border.isValid() ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r;
    p.drawRoundedRect(rr, radius, radius);
}

QColor IconColor(const QString& state) {
    if (state == "over") return kWhite;
    if (state == "press") return kWhite;
    if (state == "dis") return kDim;
    if (state == "selected") return kAccent;
    return kIcon;
}

QRectF Centered(const QRectF& in, double w, double h) {
    return QRectF(in.center().x() - w / 2, in.center().y() - h / 2, w, h);
}

// ---- plain pictures ----------------------------------------------------------------

QImage Round(int w, int h, const QString& icon, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    const QRectF disc = QRectF(0, 0, w, h).adjusted(3, 3, -3, -3);
    QColor fill(0x25, 0x2B, 0x33), ring(0x3A, 0x43, 0x4E), glyph = kIconBright;
    if (state == "over") { fill = QColor(0x2C, 0x34, 0x3E); ring = kAccent; glyph = kWhite; }
    if (state == "press") { fill = kAccentDeep; ring = QColor(0x5B, 0xB8, 0xF0); glyph = kWhite; }
    if (state == "dis") { fill = QColor(0x1E, 0x22, 0x27); ring = QColor(0x2A, 0x30, 0x38); glyph = kDim; }
    QRadialGradient g(disc.center() - QPointF(0, disc.height() * 0.25), disc.width() * 0.7);
    g.setColorAt(0, fill.lighter(118));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(ring, w >= 80 ? 2.5 : 2.0));
    p.drawEllipse(disc);
    const double s = disc.width() * 0.46;
    DrawIcon(p, icon, Centered(disc, s, s), glyph);
    return img;
}

QImage Small(int w, int h, const QString& icon, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    const QRectF r(1, 1, w - 2, h - 2);
    // A faint plate behind the line icon: where windows do not blend, a layered button is cut
    // to its half-opaque pixels and a click between the strokes would fall through it.
    if (state == "normal" || state == "dis") RoundRect(p, r, 4, QColor(0x14, 0x18, 0x1D, 160));
    if (state == "over") RoundRect(p, r, 4, QColor(0x2F, 0x37, 0x41), QColor(0x3D, 0x46, 0x52));
    if (state == "press") RoundRect(p, r, 4, kAccentDeep, kAccent);
    if (state == "selected") RoundRect(p, r, 4, QColor(0x22, 0x3A, 0x50));
    const double s = std::min(w, h) * (w == h ? 0.78 : 0.72);
    QRectF box = Centered(QRectF(0, 0, w, h), s, s);
    if (icon == "volume") box = QRectF(2, (h - s) / 2, s, s);   // the level icon sits right of it
    DrawIcon(p, icon, box, IconColor(state));
    return img;
}

QImage TitleButton(int w, int h, const QString& icon, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    const bool close = icon == "close";
    if (state == "over") RoundRect(p, QRectF(0, 0, w, h), 3, close ? QColor(0xC4, 0x31, 0x4B) : QColor(0x33, 0x3B, 0x46));
    if (state == "press") RoundRect(p, QRectF(0, 0, w, h), 3, close ? QColor(0x94, 0x22, 0x37) : kAccentDeep);
    DrawIcon(p, icon, Centered(QRectF(0, 0, w, h), 13, 13), IconColor(state));
    return img;
}

QImage PanelButton(int w, int h, const QString& icon, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    QColor fill(0x23, 0x29, 0x30), border(0x34, 0x3C, 0x46);
    if (state == "over") { fill = QColor(0x2B, 0x32, 0x3B); border = kAccent; }
    if (state == "press") { fill = kAccentDeep; border = kAccent; }
    if (state == "dis") { fill = QColor(0x1C, 0x20, 0x25); border = QColor(0x28, 0x2D, 0x34); }
    RoundRect(p, QRectF(0, 0, w, h), 4, fill, border);
    DrawIcon(p, icon, Centered(QRectF(0, 0, w, h), 17, 17), IconColor(state));
    return img;
}

QImage Arrow(int w, int h, const QString& dir, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    QColor fill(0x26, 0x2C, 0x33);
    if (state == "over") fill = QColor(0x33, 0x3B, 0x46);
    if (state == "press") fill = kAccentDeep;
    if (state == "dis") fill = QColor(0x1C, 0x20, 0x25);
    RoundRect(p, QRectF(0, 0, w, h), 2, fill);
    DrawIcon(p, dir, QRectF(0, 0, w, h), IconColor(state));
    return img;
}

QImage Icon(int w, int h, const QString& icon, const QString& tone) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    QColor c = kIcon;
    if (tone == "accent") c = kAccent;
    if (tone == "dark") c = QColor(0x2A, 0x30, 0x38);
    if (tone == "light") c = kWhite;
    if (tone == "dis") c = kDim;
    DrawIcon(p, icon, QRectF(0, 0, w, h), c);
    return img;
}

// Seven segments a-g on a 24 x 43 cell; '-' lights g only.
QImage Digit(int w, int h, const QString& which, const QString& state) {
    static const std::map<QChar, QString> kSegments = {
        {u'0', "abcdef"}, {u'1', "bc"},    {u'2', "abged"},  {u'3', "abgcd"},   {u'4', "fgbc"},
        {u'5', "afgcd"},  {u'6', "afgedc"}, {u'7', "abc"},   {u'8', "abcdefg"}, {u'9', "abcdfg"},
        {u'-', "g"}};
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    p.scale(w / 24.0, h / 43.0);
    const QColor on = state == "dis" ? kDim : QColor(0xE8, 0xEE, 0xF3);
    const QColor off(255, 255, 255, 16);
    const QString lit = kSegments.count(which[0]) ? kSegments.at(which[0]) : QString();
    const double t = 3.6, x0 = 4, x1 = 20, y0 = 4, y1 = 21.5, y2 = 39;
    auto horizontal = [&](double y) {
        return QPolygonF({{x0 + 1.5, y}, {x0 + 1.5 + t / 2, y - t / 2}, {x1 - 1.5 - t / 2, y - t / 2}, {x1 - 1.5, y},
                          {x1 - 1.5 - t / 2, y + t / 2}, {x0 + 1.5 + t / 2, y + t / 2}});
    };
    auto vertical = [&](double x, double ya, double yb) {
        return QPolygonF({{x, ya + 1.5}, {x + t / 2, ya + 1.5 + t / 2}, {x + t / 2, yb - 1.5 - t / 2}, {x, yb - 1.5},
                          {x - t / 2, yb - 1.5 - t / 2}, {x - t / 2, ya + 1.5 + t / 2}});
    };
    const std::map<QChar, QPolygonF> shapes = {
        {u'a', horizontal(y0)},         {u'g', horizontal(y1)},         {u'd', horizontal(y2)},
        {u'f', vertical(x0, y0, y1)},   {u'b', vertical(x1, y0, y1)},   {u'e', vertical(x0, y1, y2)},
        {u'c', vertical(x1, y1, y2)}};
    p.setPen(Qt::NoPen);
    for (const auto& [seg, poly] : shapes) {
        p.setBrush(lit.contains(seg) ? on : off);
        p.drawPolygon(poly);
    }
    return img;
}

QImage Label(int w, int h, const QString& text, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    DrawText(p, text, QRectF(0, 0, w, h), state == "dis" ? kDim : QColor(0xB6, 0xC7, 0xD7), 11, true);
    return img;
}

void Emblem(QPainter& p, const QRectF& box, const QColor& wing, const QColor& body) {
    // A stylised bird in flight: two wings over a chevron body.
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPainterPath left, right, tail;
    left.moveTo(12, 13); left.cubicTo(8, 6, 4, 5, 1, 6); left.cubicTo(4, 9, 7, 12, 12, 17); left.closeSubpath();
    right.moveTo(12, 13); right.cubicTo(16, 6, 20, 5, 23, 6); right.cubicTo(20, 9, 17, 12, 12, 17); right.closeSubpath();
    tail.moveTo(9.5, 16); tail.lineTo(12, 22); tail.lineTo(14.5, 16); tail.lineTo(12, 18); tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(wing);
    p.drawPath(left);
    p.drawPath(right);
    p.setBrush(body);
    p.drawPath(tail);
    p.restore();
}

QImage Logo(int w, int h, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    const QColor text = state == "press" ? kAccent : (state == "over" ? kWhite : QColor(0xE8, 0xEE, 0xF3));
    const QColor wing = state == "normal" ? kAccent : (state == "over" ? QColor(0x6C, 0xC2, 0xF5) : kAccentDeep);
    Emblem(p, QRectF(0, 0, h, h), wing, text);
    DrawText(p, QStringLiteral("CORVANE"), QRectF(h + 3, 0, w - h - 3, h), text, h * 0.62, true, Qt::AlignLeft);
    return img;
}

QImage Gauge(int w, int h, const QString& which) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    if (which == "full") {
        QLinearGradient g(0, 0, w, 0);
        g.setColorAt(0, QColor(0x4C, 0xD9, 0x64));
        g.setColorAt(0.6, QColor(0xF5, 0xC2, 0x42));
        g.setColorAt(1, QColor(0xF2, 0x4B, 0x3F));
        RoundRect(p, QRectF(0, 1, w, h - 2), 3, g);
    } else {
        RoundRect(p, QRectF(0, 1, w, h - 2), 3, QColor(0x2A, 0x30, 0x38));
    }
    return img;
}

QImage Handle(int w, int h, const QString& which, const QString& state) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    QColor fill = kIconBright;
    if (state == "over") fill = kWhite;
    if (state == "press") fill = kAccent;
    if (which == "point") {
        RoundRect(p, QRectF(0, 0, w, h), h / 2.0, fill, QColor(0x1B, 0x1F, 0x24));
    } else {
        p.setBrush(fill);
        p.setPen(QPen(state == "over" ? kAccent : QColor(0x1B, 0x1F, 0x24), 1.2));
        p.drawEllipse(QRectF(0.6, 0.6, w - 1.2, h - 1.2));
    }
    return img;
}

QImage Scene(int w, int h, const QString& which) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    Begin(p);
    if (which == "title") {
        Emblem(p, QRectF(0, 2, 40, 40), kAccent, QColor(0x9A, 0xA8, 0xB6));
        DrawText(p, QStringLiteral("CORVANE"), QRectF(46, 0, w - 46, h), QColor(0x9A, 0xA8, 0xB6), 26, true, Qt::AlignLeft);
        return img;
    }
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x1A, 0x1F, 0x25));
    g.setColorAt(1, QColor(0x10, 0x13, 0x17));
    p.fillRect(QRectF(0, 0, w, h), g);
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    const int step = which == "map" ? 20 : 40;
    for (int x = step; x < w; x += step) p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, h));
    for (int y = step; y < h; y += step) p.drawLine(QPointF(0, y + 0.5), QPointF(w, y + 0.5));
    if (which == "map") {
        QPainterPath pin;
        const QPointF c(w / 2.0, h / 2.0 - 8);
        pin.addEllipse(c, 14, 14);
        QPainterPath tip;
        tip.moveTo(c.x() - 11, c.y() + 8); tip.lineTo(c.x(), c.y() + 30); tip.lineTo(c.x() + 11, c.y() + 8);
        QPainterPath hole;
        hole.addEllipse(c, 5.5, 5.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3A, 0x43, 0x4E));
        p.drawPath(pin.united(tip).subtracted(hole));
    } else if (which == "splash") {
        // Emblem and wordmark stay above the progress track that the splash paints at
        // y 182-185 (of 320) and the version lines below it.
        QRadialGradient glow(QPointF(w / 2.0, h * 0.3), w * 0.45);
        glow.setColorAt(0, QColor(0x3F, 0xA8, 0xEB, 60));
        glow.setColorAt(1, QColor(0x3F, 0xA8, 0xEB, 0));
        p.fillRect(QRectF(0, 0, w, h), glow);
        Emblem(p, QRectF(w / 2.0 - 48, h * 0.06, 96, 96), kAccent, QColor(0xE8, 0xEE, 0xF3));
        DrawText(p, QStringLiteral("CORVANE"), QRectF(0, h * 0.37, w, 44), QColor(0xE8, 0xEE, 0xF3), 34, true);
    } else {
        // An idle camera: the front view carries the title picture over its middle, the rear
        // view a camera outline.
        if (which == "rear") {
            const QRectF body = Centered(QRectF(0, 0, w, h), 64, 40);
            p.setPen(QPen(QColor(0x3A, 0x43, 0x4E), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(body, 6, 6);
            p.drawEllipse(Centered(body, 22, 22));
            DrawText(p, QStringLiteral("REAR"), QRectF(0, body.bottom() + 10, w, 20), QColor(0x4A, 0x55, 0x62), 13, true);
        }
    }
    return img;
}

// ---- 9-patch pictures --------------------------------------------------------------------

NineLayout LayoutFor(const QString& style, int iw, int ih) {
    NineLayout l;
    l.columns = {iw / 2};
    l.rows = {ih / 2};
    int pad = 4;
    if (style == "thumb_v") { l.columns = {}; l.rows = {ih / 2 - 1}; }
    if (style == "thumb_h") { l.rows = {}; l.columns = {iw / 2 - 1}; }
    if (style == "separator") l.rows = {};
    if (style == "bar" || style == "barbg" || style == "vbar" || style == "vbarbg" || style == "separator") pad = 0;
    l.padLeft = l.padRight = l.padTop = l.padBottom = pad;
    if (style == "row") {
        l.columns = {iw - 6};
        l.padLeft = 19; l.padRight = 0; l.padTop = 0; l.padBottom = 0;
    } else if (style == "menu") {
        l.padLeft = 6; l.padRight = 6; l.padTop = 7; l.padBottom = 7;
    } else if (style == "tab" || style == "header" || style == "menubutton") {
        l.padLeft = 3; l.padRight = 3; l.padTop = 2; l.padBottom = 2;
    } else if (style == "balloon") {
        l.padLeft = 5; l.padRight = 5; l.padTop = 3; l.padBottom = 3;
    } else if (style == "plate") {
        l.padLeft = 3; l.padRight = 3; l.padTop = 1; l.padBottom = 1;
    }
    return l;
}

QImage NineInner(const QString& style, const QString& state, int iw, int ih) {
    QImage img = Blank(iw, ih);
    QPainter p(&img);
    Begin(p);
    const QRectF r(0, 0, iw, ih);
    auto pill = [&](const QColor& c) { RoundRect(p, r, std::min(iw, ih) / 2.0, c); };
    if (style == "window") {
        p.fillRect(r, QColor(0x18, 0x1C, 0x21));
        p.setPen(QColor(0x2B, 0x32, 0x3A));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawRect(QRect(0, 0, iw - 1, ih - 1));
    } else if (style == "panel") {
        RoundRect(p, r, 6, QColor(0x1F, 0x24, 0x2A), QColor(0x2E, 0x36, 0x40));
    } else if (style == "titlebar" || style == "titlebar_right") {
        QLinearGradient g(0, 0, 0, ih);
        g.setColorAt(0, QColor(0x27, 0x2D, 0x35));
        g.setColorAt(1, QColor(0x1F, 0x24, 0x2B));
        p.fillRect(r, g);
        p.fillRect(QRectF(0, ih - 1, iw, 1), QColor(0x34, 0x3C, 0x46));
        if (style == "titlebar_right") p.fillRect(QRectF(0, 0, 1, ih), QColor(0x34, 0x3C, 0x46));
    } else if (style == "floating") {
        RoundRect(p, r, 10, QColor(0x14, 0x18, 0x1D, 220), QColor(255, 255, 255, 24));
    } else if (style == "balloon") {
        RoundRect(p, r, 4, QColor(0xF4, 0xF6, 0xF8), QColor(0xAA, 0xB4, 0xBE));
    } else if (style == "plate") {
        RoundRect(p, r, 3, QColor(0x12, 0x16, 0x1A), QColor(0x26, 0x2C, 0x33));
    } else if (style == "inset") {
        RoundRect(p, r, 4, QColor(0x17, 0x1B, 0x20), QColor(0x26, 0x2C, 0x33));
    } else if (style == "popup_dark") {
        RoundRect(p, r, 6, QColor(0x23, 0x29, 0x30), QColor(0x3A, 0x43, 0x4E));
    } else if (style == "button") {
        RoundRect(p, r, 4, QColor(0x2C, 0x33, 0x3C), QColor(0x3D, 0x46, 0x52));
    } else if (style == "menu") {
        RoundRect(p, r, 5, QColor(0xE4, 0xE8, 0xEC), QColor(0xB9, 0xC2, 0xCB));
    } else if (style == "menu_row") {
        RoundRect(p, r, 3, state == "press" ? QColor(0x2F, 0x7F, 0xC0) : kAccentDeep);
    } else if (style == "separator") {
        p.fillRect(QRectF(0, 0, iw, 1), QColor(0xB9, 0xC2, 0xCB));
        p.fillRect(QRectF(0, 1, iw, ih - 1), QColor(0xF4, 0xF6, 0xF8));
    } else if (style == "row") {
        QColor c(0x1C, 0x20, 0x26);
        if (state == "even") c = QColor(0x20, 0x25, 0x2B);
        if (state == "selected") c = QColor(0x24, 0x43, 0x5E);
        if (state == "press") c = QColor(0x2F, 0x6A, 0x9A);
        p.fillRect(r, c);
        p.fillRect(QRectF(0, ih - 1, iw, 1), QColor(0x15, 0x18, 0x1C));
    } else if (style == "tab") {
        QColor c(0x1D, 0x22, 0x27);
        if (state == "over") c = QColor(0x26, 0x2D, 0x35);
        if (state == "press") c = kAccentDeep;
        if (state == "dis") c = QColor(0x1A, 0x1D, 0x21);
        if (state == "selected") c = QColor(0x23, 0x2A, 0x32);
        RoundRect(p, r, 3, c, QColor(0x2E, 0x36, 0x40));
        if (state == "selected") p.fillRect(QRectF(2, ih - 3, iw - 4, 2), kAccent);
    } else if (style == "header") {
        QColor c(0x1A, 0x1E, 0x23);
        if (state == "over") c = QColor(0x22, 0x28, 0x30);
        if (state == "press") c = QColor(0x2A, 0x31, 0x39);
        if (state == "dis") c = QColor(0x17, 0x19, 0x1C);
        p.fillRect(r, c);
        p.fillRect(QRectF(0, ih - 1, iw, 1), QColor(0x2E, 0x36, 0x40));
    } else if (style == "menubutton") {
        if (state == "normal") RoundRect(p, r, 4, QColor(255, 255, 255, 12));
        if (state == "over") RoundRect(p, r, 4, QColor(0x2F, 0x37, 0x41), QColor(0x3D, 0x46, 0x52));
        if (state == "press") RoundRect(p, r, 4, kAccentDeep, kAccent);
    } else if (style == "track_v" || style == "track_h") {
        RoundRect(p, r, 3, QColor(0x15, 0x18, 0x1C), QColor(0x23, 0x28, 0x2E));
    } else if (style == "thumb_v" || style == "thumb_h") {
        QColor c(0x4A, 0x54, 0x61);
        if (state == "over") c = QColor(0x66, 0x72, 0x7F);
        if (state == "press") c = kAccent;
        pill(c);
    } else if (style == "bar" || style == "vbar") {
        pill(kAccent);
    } else if (style == "barbg" || style == "vbarbg") {
        pill(QColor(0x3A, 0x42, 0x4C));
    } else {
        return {};
    }
    return img;
}

}  // namespace

QImage DrawPicture(const PictureEntry& e, QString* error) {
    const QString a0 = e.args.value(0), a1 = e.args.value(1);
    const bool framed = e.kind != 'p';
    const int w = framed ? e.width - 2 : e.width;
    const int h = framed ? e.height - 2 : e.height;
    static const QStringList kIconRecipes = {"round", "small", "title", "panel", "arrow", "icon"};
    if (kIconRecipes.contains(e.recipe) && !HasIcon(a0)) {
        *error = QStringLiteral("%1: unknown icon \"%2\"").arg(e.name, a0);
        return {};
    }
    QImage inner;
    if (e.recipe == "round") inner = Round(w, h, a0, a1);
    else if (e.recipe == "small") inner = Small(w, h, a0, a1);
    else if (e.recipe == "title") inner = TitleButton(w, h, a0, a1);
    else if (e.recipe == "panel") inner = PanelButton(w, h, a0, a1);
    else if (e.recipe == "arrow") inner = Arrow(w, h, a0, a1);
    else if (e.recipe == "icon") inner = Icon(w, h, a0, a1);
    else if (e.recipe == "digit") inner = Digit(w, h, a0, a1);
    else if (e.recipe == "label") inner = Label(w, h, a0, a1);
    else if (e.recipe == "logo") inner = Logo(w, h, a0);
    else if (e.recipe == "gauge") inner = Gauge(w, h, a0);
    else if (e.recipe == "handle") inner = Handle(w, h, a0, a1);
    else if (e.recipe == "scene") inner = Scene(w, h, a0);
    else if (e.recipe == "nine") inner = NineInner(a0, a1, w, h);
    if (inner.isNull()) {
        *error = QStringLiteral("%1: unknown recipe \"%2 %3\"").arg(e.name, e.recipe, e.args.join(u' '));
        return {};
    }
    if (e.kind == '9') {
        const NineLayout layout = LayoutFor(a0, w, h);
        return FramePicture(inner, &layout);
    }
    if (e.kind == 'f') return FramePicture(inner, nullptr);
    return inner.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace skingen

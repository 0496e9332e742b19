/*
 * Draws the skin's named icons and text with QPainter into a caller's box. DrawIcon checks three
 * kinds of icon in order. A "volume" id followed by one digit is drawn as bars on a 14 x 16 grid.
 * Ids in the pixel-mark table are drawn one device pixel per '#'. All other ids are looked up in
 * the shape table and drawn on a 24 x 24 grid. HasIcon applies the same tests, except that it
 * accepts only the volume digits 0 to 5. The helpers set pen and brush before every draw, so a
 * shape never depends on what the painter held before.
 */
#include "Icons.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace skingen {
namespace {

using Shape = std::function<void(QPainter&, const QColor&)>;

// Round caps extend each line end by half the width, so with w = 2 a segment reaches one design
// unit past both endpoints, and butting segments look joined.
QPen Stroke(const QColor& c, double w = 2.0) {
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Sets no pen, so the outline does not widen the fill. The brush stays set on the painter
// afterwards.
void Fill(QPainter& p, const QPainterPath& path, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

// The points are in design units; closing the subpath joins the last point back to the first.
void Polygon(QPainter& p, std::initializer_list<QPointF> pts, const QColor& c) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(pts)));
    path.closeSubpath();
    Fill(p, path, c);
}

// Each line is stroked on its own, so consecutive segments get no join between them. The round
// caps hide the seam.
void Lines(QPainter& p, std::initializer_list<QLineF> lines, const QColor& c, double w = 2.0) {
    p.setPen(Stroke(c, w));
    p.setBrush(Qt::NoBrush);
    for (const QLineF& l : lines) p.drawLine(l);
}

// A circular arrow around (12, 12); clockwise when cw.
void CircleArrow(QPainter& p, const QColor& c, bool cw) {
    // Qt arc angles are in sixteenths of a degree, with 0 at three o'clock and positive turning
    // anticlockwise. The anticlockwise case mirrors the clockwise one about x = 12: start 60
    // against 120, opposite sweep, and arrow x values 24 - x (17.5 against 6.5).
    p.setPen(Stroke(c, 2.0));
    p.setBrush(Qt::NoBrush);
    const QRectF r(4, 4, 16, 16);
    if (cw) {
        p.drawArc(r, 120 * 16, -300 * 16);
        Polygon(p, {{17.5, 2.5}, {21.5, 7.5}, {15, 8.5}}, c);
    } else {
        p.drawArc(r, 60 * 16, 300 * 16);
        Polygon(p, {{6.5, 2.5}, {2.5, 7.5}, {9, 8.5}}, c);
    }
    // The label's 7.5 px size rounds to 8 px in DrawText, and the label shrinks if its outline is
    // wider than 14 units.
    DrawText(p, QStringLiteral("10"), QRectF(5, 7.5, 14, 9), c, 7.5, true);
}

// The "play on" loop: two opposed arrows joined into a rectangle.
void Repeat(QPainter& p, const QColor& c) {
    // Draws two L-shaped strokes, one along the top and one along the bottom. Each gets an
    // arrowhead at its open end.
    Lines(p, {{4.5, 13, 4.5, 8}, {4.5, 8, 16, 8}, {19.5, 11, 19.5, 16}, {19.5, 16, 8, 16}}, c, 2.0);
    Polygon(p, {{15, 4}, {20.5, 8}, {15, 12}}, c);
    Polygon(p, {{9, 12}, {3.5, 16}, {9, 20}}, c);
}

// x shifts the whole speaker: a 4-unit body from x, then a cone widening to x + 9.
void Speaker(QPainter& p, const QColor& c, double x) {
    Polygon(p, {{x, 9}, {x + 4, 9}, {x + 9, 4.5}, {x + 9, 19.5}, {x + 4, 15}, {x, 15}}, c);
}

// The crescent is a disc minus an offset disc. Dots with index up to level are drawn at full
// colour and the rest at a quarter of its alpha; for example, level 1 gives two full dots and one
// faded.
void Moon(QPainter& p, const QColor& c, int level) {
    QPainterPath moon;
    moon.addEllipse(QRectF(3, 3, 15, 15));
    QPainterPath bite;
    bite.addEllipse(QRectF(8, 0.5, 14, 14));
    Fill(p, moon.subtracted(bite), c);
    for (int i = 0; i < 3; ++i) {
        QPainterPath dot;
        dot.addEllipse(QRectF(13 + i * 3.6, 19, 2.6, 2.6));
        Fill(p, dot, i <= level ? c : QColor(c.red(), c.green(), c.blue(), c.alpha() / 4));
    }
}

// Builds 16 sectors of pi/8. Each sector adds two points at its centre angle plus and minus
// pi/17.6, at radius 9.5 on even sectors (teeth) and 7 on odd ones. For i = 0 this gives about
// (21.35, 10.31) and (21.35, 13.69).
void Gear(QPainter& p, const QColor& c) {
    QPainterPath gear;
    const int teeth = 8;
    QPolygonF poly;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i * M_PI) / teeth - M_PI / (teeth * 2.2);
        const double a1 = (i * M_PI) / teeth + M_PI / (teeth * 2.2);
        const double r = (i % 2 == 0) ? 9.5 : 7.0;
        poly << QPointF(12 + r * std::cos(a0), 12 + r * std::sin(a0)) << QPointF(12 + r * std::cos(a1), 12 + r * std::sin(a1));
    }
    gear.addPolygon(poly);
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 3.2, 3.2);
    Fill(p, gear.subtracted(hole), c);
}

// a and b bound the square and k is the arm length. Outward marks are L brackets with their elbows
// at the square's corners, e.g. (4, 4) and (20, 20) for inset 4. Inward marks have their elbows at
// 8.5 and 15.5, with the arms running out to the edges.
void Corners(QPainter& p, const QColor& c, bool inward, double inset) {
    const double a = inset, b = 24 - inset, k = 5;
    if (!inward) {
        Lines(p, {{a, a + k, a, a}, {a, a, a + k, a}, {b - k, a, b, a}, {b, a, b, a + k},
                  {a, b - k, a, b}, {a, b, a + k, b}, {b - k, b, b, b}, {b, b, b, b - k}}, c);
    } else {
        const double m = 8.5, n = 24 - m;
        Lines(p, {{a, m, m, m}, {m, m, m, a}, {n, a, n, m}, {n, m, b, m},
                  {a, n, m, n}, {m, n, m, b}, {n, b, n, n}, {n, n, b, n}}, c);
    }
}

// Marks drawn pixel by pixel at the box's own size, for places too small for a scaled
// outline: each '#' of the grid is one pixel, the grid centred in the box.
using PixelGrid = std::vector<const char*>;

// Width comes from the first row only, while each row is scanned to its own end. Coordinates are
// truncated to integers and centring uses integer division: a 5-wide grid in a 7-pixel box starts
// one pixel in. An empty grid draws nothing. No scaling is applied here, only the painter's
// current transform.
void Pixels(QPainter& p, const QRectF& box, const PixelGrid& rows, const QColor& c) {
    const int height = static_cast<int>(rows.size());
    const int width = height ? static_cast<int>(std::strlen(*rows.begin())) : 0;
    const int left = static_cast<int>(box.left()) + (static_cast<int>(box.width()) - width) / 2;
    const int top = static_cast<int>(box.top()) + (static_cast<int>(box.height()) - height) / 2;
    int y = top;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] == '#') p.fillRect(QRect(left + x, y, 1, 1), c);
        ++y;
    }
}

// The playlist's channel marks beside a paired recording's name: a bold "F" or "R", five
// pixels by nine, which stays legible in a seven-pixel column.
const std::map<QString, PixelGrid>& PixelMarks() {
    // Built once, on the first call. Every grid is 5 characters wide and 9 rows tall.
    static const std::map<QString, PixelGrid> marks = {
        {"link_front", {"#####", "#####", "##...", "##...", "####.", "####.", "##...", "##...", "##..."}},
        {"link_rear", {"####.", "##.##", "##.##", "##.##", "####.", "##.#.", "##.##", "##.##", "##.##"}},
    };
    return marks;
}

const std::map<QString, Shape>& Shapes() {
    // Each lambda draws in 24-unit design coordinates; DrawIcon sets up the scale beforehand.
    // connect_off and connect_on draw identical shapes, so only the colour passed in can tell them
    // apart.
    static const std::map<QString, Shape> shapes = {
        {"play", [](QPainter& p, const QColor& c) { Polygon(p, {{8, 4.5}, {20, 12}, {8, 19.5}}, c); }},
        {"pause", [](QPainter& p, const QColor& c) {
             QPainterPath a;
             a.addRoundedRect(QRectF(6, 5, 4.2, 14), 1, 1);
             a.addRoundedRect(QRectF(13.8, 5, 4.2, 14), 1, 1);
             Fill(p, a, c);
         }},
        {"stop", [](QPainter& p, const QColor& c) {
             QPainterPath a;
             a.addRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
             Fill(p, a, c);
         }},
        {"pre", [](QPainter& p, const QColor& c) {
             QPainterPath bar;
             bar.addRoundedRect(QRectF(5, 6, 2.6, 12), 1, 1);
             Fill(p, bar, c);
             Polygon(p, {{19, 6}, {9, 12}, {19, 18}}, c);
         }},
        {"next", [](QPainter& p, const QColor& c) {
             QPainterPath bar;
             bar.addRoundedRect(QRectF(16.4, 6, 2.6, 12), 1, 1);
             Fill(p, bar, c);
             Polygon(p, {{5, 6}, {15, 12}, {5, 18}}, c);
         }},
        {"sec1", [](QPainter& p, const QColor& c) { CircleArrow(p, c, false); }},
        {"sec2", [](QPainter& p, const QColor& c) { CircleArrow(p, c, true); }},
        {"size", [](QPainter& p, const QColor& c) {
             p.setPen(Stroke(c, 2));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(4, 4, 12, 12));
             Lines(p, {{14.5, 14.5, 20, 20}, {7, 10, 13, 10}, {10, 7, 10, 13}}, c);
         }},
        {"setting", [](QPainter& p, const QColor& c) { Gear(p, c); }},
        {"save", [](QPainter& p, const QColor& c) {
             Lines(p, {{12, 4, 12, 14}, {4.5, 15, 4.5, 19.5}, {4.5, 19.5, 19.5, 19.5}, {19.5, 19.5, 19.5, 15}}, c);
             Polygon(p, {{7.5, 10.5}, {16.5, 10.5}, {12, 15.5}}, c);
         }},
        {"volume", [](QPainter& p, const QColor& c) { Speaker(p, c, 1); }},
        {"night0", [](QPainter& p, const QColor& c) { Moon(p, c, 0); }},
        {"night1", [](QPainter& p, const QColor& c) { Moon(p, c, 1); }},
        {"night2", [](QPainter& p, const QColor& c) { Moon(p, c, 2); }},
        {"connect_off", [](QPainter& p, const QColor& c) { Repeat(p, c); }},
        {"connect_on", [](QPainter& p, const QColor& c) { Repeat(p, c); }},
        {"fitarea", [](QPainter& p, const QColor& c) { Corners(p, c, false, 3); }},
        {"close", [](QPainter& p, const QColor& c) { Lines(p, {{6, 6, 18, 18}, {18, 6, 6, 18}}, c, 2.2); }},
        {"full", [](QPainter& p, const QColor& c) {
             p.setPen(Stroke(c, 2));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(5.5, 5.5, 13, 13));
         }},
        {"minimum", [](QPainter& p, const QColor& c) { Lines(p, {{6, 17, 18, 17}}, c, 2.2); }},
        {"before", [](QPainter& p, const QColor& c) {
             p.setPen(Stroke(c, 2));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(5, 9, 10, 10));
             Lines(p, {{9, 5, 19, 5}, {19, 5, 19, 15}}, c);
         }},
        {"reduction", [](QPainter& p, const QColor& c) { Corners(p, c, true, 4); }},
        {"expand", [](QPainter& p, const QColor& c) { Corners(p, c, false, 4); }},
        {"change", [](QPainter& p, const QColor& c) {
             Lines(p, {{5, 8.5, 17, 8.5}, {7, 15.5, 19, 15.5}}, c);
             Polygon(p, {{16, 4.5}, {21, 8.5}, {16, 12.5}}, c);
             Polygon(p, {{8, 11.5}, {3, 15.5}, {8, 19.5}}, c);
         }},
        {"folding_up", [](QPainter& p, const QColor& c) { Lines(p, {{6, 15, 12, 9}, {12, 9, 18, 15}}, c, 2.4); }},
        {"folding_down", [](QPainter& p, const QColor& c) { Lines(p, {{6, 9, 12, 15}, {12, 15, 18, 9}}, c, 2.4); }},
        {"check", [](QPainter& p, const QColor& c) { Lines(p, {{5, 12.5, 10, 17.5}, {10, 17.5, 19.5, 6.5}}, c, 2.6); }},
        {"tri_right", [](QPainter& p, const QColor& c) { Polygon(p, {{9, 6}, {16, 12}, {9, 18}}, c); }},
        {"grip", [](QPainter& p, const QColor& c) {
             // Dots in a triangle towards the bottom-right corner.
             for (int row = 0; row < 3; ++row)
                 for (int i = 0; i <= row; ++i) {
                     QPainterPath d;
                     // Row r holds r + 1 dots on the diagonal x + y = 34 - 6r. Row 0 is (17, 17);
                     // row 2 is (17, 5), (11, 11) and (5, 17).
                     d.addRect(QRectF(17 - i * 6, 17 - (row - i) * 6, 3.5, 3.5));
                     Fill(p, d, c);
                 }
         }},
        {"speedometer", [](QPainter& p, const QColor& c) {
             p.setPen(Stroke(c, 2.2));
             p.setBrush(Qt::NoBrush);
             // Starts at -30 degrees and sweeps 240 anticlockwise to 210, leaving a 120-degree gap
             // centred on the bottom.
             p.drawArc(QRectF(2.5, 4, 19, 19), -30 * 16, 240 * 16);
             Lines(p, {{12, 13.5, 17, 8}}, c, 2.2);
             QPainterPath hub;
             hub.addEllipse(QPointF(12, 13.5), 2, 2);
             Fill(p, hub, c);
         }},
        {"nowplaying", [](QPainter& p, const QColor& c) { Polygon(p, {{2, 0}, {22, 12}, {2, 24}}, c); }},
        {"up", [](QPainter& p, const QColor& c) { Polygon(p, {{5, 15}, {12, 7.5}, {19, 15}}, c); }},
        {"down", [](QPainter& p, const QColor& c) { Polygon(p, {{5, 9}, {12, 16.5}, {19, 9}}, c); }},
        {"left", [](QPainter& p, const QColor& c) { Polygon(p, {{15, 5}, {7.5, 12}, {15, 19}}, c); }},
        {"right", [](QPainter& p, const QColor& c) { Polygon(p, {{9, 5}, {16.5, 12}, {9, 19}}, c); }},
    };
    return shapes;
}

}  // namespace

void DrawText(QPainter& p, const QString& text, const QRectF& box, const QColor& color, double pixelSize, bool bold,
              Qt::Alignment align) {
    // If the family is missing, Qt substitutes another font, and the outline then changes with it.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Rounds half away from zero, so 7.5 becomes 8.
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    // The text is placed at the origin, so all later alignment uses the ink's bounding box rather
    // than font metrics.
    path.addText(0, 0, font, text);
    QRectF b = path.boundingRect();
    // Scales uniformly by width alone; height is never checked. A text 20 wide in a 14-wide box is
    // scaled by 0.7. The width > 0 test keeps empty text from dividing by zero.
    if (b.width() > box.width() && b.width() > 0) {   // shrink to fit the box
        QTransform t;
        t.scale(box.width() / b.width(), box.width() / b.width());
        path = t.map(path);
        b = path.boundingRect();
    }
    double x = box.left() - b.left();
    // Left alignment by ink is the default. AlignHCenter wins if both horizontal flags are set;
    // the default AlignCenter includes it.
    if (align & Qt::AlignHCenter) x = box.center().x() - b.center().x();
    else if (align & Qt::AlignRight) x = box.right() - b.right();
    // Vertical placement always centres the ink, whatever vertical flags align carries.
    const double y = box.center().y() - b.center().y();
    Fill(p, path.translated(x, y), color);
}

bool HasIcon(const QString& id) {
    // Only "volume" plus exactly one digit reaches this branch, and digits above 5 return false. A
    // bare "volume" has size 6 and falls through to the shape table.
    if (id.startsWith(QStringLiteral("volume")) && id.size() == 7 && id[6].isDigit()) return id[6].digitValue() <= 5;
    return Shapes().count(id) != 0 || PixelMarks().count(id) != 0;
}

bool DrawIcon(QPainter& p, const QString& id, const QRectF& box, const QColor& color) {
    QString key = id;
    // The same test as HasIcon but with no upper limit on the digit.
    if (key.startsWith(QStringLiteral("volume")) && key.size() == 7 && key[6].isDigit()) {
        // Volume levels: 0 is muted (a cross), 1 to 5 light that many of five bars.
        const int level = key[6].digitValue();
        p.save();
        p.translate(box.topLeft());
        // Each axis is scaled separately, so a box that is not 14 by 16 in proportion stretches
        // the bars.
        p.scale(box.width() / 14.0, box.height() / 16.0);
        p.setRenderHint(QPainter::Antialiasing);
        if (level == 0) {
            Lines(p, {{3, 5, 11, 13}, {11, 5, 3, 13}}, color, 2.0);
        } else {
            // Bar heights are 3, 5.4, 7.8, 10.2 and 12.6, all ending at y = 15, at x = 0.5 + 2.7i.
            // With level 3, bars 0 to 2 are full and bars 3 and 4 faded. Any level from 5 up
            // lights all five.
            for (int i = 0; i < 5; ++i) {
                const double h = 3 + i * 2.4;
                QPainterPath bar;
                bar.addRoundedRect(QRectF(0.5 + i * 2.7, 15 - h, 2.0, h), 0.6, 0.6);
                QColor c = color;
                if (i >= level) c.setAlpha(color.alpha() / 4);
                Fill(p, bar, c);
            }
        }
        p.restore();
        return true;
    }
    // Pixel marks are tried before shapes and drawn without save or restore, since Pixels changes
    // no transform or render hint.
    if (const auto mark = PixelMarks().find(key); mark != PixelMarks().end()) {
        Pixels(p, box, mark->second, color);
        return true;
    }
    const auto it = Shapes().find(key);
    if (it == Shapes().end()) return false;
    // Saving here keeps the translation, the scale, the antialiasing hint, and the pen and brush
    // the shape sets from reaching the caller.
    p.save();
    p.translate(box.topLeft());
    // A 48-pixel box gives scale 2, so a design unit becomes two pixels.
    p.scale(box.width() / 24.0, box.height() / 24.0);
    p.setRenderHint(QPainter::Antialiasing);
    it->second(p, color);
    p.restore();
    return true;
}

}  // namespace skingen

// corvane_skinsheet: one PNG with every skin picture for review. Pictures on a checkerboard
// (to show their alpha) with their names; 9-patch pictures also drawn through the skin
// painter at three sizes.
//   corvane_skinsheet --list <pictures.txt> --pictures <folder> --out <sheet.png>

#include "PictureList.h"

#include "tools/arguments/Arguments.h"

#include "controls/skin/SkinPainter.h"
#include "controls/skin/SkinPictures.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string_view>

namespace {

// Stands in for message boxes during the run: each message goes to standard error and is counted,
// and any message makes the exit status 1.
class PrintBoxes : public IMessageBoxes {
public:
    int failures = 0;
    int Show(const MessageBoxRequest& r) override {
        std::fprintf(stderr, "%s", r.text.ToUtf8().c_str());
        ++failures;
        return IDOK;
    }
};

// Fills r with 8-pixel squares of two greys so transparent parts of a picture show through; the
// clip keeps squares at the edge from spilling past r.
void Checker(QPainter& p, const QRect& r) {
    p.save();
    p.setClipRect(r);
    for (int y = r.top(); y < r.bottom(); y += 8)
        for (int x = r.left(); x < r.right(); x += 8)
            p.fillRect(QRect(x, y, 8, 8), ((x / 8 + y / 8) % 2) ? QColor(0x50, 0x50, 0x50) : QColor(0x38, 0x38, 0x38));
    p.restore();
}

// Renders the named 9-patch through the skin painter into an offscreen surface of w by h and
// returns that surface's image, or an empty image when the surface cannot be made.
QImage Nine(const QString& name, int w, int h) {
    COffscreenDC dc;
    if (!dc.Create(CDC::ScreenDC(), w, h)) return {};
    EnsureSkinPainter()->DrawNinePatch(dc, CString(name), nullptr);
    return *dc.GetDC()->GetSurface();
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kUsage =
        "usage: corvane_skinsheet --list <pictures.txt> --pictures <folder> --out <sheet.png>\n";
    constexpr corvane::tools::Option kOptions[] = {{"--list", true}, {"--pictures", true}, {"--out", true}};
    if (const auto status = corvane::tools::CheckArguments(argc, argv, "corvane_skinsheet", kUsage, kOptions))
        return *status;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString list, pictures, out;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--list") list = args[i + 1];
        else if (args[i] == "--pictures") pictures = args[i + 1];
        else if (args[i] == "--out") out = args[i + 1];
    }
    if (list.isEmpty() || pictures.isEmpty() || out.isEmpty()) {
        std::fputs(kUsage.data(), stderr);
        return 2;
    }
    QString error;
    const auto entries = skingen::ReadPictureList(list, &error);
    if (entries.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    corvane::SetSkinPictureFolder(pictures.toStdString());
    PrintBoxes boxes;
    // Installed before any drawing so skin painter messages reach PrintBoxes; removed again before
    // the sheet is saved, while boxes still exists.
    SetMessageBoxes(&boxes);

    // Lay the cells out in rows of fixed width.
    constexpr int kSheetWidth = 1800, kPad = 10, kLabel = 14;
    struct Cell { QString name; std::vector<QImage> images; };
    std::vector<Cell> cells;
    for (const auto& e : entries) {
        Cell c{e.name, {}};
        QImage img(QString::fromStdString((std::filesystem::path(pictures.toStdString()) / e.name.toStdString()).string()));
        if (img.isNull()) {
            std::fprintf(stderr, "missing %s\n", qPrintable(e.name));
            return 1;
        }
        c.images.push_back(img);
        if (e.kind == '9') {
            // A stretch mark is a pixel with non-zero alpha and zero RGB; any such pixel on the
            // top row means the picture stretches across, and on the left column that it stretches
            // down.
            const bool cols = [&] { for (int x = 0; x < img.width(); ++x) if (qAlpha(img.pixel(x, 0)) && !(img.pixel(x, 0) & 0xFFFFFF)) return true; return false; }();
            const bool rows = [&] { for (int y = 0; y < img.height(); ++y) if (qAlpha(img.pixel(0, y)) && !(img.pixel(0, y) & 0xFFFFFF)) return true; return false; }();
            // The marks take one pixel on each side, so the natural size is two less than the
            // file.
            const int iw = img.width() - 2, ih = img.height() - 2;
            c.images.push_back(Nine(e.name, iw, ih));
            // Only a direction that has marks is enlarged: a 20x12 inner picture with column marks
            // but no row marks is drawn at 20x12, 60x12 and 170x12.
            c.images.push_back(Nine(e.name, cols ? iw + 40 : iw, rows ? ih + 16 : ih));
            c.images.push_back(Nine(e.name, cols ? iw + 150 : iw, rows ? ih + 44 : ih));
        }
        cells.push_back(std::move(c));
    }
    std::vector<QPoint> at;
    int x = kPad, y = kPad, rowHeight = 0;
    for (const Cell& c : cells) {
        int w = 0, h = 0;
        // A cell is as wide as its images plus 6 pixels each, and as tall as its tallest image.
        for (const QImage& i : c.images) { w += i.width() + 6; h = std::max(h, i.height()); }
        w = std::max(w, 150);
        // Wraps to a new row when the cell would pass the sheet width, except for the first cell
        // of a row, so a cell wider than the sheet still gets a row of its own.
        if (x + w > kSheetWidth && x > kPad) { x = kPad; y += rowHeight + kPad; rowHeight = 0; }
        at.emplace_back(x, y);
        x += w + kPad;
        rowHeight = std::max(rowHeight, h + kLabel);
    }
    // The height is known only after the layout pass: the last row's y plus its height and
    // padding.
    QImage sheet(kSheetWidth, y + rowHeight + kPad, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x24, 0x24, 0x24));
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        int cx = at[i].x();
        p.setPen(QColor(0xD0, 0xD0, 0xD0));
        // The label's baseline sits 10 pixels below the cell top, inside the kLabel strip above
        // the images.
        p.drawText(QPoint(cx, at[i].y() + 10), cells[i].name);
        for (const QImage& img : cells[i].images) {
            const QRect r(cx, at[i].y() + kLabel, img.width(), img.height());
            Checker(p, r);
            p.drawImage(r.topLeft(), img);
            cx += img.width() + 6;
        }
    }
    p.end();
    // Detached before boxes goes out of scope.
    SetMessageBoxes(nullptr);
    if (!sheet.save(out, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    // The sheet is written even when messages were shown; those still make the exit status 1.
    return boxes.failures == 0 ? 0 : 1;
}

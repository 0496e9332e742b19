#pragma once
// Pictures made by the tests: 9-patch pictures whose inner columns (or rows) each carry a
// colour of their own, so that a drawn target shows which picture column landed where.

#include "controls/skin/SkinPictures.h"
#include "platform/win/testing/TestApp.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

inline QRgb ColumnColor(int i) { return qRgba(10 + i * 9, 100, 200, 255); }
inline QRgb RowColor(int i) { return qRgba(200, 10 + i * 9, 50, 255); }
constexpr QRgb kTransparentWhite = 0x00FFFFFF;
constexpr QRgb kMark = 0xFF000000;

struct NinePatchSpec {
    int innerWidth = 6;
    int innerHeight = 4;
    std::vector<int> columnMarks;   // inner positions
    std::vector<int> rowMarks;
    int contentTop = -1, contentBottom = -1;   // picture rows with black on the right column
    int contentLeft = -1, contentRight = -1;   // picture columns with black on the bottom row
    bool colourByRow = false;
};

inline QImage MakeNinePatch(const NinePatchSpec& s) {
    const int w = s.innerWidth + 2, h = s.innerHeight + 2;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(kTransparentWhite);
    for (int y = 0; y < s.innerHeight; ++y)
        for (int x = 0; x < s.innerWidth; ++x) img.setPixel(x + 1, y + 1, s.colourByRow ? RowColor(y) : ColumnColor(x));
    for (int m : s.columnMarks) img.setPixel(m + 1, 0, kMark);
    for (int m : s.rowMarks) img.setPixel(0, m + 1, kMark);
    for (int y = s.contentTop; y >= 0 && y <= s.contentBottom; ++y) img.setPixel(w - 1, y, kMark);
    for (int x = s.contentLeft; x >= 0 && x <= s.contentRight; ++x) img.setPixel(x, h - 1, kMark);
    return img;
}

class SkinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { corvane::wintest::EnsureApplication(); }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        corvane::SetSkinPictureFolder(dir.path().toStdString());
    }
    void TearDown() override { corvane::SetSkinPictureFolder({}); }
    void Save(const QString& name, const QImage& img) { ASSERT_TRUE(img.save(dir.filePath(name), "PNG")); }
    QTemporaryDir dir;
};

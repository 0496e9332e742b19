#pragma once
// Skin pictures made by the control tests: flat 9-patch pictures of one colour each, so a
// drawn control shows which picture landed where, and plain squares for icons.

#include "common/brand/ImageLibrary.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPictures.h"
#include "platform/win/testing/TestApp.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <filesystem>

#include <gtest/gtest.h>

namespace ctltest {

// A 9-patch picture of inner size w x h in one colour, with one stretch mark on each axis
// and a content area inset by `inset` pixels from the inner edges (`leftInset` on the left
// when given).
inline QImage FlatNinePatch(int w, int h, QRgb color, int inset = 2, int leftInset = -1) {
    if (leftInset < 0) leftInset = inset;
    QImage img(w + 2, h + 2, QImage::Format_ARGB32);
    img.fill(0x00FFFFFF);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) img.setPixel(x, y, color);
    img.setPixel(1 + w / 2, 0, 0xFF000000);
    img.setPixel(0, 1 + h / 2, 0xFF000000);
    for (int y = 1 + inset; y <= h - inset; ++y) img.setPixel(w + 1, y, 0xFF000000);
    for (int x = 1 + leftInset; x <= w - inset; ++x) img.setPixel(x, h + 1, 0xFF000000);
    return img;
}

inline QImage FlatPicture(int w, int h, QRgb color) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

// A plain picture with a clear one-pixel frame around w x h pixels of one colour (icons that
// are drawn through the 9-patch routine).
inline QImage FramedPicture(int w, int h, QRgb color) {
    QImage img(w + 2, h + 2, QImage::Format_ARGB32);
    img.fill(0x00FFFFFF);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) img.setPixel(x, y, color);
    return img;
}

// Pixel of a premultiplied picture as straight RGB (alpha dropped).
inline QRgb Rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0x00FFFFFF; }

// Tests that draw pictures from a folder of their own.
class PictureFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        corvane::wintest::EnsureApplication();
        g_DPIScale.SetDPI(96);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        corvane::SetSkinPictureFolder(dir.path().toStdString());
    }
    void TearDown() override {
        corvane::wintest::ProcessEvents();
        corvane::SetSkinPictureFolder({});
    }
    void Save(const char* name, const QImage& img) { ASSERT_TRUE(img.save(dir.filePath(QString::fromUtf8(name)), "PNG")); }
    // Copies every picture of the built image library into the folder, so that a test can
    // replace only the pictures it looks at.
    void CopyLibraryPictures() {
        ASSERT_TRUE(LoadImageLibrary(std::filesystem::path(CORVANE_BIN_DIR) / "VmImage.rcc"));
        QFile list(QStringLiteral(CORVANE_SOURCE_DIR "/resources/skin/pictures.txt"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream in(&list);
        int copied = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            const QString name = line.split(QRegularExpression(QStringLiteral("\\s+"))).at(0);
            const auto bytes = g_hImageDll->LoadPicture(CString(name));
            ASSERT_TRUE(bytes.has_value()) << name.toStdString();
            QFile out(dir.filePath(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*bytes);
            ++copied;
        }
        ASSERT_GT(copied, 100);
    }
    QTemporaryDir dir;
};

}  // namespace ctltest

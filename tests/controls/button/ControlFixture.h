#pragma once
// Shared set-up of the skinned-control tests: the application, the DPI scale, the built image
// library (VmImage.rcc) and the English texts; a top-level spy window as parent; synthetic
// input; helpers that read pictures from the library and compare pixels.

#include "common/brand/ImageLibrary.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPictures.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ctltest {

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;
using corvane::wintest::SyntheticInput;

// A picture of the image library, premultiplied as the controls draw it.
inline QImage LibraryPicture(const char16_t* name) {
    const auto bytes = g_hImageDll ? g_hImageDll->LoadPicture(CString(name)) : std::nullopt;
    QImage img;
    if (bytes) img.loadFromData(*bytes, "PNG");
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Mean absolute channel difference of two equally sized regions (255 when sizes differ).
inline double RegionDifference(const QImage& a, const QRect& ra, const QImage& b, const QRect& rb) {
    if (ra.size() != rb.size() || ra.isEmpty()) return 255;
    double sum = 0;
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x) {
            const QRgb p = a.pixel(ra.x() + x, ra.y() + y), q = b.pixel(rb.x() + x, rb.y() + y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * ra.width() * ra.height());
}

inline double ImageDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    return RegionDifference(a, a.rect(), b, b.rect());
}

class ControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        corvane::wintest::EnsureApplication();
        g_DPIScale.SetDPI(96);
        ASSERT_TRUE(LoadImageLibrary(std::filesystem::path(CORVANE_BIN_DIR) / "VmImage.rcc"));
        ASSERT_TRUE(LoadLanguage(CString(u"ENGLISH")));
    }
    void SetUp() override {
        corvane::SetSkinPictureFolder({});
        ASSERT_TRUE(top.CreateEx(0, CString(), CString(u"top"), WS_POPUP | WS_VISIBLE, 100, 100, 700, 400, nullptr, 0));
        ASSERT_TRUE(SyntheticInput::WaitShownAt(top, CPoint(450, 300))) << "the window is not shown";
        input.MoveTo(CPoint(2000, 2000));   // outside everything
        ProcessEvents();
        top.Clear();
    }
    void TearDown() override {
        ReleaseCapture();
        ProcessEvents();
    }
    // Screen point of a client point of a window.
    static CPoint Screen(CWnd& wnd, CPoint client) {
        POINT p = client;
        wnd.ClientToScreen(&p);
        return CPoint(p);
    }

    CSpyWnd top;
    SyntheticInput input;
};

}  // namespace ctltest

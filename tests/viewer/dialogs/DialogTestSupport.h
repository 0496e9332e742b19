#pragma once
// Shared set-up of the dialog tests: the application, 100 percent scale, English texts, a
// camera description made by the test, and a way to act inside a running modal loop.

#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "platform/win/testing/TestApp.h"
#include "tests/support/ModalScript.h"
#include "viewer/dialogs/CameraInfo.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace dlgtest {

inline void SetUpDialogs() {
    corvane::wintest::EnsureApplication();
    g_DPIScale.SetDPI(96);
    ASSERT_TRUE(LoadLanguage(u"english"));
}

// Runs action inside the next modal loop once the dialog is shown; the dialog must end within the
// deadline afterwards.
inline void WhenRunning(std::function<void()> action, int timeoutMs = corvane::testsupport::kModalWaitMs) {
    corvane::testsupport::WhenModalShown(std::move(action), timeoutMs);
}

// Installs a camera description for one test.
class ScopedCamera {
public:
    explicit ScopedCamera(CameraInfo info) {
        m_previous = SetCameraInfoReader([info] { return info; });
    }
    ~ScopedCamera() { SetCameraInfoReader(m_previous); }
    ScopedCamera(const ScopedCamera&) = delete;
    ScopedCamera& operator=(const ScopedCamera&) = delete;

private:
    CameraInfoReader m_previous;
};

inline void PutText(CameraInfo& info, std::size_t offset, const char* text) {
    std::memcpy(info.description.data() + offset, text, std::strlen(text));
}

inline CameraInfo Camera(const char* model, const char* firmware, float sizeGB) {
    CameraInfo info;
    info.hasDescription = true;
    info.cardRoot = u"/media/card/";
    info.cardSizeGB = sizeGB;
    PutText(info, 8, model);
    PutText(info, 40, firmware);
    return info;
}

inline QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

}  // namespace dlgtest

// Linked into every test program: the environment the tests run in, whether they are started by
// CTest or by hand. Values already set by the caller win.

#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // widgets without a display
        ::setenv("CORVANE_FAKE_AUDIO", "1", 0);       // audio to a fake sink
        ::setenv("CORVANE_TEST", "1", 0);             // test-only hooks may be read
    }
};

const TestEnvironment environment;

}  // namespace

// Sanitizer builds: leaks inside system libraries that keep caches until exit (fontconfig's
// fallback fonts, Chromium inside Qt WebEngine, libx265's per-encoder tables when tests encode
// HEVC fixtures, glib's quark table that GStreamer's start-up grows, the D-Bus connection the
// xcb platform opens); nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libx265.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}

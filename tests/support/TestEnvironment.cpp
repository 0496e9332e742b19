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

// Sanitizer builds: leaks that system libraries leave until exit, named as narrowly as their
// records allow. The leak check records a stack by frame pointers, and most of these libraries
// are built without them, so a record stops a frame or two inside the first library (a block
// leaked in a GStreamer callback of ours is recorded down to the GStreamer frame that called
// it; one from g_malloc, down to g_malloc): a library named here hides any leak whose record
// reaches it. Named are fontconfig's caches (fallback fonts), libx265's per-encoder tables
// (tests encode HEVC fixtures) and the D-Bus connection of the xcb platform, which no code of
// ours runs under; and Chromium inside Qt WebEngine, whose leaks are recorded by internal frames
// without names only (this also hides a leak in the page overrides of ours that it calls).
// GLib is not named: its frame is the one recorded for any block of ours from g_malloc, g_new
// or g_strdup. Its one leak, the quark table, is left out below.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libx265.so\n"
           "leak:libdbus-1.so\n";
}

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef CORVANE_UNDER_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>

// GLib's library constructor makes the first block of its quark table and leaves it behind,
// unreferenced, when the table grows; the record of that block ends at g_malloc. So what the
// libraries' constructors allocate is not checked: it is kept for the life of the process, and
// no code of ours runs then. The program's pre-initialisers run before any library's
// constructor (the sanitizer's own first), its constructors after them all, lowest number first.
namespace {
void IgnoreLibraryConstructors() { __lsan_disable(); }
__attribute__((constructor(101))) void CheckFromTheProgramOn() { __lsan_enable(); }
}  // namespace
__attribute__((section(".preinit_array"), used)) static void (*const ignoreLibraryConstructors)() =
    IgnoreLibraryConstructors;
#endif

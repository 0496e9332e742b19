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
#include <sanitizer/common_interface_defs.h>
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

#ifdef CORVANE_UNDER_ADDRESS_SANITIZER
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Sanitizer reports of the programs the tests start (the viewer, the launcher, generators,
// helpers): a child's report goes to its own standard error, which its test may read and drop,
// and its exit status may go unchecked. So the children report to files named after this run
// (log_path, in the options they inherit), and the test program fails at its end on any such
// file, printing it. Its own reports stay on its standard error, as do those of a test program
// started by another (a death test, whose report its parent reads).
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildReports = "CORVANE_SANITIZER_CHILD_REPORTS";

bool NamesLogPath(const char* variable) {
    const char* options = ::getenv(variable);
    return options && std::string(options).find("log_path=") != std::string::npos;
}

void AddLogPath(const char* variable, const std::string& prefix) {
    const char* given = ::getenv(variable);
    const std::string options = given && *given ? std::string(given) + ':' : std::string();
    ::setenv(variable, (options + "log_path=" + prefix).c_str(), 1);
}

// A program that ends well may leave a note in its file too (the leak suppressions it used). A
// report is what CTest looks for in a test's output as well (cmake/Corvane.cmake).
bool IsReport(const std::string& text) {
    if (text.find(": runtime error: ") != std::string::npos) return true;
    for (const char* kind : {"ERROR: ", "SUMMARY: "})
        for (const char* sanitizer : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer"})
            if (text.find(std::string(kind) + sanitizer) != std::string::npos) return true;
    return false;
}

class ChildReports : public ::testing::Environment {
public:
    explicit ChildReports(fs::path prefix) : m_prefix(std::move(prefix)) {}
    void TearDown() override {
        const std::string stem = m_prefix.filename().string() + '.';   // the runtime adds ".<pid>"
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_prefix.parent_path(), ec))
            if (entry.path().filename().string().compare(0, stem.size(), stem) == 0) files.push_back(entry.path());
        for (const fs::path& file : files) {
            std::ostringstream text;
            text << std::ifstream(file).rdbuf();
            fs::remove(file, ec);
            if (IsReport(text.str()))
                ADD_FAILURE() << "a program started by the tests reported to the sanitizer (" << file.string() << "):\n"
                              << text.str();
        }
    }

private:
    fs::path m_prefix;
};

struct ChildReportFiles {
    ChildReportFiles() {
        if (::getenv(kChildReports)) {
            // Started by a test program: report as any program does, where the parent reads it.
            __sanitizer_set_report_path("stderr");
            return;
        }
        if (NamesLogPath("ASAN_OPTIONS") || NamesLogPath("UBSAN_OPTIONS")) return;   // the caller's choice
        std::error_code ec;
        const fs::path folder = fs::temp_directory_path(ec);
        if (ec) return;
        const fs::path prefix = folder / ("corvane-sanitizer-" + std::to_string(::getpid()) + '-' +
                                          std::to_string(std::random_device{}()));
        ::setenv(kChildReports, prefix.c_str(), 1);
        // Both runtimes are told: UndefinedBehaviorSanitizer's own setting is the one that lands
        // in AddressSanitizer's runtime (cmake/SanitizerOptions.cpp).
        AddLogPath("ASAN_OPTIONS", prefix.string());
        AddLogPath("UBSAN_OPTIONS", prefix.string());
        ::testing::AddGlobalTestEnvironment(new ChildReports(prefix));   // owned by Google Test
    }
};

const ChildReportFiles childReportFiles;

}  // namespace
#endif

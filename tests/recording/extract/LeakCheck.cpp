// Sanitizer builds: these tests encode HEVC in-process, and libx265 keeps a few allocations of
// every encoder after it is closed. The suppression file names that library only.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" CORVANE_SOURCE_DIR "/tests/recording/lsan-x265.supp";
}

// fontconfig keeps the patterns of fallback-font lookups (made when text in Arabic or Hebrew is
// measured) until exit; under LeakSanitizer that library's allocations are not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

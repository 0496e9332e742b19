// Sanitizer builds (CORVANE_SANITIZE) link this into every program, tests and tools alike: the
// runtimes' defaults for them. Options given in ASAN_OPTIONS and UBSAN_OPTIONS still win, one by
// one.
//
// intercept_tls_get_addr=0: GCC 12's runtime takes a dynamic TLS block that happens to start
// 16 bytes into a page for one with the header of a C library older than 2.25, reads its range
// from the two words before it, and the leak check at exit then scans that made-up range and
// crashes ("Tracer caught signal 11" in ScanRangeForPointers), now and then, after a run that
// passed.
//
// new_delete_type_mismatch=0, only in the programs that host the browser engine (target
// property CORVANE_HOSTS_BROWSER): Chromium inside Qt WebEngine frees some of its own objects
// through a sized delete of another type as it tears a page down. It is not our code; every
// other check stays on.

extern "C" const char* __asan_default_options()
{
#ifdef CORVANE_HOSTS_BROWSER
    return "intercept_tls_get_addr=0:new_delete_type_mismatch=0";
#else
    return "intercept_tls_get_addr=0";
#endif
}

// UndefinedBehaviorSanitizer (a runtime of its own in GCC's build): a report ends the program, as
// one of AddressSanitizer does, with the stack that led to it. The build makes every check fatal
// already (-fno-sanitize-recover); this keeps a report fatal in code built otherwise.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// UndefinedBehaviorSanitizer's runtime writes its reports to standard error whatever log_path
// says: its setting lands in AddressSanitizer's runtime, which holds the same interface. Where
// the reports go to a file (a program started by a test, tests/support/TestEnvironment.cpp),
// each of its reports is written there too, through AddressSanitizer's runtime.
#include <sanitizer/common_interface_defs.h>

#include <string>

extern "C" void __ubsan_get_current_report_data(const char** kind, const char** message, const char** file,
                                                 unsigned* line, unsigned* column, char** address);

extern "C" void __ubsan_on_report()
{
    if (!__sanitizer_get_report_path())
        return;   // to standard error, as the report itself
    const char* kind = nullptr;
    const char* message = nullptr;
    const char* file = nullptr;
    unsigned line = 0;
    unsigned column = 0;
    char* address = nullptr;
    __ubsan_get_current_report_data(&kind, &message, &file, &line, &column, &address);
    const std::string text = std::string(file ? file : "<unknown>") + ':' + std::to_string(line) + ':' +
                             std::to_string(column) + ": runtime error: " + (message ? message : kind ? kind : "");
    __sanitizer_report_error_summary(text.c_str());
}

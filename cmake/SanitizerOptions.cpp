// Sanitizer builds (CORVANE_SANITIZE) link this into every program, tests and tools alike: the
// runtime's defaults for them. Options given in ASAN_OPTIONS still win, one by one.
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

// Sanitizer runs of the programs that start the browser. Chromium inside Qt WebEngine frees
// some of its own objects through a sized delete of another type, and keeps process-wide
// objects until exit; neither is our code, so the mismatch check is off here and leaks whose
// stacks lie in the WebEngine library (or fontconfig's caches) are not reported. Every other
// check stays on.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

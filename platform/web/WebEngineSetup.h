#pragma once
// Process set-up and the capability probe of the embedded browser (Qt WebEngine).

#include "platform/web/WebResult.h"

namespace corvane::web {

// Call before the QApplication is made. Shares OpenGL contexts (WebEngine needs that before
// the application exists) and adds the Chromium switches the process needs:
// --disable-background-networking always; --no-sandbox when running as root (Chromium
// refuses to start a sandbox there); --disable-gpu on the offscreen platform and in test
// runs (CORVANE_TEST=1). Switches already present in QTWEBENGINE_CHROMIUM_FLAGS are kept.
// Safe to call more than once; the environment part is also applied by the first
// environment creation if the program did not call this.
void PrepareWebEngineProcess();

// Whether an embedded browser can be made in this process: S_OK when a GUI application
// exists, this is its thread and the WebEngine helper process is installed;
// E_RUNTIME_NOT_FOUND without the helper; E_UNEXPECTED without a GUI application;
// E_WRONG_THREAD off the UI thread.
HRESULT ProbeWebEngine();

}  // namespace corvane::web

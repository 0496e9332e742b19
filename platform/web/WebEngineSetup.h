#pragma once
// Process set-up and the capability probe of the embedded browser (Qt WebEngine).

#include "platform/web/WebResult.h"

#include <QByteArray>

#include <functional>
#include <string>

namespace corvane::web {

// What decides the Chromium switches of a process.
struct BrowserProcessTraits {
    bool root = false;                      // running as root
    bool sandboxOffByEnvironment = false;   // QTWEBENGINE_DISABLE_SANDBOX is set
    bool noGpu = false;                     // offscreen platform or a test run
};

// flags (QTWEBENGINE_CHROMIUM_FLAGS as given, kept) with the switches the process needs:
// --disable-background-networking always; --no-sandbox as root; --disable-gpu without a
// GPU; --no-zygote whenever the sandbox is off, so that the browser's start does not wait
// for a helper process to start.
QByteArray ChromiumSwitches(const QByteArray& flags, const BrowserProcessTraits& traits);

// A variable's value in an environment, or null where it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The Chromium switches of a process run as root or not with the given environment:
// ChromiumSwitches of its QTWEBENGINE_CHROMIUM_FLAGS, with the traits its environment says
// (a variable that is empty or "0" counts as unset).
QByteArray ChromiumSwitchesFor(bool root, const EnvironmentLookup& environment);

// Call before the QApplication is made. Shares OpenGL contexts (WebEngine needs that before
// the application exists) and sets QTWEBENGINE_CHROMIUM_FLAGS to ChromiumSwitchesFor this
// process: test runs (CORVANE_TEST=1) and the offscreen platform count as without a GPU.
// Safe to call more than once; the environment part is also applied by the first
// environment creation if the program did not call this.
void PrepareWebEngineProcess();

// Whether an embedded browser can be made in this process: S_OK when a GUI application
// exists, this is its thread, the WebEngine helper process is installed and OpenGL can be
// used (ProbeOpenGL); E_RUNTIME_NOT_FOUND without the helper; E_NO_OPENGL without OpenGL;
// E_UNEXPECTED without a GUI application; E_WRONG_THREAD off the UI thread.
HRESULT ProbeWebEngine();

// Whether OpenGL can be used for a window holding the browser. The browser's view makes Qt
// compose its whole top-level window through OpenGL wherever windows are composed on the
// GPU, and without OpenGL the first flush of that window fails. S_OK when an OpenGL context
// can be made current on an offscreen surface, or on a platform that composes windows in
// memory (offscreen, minimal); otherwise E_NO_OPENGL, with what failed in *why. Call after
// the application exists and before any web view; the answer holds for the process.
HRESULT ProbeOpenGL(std::string* why = nullptr);

}  // namespace corvane::web

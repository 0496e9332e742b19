#pragma once
// One QGuiApplication for the tests that measure text or ask fontconfig for faces.

#include <QGuiApplication>

namespace langtest {

inline void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace langtest

// The launcher program "Corvane".

#include "launcher/Corvane_LauncherApp.h"
#include "launcher/ScriptedMessageBoxes.h"
#include "launcher/TestScript.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    launcher::CScriptedMessageBoxes scripted;
    // Message boxes are routed to the scripted ones only while a test script is active.
    if (launcher::CTestScript::Instance().Active()) SetMessageBoxes(&scripted);
    launcher::CCorvane_LauncherApp theApp;
    theApp.InitInstance();
    // This is cleared before scripted goes out of scope.
    SetMessageBoxes(nullptr);
    return 0;
}

// The viewer program "Corvane_Main". It takes no arguments.

#include "platform/web/WebEngineSetup.h"
#include "viewer/main/CorvaneApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    corvane::web::PrepareWebEngineProcess();
    QApplication app(argc, argv);
    CCorvaneApp theApp;
    return theApp.Run();
}

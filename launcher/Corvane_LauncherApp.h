#pragma once
// CCorvane_LauncherApp: the launcher program's start-up. It loads the image library (ending
// silently without it), the brand strings, the settings file and the language, then runs the
// hidden launcher dialog.

#include "launcher/LauncherUpdater.h"
#include "platform/sys/WinTypes.h"

namespace launcher {

class CCorvane_LauncherApp {
public:
    // Always FALSE: the program ends when it returns.
    BOOL InitInstance();

    // The language the settings name when it is one of the launcher's choices (exact letter
    // case), else "english".
    static CString ChooseLanguage(BOOL settingsLoaded, const CString& stored);
    // Switches, model and service settings from the loaded brand strings.
    static LauncherSettings SettingsFromBrand();
};

BOOL LoadLauncherConfig();

}  // namespace launcher

/*
 * Runs one viewer session: it takes the single-viewer lock, opens the trace log, loads the image
 * library, brand strings, settings and a language, and then shows the main dialog modally.
 * m_outcome records how the run ended, and the exit code is 0 on every path.
 */
#include "viewer/main/CorvaneApp.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/ImageLibrary.h"
#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "platform/sys/SingleInstance.h"
#include "viewer/main/CorvaneDlg.h"
#include "viewer/main/PlayerRules.h"
#include "viewer/main/RunCheck.h"

int CCorvaneApp::Run(corvane::web::IWebPlatform* web) {
    // Held until the run ends, so that a new viewer may start afterwards.
    corvane::CSingleInstance instance(corvane::kViewerInstanceName);
    if (!instance.TryAcquire()) {
        m_outcome = Outcome::AlreadyRunning;
        return 0;
    }
    OpenTraceLog();
    if (!LoadImageLibrary()) {
        m_outcome = Outcome::NoImageLibrary;
        // Each early return sets m_outcome first, and once the log is open it closes the log too.
        CloseTraceLog();
        return 0;
    }
    LoadBrandStrings();
    const BOOL loaded = LoadConfig();
    const CString name = corvane::viewer::StartupLanguage(loaded, loaded ? GetInstallValue(u"language") : CString());
    // If the chosen language fails to load, the viewer falls back to english.
    if (!LoadLanguage(name)) LoadLanguage(u"english");
    g_DPIScale.SetDPI(96);
    {
        // The inner scope destroys the dialog, and with it the parsing thread and web hosts,
        // before the trace log closes.
        CCorvaneDlg dlg(nullptr, web);
        const auto check = corvane::viewer::CRunCheck::FromEnvironment(dlg);
        dlg.DoModal();
        // The check is told only after DoModal has returned, that is, once the dialog has closed.
        if (check) check->Closed();
    }
    m_outcome = Outcome::Ran;
    CloseTraceLog();
    return 0;
}

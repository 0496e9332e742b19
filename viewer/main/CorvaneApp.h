#pragma once
// The viewer's application object: one viewer per user, the image library, settings and
// language, a DPI scale of 100 percent, and the main dialog for the whole run.

#include "platform/sys/WinTypes.h"

namespace corvane::web { class IWebPlatform; }

class CCorvaneApp {
public:
    // Runs the viewer; returns the process exit code. A second viewer, or one without its image
    // library, ends at once without a window.
    int Run(corvane::web::IWebPlatform* web = nullptr);
    // What the run did, for the program's tests.
    enum class Outcome { NotRun, AlreadyRunning, NoImageLibrary, Ran };
    Outcome LastOutcome() const { return m_outcome; }

private:
    Outcome m_outcome = Outcome::NotRun;
};

#pragma once
// A self-check of a whole viewer run, for the tests of the start scripts. With CORVANE_TEST=1
// and CORVANE_RUN_CHECK=<file>, the viewer waits for the card's lists, notes what each category
// lists, plays the first front/rear pair until the speed display shows a value and both panes
// have shown pictures, notes what the map area holds, and closes itself the way the user does;
// each step is one line of <file>. A step that does not come about in time is noted as
// "timeout <what was awaited>" and the viewer closes all the same.

#include "platform/sys/CString.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCorvaneDlg;

namespace corvane::viewer {

class CRunCheck {
public:
    // Null when the environment does not ask for the check.
    static std::unique_ptr<CRunCheck> FromEnvironment(CCorvaneDlg& dlg);
    CRunCheck(CCorvaneDlg& dlg, const std::string& reportPath, int stepTimeoutMs);
    // Notes that the dialog has ended.
    void Closed();

private:
    struct Step {
        const char* awaited;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Tick();
    void Note(const std::string& line);

    CCorvaneDlg& m_dlg;
    std::ofstream m_report;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_stepTimeoutMs;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
};

}  // namespace corvane::viewer

/*
 * Test doubles that answer dialogs from queued answers, recording each request before answering.
 */
#include "platform/win/testing/TestDialogs.h"

namespace corvane::wintest {

int TestMessageBoxes::Show(const MessageBoxRequest& request) {
    m_shown.push_back(request);
    // Once the queue is empty, every box gets the default, IDOK unless set.
    if (m_answers.empty()) return m_default;
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

std::optional<std::vector<CString>> TestFileDialogs::Show(const FileDialogRequest& request) {
    m_shown.push_back(request);
    while (!m_answers.empty()) {
        auto [paths, meanwhile] = std::move(m_answers.front());
        m_answers.pop_front();
        if (meanwhile) meanwhile();
        if (paths.empty()) return std::nullopt;
        // Only save dialogs with a target check test the first path; a refusal is recorded and the
        // next queued answer serves the same request.
        if (!request.open && request.checkTarget) {
            const CString refusal = request.checkTarget(paths.front());
            if (!refusal.IsEmpty()) {
                m_refusals.push_back(refusal);
                continue;
            }
        }
        return std::optional<std::vector<CString>>(std::move(paths));
    }
    return std::nullopt;
}

}  // namespace corvane::wintest

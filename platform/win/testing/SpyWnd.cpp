/*
 * Logs every message before answering it, so Only, Count and Sequence read the log in arrival
 * order. A message given a result through Answer is still logged.
 */
#include "platform/win/testing/SpyWnd.h"

#include <algorithm>

namespace corvane::wintest {

LRESULT CSpyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    m_messages.push_back(SpiedMessage{message, wParam, lParam, QThread::currentThread()});
    // An answered message never reaches CWnd::WindowProc.
    if (const auto it = m_answers.find(message); it != m_answers.end()) return it->second;
    return CWnd::WindowProc(message, wParam, lParam);
}

std::vector<SpiedMessage> CSpyWnd::Only(UINT message) const {
    std::vector<SpiedMessage> out;
    std::copy_if(m_messages.begin(), m_messages.end(), std::back_inserter(out),
                 [message](const SpiedMessage& m) { return m.message == message; });
    return out;
}

std::vector<UINT> CSpyWnd::Sequence(const std::vector<UINT>& filter) const {
    std::vector<UINT> out;
    for (const SpiedMessage& m : m_messages)
        if (filter.empty() || std::find(filter.begin(), filter.end(), m.message) != filter.end()) out.push_back(m.message);
    return out;
}

}  // namespace corvane::wintest

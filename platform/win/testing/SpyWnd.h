#pragma once
// A window that records every message it receives, in order, and answers chosen messages
// with chosen results (everything else gets the default processing).

#include "platform/win/CWnd.h"

#include <QThread>

#include <map>
#include <vector>

namespace corvane::wintest {

struct SpiedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QThread* thread = nullptr;   // the thread that ran the window procedure
};

class CSpyWnd : public CWnd {
public:
    ~CSpyWnd() override { DestroyWindow(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::vector<SpiedMessage>& Messages() const { return m_messages; }
    std::vector<SpiedMessage> Only(UINT message) const;
    int Count(UINT message) const { return static_cast<int>(Only(message).size()); }
    // Message numbers in arrival order, limited to the given ones (all when empty).
    std::vector<UINT> Sequence(const std::vector<UINT>& filter = {}) const;
    void Clear() { m_messages.clear(); }
    void Answer(UINT message, LRESULT result) { m_answers[message] = result; }

private:
    std::vector<SpiedMessage> m_messages;
    std::map<UINT, LRESULT> m_answers;
};

}  // namespace corvane::wintest

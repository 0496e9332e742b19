#pragma once
// Scripted answers for end-to-end test runs of the launcher, read only when CORVANE_TEST=1:
//   CORVANE_TEST_SCRIPT  comma-separated tokens, taken in order:
//                        "yes", "no", "ok"  answer the next message box; "@<ms>" after a token
//                                           waits that long (events keep flowing) first
//                        "cancel@<ms>"      the next progress dialog is cancelled after <ms>
//   CORVANE_TEST_LOG     file that gets one line per message box and progress dialog
// Outside test runs the script is empty and nothing is logged.

#include "platform/sys/CString.h"

#include <optional>
#include <string>

namespace launcher {

class CTestScript {
public:
    static CTestScript& Instance();
    bool Active() const { return m_active; }

    struct Token {
        std::string word;
        int delayMs = 0;
    };
    // The next token when it is one of the given kind ("box" answers or "cancel"); it is consumed.
    std::optional<Token> TakeBoxAnswer();
    std::optional<Token> TakeCancel();
    void Log(const CString& line) const;

private:
    CTestScript();
    std::optional<Token> Peek() const;
    bool m_active = false;
    std::string m_log;
    std::vector<Token> m_tokens;
    std::size_t m_next = 0;
};

}  // namespace launcher

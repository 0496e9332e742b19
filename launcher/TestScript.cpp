/*
 * Reads the test script once from environment variables into a token list that message boxes and
 * progress dialogs consume in order. Log lines are appended to the named file.
 */
#include "launcher/TestScript.h"

#include <cstdlib>
#include <fstream>

namespace launcher {

CTestScript& CTestScript::Instance() {
    // Built on first use, so the environment is read once per process.
    static CTestScript script;
    return script;
}

CTestScript::CTestScript() {
    const char* test = std::getenv("CORVANE_TEST");
    if (!test || std::string(test) != "1") return;
    const char* script = std::getenv("CORVANE_TEST_SCRIPT");
    const char* log = std::getenv("CORVANE_TEST_LOG");
    if (log) m_log = log;
    // A log path alone does not make the script active.
    m_active = script != nullptr;
    if (!script) return;
    std::string rest(script);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        // Empty items such as those from ",," are skipped. "cancel@2000" gives the word "cancel"
        // and 2000 ms, and atoi gives 0 for a delay that is not a number.
        if (item.empty()) continue;
        Token t;
        const auto at = item.find('@');
        t.word = item.substr(0, at);
        if (at != std::string::npos) t.delayMs = std::atoi(item.c_str() + at + 1);
        m_tokens.push_back(t);
    }
}

std::optional<CTestScript::Token> CTestScript::Peek() const {
    if (m_next >= m_tokens.size()) return std::nullopt;
    return m_tokens[m_next];
}

std::optional<CTestScript::Token> CTestScript::TakeBoxAnswer() {
    const auto t = Peek();
    // A token of another kind stays in place, so a leading "cancel" holds back every later box
    // answer until TakeCancel takes it.
    if (!t || (t->word != "yes" && t->word != "no" && t->word != "ok")) return std::nullopt;
    ++m_next;
    return t;
}

std::optional<CTestScript::Token> CTestScript::TakeCancel() {
    const auto t = Peek();
    if (!t || t->word != "cancel") return std::nullopt;
    ++m_next;
    return t;
}

void CTestScript::Log(const CString& line) const {
    if (m_log.empty()) return;
    std::ofstream(m_log, std::ios::app) << line.ToUtf8() << '\n';
}

}  // namespace launcher

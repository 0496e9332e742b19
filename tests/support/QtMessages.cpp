// Linked into every test program: a Qt warning, critical or fatal message fails the running test
// unless a test expects it (ExpectQtMessage) or it is allowed below. Messages come from any
// thread; GoogleTest records failures from any thread under its own lock.

#include "tests/support/QtMessages.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace corvane::testsupport {
namespace {

// Known messages that are not ours to fix, each with its reason.
struct Allowed {
    QtMsgType type;
    const char* category;   // Qt's logging category
    const char* part;       // found in the text
};

constexpr Allowed kAllowed[] = {
    // Qt's offscreen platform has no stacking, pointer grab, native re-parenting or size hints,
    // and says so on every call.
    {QtWarningMsg, "default", "This plugin does not support "},
    // Qt looks for its runtime folder as it starts; a CI job has no login session to set it.
    {QtWarningMsg, "default", "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "},
    // Qt WebEngine, started with --disable-gpu for tests, finds no OpenGL for its scene graph.
    {QtWarningMsg, "default", "No suitable graphics backend found"},
    // Qt's xcb plugin counts a window as mapped until the X server's unmap notice arrives; a window
    // hidden and shown again before then (a balloon, a menu) is shown all the same.
    {QtWarningMsg, "qt.qpa.xcb", "setNetWmStateOnUnmappedWindow() called on mapped window"},
};

struct Expected {
    int id;
    QtMsgType type;
    std::string part;
    int count;
};

struct State {
    std::mutex mutex;
    std::vector<Expected> expected;
    int nextId = 0;
    QtMessageHandler previous = nullptr;
};

State& TheState() {
    static State* state = new State;   // messages may come until the process ends
    return *state;
}

const char* TypeName(QtMsgType type) {
    switch (type) {
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical message";
    case QtFatalMsg: return "fatal message";
    default: return "message";
    }
}

bool IsAllowed(QtMsgType type, const char* category, const std::string& text) {
    for (const Allowed& a : kAllowed)
        if (a.type == type && std::strcmp(a.category, category) == 0 && text.find(a.part) != std::string::npos)
            return true;
    return false;
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    State& state = TheState();
    if (state.previous) {
        state.previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
        std::fflush(stderr);
    }
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg) return;
    const std::string text = message.toStdString();
    const char* category = context.category ? context.category : "default";
    {
        const std::lock_guard lock(state.mutex);
        for (Expected& e : state.expected)
            if (e.type == type && text.find(e.part) != std::string::npos) {
                ++e.count;
                return;
            }
    }
    if (IsAllowed(type, category, text)) return;
    ADD_FAILURE() << "Qt " << TypeName(type) << " that no test expects"
                  << (std::strcmp(category, "default") == 0 ? std::string() : std::string(" (") + category + ")")
                  << ": " << text;
}

struct Install {
    Install() { TheState().previous = qInstallMessageHandler(Handle); }
};

const Install install;

}  // namespace

ExpectQtMessage::ExpectQtMessage(QtMsgType type, std::string part) : m_type(type), m_part(std::move(part)) {
    State& state = TheState();
    const std::lock_guard lock(state.mutex);
    m_id = ++state.nextId;
    state.expected.push_back(Expected{m_id, m_type, m_part, 0});
}

ExpectQtMessage::~ExpectQtMessage() {
    const int seen = Count();
    {
        State& state = TheState();
        const std::lock_guard lock(state.mutex);
        std::erase_if(state.expected, [this](const Expected& e) { return e.id == m_id; });
    }
    EXPECT_GT(seen, 0) << "expected a Qt " << TypeName(m_type) << " containing \"" << m_part << "\"";
}

int ExpectQtMessage::Count() const {
    State& state = TheState();
    const std::lock_guard lock(state.mutex);
    for (const Expected& e : state.expected)
        if (e.id == m_id) return e.count;
    return 0;
}

}  // namespace corvane::testsupport

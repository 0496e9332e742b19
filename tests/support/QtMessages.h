#pragma once
// Qt warnings in tests. Every test program fails the running test on a Qt warning, critical or
// fatal message that nobody expects (QtMessages.cpp, linked into each of them); the message is
// printed as before. Messages that are known and not ours are allowed there, each with its
// reason. A test that means to bring a warning about says so with an ExpectQtMessage.

#include <QtGlobal>

#include <string>

namespace corvane::testsupport {

// While it lives, messages of this type whose text contains `part` are expected: printed, not
// failed, and counted. On leaving, the test fails when none arrived. From any thread.
class ExpectQtMessage {
public:
    ExpectQtMessage(QtMsgType type, std::string part);
    ~ExpectQtMessage();
    ExpectQtMessage(const ExpectQtMessage&) = delete;
    ExpectQtMessage& operator=(const ExpectQtMessage&) = delete;

    int Count() const;   // matching messages so far

private:
    int m_id;
    QtMsgType m_type;
    std::string m_part;
};

}  // namespace corvane::testsupport

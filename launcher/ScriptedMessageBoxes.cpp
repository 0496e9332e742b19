/*
 * Answers each launcher message box from the next scripted token, after an optional wait in a
 * nested event loop, then logs the box and its answer.
 */
#include "launcher/ScriptedMessageBoxes.h"

#include "launcher/TestScript.h"

#include <QEventLoop>
#include <QTimer>

namespace launcher {

int CScriptedMessageBoxes::Show(const MessageBoxRequest& request) {
    CTestScript& script = CTestScript::Instance();
    // Only the low four bits, the button group, are compared; any other group is treated as an OK
    // box.
    const bool yesNo = (request.type & 0x0F) == MB_YESNO;
    int answer = yesNo ? IDNO : IDOK;
    const auto token = script.TakeBoxAnswer();
    if (token) {
        if (token->delayMs > 0) {
            QEventLoop loop;
            QTimer::singleShot(token->delayMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // A token of the wrong kind, such as "yes" for an OK box, is still consumed but leaves the
        // default answer.
        if (token->word == "yes" && yesNo) answer = IDYES;
        else if (token->word == "no" && yesNo) answer = IDNO;
        else if (token->word == "ok" && !yesNo) answer = IDOK;
    }
    script.Log(CString::Formatted(u"box %s %s|%s", yesNo ? u"yesno" : u"ok", answer == IDYES ? u"yes" : answer == IDNO ? u"no" : u"ok",
                                  request.text));
    return answer;
}

}  // namespace launcher

#pragma once
// Runs scripts in a QWebEnginePage, holding them back while a navigation is under way so
// that each reaches the document it was meant for. Shared by the web views of this layer.

#include "platform/web/WebView.h"

#include <QPointer>
#include <QWebEnginePage>

#include <deque>
#include <utility>

namespace corvane::web {

class ScriptQueue {
public:
    explicit ScriptQueue(QWebEnginePage* page);
    ~ScriptQueue();   // waiting scripts complete with E_ABORT
    ScriptQueue(const ScriptQueue&) = delete;
    ScriptQueue& operator=(const ScriptQueue&) = delete;

    // A navigation has been asked for: hold scripts until it ends.
    void NavigationStarted() { m_navigating = true; }
    // The navigation ended: run what waited, in order.
    void NavigationFinished();
    void Run(const QString& script, ScriptCompleted completed);

private:
    void RunNow(const QString& script, ScriptCompleted completed);

    QPointer<QWebEnginePage> m_page;
    bool m_navigating = false;
    std::deque<std::pair<QString, ScriptCompleted>> m_waiting;
};

// The JSON text of a script's result ("null" for undefined).
CString ScriptResultToJson(const QVariant& value);

// A QUrl for a navigation target; invalid for texts that are not an absolute local path,
// a file:// URL or an http(s):// URL.
QUrl NavigationUrl(const CString& url);

}  // namespace corvane::web

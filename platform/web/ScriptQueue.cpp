/*
 * Holds scripts back between NavigationStarted and NavigationFinished and then runs them in order
 * against the page, reporting each result as JSON text; also turns navigation text into a QUrl
 * limited to absolute local paths and file, http and https URLs. The owner must call
 * NavigationStarted and NavigationFinished from the page's load signals, as both web views here
 * do.
 */
#include "platform/web/ScriptQueue.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>
#include <QWebEngineScript>

namespace corvane::web {

ScriptQueue::ScriptQueue(QWebEnginePage* page) : m_page(page) {}

ScriptQueue::~ScriptQueue() {
    // Moved out first, so a completion running here cannot change the queue being walked.
    auto waiting = std::move(m_waiting);
    for (auto& [script, completed] : waiting) {
        if (completed) completed(E_ABORT, CString("null"));
    }
}

void ScriptQueue::NavigationFinished() {
    m_navigating = false;
    // Stops as soon as a new navigation has started, leaving the rest queued until it ends.
    while (!m_waiting.empty() && !m_navigating) {
        auto [script, completed] = std::move(m_waiting.front());
        m_waiting.pop_front();
        RunNow(script, std::move(completed));
    }
}

void ScriptQueue::Run(const QString& script, ScriptCompleted completed) {
    if (m_navigating) {
        m_waiting.emplace_back(script, std::move(completed));
        return;
    }
    RunNow(script, std::move(completed));
}

void ScriptQueue::RunNow(const QString& script, ScriptCompleted completed) {
    if (!m_page) {
        if (completed) completed(E_ABORT, CString("null"));
        return;
    }
    // The result comes later through this callback, which owns completed.
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, [completed = std::move(completed)](const QVariant& v) {
        if (completed) completed(S_OK, ScriptResultToJson(v));
    });
}

CString ScriptResultToJson(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return CString("null");
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isUndefined() || json.isNull()) return CString("null");
    // A document holds only arrays and objects: wrap the value and strip the brackets.
    QByteArray text = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // Example: the value 5 gives [5] and then 5; the string ab gives ["ab"] and then "ab", quotes
    // kept.
    text = text.mid(1, text.size() - 2);
    return CString(QString::fromUtf8(text));
}

QUrl NavigationUrl(const CString& url) {
    const QString text = url.ToQString().trimmed();
    if (text.isEmpty()) return {};
    // An absolute path without "://", such as /tmp/a b.html, becomes a file URL, with the
    // characters it needs escaped.
    if (QDir::isAbsolutePath(text) && !text.contains(QStringLiteral("://"))) return QUrl::fromLocalFile(text);
    QUrl u(text, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != QStringLiteral("file") && scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        return {};
    }
    return u;
}

}  // namespace corvane::web

/*
 * Works out the Chromium switches for Qt WebEngine from the environment and the effective user,
 * writes them to QTWEBENGINE_CHROMIUM_FLAGS before the application exists, and probes whether a
 * browser can be made: GUI application, UI thread, helper executable, then OpenGL.
 * ChromiumSwitches uses only its arguments, ChromiumSwitchesFor reads through a lookup passed in,
 * and PrepareWebEngineProcess applies it to the real environment. ProbeOpenGL keeps its first
 * answer for the process.
 */
#include "platform/web/WebEngineSetup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace corvane::web {
namespace {

// Set means not null, not empty and not exactly "0"; "false" or "00" still count as set.
bool EnvSet(const EnvironmentLookup& environment, const char* name) {
    const char* v = environment(name);
    return v && *v && std::string_view(v) != "0";
}

void AddSwitch(QByteArray& flags, const QByteArray& sw) {
    // Matches whole words split on single spaces, which simplified() guarantees for every flags
    // given here.
    const QList<QByteArray> parts = flags.split(' ');
    if (parts.contains(sw)) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += sw;
}

}  // namespace

QByteArray ChromiumSwitches(const QByteArray& flags, const BrowserProcessTraits& traits) {
    // Example: " --foo   --disable-gpu " as root without a GPU gives "--foo --disable-gpu
    // --disable-background-networking --no-sandbox --no-zygote"; --disable-gpu is not added twice.
    QByteArray result = flags.simplified();
    AddSwitch(result, "--disable-background-networking");
    if (traits.root) AddSwitch(result, "--no-sandbox");
    if (traits.noGpu) AddSwitch(result, "--disable-gpu");
    // The zygote is there for the sandbox, and the first browser of the process waits on the
    // UI thread until it has started: seconds on a busy machine. Without the sandbox, helpers
    // are started by the browser's launcher thread instead, while the UI goes on. With the
    // sandbox, Chromium refuses to run without its zygote.
    if (result.split(' ').contains("--no-sandbox") || traits.sandboxOffByEnvironment)
        AddSwitch(result, "--no-zygote");
    return result;
}

QByteArray ChromiumSwitchesFor(bool root, const EnvironmentLookup& environment) {
    BrowserProcessTraits traits;
    traits.root = root;
    const char* platformValue = environment("QT_QPA_PLATFORM");
    const QByteArray platform(platformValue ? platformValue : "");
    // Prefix match: any value starting with offscreen or minimal counts.
    traits.noGpu = EnvSet(environment, "CORVANE_TEST") || platform.startsWith("offscreen") ||
                   platform.startsWith("minimal");
    traits.sandboxOffByEnvironment = EnvSet(environment, "QTWEBENGINE_DISABLE_SANDBOX");
    const char* flags = environment("QTWEBENGINE_CHROMIUM_FLAGS");
    return ChromiumSwitches(QByteArray(flags ? flags : "").simplified(), traits);
}

void PrepareWebEngineProcess() {
    // The attribute must be set before the application is made, so later calls skip it.
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // The effective user id, so a process running with root's rights counts as root.
    const bool root = ::geteuid() == 0;
    const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified();
    const QByteArray flags = ChromiumSwitchesFor(root, [](const char* name) { return std::getenv(name); });
    // Chromium refuses to start a sandbox as root.
    if (root) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Written only when it differs; a second call finds every switch present and leaves the
    // variable alone.
    if (flags != before) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

HRESULT ProbeWebEngine() {
    // Fails for a plain QCoreApplication as well as for none.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return E_UNEXPECTED;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) return E_WRONG_THREAD;

    // The helper process that renders pages; its absence means WebEngine is not installed.
    QString helper = QString::fromLocal8Bit(qgetenv("QTWEBENGINEPROCESS_PATH"));
    if (helper.isEmpty()) {
        // QTWEBENGINEPROCESS_PATH, when set, replaces this default path.
        helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    }
    const QFileInfo info(helper);
    if (!info.isFile() || !info.isExecutable()) return E_RUNTIME_NOT_FOUND;
    return ProbeOpenGL();
}

HRESULT ProbeOpenGL(std::string* why) {
    struct Answer {
        HRESULT result;
        std::string why;
    };
    // The first call decides for the whole process; later calls only read the answer.
    static std::optional<Answer> answer;
    if (!answer) {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
            answer = Answer{S_OK, {}};
        } else {
            // Both objects are destroyed on return, so the probe leaves nothing behind.
            QOpenGLContext context;
            QOffscreenSurface surface;
            if (!context.create()) {
                answer = Answer{E_NO_OPENGL, "no OpenGL context can be created"};
            } else {
                surface.setFormat(context.format());
                surface.create();
                if (!surface.isValid())
                    answer = Answer{E_NO_OPENGL, "no OpenGL surface can be created"};
                else if (!context.makeCurrent(&surface))
                    answer = Answer{E_NO_OPENGL, "no OpenGL context can be made current"};
                else
                    answer = Answer{S_OK, {}};
                // Releases the context only when this probe made it current, so no current context
                // is left pointing at objects about to be destroyed.
                if (QOpenGLContext::currentContext() == &context) context.doneCurrent();
            }
        }
    }
    // why is filled on every call, from the kept answer; it is empty on success.
    if (why) *why = answer->why;
    return answer->result;
}

}  // namespace corvane::web

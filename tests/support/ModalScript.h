#pragma once
// Driving modal dialogs in tests without fixed delays: each step waits for its condition (the
// window is shown, a button is visible, a message has arrived) and then acts; a step that is not
// ready within its deadline fails the test naming what it waited for, and every running dialog
// of ours is ended, so the modal loop cannot hang the test program.

#include "platform/win/CDialog.h"
#include "platform/win/WndWidget.h"
#include "tests/support/WaitScale.h"

#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::testsupport {

// Long enough for a loaded machine, short enough to fail well inside CTest's time-out (stretched
// in sanitizer builds where it becomes a deadline, WaitScale.h).
inline constexpr int kModalWaitMs = 10000;
// What a dialog ended by a deadline returns.
inline constexpr int kModalTimedOut = -2;

// Ends every dialog of ours that has a window, pop-ups included, and Qt's own dialogs shown.
inline void EndRunningDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* ww = dynamic_cast<corvane::win::WndWidget*>(w)) {
            if (auto* dialog = dynamic_cast<CDialog*>(ww->Wnd())) dialog->EndDialog(kModalTimedOut);
        } else if (auto* qtDialog = qobject_cast<QDialog*>(w); qtDialog && qtDialog->isVisible()) {
            qtDialog->reject();
        }
    }
}

// The window of the dialog of ours that is shown, if any (the innermost when several are).
inline QWidget* ShownDialogWindow() {
    QWidget* shown = QApplication::activeModalWidget();
    if (shown) return shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* ww = dynamic_cast<corvane::win::WndWidget*>(w))
            if (dynamic_cast<CDialog*>(ww->Wnd()) && w->isVisible()) shown = w;
    return shown;
}

// Fails the test and ends the dialogs when the window is still shown after timeoutMs.
inline void FailIfStillShown(QWidget* window, std::string awaited, int timeoutMs = kModalWaitMs) {
    if (!window) return;
    QPointer<QWidget> watched(window);
    timeoutMs = ScaledWaitMs(timeoutMs);
    QTimer::singleShot(timeoutMs, window, [watched, awaited = std::move(awaited), timeoutMs] {
        if (!watched || !watched->isVisible()) return;
        ADD_FAILURE() << "timed out after " << timeoutMs << " ms waiting for " << awaited;
        EndRunningDialogs();
    });
}

// Once a modal dialog is shown, runs action inside its loop; then the dialog must end within the
// deadline. Made before DoModal; it cleans up after itself.
inline void WhenModalShown(std::function<void()> action, int timeoutMs = kModalWaitMs) {
    auto* poll = new QTimer;
    poll->setInterval(2);
    const QDeadlineTimer deadline(ScaledWaitMs(timeoutMs));
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, action = std::move(action), timeoutMs] {
        // Guarded: the action may run events in which the dialog ends and its window goes.
        const QPointer<QWidget> dialog = ShownDialogWindow();
        if (!dialog && !deadline.hasExpired()) return;
        poll->stop();
        poll->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << "timed out after " << ScaledWaitMs(timeoutMs) << " ms waiting for a dialog to show";
            EndRunningDialogs();
            return;
        }
        action();
        FailIfStillShown(dialog, "the dialog to end after the test's actions", timeoutMs);
    });
    poll->start();
}

class ModalScript {
public:
    struct Step {
        std::string awaited;            // says what ready() waits for, for the failure message
        std::function<bool()> ready;    // null: ready at once
        std::function<void()> act;
    };

    // Made before DoModal; the steps run inside the modal loop, each once it is ready. After the
    // last one the dialog must end within the deadline as well.
    explicit ModalScript(std::vector<Step> steps, int timeoutMs = kModalWaitMs)
        : m_steps(std::move(steps)),
          m_timeoutMs(ScaledWaitMs(timeoutMs)),
          m_level(QThread::currentThread()->loopLevel()) {
        m_deadline.setRemainingTime(m_timeoutMs);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    ~ModalScript() { m_timer.stop(); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Whether every step ran.
    bool Finished() const { return m_next >= m_steps.size(); }

private:
    void Tick() {
        if (m_failed) return;
        const int level = QThread::currentThread()->loopLevel();
        if (Finished()) {
            // The dialog's loop is the one the last step ran in (with no steps: the first one
            // opened after this script); once events run outside it, it has ended.
            if (level > m_level && m_dialogLevel == 0) m_dialogLevel = level;
            if (m_dialogLevel != 0 && level < m_dialogLevel) {
                m_timer.stop();
                return;
            }
            if (level > m_level && m_deadline.hasExpired()) Fail("the dialog to end after the last step");
            return;
        }
        Step& step = m_steps[m_next];
        if (!step.ready || step.ready()) {
            ++m_next;
            m_deadline.setRemainingTime(m_timeoutMs);
            if (Finished()) m_dialogLevel = std::max(level, m_level + 1);
            if (step.act) step.act();
            return;
        }
        if (m_deadline.hasExpired()) Fail(step.awaited);
    }
    void Fail(const std::string& awaited) {
        m_failed = true;
        m_timer.stop();
        ADD_FAILURE() << "timed out after " << m_timeoutMs << " ms waiting for " << awaited;
        EndRunningDialogs();
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_timeoutMs;
    int m_level;
    int m_dialogLevel = 0;
    bool m_failed = false;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
};

// Runs the dialog's modal loop with the steps; fails when it ended before all of them ran.
template <class Dialog>
INT_PTR RunModal(Dialog& dialog, std::vector<ModalScript::Step> steps, int timeoutMs = kModalWaitMs) {
    ModalScript script(std::move(steps), timeoutMs);
    const INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(script.Finished()) << "the dialog ended before the test's last step";
    return result;
}

}  // namespace corvane::testsupport

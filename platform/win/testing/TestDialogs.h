#pragma once
// Message boxes and file dialogs answered by the test: each installs itself for its
// lifetime, records every request and gives the queued answers (then the default one).

#include "platform/win/FileDialog.h"
#include "platform/win/MessageBox.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace corvane::wintest {

class TestMessageBoxes : public IMessageBoxes {
public:
    TestMessageBoxes() : m_previous(SetMessageBoxes(this)) {}
    ~TestMessageBoxes() override { SetMessageBoxes(m_previous); }
    TestMessageBoxes(const TestMessageBoxes&) = delete;
    TestMessageBoxes& operator=(const TestMessageBoxes&) = delete;

    int Show(const MessageBoxRequest& request) override;
    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    void SetDefaultAnswer(int answer) { m_default = answer; }
    const std::vector<MessageBoxRequest>& Shown() const { return m_shown; }

private:
    IMessageBoxes* m_previous;
    std::deque<int> m_answers;
    int m_default = IDOK;
    std::vector<MessageBoxRequest> m_shown;
};

class TestFileDialogs : public IFileDialogs {
public:
    TestFileDialogs() : m_previous(SetFileDialogs(this)) {}
    ~TestFileDialogs() override { SetFileDialogs(m_previous); }
    TestFileDialogs(const TestFileDialogs&) = delete;
    TestFileDialogs& operator=(const TestFileDialogs&) = delete;

    std::optional<std::vector<CString>> Show(const FileDialogRequest& request) override;
    // Each answer serves one dialog; an empty answer or nothing queued = cancelled. A save
    // answer that the dialog's target check refuses is recorded with the refusal, and the next
    // queued answer serves the same dialog, which stays open as the real one does. meanwhile,
    // when given, runs first, while the dialog is open (what happens before the user answers).
    void QueueAnswer(std::vector<CString> paths, std::function<void()> meanwhile = {}) {
        m_answers.push_back({std::move(paths), std::move(meanwhile)});
    }
    const std::vector<FileDialogRequest>& Shown() const { return m_shown; }
    // The texts of the refused choices, in order.
    const std::vector<CString>& Refusals() const { return m_refusals; }

private:
    IFileDialogs* m_previous;
    std::deque<std::pair<std::vector<CString>, std::function<void()>>> m_answers;
    std::vector<FileDialogRequest> m_shown;
    std::vector<CString> m_refusals;
};

}  // namespace corvane::wintest

/*
 * Drives CZeltaDownloadDlg modally on the test thread while a worker thread calls Show, Progress,
 * Done and Failed on it, as a download would. A QTimer on the UI thread samples the dialog every 5
 * ms into a list of distinct status texts and two visibility flags, which the worker polls to pace
 * its steps. WatchedDlg records the thread that handles each progress message, to show that
 * progress reaches the window on the thread running DoModal. A separate test covers
 * CCorvane_LauncherApp::ChooseLanguage.
 */
#include "common/config/Config.h"
#include "launcher/Corvane_LauncherApp.h"
#include "launcher/ZeltaDownloadDlg.h"
#include "platform/win/testing/TestApp.h"
#include "tests/support/PollUntil.h"
#include "tests/support/ModalScript.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

using namespace launcher;

namespace {

using corvane::testsupport::ModalScript;

// Records the thread that handles each progress message.
class WatchedDlg : public CZeltaDownloadDlg {
public:
    std::vector<std::thread::id> progressThreads;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Records the thread before the dialog's own handling.
        if (message == WM_DOWNLOAD_PROGRESS) progressThreads.push_back(std::this_thread::get_id());
        return CZeltaDownloadDlg::WindowProc(message, wParam, lParam);
    }
};

// Waits on a worker thread for what the dialog's UI thread brings about.
bool WorkerWaitsFor(const std::function<bool()>& condition, const char* awaited) {
    // On timeout the worker reports a non-fatal failure and returns false, so it can still end the
    // dialog rather than leave DoModal running.
    if (corvane::testsupport::PollUntil(condition, corvane::testsupport::kModalWaitMs)) return true;
    ADD_FAILURE() << "the worker timed out waiting for " << awaited;
    return false;
}

class DownloadDlgTest : public ::testing::Test {
protected:
    // English is loaded once, so the status texts compared below are English strings.
    static void SetUpTestSuite() {
        corvane::wintest::EnsureApplication();
        ASSERT_TRUE(LoadLanguage(u"english"));
    }
    // Samples the dialog on the UI thread while it runs.
    void Watch(WatchedDlg& dlg) {
        sampler.setInterval(5);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            // Sampling starts only once the window exists.
            if (!dlg.GetSafeHwnd()) return;
            const CString text = dlg.GetStatusText();
            {
                const std::lock_guard lock(textsLock);
                // A text is added only when it differs from the last one, so each step is kept
                // once, in order.
                if (texts.empty() || texts.back() != text) texts.push_back(text);
            }
            // Visible while Show is not yet allowed would mean the window appeared before the
            // worker asked for it.
            if (!dlg.IsShowAllowed() && dlg.IsWindowVisible()) visibleBeforeShow = true;
            if (dlg.IsWindowVisible()) everVisible = true;
        });
        sampler.start();
    }
    bool Saw(const CString& text) const {
        const std::lock_guard lock(textsLock);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    QTimer sampler;
    mutable std::mutex textsLock;
    std::vector<CString> texts;   // sampled on the UI thread, read by workers too
    // Atomic because the sampler sets them on the UI thread while worker lambdas read them.
    std::atomic<bool> visibleBeforeShow = false, everVisible = false;
    std::atomic<bool> cancel{false};
};

}  // namespace

TEST_F(DownloadDlgTest, ProgressReachesTheDialogOnTheUiThread) {
    WatchedDlg dlg;
    dlg.SetCancelFlag(&cancel);
    Watch(dlg);
    std::thread worker([&] {
        dlg.Show();   // waits for the window
        // Each step waits until the UI shows the previous one. If any wait fails, Failed ends the
        // dialog, so DoModal returns and join does not hang.
        const bool steps = WorkerWaitsFor([&] { return everVisible.load(); }, "the dialog to show itself") &&
                           (dlg.Progress(50, 100), WorkerWaitsFor([&] { return Saw(u"Downloading 50 / 100"); }, "the progress text")) &&
                           (dlg.Progress(0, 0),   // no size named: installing, with the dots
                            WorkerWaitsFor([&] { return Saw(u"Downloading  ends. Installing.."); }, "the second dot"));
        if (steps) dlg.Done();
        else dlg.Failed();
    });
    // No scripted steps, and twice the worker's wait as its limit.
    ModalScript guard({}, 2 * corvane::testsupport::kModalWaitMs);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    worker.join();
    sampler.stop();
    EXPECT_FALSE(visibleBeforeShow);
    EXPECT_TRUE(everVisible);
    // Exactly two progress messages, both handled on this thread, which ran DoModal.
    ASSERT_EQ(dlg.progressThreads.size(), 2u);
    for (const auto& id : dlg.progressThreads) EXPECT_EQ(id, std::this_thread::get_id());
    // The starting text, before any progress.
    EXPECT_TRUE(Saw(u"Downloading "));
    EXPECT_TRUE(Saw(u"Downloading 50 / 100"));
    // With no size the text grows one dot at a time; each stage was sampled.
    EXPECT_TRUE(Saw(u"Downloading  ends. Installing"));
    EXPECT_TRUE(Saw(u"Downloading  ends. Installing."));
    EXPECT_TRUE(Saw(u"Downloading  ends. Installing.."));
}

TEST_F(DownloadDlgTest, EndsByMessageOrCancelAndNeverStrandsTheWorker) {
    // Failed ends the dialog with DOWNLOAD_RESULT_FAILED. A posted cancel message and a posted
    // Cancel command both end it with IDCANCEL.
    const struct { UINT message; INT_PTR result; } cases[] = {
        {WM_DOWNLOAD_FAILED, DOWNLOAD_RESULT_FAILED},
        {WM_DOWNLOAD_CANCEL, IDCANCEL},
        {WM_COMMAND, IDCANCEL},   // the Cancel button
    };
    WatchedDlg dlg;
    dlg.SetCancelFlag(&cancel);
    Watch(dlg);
    for (const auto& c : cases) {
        // The same dialog runs once per case, so the flag is cleared before each show.
        everVisible = false;
        std::thread worker([&] {
            dlg.Show();   // waits for the window
            WorkerWaitsFor([&] { return everVisible.load(); }, "the dialog to show itself");
            if (c.message == WM_COMMAND) ::PostMessage(dlg.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
            else if (c.message == WM_DOWNLOAD_FAILED) dlg.Failed();
            else ::PostMessage(dlg.GetSafeHwnd(), c.message, 0, 0);
        });
        ModalScript guard({});
        EXPECT_EQ(dlg.DoModal(), c.result);
        worker.join();
    }
    // A worker that reports after the dialog ended does not wait for a window that is gone.
    const auto t0 = std::chrono::steady_clock::now();
    // The dialog has ended, and these calls must return within 1 s.
    dlg.Done();
    dlg.Failed();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    // Once shown, a later run of the same dialog is shown from its start.
    EXPECT_TRUE(dlg.IsShowAllowed());
}

TEST(LauncherApp, LanguageChoiceIsExact) {
    // german and arabic are taken as stored. Everything else, including hebrew, thai, a trailing
    // space, "Error Loading" and a failed load, ends as english; "English" also ends as english.
    const struct { BOOL loaded; const char16_t *stored, *chosen; } cases[] = {
        {TRUE, u"german", u"german"},   {TRUE, u"arabic", u"arabic"},  {TRUE, u"English", u"english"},
        {TRUE, u"hebrew", u"english"},  {TRUE, u"thai", u"english"},   {TRUE, u"german ", u"english"},
        {FALSE, u"german", u"english"}, {TRUE, u"Error Loading", u"english"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCorvane_LauncherApp::ChooseLanguage(c.loaded, c.stored), CString(c.chosen)) << CString(c.stored).ToUtf8();
}

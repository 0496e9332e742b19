/*
 * Runs CSettingDownloadDlg modally and steps it through its states with scripted steps. Each step
 * waits for a condition on the live window, then sends or posts the dialog's download messages or
 * clicks its buttons. The dialog starts hidden and appears on WM_DOWNLOAD_SHOW. On
 * WM_DOWNLOAD_DONE it swaps Cancel for Ok, and on WM_DOWNLOAD_NOINFO it shows a notice. The tests
 * check texts, button visibility and the modal result of each path. BeginRun comes before every
 * run, even when one dialog object is reused, and the last test checks that worker threads posting
 * through PostWhenReady wait for the window and are served on the UI thread.
 */
#include "common/config/Config.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestApp.h"
#include "tests/support/ModalScript.h"
#include "viewer/settingsdl/SettingDownloadDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The application object and the English language are set up once for the whole suite, because
// every expected string below is English.
class DownloadDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        corvane::wintest::EnsureApplication();
        ASSERT_TRUE(LoadLanguage(u"english"));
    }
};

using corvane::testsupport::ModalScript;
using corvane::testsupport::RunModal;

// Records the thread that handles each download message.
class ThreadSpyDlg : public CSettingDownloadDlg {
public:
    // Thread ids in the order the messages arrived, so the test can compare both the count and
    // each id.
    std::vector<std::thread::id> threads;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only messages whose numbers fall in the inclusive range from WM_DOWNLOAD_DONE to
        // WM_DOWNLOAD_NOINFO are recorded; other traffic is ignored.
        if (message >= WM_DOWNLOAD_DONE && message <= WM_DOWNLOAD_NOINFO) threads.push_back(std::this_thread::get_id());
        // Every message is forwarded, so the spy only observes and the dialog behaves exactly as
        // the base class does.
        return CSettingDownloadDlg::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST_F(DownloadDlgTest, HiddenUntilShownThenCompletionWaitsForOk) {
    CSettingDownloadDlg dlg;
    dlg.BeginRun();
    // Each flag starts at the opposite of its expected value, so a step that never runs makes its
    // check fail instead of passing by default.
    bool visibleBeforeShow = true, visibleAfterShow = false, openAfterDone = false, enterIgnored = false;
    CString status, doneStatus, title, cancelText, okText;
    bool cancelShown = false, okShown = true, noticeShown = true, cancelHidden = false, okVisible = false;
    // The three steps run in order, each waiting for its condition; the Ok click in the last one
    // ends the modal loop with IDOK.
    const auto result = RunModal(dlg, {
        {"the dialog's window", [&] { return dlg.GetSafeHwnd() != nullptr; }, [&] {
            visibleBeforeShow = dlg.IsWindowVisible();
            title = dlg.GetWindowText();
            status = dlg.GetStatusText();
            cancelText = dlg.CancelButton().GetWindowText();
            okText = dlg.OkButton().GetWindowText();
            // Enter while downloading does not end the dialog.
            dlg.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
            // SendMessage returns only after the dialog has handled Enter, so checking IsWindow
            // right afterwards shows whether Enter closed it.
            enterIgnored = ::IsWindow(dlg.GetSafeHwnd()) != FALSE;
            // Posted rather than sent, so the dialog shows itself from its own message loop; the
            // next step waits until it is visible.
            dlg.PostMessage(WM_DOWNLOAD_SHOW);
        }},
        {"the dialog to show itself", [&] { return dlg.IsWindowVisible() != FALSE; }, [&] {
            visibleAfterShow = dlg.IsWindowVisible();
            cancelShown = dlg.CancelButton().IsWindowVisible();
            okShown = dlg.OkButton().IsWindowVisible();
            noticeShown = dlg.NoticeEdit().IsWindowVisible();
            // Completion is posted while the dialog is visible; the next step starts only when the
            // Ok button has appeared.
            dlg.PostMessage(WM_DOWNLOAD_DONE);
        }},
        {"the OK button after the download's end", [&] { return dlg.OkButton().IsWindowVisible() != FALSE; }, [&] {
            openAfterDone = dlg.IsWindowVisible();
            doneStatus = dlg.GetStatusText();
            cancelHidden = !dlg.CancelButton().IsWindowVisible();
            okVisible = dlg.OkButton().IsWindowVisible();
            // The Ok click is the only thing that ends this run, which is why the result must be
            // IDOK.
            dlg.OkButton().Click();
        }},
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(visibleBeforeShow);
    EXPECT_TRUE(enterIgnored);
    EXPECT_TRUE(visibleAfterShow);
    EXPECT_EQ(title, u"Corvane");
    EXPECT_EQ(status, u"Downloading the Setting.exe file.");
    EXPECT_EQ(cancelText, u"Cancel");
    EXPECT_EQ(okText, u"Ok");
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(okShown);
    EXPECT_FALSE(noticeShown);
    EXPECT_TRUE(openAfterDone);
    EXPECT_EQ(doneStatus, u"Download Complete.");
    EXPECT_TRUE(cancelHidden);
    EXPECT_TRUE(okVisible);
    // The dialog's state outlives the modal loop, so completion and the show permission can still
    // be queried after RunModal returns.
    EXPECT_TRUE(dlg.ReachedCompletion());
    EXPECT_TRUE(dlg.IsShowAllowed());
}

TEST_F(DownloadDlgTest, NoInformationState) {
    CSettingDownloadDlg dlg;
    dlg.BeginRun();
    CString status, notice;
    // Again each flag starts opposite to its expected value, so a skipped step cannot pass.
    bool noticeShown = false, okShown = false, cancelShown = true;
    const auto result = RunModal(dlg, {
        {"the dialog's window", [&] { return dlg.GetSafeHwnd() != nullptr; },
         [&] { dlg.PostMessage(WM_DOWNLOAD_NOINFO); dlg.PostMessage(WM_DOWNLOAD_SHOW); }},
        {"the dialog shown with its notice", [&] { return dlg.IsWindowVisible() && dlg.NoticeEdit().IsWindowVisible(); }, [&] {
            status = dlg.GetStatusText();
            notice = dlg.GetNoticeText();
            noticeShown = dlg.NoticeEdit().IsWindowVisible();
            okShown = dlg.OkButton().IsWindowVisible();
            cancelShown = dlg.CancelButton().IsWindowVisible();
            dlg.SendMessage(WM_KEYDOWN, VK_RETURN, 0);   // Enter now means OK
        }},
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(status, u"Could not get the download information.");
    EXPECT_EQ(notice, u"Please check your PC’s internet connection.");
    EXPECT_TRUE(noticeShown);
    EXPECT_TRUE(okShown);
    EXPECT_FALSE(cancelShown);
    // No-information also ends with IDOK but does not count as completion; ReachedCompletion is
    // what tells the two endings apart.
    EXPECT_FALSE(dlg.ReachedCompletion());
}

// Each case first brings the dialog into a starting state, then ends it with a message or the
// Cancel button. A failure gives DOWNLOAD_RESULT_FAILED from any of the four states; cancelling or
// closing gives IDCANCEL.
TEST_F(DownloadDlgTest, EndingsFromEveryState) {
    enum class Before { Hidden, Shown, Done, NoInfo };
    const struct { Before before; UINT message; INT_PTR result; } cases[] = {
        {Before::Hidden, WM_DOWNLOAD_FAILED, DOWNLOAD_RESULT_FAILED},
        {Before::Shown, WM_DOWNLOAD_FAILED, DOWNLOAD_RESULT_FAILED},
        {Before::Done, WM_DOWNLOAD_FAILED, DOWNLOAD_RESULT_FAILED},
        {Before::NoInfo, WM_DOWNLOAD_FAILED, DOWNLOAD_RESULT_FAILED},
        {Before::Shown, WM_DOWNLOAD_CANCEL, IDCANCEL},
        {Before::Shown, WM_COMMAND, IDCANCEL},   // the Cancel button
        {Before::Done, WM_CLOSE, IDCANCEL},      // the close box
    };
    // One dialog object serves every case; the BeginRun call before each RunModal prepares it for
    // a fresh run.
    CSettingDownloadDlg dlg;
    for (const auto& c : cases) {
        dlg.BeginRun();
        const auto result = RunModal(dlg, {{"the dialog's window", [&] { return dlg.GetSafeHwnd() != nullptr; }, [&] {
            // The setup messages are sent synchronously, so the starting state is complete before
            // the ending message is posted behind it.
            if (c.before != Before::Hidden) dlg.SendMessage(WM_DOWNLOAD_SHOW);
            if (c.before == Before::Done) dlg.SendMessage(WM_DOWNLOAD_DONE);
            if (c.before == Before::NoInfo) dlg.SendMessage(WM_DOWNLOAD_NOINFO);
            // The Cancel button goes through a real click, which reaches the dialog as WM_COMMAND,
            // instead of a posted message.
            if (c.message == WM_COMMAND) dlg.CancelButton().Click();
            else dlg.PostMessage(c.message);
        }}});
        // The index into cases is the pointer difference, for example 5 for the Cancel-button
        // case, and names the case that failed.
        EXPECT_EQ(result, c.result) << "case " << (&c - cases);
    }
}

TEST_F(DownloadDlgTest, WorkersWaitForTheWindowAndNeverForAnEndedRun) {
    ThreadSpyDlg dlg;
    dlg.BeginRun();
    // The worker starts before RunModal creates the window, so its first PostWhenReady must block
    // until a window exists and only then post.
    std::thread worker([&] {
        // Started before the dialog has a window: waits for it.
        EXPECT_TRUE(dlg.PostWhenReady(WM_DOWNLOAD_SHOW));
        EXPECT_TRUE(dlg.PostWhenReady(WM_DOWNLOAD_FAILED));
    });
    // The script is empty, so only the worker's WM_DOWNLOAD_FAILED can end this run.
    EXPECT_EQ(RunModal(dlg, {}), DOWNLOAD_RESULT_FAILED);
    worker.join();
    // SHOW was handled before FAILED because the worker posted both, in that order, to the same
    // queue.
    EXPECT_TRUE(dlg.IsShowAllowed());
    // The worker's messages were handled on the UI thread.
    ASSERT_EQ(dlg.threads.size(), 2u);
    for (const auto& id : dlg.threads) EXPECT_EQ(id, std::this_thread::get_id());
    const auto t0 = std::chrono::steady_clock::now();
    // The run has ended and no new BeginRun has been called, so PostWhenReady returns false
    // without posting anything.
    EXPECT_FALSE(dlg.PostWhenReady(WM_DOWNLOAD_DONE));
    std::atomic<bool> abandon{true};
    // A new run has begun but has no window yet; because the abandon flag is already set,
    // PostWhenReady gives up instead of waiting for a window.
    dlg.BeginRun();
    EXPECT_FALSE(dlg.PostWhenReady(WM_DOWNLOAD_DONE, &abandon));   // a cancelled worker does not wait
    // Both refused calls together must take under a second, which shows that neither of them
    // waited.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

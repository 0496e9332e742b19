/*
 * Tests two small dialogs, the H.265 playback notice and the update dialog, by running each one
 * modally and acting on it from a queued action inside its loop. The notice's do-not-show flag is
 * checked after DoModal returns, for each way of ending the dialog. The update dialog's button is
 * checked with message boxes recorded instead of shown.
 */
#include "DialogTestSupport.h"

#include "common/version/Version.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "viewer/dialogs/H265AlertDlg.h"
#include "viewer/dialogs/UpdateDlg.h"

namespace {

class SmallDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dlgtest::SetUpDialogs(); }
};

}  // namespace

TEST_F(SmallDialogTest, H265NoticeFlagOnlyWithTickAndOk) {
    enum class End { Ok, Close, Escape };
    // The flag is set only when the box is ticked and the dialog ends with OK; Close and Escape
    // both return IDCANCEL and leave it FALSE.
    const struct { bool tick; End end; INT_PTR result; BOOL flag; } cases[] = {
        {true, End::Ok, IDOK, TRUE},
        {true, End::Close, IDCANCEL, FALSE},
        {true, End::Escape, IDCANCEL, FALSE},
        {false, End::Ok, IDOK, FALSE},
    };
    for (const auto& c : cases) {
        CH265AlertDlg dlg;
        CString caption, text, check, ok;
        dlgtest::WhenRunning([&] {
            caption = dlg.GetWindowText();
            text = dlg.Text().GetWindowText();
            check = dlg.CheckBox().GetWindowText();
            ok = dlg.OkButton().GetWindowText();
            if (c.tick) {
                // A real click on the box ticks it.
                corvane::wintest::SyntheticInput input;
                // Clicks at client point (5, 5) of the box with synthetic mouse input, rather than
                // calling Click.
                input.MoveToClient(&dlg.CheckBox(), CPoint(5, 5));
                input.LeftDown();
                input.LeftUp();
                EXPECT_TRUE(dlg.CheckBox().GetCheck());
            }
            switch (c.end) {
            case End::Ok: dlg.OkButton().Click(); break;
            case End::Close: dlg.SendMessage(WM_CLOSE, 0, 0); break;
            case End::Escape: dlg.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); break;
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        // The flag is read after DoModal returns, once the dialog has applied the box state.
        EXPECT_EQ(dlg.m_bDoNotShowAgain, c.flag);
        EXPECT_EQ(caption, u"Notice");
        // Compares only the first 36 characters of the notice text.
        EXPECT_EQ(text.Left(36), u"When playing the front and rear file");
        EXPECT_EQ(check, u"Do not show this message again");
        EXPECT_EQ(ok, u"Ok");
    }
}

// Two clicks return the box to unticked, so OK leaves the flag FALSE.
TEST_F(SmallDialogTest, H265CheckBoxToggles) {
    CH265AlertDlg dlg;
    BOOL afterTwo = TRUE;
    dlgtest::WhenRunning([&] {
        dlg.CheckBox().Click();
        dlg.CheckBox().Click();
        afterTwo = dlg.CheckBox().GetCheck();
        dlg.OkButton().Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(afterTwo);
    EXPECT_FALSE(dlg.m_bDoNotShowAgain);
}

TEST_F(SmallDialogTest, UpdateDialogShowsVersionAndItsButtonAnswers) {
    // Records message boxes instead of showing them; the update button must raise exactly one box,
    // with MB_OK.
    corvane::wintest::TestMessageBoxes boxes;
    const CString savedVersion = g_strAppVersion;
    g_strAppVersion = u"1.2.3.4";
    CUpdateDlg dlg;
    CString caption, label, latest, version, button, ok;
    dlgtest::WhenRunning([&] {
        caption = dlg.GetWindowText();
        label = dlg.VersionLabel().GetWindowText();
        latest = dlg.LatestLabel().GetWindowText();
        version = dlg.Version().GetWindowText();
        button = dlg.UpdateButton().GetWindowText();
        ok = dlg.OkButton().GetWindowText();
        dlg.UpdateButton().Click();
        EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));   // the button does not end the dialog
        dlg.OkButton().Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The saved version is restored before any expectation runs, so later tests see the original
    // value.
    g_strAppVersion = savedVersion;
    EXPECT_EQ(caption, u"Update");
    EXPECT_EQ(label, u"Viewer Ver.");
    EXPECT_EQ(latest, u"Update to the latest version");
    EXPECT_EQ(version, u"1.2.3.4");
    EXPECT_EQ(button, u"Update");
    EXPECT_EQ(ok, u"Ok");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"작업 중.");
    EXPECT_EQ(boxes.Shown()[0].caption, u"알림");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK);
}

#include "WinTestFixture.h"

#include "platform/win/CDialog.h"
#include "platform/win/Input.h"
#include "platform/win/Monitor.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/support/ModalScript.h"

#include <QGuiApplication>
#include <QScreen>

using corvane::wintest::ProcessEvents;
using corvane::wintest::TestFileDialogs;
using corvane::wintest::TestMessageBoxes;

namespace {
class TimedDialog : public CDialog {
public:
    int result = 55;
    bool inited = false;
    BOOL OnInitDialog() override {
        inited = true;
        MoveWindow(10, 10, 100, 80);
        SetTimer(1, 5);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        EndDialog(result);
    }
};

// The user presses Enter once the dialog is up (a timer, so that the window system's own events
// of the showing are not held up behind the key).
class EnterDialog : public CDialog {
public:
    EnterDialog() { SetCreateStyle(WS_POPUP, 0, CRect(100, 100, 300, 200)); }   // a window with no area gets no focus
    BOOL OnInitDialog() override {
        SetTimer(9, 0, nullptr);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        if (!corvane::wintest::SyntheticInput().Key(this, Qt::Key_Return)) EndDialog(-2);   // never focused
    }
};
}  // namespace

using DialogTest = WinTest;

TEST_F(DialogTest, DoModalRunsANestedLoopUntilEndDialog) {
    TimedDialog dlg;
    corvane::testsupport::ModalScript deadline({});
    EXPECT_EQ(dlg.DoModal(), 55);
    EXPECT_TRUE(dlg.inited);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);   // destroyed on return
    dlg.result = 3;
    EXPECT_EQ(dlg.DoModal(), 3);             // and can run again
}

TEST_F(DialogTest, EnterInADialogMeansOk) {
    EnterDialog dlg;
    corvane::testsupport::ModalScript deadline({});
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogTest, MessageBoxesGoToTheTestAndReturnItsAnswer) {
    TestMessageBoxes boxes;
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(MessageBoxWithButtonTexts(nullptr, CString("Install?"), CString("Corvane"), MB_YESNO, CString("Install"),
                                        CString("Later")),
              IDYES);
    EXPECT_EQ(MessageBox(nullptr, CString("Done"), CString("Corvane"), MB_OK), IDOK);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].yesText, CString("Install"));
    EXPECT_EQ(boxes.Shown()[0].noText, CString("Later"));
    EXPECT_EQ(boxes.Shown()[0].type & 0xF, MB_YESNO);
    EXPECT_EQ(boxes.Shown()[1].text, CString("Done"));
}

TEST_F(DialogTest, WithoutATestProviderBoxesAnswerSafelyAndDoNotBlock) {
    setenv("CORVANE_TEST", "1", 1);   // as the test runner sets it
    EXPECT_EQ(MessageBox(nullptr, CString("q"), CString("c"), MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, CString("q"), CString("c"), MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(CString("q")), IDOK);
    CFileDialog dlg(TRUE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, FileFiltersTranslateToQtForm) {
    const auto filters = ParseFileFilter(CString("All (*.avi, *.mp4)|*.avi;*.mp4|AVI (*.avi)|*.avi|MP4 (*.mp4)|*.mp4||"));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, CString("All (*.avi, *.mp4)"));
    EXPECT_EQ(filters[0].patterns, (std::vector<CString>{CString("*.avi"), CString("*.mp4")}));
    EXPECT_EQ(ToQtFileFilter(filters),
              CString("All (*.avi, *.mp4) (*.avi *.mp4);;AVI (*.avi) (*.avi);;MP4 (*.mp4) (*.mp4)"));
    EXPECT_TRUE(ParseFileFilter(CString()).empty());
}

TEST_F(DialogTest, FileDialogsGoToTheTestAndSavedNamesGetTheDefaultExtension) {
    TestFileDialogs dialogs;
    dialogs.QueueAnswer({CString("/tmp/a.avi"), CString("/tmp/b.mp4")});
    CFileDialog open(TRUE, CString("*.avi,*.mp4"), CString(), OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY,
                     CString("All (*.avi, *.mp4)|*.avi;*.mp4||"));
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathNames().size(), 2u);
    EXPECT_TRUE(dialogs.Shown()[0].open);
    EXPECT_EQ(dialogs.Shown()[0].defaultExtension, CString("avi"));

    dialogs.QueueAnswer({CString("/tmp/clip")});
    CFileDialog save(FALSE, CString("*.mp4"), CString("REC_0001.mp4"), OFN_OVERWRITEPROMPT, CString("mp4 (*.mp4)|*.mp4||"));
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), CString("/tmp/clip.mp4"));
    EXPECT_EQ(dialogs.Shown()[1].fileName, CString("REC_0001.mp4"));

    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);   // nothing queued
    EXPECT_TRUE(cancelled.GetPathName().IsEmpty());
}

TEST_F(DialogTest, NearestMonitorOfARectangle) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const RECT inside{screen.left() + 10, screen.top() + 10, screen.left() + 50, screen.top() + 50};
    const RECT far{100000, 100000, 100010, 100010};
    EXPECT_EQ(MonitorFromRect(&inside, MONITOR_DEFAULTTONULL), QGuiApplication::primaryScreen());
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
    HMONITOR m = MonitorFromRect(&far, MONITOR_DEFAULTTONEAREST);
    ASSERT_NE(m, nullptr);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(m, &info));
    EXPECT_EQ(CRect(info.rcMonitor).Width(), screen.width());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    EXPECT_FALSE(GetMonitorInfo(nullptr, &info));
}

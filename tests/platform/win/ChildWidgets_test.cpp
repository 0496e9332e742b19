#include "WinTestFixture.h"

#include "platform/win/testing/SpyWnd.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

using corvane::wintest::CSpyWnd;

namespace {

// A widget of another kind placed inside a window (as a web view is); its first field sits
// where a window widget keeps its window, holding a value that is no window.
class ForeignWidget : public QWidget {
public:
    using QWidget::QWidget;
    void* notAWindow = reinterpret_cast<void*>(0x10);
};

}  // namespace

using ChildWidgetsTest = WinTest;

TEST_F(ChildWidgetsTest, ForeignChildWidgetsAreNeitherControlsNorDestroyedAsWindows) {
    CSpyWnd dialog, control;
    ASSERT_TRUE(dialog.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, 0));
    auto* foreign = new ForeignWidget(dialog.GetQWidget());   // owned by the window's widget
    ASSERT_TRUE(control.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(5, 5, 50, 50), &dialog, 2000));
    EXPECT_EQ(dialog.GetDlgItem(2000), &control);
    EXPECT_EQ(dialog.GetDlgItem(16), nullptr);
    QPointer<QWidget> watched(foreign);
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(control.GetSafeHwnd());   // the control went with its window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());         // and the foreign widget with the window's widget
}

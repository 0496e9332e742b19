#pragma once
// What the child-window and the layered button must both do with their hover look and tooltip
// balloon, walked the same way for each: a button's owner that answers each command with a
// modal dialog, as the viewer's main dialog answers Save with its file dialog, and the clicks
// that left the hover look and the balloon on screen for good (one of them with no move before
// it, one with the pointer moving away while the dialog holds the input); presses dragged off
// the button and back; and tooltip changes while the balloon shows.

#include "ControlFixture.h"

#include "controls/layered/TBalloon.h"
#include "platform/win/CDialog.h"
#include "platform/win/Input.h"
#include "tests/support/ModalScript.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ctltest {

using corvane::testsupport::ModalScript;

// A dialog that a click ends, as its OK button would.
class CClickDialog : public CDialog {
public:
    using CDialog::CDialog;
    int clicks = 0;

protected:
    void OnLButtonUp(UINT flags, CPoint point) override {
        ++clicks;
        CDialog::OnLButtonUp(flags, point);
        EndDialog(IDOK);
    }
};

class CDialogOwner : public CSpyWnd {
public:
    // Where the dialogs open, in screen coordinates.
    CRect dialogRect{150, 420, 350, 500};

    // The steps of the next dialog, run inside its loop.
    void QueueDialog(std::vector<ModalScript::Step> steps) { m_scripts.push_back(std::move(steps)); }
    int DialogsRun() const { return m_run; }
    int DialogClicks() const { return m_clicks; }
    CClickDialog* Dialog() { return m_dialog; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = CSpyWnd::WindowProc(message, wParam, lParam);
        if (message == WM_COMMAND && !m_scripts.empty()) {
            std::vector<ModalScript::Step> steps = std::move(m_scripts.front());
            m_scripts.pop_front();
            CClickDialog dialog(0, this);
            dialog.SetCreateStyle(WS_POPUP, 0, dialogRect);
            m_dialog = &dialog;
            corvane::testsupport::RunModal(dialog, std::move(steps), 3000);
            m_dialog = nullptr;
            m_clicks += dialog.clicks;
            ++m_run;
        }
        return result;
    }

private:
    std::deque<std::vector<ModalScript::Step>> m_scripts;
    CClickDialog* m_dialog = nullptr;
    int m_run = 0;
    int m_clicks = 0;
};

// What the walks look at and change: the button's state, tooltip and balloon.
struct HoverProbe {
    CWnd* button = nullptr;
    CTBalloon* balloon = nullptr;
    std::function<int()> state;
    std::function<void(const CString&)> setTooltip;
    CPoint over;      // screen points over the button
    CPoint overToo;
    CPoint away;      // a screen point of the owner's window away from the button

    bool BalloonShown() const { return balloon->IsWindowVisible() != FALSE; }
};

// Each dialog the clicks open holds the input with the button in its normal look and no balloon
// in view, however the dialog ends; and after it no look or balloon stays where the pointer is
// not. Moves while a dialog is up reach no window of the blocked owner, as on the desktop.
inline void WalkClicksThatOpenDialogs(SyntheticInput& input, CDialogOwner& owner, const HoverProbe& probe) {
    const auto quiet = [&] { return probe.state() == 0 && !probe.BalloonShown(); };
    const auto holdsInput = [&](std::string what) {
        return ModalScript::Step{what + ": the button normal and its balloon gone while the dialog holds the input",
                                 [&] { return owner.Dialog() && owner.Dialog()->IsWindowVisible() && quiet(); }, {}};
    };
    const auto key = [&](int qtKey) {
        return ModalScript::Step{"the dialog to take the keyboard", {}, [&input, &owner, qtKey] {
                                     EXPECT_TRUE(input.Key(owner.Dialog(), qtKey));
                                 }};
    };
    int dialogs = 0;

    // Onto the button and click at once; Enter ends the dialog with the pointer still there.
    ASSERT_TRUE(SyntheticInput::WaitShownAt(*probe.button, probe.over)) << "the button is not shown on top";
    owner.QueueDialog({holdsInput("moved and clicked"), key(Qt::Key_Return)});
    input.MoveTo(probe.away);
    input.LeftClick(probe.over);
    ProcessEvents();
    ASSERT_EQ(owner.DialogsRun(), ++dialogs);

    // Clicked again with no move before it (the pointer rested while the dialog closed).
    owner.QueueDialog({holdsInput("clicked with no move"), key(Qt::Key_Escape)});
    input.LeftDown();
    input.LeftUp();
    ProcessEvents();
    ASSERT_EQ(owner.DialogsRun(), ++dialogs);
    input.MoveTo(probe.overToo);   // a new stay over the button
    ProcessEvents();
    EXPECT_EQ(probe.state(), 1);
    input.MoveTo(probe.away);
    ProcessEvents();
    EXPECT_TRUE(quiet()) << "after the pointer left: state " << probe.state() << ", balloon " << probe.BalloonShown();

    // The pointer leaves while the dialog is up; a click on the dialog ends it, once the screen
    // shows the dialog.
    const auto dialogCentre = [&] {
        CRect rc;
        owner.Dialog()->GetWindowRect(&rc);
        return rc.CenterPoint();
    };
    owner.QueueDialog({holdsInput("left during the dialog"),
                       {"the pointer to move off the button", {}, [&] { input.MoveTo(probe.away); }},
                       {"the dialog shown on top at its centre",
                        [&] { return owner.Dialog() && SyntheticInput::ShownAt(*owner.Dialog(), dialogCentre()); },
                        [&] { input.LeftClick(dialogCentre()); }}});
    input.MoveTo(probe.overToo);
    input.LeftClick(probe.over);
    ProcessEvents();
    ASSERT_EQ(owner.DialogsRun(), ++dialogs);
    EXPECT_EQ(owner.DialogClicks(), 1) << "the dialog got the pointer";
    input.MoveTo(probe.away);
    ProcessEvents();
    EXPECT_TRUE(quiet()) << "after the dialog: state " << probe.state() << ", balloon " << probe.BalloonShown();
}

// The owner changes the tooltip while its balloon shows (a language switch, a fold button's
// Show/Hide). With the button at the monitor's right edge, a longer text stays on the monitor
// below the button; a cleared text takes the balloon away while the hover goes on.
inline void WalkTooltipChangesInView(SyntheticInput& input, const HoverProbe& probe) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    probe.setTooltip(CString(u"Zoom"));
    input.MoveTo(probe.over);
    ASSERT_TRUE(probe.BalloonShown());
    probe.setTooltip(CString(u"Show Rear Video and more"));
    ProcessEvents();
    CRect b, t;
    probe.button->GetWindowRect(&b);
    probe.balloon->GetWindowRect(&t);
    EXPECT_TRUE(probe.BalloonShown());
    EXPECT_EQ(t.right, screenWidth);
    EXPECT_EQ(t.top, b.bottom + 8);
    EXPECT_GT(t.Width(), 100);

    probe.setTooltip(CString());
    ProcessEvents();
    EXPECT_FALSE(probe.BalloonShown());
    EXPECT_EQ(probe.state(), 1);
    input.MoveTo(probe.overToo);
    EXPECT_FALSE(probe.BalloonShown());
}

// A new stay over the button shows the balloon again; hiding the button takes it away with the
// hover look.
inline void ExpectHidingEndsANewStay(SyntheticInput& input, const HoverProbe& probe) {
    input.MoveTo(probe.away);
    ProcessEvents();
    input.MoveTo(probe.over);
    ASSERT_TRUE(probe.BalloonShown());
    probe.button->ShowWindow(SW_HIDE);
    ProcessEvents();
    EXPECT_EQ(probe.state(), 0);
    EXPECT_FALSE(probe.BalloonShown());
}

// A press dragged off the button and back while held, then released. The press grab gives the
// button every move meanwhile; the leave of the drag off ends the pointer's stay, and it may
// arrive only after the pointer is back. After the release the button shows the hover look only
// while a stay goes on, so none outlives the pointer when it leaves straight after the release;
// the next move over the button begins a new stay. Released off the button: the normal look.
inline void WalkPressesDraggedOffAndBack(SyntheticInput& input, const HoverProbe& probe) {
    const struct {
        const char* what;
        bool leaveBeforeTheReturn;   // the leave of the drag off arrives before the pointer is back
        bool releasedOver;
        int afterTheRelease;
    } cases[] = {
        {"back over the button after the leave", true, true, 1},
        {"back over the button before the leave", false, true, 0},
        {"released off the button", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input.MoveTo(probe.away);
        ProcessEvents();
        input.MoveTo(probe.over);
        ASSERT_EQ(probe.state(), 1);
        input.LeftDown();
        ASSERT_EQ(probe.state(), 2);
        input.MoveTo(probe.away);
        if (c.leaveBeforeTheReturn) ProcessEvents();
        if (c.releasedOver) input.MoveTo(probe.overToo);
        ProcessEvents();
        input.LeftUp();
        ProcessEvents();
        EXPECT_EQ(probe.state(), c.afterTheRelease);
        input.MoveTo(probe.away);
        ProcessEvents();
        EXPECT_EQ(probe.state(), 0) << "after the pointer left";
        if (c.releasedOver) {
            input.MoveTo(probe.overToo);   // a new stay
            EXPECT_EQ(probe.state(), 1);
            input.MoveTo(probe.away);
            ProcessEvents();
            EXPECT_EQ(probe.state(), 0);
        }
    }
}

}  // namespace ctltest

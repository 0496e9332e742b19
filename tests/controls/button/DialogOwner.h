#pragma once
// A button's owner that answers each command with a modal dialog, as the viewer's main dialog
// answers Save with its file dialog, and the walk of the pointer that left a button's hover look
// and balloon on screen for good: clicks that open the dialog, one of them with no move before
// it, and a pointer that moves away while the dialog holds the input.

#include "ControlFixture.h"

#include "platform/win/CDialog.h"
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

// What the walk looks at: the button's state and its balloon.
struct HoverProbe {
    std::function<int()> state;
    std::function<bool()> balloonShown;
    CPoint over;      // screen points over the button
    CPoint overToo;
    CPoint away;      // a screen point of the owner's window away from the button
};

// Each dialog the clicks open holds the input with the button in its normal look and no balloon
// in view, however the dialog ends; and after it no look or balloon stays where the pointer is
// not. Moves while a dialog is up reach no window of the blocked owner, as on the desktop.
inline void WalkClicksThatOpenDialogs(SyntheticInput& input, CDialogOwner& owner, const HoverProbe& probe) {
    const auto quiet = [&] { return probe.state() == 0 && !probe.balloonShown(); };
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
    EXPECT_TRUE(quiet()) << "after the pointer left: state " << probe.state() << ", balloon " << probe.balloonShown();

    // The pointer leaves while the dialog is up; a click on the dialog ends it.
    owner.QueueDialog({holdsInput("left during the dialog"),
                       {"the pointer to move off the button", {}, [&] { input.MoveTo(probe.away); }},
                       {"a click on the dialog", {}, [&] {
                            CRect rc;
                            owner.Dialog()->GetWindowRect(&rc);
                            input.LeftClick(rc.CenterPoint());
                        }}});
    input.MoveTo(probe.overToo);
    input.LeftClick(probe.over);
    ProcessEvents();
    ASSERT_EQ(owner.DialogsRun(), ++dialogs);
    EXPECT_EQ(owner.DialogClicks(), 1) << "the dialog got the pointer";
    input.MoveTo(probe.away);
    ProcessEvents();
    EXPECT_TRUE(quiet()) << "after the dialog: state " << probe.state() << ", balloon " << probe.balloonShown();
}

}  // namespace ctltest

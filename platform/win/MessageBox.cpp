/*
 * Routes every message box through one function that runs on the UI thread. That function asks the
 * installed provider, prints a stderr line, or builds a QMessageBox from the request's button and
 * icon bits. The public entry points fill a MessageBoxRequest, and AfxMessageBox also picks the
 * owner and the caption. The answer starts at the box's safe choice, so any path that shows
 * nothing returns that choice.
 */
#include "platform/win/MessageBox.h"

#include "platform/win/OwnedDialog.h"
#include "platform/win/Registry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Read in Show and swapped by SetMessageBoxes, possibly from different threads. The atomic keeps
// that read and swap from racing.
std::atomic<IMessageBoxes*> g_provider{nullptr};

// The low four bits are the button set. MB_YESNO|MB_ICONQUESTION = 0x24 masks to 4 and gives IDNO,
// MB_OKCANCEL gives IDCANCEL, and anything else, MB_OK included, gives IDOK.
int SafeAnswer(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

int ShowQt(const MessageBoxRequest& r) {
    CWnd* owner = CWnd::FromHandle(r.owner);
    QMessageBox box(owner ? owner->GetQWidget() : nullptr);
    corvane::win::CloseWithOwner(box);   // rejected: the safe answer below
    box.setText(r.text.ToQString());
    box.setWindowTitle(r.caption.ToQString());
    // Icon bits sit in 0xF0; any other value there leaves the box without an icon.
    switch (r.type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (r.type & 0xF) {
    case MB_YESNO: {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        if (!r.yesText.IsEmpty()) yes->setText(r.yesText.ToQString());
        if (!r.noText.IsEmpty()) no->setText(r.noText.ToQString());
        box.setEscapeButton(no);
        box.exec();
        // Anything but the yes button, including a box rejected because its owner went away,
        // answers IDNO.
        return box.clickedButton() == yes ? IDYES : IDNO;
    }
    case MB_OKCANCEL: {
        QPushButton* ok = box.addButton(QMessageBox::Ok);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        // Anything but the OK button answers IDCANCEL.
        return box.clickedButton() == ok ? IDOK : IDCANCEL;
    }
    default:
        box.addButton(QMessageBox::Ok);
        box.exec();
        // A lone OK box answers IDOK however it was closed.
        return IDOK;
    }
}

int Show(const MessageBoxRequest& r) {
    // Captured by reference: RunOnUiThread blocks until the lambda has run, so the UI thread's
    // write is seen here. Without an application off the UI thread the lambda never runs, and the
    // safe answer stays.
    int answer = SafeAnswer(r.type);
    corvane::win::RunOnUiThread([&] {
        if (IMessageBoxes* p = g_provider.load()) {
            answer = p->Show(r);
        } else if (std::getenv("CORVANE_TEST") || !qApp) {
            std::fprintf(stderr, "message box (not shown): %s\n", r.text.ToUtf8().c_str());
        } else {
            answer = ShowQt(r);
        }
    });
    return answer;
}

}  // namespace

// Returns the old provider so that a test can install it again afterwards.
IMessageBoxes* SetMessageBoxes(IMessageBoxes* provider) { return g_provider.exchange(provider); }

int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) {
    MessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.type = type;
    return Show(r);
}

int MessageBoxWithButtonTexts(HWND owner, const CString& text, const CString& caption, UINT type,
                              const CString& yesText, const CString& noText) {
    MessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.type = type;
    r.yesText = yesText;
    r.noText = noText;
    return Show(r);
}

int AfxMessageBox(const CString& text, UINT type) {
    // The active and main windows are asked only on the UI thread; from any other thread the box
    // has no owner.
    CWnd* active = corvane::win::IsUiThread() ? CWnd::GetActiveWindow() : nullptr;
    if (!active && corvane::win::IsUiThread()) active = AfxGetMainWnd();
    // Without an application the caption is empty.
    const CString caption = qApp ? CString(QCoreApplication::applicationName()) : CString();
    return MessageBox(active ? active->GetSafeHwnd() : nullptr, text, caption, type);
}

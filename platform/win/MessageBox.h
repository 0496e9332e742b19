#pragma once
// Message boxes behind a replaceable provider, so that tests can see and answer them.
// The default provider shows a QMessageBox in a nested loop. When no provider is set and
// CORVANE_TEST is set in the environment, nothing is shown: the box is written to stderr
// and answered with its safe choice (OK, Cancel, No), so that a test never hangs.

#include "platform/win/CWnd.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

struct MessageBoxRequest {
    HWND owner = nullptr;
    CString text;
    CString caption;
    UINT type = MB_OK;
    CString yesText;   // custom labels of the Yes and No buttons (empty: the standard ones)
    CString noText;
};

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// Installs a provider (null: the default); returns the previous one. Not owned.
IMessageBoxes* SetMessageBoxes(IMessageBoxes* provider);

// Shown on the UI thread (other threads wait for the answer).
int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type);
// Yes/No box whose two buttons carry the given texts.
int MessageBoxWithButtonTexts(HWND owner, const CString& text, const CString& caption, UINT type,
                              const CString& yesText, const CString& noText);
// Owned by the active window (else the main window); the caption is the application's name.
int AfxMessageBox(const CString& text, UINT type = MB_OK);

#pragma once
// CDialog: a top-level window run modally in a nested event loop. Controls are made in
// code (OnInitDialog); there are no dialog templates. WM_INITDIALOG calls OnInitDialog;
// WM_COMMAND IDOK / IDCANCEL call OnOK / OnCancel; Enter and Escape that reach the dialog
// send those commands; WM_CLOSE means OnCancel.

#include "platform/win/CWnd.h"


class QEventLoop;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // Window the dialog is made as (before DoModal). Default: a borderless pop-up at
    // (0, 0) of size 0 x 0 that OnInitDialog places; WS_CAPTION gives a framed window.
    void SetCreateStyle(DWORD style, DWORD exStyle, const RECT& rect);

    // Creates the window, runs OnInitDialog, shows it (WM_WINDOWPOSCHANGING may keep it
    // hidden) and processes events until EndDialog; the window is destroyed on return.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    UINT GetTemplateId() const { return m_templateId; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd;

private:
    UINT m_templateId;
    DWORD m_createStyle = WS_POPUP;
    DWORD m_createExStyle = 0;
    CRect m_createRect;
    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
    bool m_ended = false;
};

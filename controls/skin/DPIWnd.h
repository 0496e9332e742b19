#pragma once
// CDPIWnd: a mix-in through which a window creates, moves and sizes itself in design
// numbers; the DPI scale is applied on the way to the window. Each skinned window attaches
// itself (Attach(this)); the mix-in never owns the window. Operations without an attached
// window do nothing and return FALSE.

#include "platform/win/CStatic.h"
#include "platform/win/CWnd.h"

#include <memory>

class CDPIWnd {
public:
    void Attach(CWnd* wnd) { m_pWnd = wnd; }
    CWnd* GetAttached() const { return m_pWnd; }

    // Scales rect in place. Without a window handle yet: creates the window there and returns
    // the result. With one: moves it there (repainting) and returns FALSE.
    BOOL Create(const CString& className, const CString& windowName, DWORD style, RECT& rect, CWnd* parent, UINT id);
    // The same through CStatic::Create; the attached window must be a CStatic.
    BOOL CreateStatic(const CString& text, DWORD style, RECT& rect, CWnd* parent, UINT id);
    BOOL CreateEx(DWORD exStyle, const CString& className, const CString& windowName, DWORD style, int x, int y,
                  int cx, int cy, CWnd* parent, UINT id, void* createParam = nullptr);
    void MoveWindow(int x, int y, int cx, int cy);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);

    // Scales lf.lfHeight in place and makes the font (owned by the caller).
    static std::unique_ptr<CFont> CreateFontIndirect(LOGFONT& lf);

private:
    CWnd* m_pWnd = nullptr;
};

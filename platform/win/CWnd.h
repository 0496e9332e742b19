#pragma once
// CWnd: a window backed by a QWidget.
//
// Kinds of window
// - Child window (WS_CHILD): a child widget of its parent, positioned in the parent's
//   client coordinates. GetParent returns the parent.
// - Pop-up (WS_POPUP, or no parent): a frameless top-level widget (a tool window for
//   WS_EX_TOOLWINDOW, stays on top for WS_EX_TOPMOST) positioned in screen coordinates,
//   with a translucent background so that layered windows get per-pixel alpha.
//   Owner rule: a pop-up created with a child window as parent is owned by that child's
//   top-level window, and GetParent returns the owner.
//
// Messages
// - Every message reaches the window through the virtual WindowProc. The default
//   WindowProc dispatches the common messages to the virtual On... handlers below and
//   everything else to DefWindowProc; the default handlers call Default(), i.e.
//   DefWindowProc with the message being handled. Override WindowProc to see a message
//   before the handlers ("in the window procedure"), and the handlers for the rest.
// - SendMessage on the UI thread calls WindowProc directly and returns its result; from
//   another thread it waits until the UI thread has run it. PostMessage queues the
//   message (from any thread); queued messages are delivered in posting order, pass
//   PreTranslateMessage of the target and its parents first, and are dropped when the
//   window is gone by then.
// - Input, timers, WM_PAINT and WM_ACTIVATE come from Qt events. Size and position
//   changes made through this class send WM_SIZE / WM_MOVE at once, also while hidden.
//   ShowWindow and SetWindowPos send WM_SHOWWINDOW when visibility changes.
// - Capture: the window that loses it gets WM_CAPTURECHANGED (lParam the new capture window
//   or null), whether it let go itself, another window took it, or it was hidden, minimized,
//   disabled, destroyed or blocked by a modal window. A press held by capture ends there: no
//   button-up may follow.
// - Activation: showing a top-level window activates it unless told not to (SW_SHOWNA,
//   SWP_NOACTIVATE), and SetWindowPos without SWP_NOACTIVATE activates one already shown.
//   Hiding the active window passes the activation to its nearest owner in view that takes the
//   focus.
// - WM_MOUSEACTIVATE is asked when a click reaches an inactive window, and also when the
//   pointer enters an owned pop-up, so that a pop-up answering MA_NOACTIVATE is kept from
//   taking the focus before it is clicked. A top-level window that answers MA_NOACTIVATE
//   itself takes no focus until it answers otherwise, and nothing above activates it; a child
//   window's MA_NOACTIVATE holds for its click only.
//
// Drawing
// - Each window keeps a surface (QImage, premultiplied ARGB32) of its client size.
//   Invalidate/InvalidateRect mark a region; the next paint sends WM_ERASEBKGND (when an
//   erase was asked) and WM_PAINT, whose CPaintDC draws on the surface within that
//   region. A CClientDC (or GetDC/ReleaseDC) draws on the surface directly and shows the
//   result when released. UpdateWindow paints a pending region at once.
// - A window with WS_EX_LAYERED shows the picture given to UpdateLayeredWindow, with its
//   per-pixel alpha, instead of its surface; on an X server without a compositing manager it
//   is cut to the picture's shape instead (LayeredShape.h).
//
// Threads: windows belong to the UI thread (the one that made the QApplication). Only
// PostMessage/SendMessage (and the ::PostMessage/::SendMessage handle forms) may be used
// from other threads. Destroy order: the destructor destroys the window, but by then a
// derived class's handlers are gone; a class that must see WM_DESTROY calls
// DestroyWindow in its own destructor. A window object must not be deleted while one of its
// own handlers runs.

#include "platform/sys/CString.h"
#include "platform/win/CDC.h"
#include "platform/win/WinMessages.h"

#include <QPointer>
#include <QRect>

#include <cstddef>
#include <cstdint>

#include <map>
#include <memory>
#include <vector>

class QWidget;
class CWnd;

namespace corvane::win { class WndWidget; }

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    CWnd* parent = nullptr;
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    CString name;
    CString className;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct MINMAXINFO {
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// WM_WINDOWPOSCHANGING: a handler may change flags (for example drop SWP_SHOWWINDOW).
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};

struct TRACKMOUSEEVENT {
    DWORD dwFlags = 0;          // TME_LEAVE, TME_HOVER, TME_CANCEL
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;      // milliseconds (HOVER_DEFAULT = 400)
};
// Asks for WM_MOUSELEAVE once the pointer leaves the window (at once when it is already
// outside), and/or WM_MOUSEHOVER after the pointer rested for the hover time.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);

// Class registration is not needed; this returns a name to pass to Create/CreateEx.
CString AfxRegisterWndClass(UINT classStyle, void* cursor = nullptr, HBRUSH background = nullptr, void* icon = nullptr);

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // ---- creation -------------------------------------------------------------------
    // Child: rect in the parent's client coordinates. Pop-up: rect in screen coordinates.
    // Sends WM_CREATE (a handler answering -1 fails the creation), WM_SIZE and WM_MOVE,
    // then shows the window when WS_VISIBLE is given. className is accepted and ignored.
    virtual BOOL Create(const CString& className, const CString& windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* createParam = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const CString& className, const CString& windowName, DWORD style,
                          int x, int y, int cx, int cy, CWnd* parent, UINT id, void* createParam = nullptr);
    // Sends WM_DESTROY, destroys owned pop-ups and child windows, and frees the widget.
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);   // UI thread; null when the window is gone

    // ---- messages ----------------------------------------------------------------------
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Queued messages (posted, input, timers) pass here first; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // DefWindowProc with the message currently being handled.
    LRESULT Default();

    // ---- relations ---------------------------------------------------------------------
    CWnd* GetParent() const;            // parent of a child, owner of a pop-up
    CWnd* GetTopLevelParent() const;    // the top-level window (itself for a pop-up)
    CWnd* GetDlgItem(int id) const;     // child window with that control id
    // Makes the window a child of newParent, or a top-level window when it is null (change
    // WS_CHILD / WS_POPUP with ModifyStyle as well). Visibility and the position numbers are
    // kept. Returns the previous parent.
    CWnd* SetParent(CWnd* newParent);
    int GetDlgCtrlID() const { return static_cast<int>(m_id); }
    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add);
    BOOL ModifyStyleEx(DWORD remove, DWORD add);

    // ---- state -------------------------------------------------------------------------
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);   // returns TRUE when it was disabled before
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL SetForegroundWindow();
    static CWnd* GetActiveWindow();
    // Keyboard focus to this window (it takes effect once its top-level window is active);
    // returns the window that had it.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);   // not owned
    void DragAcceptFiles(BOOL accept = TRUE);        // WM_DROPFILES for dropped local files
    CFont* GetFont() const { return m_font; }

    // ---- geometry ----------------------------------------------------------------------
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    // insertAfter: a window (placed just behind it), HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
    // HWND_NOTOPMOST. Flags: SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOACTIVATE,
    // SWP_SHOWWINDOW, SWP_HIDEWINDOW, SWP_NOREDRAW.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL SetWindowPos(std::nullptr_t, int x, int y, int cx, int cy, UINT flags) {
        return SetWindowPos(HWND_TOP, x, y, cx, cy, flags);
    }
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;    // screen coordinates
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;

    // ---- painting ----------------------------------------------------------------------
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);   // null = whole client area
    void UpdateWindow();
    CDC* GetDC();                 // released with ReleaseDC
    int ReleaseDC(CDC* dc);
    // Shows part of src as the window's picture, with per-pixel alpha; moves/resizes the
    // window when position/size are given. Needs WS_EX_LAYERED. Only ULW_ALPHA is used.
    BOOL UpdateLayeredWindow(CDC* dstDC, const POINT* dstPos, const SIZE* size, CDC* src, const POINT* srcPos,
                             COLORREF colorKey, const BLENDFUNCTION* blend, DWORD flags);

    // ---- timers and mouse ----------------------------------------------------------------
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // ---- access for the platform layer -------------------------------------------------
    // The widget behind the window (null before Create): for platform code that hosts
    // Qt content (web view, video sink). Controls do not need it.
    QWidget* GetQWidget() const;
    // The client surface (for tests and platform code).
    const QImage& GetSurfaceImage() const { return m_surface; }
    // The picture last given to UpdateLayeredWindow.
    const QImage& GetLayeredImage() const { return m_layered; }
    // When this top-level window was last shown or raised, relative to the others (0: never).
    std::uint64_t RaiseOrder() const { return m_raiseOrder; }

protected:
    // ---- handlers (defaults call Default()) ------------------------------------------------
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnClose();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnEnable(BOOL enable);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    virtual void OnMouseLeave();
    virtual void OnCaptureChanged(CWnd* newCapture);
    virtual void OnTimer(UINT_PTR id);
    // WM_COMMAND: TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    // WM_CTLCOLORSTATIC from a static control: the brush to fill its background, or null.
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    HWND m_hWnd = nullptr;

private:
    friend class corvane::win::WndWidget;
    friend class CClientDC;
    friend class CPaintDC;
    friend class CDialog;

    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL CreateWindowImpl(const CREATESTRUCT& cs);
    void ApplyGeometry(int x, int y, int cx, int cy, bool move, bool size);
    void SetVisible(bool show, bool activate);
    void PaintPending();
    void FlushSurface(const QRect& rect);
    void ResizeSurface(int cx, int cy);
    void WidgetGone();
    BOOL DestroyImpl(bool deleteWidget);
    void PaintPendingImpl(bool fromPaintEvent);
    void NotifyGeometry();
    void ApplyZOrder(HWND insertAfter);
    void Raise();
    void Activate();
    void KeepStackingRules();
    // SW_MINIMIZE, SW_SHOWMAXIMIZED and SW_RESTORE; the layer does the window manager's part
    // where none does it (WindowManager.h).
    void Minimize();
    void Maximize();
    void Restore();
    // A state change Qt reports for the top-level window: what the window manager did with it
    // in view is kept; what Qt reads of a hidden (withdrawn) window is not, nor a minimized
    // state the manager does not have. Whether the change stands.
    bool TakeStateChange();
    void PutBackKeptState();              // Qt's state as kept, before a top-level is shown
    Qt::WindowStates ShowState() const;   // minimized / maximized as the window is taken for
    // Before a top-level is hidden: a give-back by the window manager Qt has not heard of.
    void HeedGiveBackBeforeHide();
    bool ChooseTransientParent();   // true when the window manager's relation changed
    // Maps anew the visible owned pop-ups whose window changed, or all once this one is back.
    void RestackOwnedPopups(bool backInView = false);
    void ShowPendingPopups();
    QPoint ClientOrigin() const;   // the client area's top-left corner on the screen

    // Called by the widget.
    void HandleQtResize(int cx, int cy);
    void HandleQtMove();

    QPointer<corvane::win::WndWidget> m_widget;   // deleted by DestroyWindow or with its Qt parent
    HWND m_parentHwnd = nullptr;       // parent of a child, owner of a pop-up
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_id = 0;
    CString m_text;
    CFont* m_font = nullptr;
    QImage m_surface;
    QImage m_layered;
    BYTE m_layeredAlpha = 255;
    QRegion m_invalid;
    QRegion m_paintRegion;             // the region of the WM_PAINT being handled
    bool m_eraseNeeded = false;
    bool m_destroying = false;
    CSize m_lastSize{-1, -1};
    CPoint m_lastPos{-1000000, -1000000};
    std::uint64_t m_raiseOrder = 0;
    bool m_maximizedHere = false;            // maximized by the layer, not a window manager
    // Minimized / maximized as the program asked or the window manager made it while in view:
    // what the window is shown as again after a hide.
    Qt::WindowStates m_keptState;
    bool m_puttingBack = false;              // the kept state is being put back
    QRect m_normalGeometry;                  // where the layer puts such a window back
    bool m_aboutToShow = false;              // WM_SHOWWINDOW TRUE is being handled
    bool m_showPending = false;              // shown, mapped once the owner is
    bool m_remapping = false;                // unmapped for a moment, to be mapped again
    std::vector<HWND> m_pendingPopups;       // owned pop-ups shown while this was about to show
    MSG m_current;
    std::map<UINT_PTR, int> m_timers;   // our id -> Qt timer id
    std::vector<std::unique_ptr<CDC>> m_dcs;
};

// Handle forms (null or gone windows: 0 / FALSE). Safe from any thread.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hwnd);
BOOL ReleaseCapture();

// The application's main window (owner of application-wide message boxes); null when unset
// or gone.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);

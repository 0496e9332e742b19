#pragma once
// Window handles and the queue of posted messages (internal to the window layer).

#include "platform/win/WinTypes.h"

#include <functional>

class CWnd;

namespace corvane::win {

HWND RegisterWindow(CWnd* wnd);
void UnregisterWindow(HWND hwnd);
CWnd* LookupWindow(HWND hwnd);     // UI thread
bool IsUiThread();
// Queues a message for the UI thread (from any thread). FALSE when there is no application.
bool QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs fn on the UI thread and waits for it (direct call when already there).
void RunOnUiThread(const std::function<void()>& fn);
// Delivers a queued-kind message (posted, input, timer): PreTranslateMessage of the
// target and its parents first, then WindowProc.
LRESULT DeliverQueued(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace corvane::win

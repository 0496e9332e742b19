#pragma once
// The launcher's own messages, dialog results and message-box values.

#include "platform/sys/WinTypes.h"

namespace launcher {

inline constexpr UINT kWmUser = 0x0400;
inline constexpr UINT WM_LAUNCHER_CHECK_VIEWER = kWmUser + 100;
inline constexpr UINT WM_LAUNCHER_CHECK_FIRMWARE = kWmUser + 101;
inline constexpr UINT WM_LAUNCHER_CHECK_SAFETYDB = kWmUser + 102;

// Download messages, shared in meaning with the viewer's download dialog.
inline constexpr UINT WM_DOWNLOAD_DONE = kWmUser + 200;
inline constexpr UINT WM_DOWNLOAD_FAILED = kWmUser + 201;
inline constexpr UINT WM_DOWNLOAD_CANCEL = kWmUser + 202;
inline constexpr UINT WM_DOWNLOAD_SHOW = kWmUser + 203;
// Progress from the worker (wParam received, lParam total bytes), handled on the UI thread.
inline constexpr UINT WM_DOWNLOAD_PROGRESS = kWmUser + 210;

inline constexpr int DOWNLOAD_RESULT_FAILED = 7;
inline constexpr UINT ID_TIMER_INSTALL_DOTS = 1;

inline constexpr UINT IDD_LAUNCHER_DIALOG = 102;
inline constexpr UINT IDD_DOWNLOAD_DIALOG = 130;
inline constexpr int IDC_DOWNLOAD_STATUS = 1000;
inline constexpr int IDC_DOWNLOAD_NOTICE = 1001;

// Message-box kinds and answers the steps use.
enum class BoxKind { YesNoQuestion, OkExclamation };
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

}  // namespace launcher

#pragma once
// The launcher's own messages, dialog results and message-box values.

#include "common/ids/DownloadMessages.h"
#include "platform/sys/WinTypes.h"

namespace launcher {

inline constexpr UINT kWmUser = 0x0400;
inline constexpr UINT WM_LAUNCHER_CHECK_VIEWER = kWmUser + 100;
inline constexpr UINT WM_LAUNCHER_CHECK_FIRMWARE = kWmUser + 101;
inline constexpr UINT WM_LAUNCHER_CHECK_SAFETYDB = kWmUser + 102;

// Download messages, shared with the viewer's download dialog.
using ::WM_DOWNLOAD_CANCEL;
using ::WM_DOWNLOAD_DONE;
using ::WM_DOWNLOAD_FAILED;
using ::WM_DOWNLOAD_SHOW;
// Progress from the worker (wParam received, lParam total bytes), handled on the UI thread.
inline constexpr UINT WM_DOWNLOAD_PROGRESS = kWmUser + 210;

using ::DOWNLOAD_RESULT_FAILED;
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

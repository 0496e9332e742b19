#pragma once
// Open and save dialogs behind a replaceable provider (tests answer them). The default
// provider uses QFileDialog; with CORVANE_TEST set and no provider, dialogs are cancelled.
//
// A save dialog may carry a check of the chosen target. It runs when the user confirms a
// choice, before the dialog asks whether to replace an existing file: a text refuses the
// choice, the user is shown it, and the dialog stays open for another choice (or cancel).
// The check sees the path as the dialog will return it (with its folder and extension).
//
// A dialog given no initial folder starts in the folder of the last choice made in any of
// them while the program runs; before the first (or when that folder is gone), in the user's
// Videos folder when the desktop names one, else in the home folder. A name chosen without a
// folder is taken in the folder the dialog started in.

#include "platform/win/CWnd.h"

#include <functional>
#include <optional>
#include <vector>

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// One entry of a filter string "Text (*.a, *.b)|*.a;*.b|...||".
struct FileFilter {
    CString description;
    std::vector<CString> patterns;
};
std::vector<FileFilter> ParseFileFilter(const CString& filter);
// The same filter in Qt's form ("Text (*.a, *.b) (*.a *.b);;...").
CString ToQtFileFilter(const std::vector<FileFilter>& filters);

struct FileDialogRequest {
    bool open = true;
    HWND owner = nullptr;
    std::vector<FileFilter> filters;
    CString defaultExtension;   // without "*." and ".": "mp4"
    CString fileName;           // initial name (save) or selection
    CString folder;             // initial folder (CFileDialog fills it in when none is given)
    DWORD flags = 0;
    // Save dialogs: the chosen path -> empty to take it, or the text that refuses it.
    std::function<CString(const CString& path)> checkTarget;
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The chosen paths (one unless OFN_ALLOWMULTISELECT), or nothing when cancelled.
    virtual std::optional<std::vector<CString>> Show(const FileDialogRequest& request) = 0;
};

IFileDialogs* SetFileDialogs(IFileDialogs* provider);   // null: the default; returns the previous

// The folder a dialog without an initial folder starts in (see above).
CString FileDialogStartFolder();
// Forgets the last choice's folder, as at the program's start (for tests).
void ForgetFileDialogFolder();

class CFileDialog {
public:
    // defaultExt may be written "*.avi" or "*.avi,*.mp4" (the first one is used).
    CFileDialog(BOOL openDialog, const CString& defaultExt = CString(), const CString& fileName = CString(),
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const CString& filter = CString(),
                CWnd* parent = nullptr);
    void SetInitialFolder(const CString& folder) { m_request.folder = folder; }
    // Save dialogs: see checkTarget above.
    void SetTargetCheck(std::function<CString(const CString& path)> check) { m_request.checkTarget = std::move(check); }
    INT_PTR DoModal();   // IDOK or IDCANCEL
    CString GetPathName() const { return m_paths.empty() ? CString() : m_paths.front(); }
    const std::vector<CString>& GetPathNames() const { return m_paths; }

private:
    FileDialogRequest m_request;
    std::vector<CString> m_paths;
};

#include "platform/win/FileDialog.h"

#include "platform/win/OwnedDialog.h"
#include "platform/win/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<IFileDialogs*> g_provider{nullptr};

std::mutex g_folderLock;
CString g_lastFolder;   // of the last choice in any dialog; guarded by g_folderLock

// A chosen name as the dialog returns it: in the dialog's folder when it names none, and a
// saved name without an extension with the default one.
struct ChosenPath {
    bool open;
    CString folder;
    CString defaultExtension;

    CString operator()(const CString& chosen) const {
        QString path = QDir(folder.ToQString()).filePath(chosen.ToQString());
        if (!open && !defaultExtension.IsEmpty() && !QFileInfo(path).fileName().contains(u'.'))
            path += u'.' + defaultExtension.ToQString();
        return CString(path);
    }
};

CString ExtensionOf(const CString& defaultExt) {
    CString first = defaultExt;
    const int comma = first.Find(u',');
    if (comma >= 0) first = first.Left(comma);
    first.Trim();
    while (!first.IsEmpty() && (first[0] == u'*' || first[0] == u'.')) first = first.Mid(1);
    return first;
}

// The same patterns, whatever their order, letter case or separators.
QStringList PatternSet(const QStringList& patterns) {
    QStringList set;
    for (const QString& p : patterns) set << p.trimmed().toLower();
    set.removeAll(QString());
    set.sort();
    set.removeDuplicates();
    return set;
}

// Qt's dialog, with the target check before its own question about replacing a file.
class CheckedFileDialog : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, std::function<CString(const CString&)> check)
        : QFileDialog(parent), m_check(std::move(check)) {
        // A native dialog would ask about replacing before the check could run.
        if (m_check) setOption(QFileDialog::DontUseNativeDialog);
    }

    void accept() override {
        if (m_check && acceptMode() == QFileDialog::AcceptSave) {
            const QStringList files = selectedFiles();
            if (!files.isEmpty() && !QFileInfo(files.first()).isDir()) {
                const CString refusal = m_check(CString(files.first()));
                if (!refusal.IsEmpty()) {
                    QMessageBox::warning(this, windowTitle(), refusal.ToQString());
                    return;   // stays open for another choice
                }
            }
        }
        QFileDialog::accept();
    }

private:
    std::function<CString(const CString&)> m_check;
};

std::optional<std::vector<CString>> ShowQt(const FileDialogRequest& r) {
    CWnd* owner = CWnd::FromHandle(r.owner);
    CheckedFileDialog dialog(owner ? owner->GetQWidget() : nullptr, r.open ? nullptr : r.checkTarget);
    corvane::win::CloseWithOwner(dialog);
    dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(r.open ? ((r.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                              : QFileDialog::AnyFile);
    if (!r.filters.empty()) dialog.setNameFilter(ToQtFileFilter(r.filters).ToQString());
    if (!r.defaultExtension.IsEmpty()) dialog.setDefaultSuffix(r.defaultExtension.ToQString());
    if (!r.folder.IsEmpty()) dialog.setDirectory(r.folder.ToQString());
    if (!r.fileName.IsEmpty()) dialog.selectFile(r.fileName.ToQString());
    if (!r.open && (r.flags & OFN_OVERWRITEPROMPT) == 0) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<CString> paths;
    for (const QString& f : dialog.selectedFiles()) paths.emplace_back(f);
    if (paths.empty()) return std::nullopt;
    return paths;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(const CString& filter) {
    std::vector<FileFilter> out;
    const QStringList parts = filter.ToQString().split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;   // the closing "||"
        FileFilter f;
        f.description = CString(parts[i]);
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) f.patterns.emplace_back(p.trimmed());
        out.push_back(std::move(f));
    }
    return out;
}

CString ToQtFileFilter(const std::vector<FileFilter>& filters) {
    QStringList entries;
    for (const FileFilter& f : filters) {
        QStringList patterns;
        for (const CString& p : f.patterns) patterns << p.ToQString();
        const QString list = QStringLiteral("(") + patterns.join(u' ') + u')';
        // Qt reads the patterns from the last parentheses of an entry, separated by blanks, and
        // shows the entry as it is. A description that already ends with its patterns
        // ("MP4 (*.mp4)", "All (*.avi, *.mp4)") gets them in Qt's form in their place, so that
        // they show once; any other description gets them added.
        const QString description = f.description.ToQString().trimmed();
        const qsizetype open = description.lastIndexOf(u'(');
        if (open >= 0 && description.endsWith(u')') && !patterns.isEmpty()) {
            static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
            const QString named = description.mid(open + 1, description.size() - open - 2);
            if (PatternSet(named.split(separators)) == PatternSet(patterns)) {
                entries << description.left(open) + list;
                continue;
            }
        }
        entries << f.description.ToQString() + u' ' + list;
    }
    return CString(entries.join(QStringLiteral(";;")));
}

IFileDialogs* SetFileDialogs(IFileDialogs* provider) { return g_provider.exchange(provider); }

CString FileDialogStartFolder() {
    {
        std::lock_guard lock(g_folderLock);
        if (!g_lastFolder.IsEmpty() && QFileInfo(g_lastFolder.ToQString()).isDir()) return g_lastFolder;
    }
    // The desktop's Videos folder; one that is the home folder itself is none.
    const QString home = QDir::homePath();
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QFileInfo info(videos);
    if (!videos.isEmpty() && info.isDir() && info.canonicalFilePath() != QFileInfo(home).canonicalFilePath())
        return CString(videos);
    return CString(home);
}

void ForgetFileDialogFolder() {
    std::lock_guard lock(g_folderLock);
    g_lastFolder.Empty();
}

CFileDialog::CFileDialog(BOOL openDialog, const CString& defaultExt, const CString& fileName, DWORD flags,
                         const CString& filter, CWnd* parent) {
    m_request.open = openDialog != FALSE;
    m_request.owner = parent ? parent->GetSafeHwnd() : nullptr;
    m_request.filters = ParseFileFilter(filter);
    m_request.defaultExtension = ExtensionOf(defaultExt);
    m_request.fileName = fileName;
    m_request.flags = flags;
}

INT_PTR CFileDialog::DoModal() {
    FileDialogRequest request = m_request;
    if (request.folder.IsEmpty()) request.folder = FileDialogStartFolder();
    const ChosenPath chosen{request.open, request.folder, request.defaultExtension};
    if (m_request.checkTarget)
        request.checkTarget = [chosen, check = m_request.checkTarget](const CString& path) { return check(chosen(path)); };
    std::optional<std::vector<CString>> result;
    corvane::win::RunOnUiThread([&] {
        if (IFileDialogs* p = g_provider.load()) result = p->Show(request);
        else if (!std::getenv("CORVANE_TEST") && qApp) result = ShowQt(request);
    });
    m_paths.clear();
    if (!result || result->empty()) return IDCANCEL;
    for (const CString& path : *result) m_paths.push_back(chosen(path));
    std::lock_guard lock(g_folderLock);
    g_lastFolder = CString(QDir::cleanPath(QFileInfo(m_paths.front().ToQString()).absolutePath()));
    return IDOK;
}

/*
 * Opens Qt resource files as image libraries and keeps the process-wide handle g_hImageDll. Open
 * registers the file under a fresh mapping root. It then reads strings.ini into a map of every
 * section's keys and a map of numeric string ids, and indexes the pictures under png by lower-case
 * file name. After Open, lookups only read those maps. LoadImageLibrary opens a library under a
 * lock, points g_hImageDll at it and keeps it in a list that lives until exit, so handles given
 * out stay valid.
 */
#include "common/brand/ImageLibrary.h"

#include "common/ini/IniFile.h"
#include "platform/sys/Paths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <atomic>
#include <mutex>
#include <vector>

HIMAGELIB g_hImageDll = nullptr;

namespace corvane {

namespace {

// Each opened library gets a mapping of its own, so several can be open at once.
QString NextMapRoot() {
    // Atomic, so opens on different threads still get distinct roots; the first is
    // "/corvane-image-1".
    static std::atomic<int> counter{0};
    return QStringLiteral("/corvane-image-%1").arg(++counter);
}

}  // namespace

std::unique_ptr<ImageLibrary> ImageLibrary::Open(const std::filesystem::path& rccFile) {
    std::error_code ec;
    // A missing file and a failed check (reported in ec, not thrown) both give nullptr.
    if (!std::filesystem::is_regular_file(rccFile, ec)) return nullptr;
    std::unique_ptr<ImageLibrary> lib(new ImageLibrary());
    lib->m_file = rccFile;
    lib->m_mapRoot = NextMapRoot();
    // Qt refuses files it cannot register, such as ones that are not resource files, and Open then
    // gives nullptr.
    if (!QResource::registerResource(QString::fromStdString(rccFile.string()), lib->m_mapRoot)) return nullptr;
    // Example: the first library's content sits under ":/corvane-image-1/VmImage".
    lib->m_root = QStringLiteral(":") + lib->m_mapRoot + QStringLiteral("/VmImage");

    QFile strings(lib->m_root + QStringLiteral("/strings.ini"));
    // A missing or unparsable strings.ini leaves the string and settings maps empty, and the
    // library still opens.
    if (strings.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = strings.readAll();
        CIniFile ini;
        if (ini.LoadBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
            ini.ForEachSection([&](const CIniSection& section) {
                const QString sectionName = section.Name().ToQString().toLower();
                for (const auto& [key, value] : section.Keys()) {
                    // Every section is stored here with its name and key in lower case, [strings]
                    // included; a repeated pair keeps the last value visited.
                    lib->m_settings[{sectionName, key.ToQString().toLower()}] = value;
                    if (sectionName != QStringLiteral("strings")) continue;
                    bool ok = false;
                    // Only [strings] keys that read as decimal after trimming become ids: " 100003
                    // " gives 100003, while a key such as "title" is skipped here.
                    const uint id = key.ToQString().trimmed().toUInt(&ok, 10);
                    if (ok) lib->m_strings[id] = value;
                }
            });
        }
    }

    QDirIterator it(lib->m_root + QStringLiteral("/png"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // emplace keeps the first path found when pictures in different subfolders share a
        // lower-case name.
        lib->m_pictures.emplace(QFileInfo(path).fileName().toLower(), path);
    }
    return lib;
}

ImageLibrary::~ImageLibrary() {
    // Releases the mapping Open registered, so the resource paths under m_root stop resolving.
    if (!m_mapRoot.isEmpty()) QResource::unregisterResource(QString::fromStdString(m_file.string()), m_mapRoot);
}

std::optional<CString> ImageLibrary::String(UINT id) const {
    const auto it = m_strings.find(id);
    if (it == m_strings.end()) return std::nullopt;
    return it->second;
}

std::optional<CString> ImageLibrary::Setting(const CString& section, const CString& key) const {
    // Both parts are lower-cased, matching how Open stored them, so lookups ignore letter case.
    const auto it = m_settings.find({section.ToQString().toLower(), key.ToQString().toLower()});
    if (it == m_settings.end()) return std::nullopt;
    return it->second;
}

QString ImageLibrary::PicturePath(const CString& fileName) const {
    const auto it = m_pictures.find(fileName.ToQString().toLower());
    return it == m_pictures.end() ? QString() : it->second;
}

std::optional<QByteArray> ImageLibrary::LoadPicture(const CString& fileName) const {
    const QString path = PicturePath(fileName);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace corvane

namespace {

std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

// Libraries opened by LoadImageLibrary stay open until the process ends.
std::vector<std::unique_ptr<corvane::ImageLibrary>>& OpenLibraries() {
    static std::vector<std::unique_ptr<corvane::ImageLibrary>> libraries;
    return libraries;
}

}  // namespace

BOOL LoadImageLibrary(const std::filesystem::path& rccFile) {
    // Serializes opens and the write to g_hImageDll.
    std::lock_guard<std::mutex> guard(LibraryLock());
    std::unique_ptr<corvane::ImageLibrary> lib = corvane::ImageLibrary::Open(rccFile);
    if (!lib) return FALSE;
    // Each success repoints g_hImageDll at the newest library; earlier ones stay open in the list.
    g_hImageDll = lib.get();
    OpenLibraries().push_back(std::move(lib));
    return TRUE;
}

BOOL LoadImageLibrary() {
    {
        std::lock_guard<std::mutex> guard(LibraryLock());
        // Once any library is loaded, even from another path, this returns TRUE without opening
        // again.
        if (g_hImageDll) return TRUE;
    }
    return LoadImageLibrary(corvane::ProgramFolder() / kImageLibraryFileName);
}

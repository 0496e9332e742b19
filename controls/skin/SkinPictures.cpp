/*
 * Keeps the picture folder behind a mutex and reads a named picture from that folder or, while the
 * folder is empty, from the image library. An empty name, or one holding a slash or backslash,
 * gives no bytes.
 */
#include "controls/skin/SkinPictures.h"

#include "common/brand/ImageLibrary.h"
#include "platform/sys/Paths.h"

#include <QFile>

#include <mutex>

namespace corvane {
namespace {
std::mutex g_lock;
std::filesystem::path g_folder;
}  // namespace

void SetSkinPictureFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_lock);
    g_folder = folder;
}

std::optional<QByteArray> LoadSkinPictureBytes(const CString& name) {
    if (name.IsEmpty() || name.Find(u'/') >= 0 || name.Find(u'\\') >= 0) return std::nullopt;
    std::filesystem::path folder;
    {
        std::lock_guard lock(g_lock);
        // Copied under the lock, so the file read runs without holding it.
        folder = g_folder;
    }
    if (folder.empty()) {
        if (!g_hImageDll) return std::nullopt;
        return g_hImageDll->LoadPicture(name);
    }
    QFile file(QString::fromStdString((folder / ToPath(name)).string()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace corvane

#pragma once
// The image library: "VmImage.rcc" in the program folder, a Qt binary resource file that
// carries the brand strings, the service settings and every skin picture, so that one build
// of the programs can be branded by exchanging that file. Inside it, under ":/VmImage/":
//   strings.ini   [strings]  brand strings by numeric id (100000-100007)
//                 [services] service addresses and the signature key (see ServiceSettings.h)
//   png/<name>    skin pictures by file name (letter case ignored)
// An opened library is immutable, so it may be read from any thread.

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace corvane {

class ImageLibrary {
public:
    // Registers the resource file and reads its strings; nullptr when the file is missing or
    // is not a resource file.
    static std::unique_ptr<ImageLibrary> Open(const std::filesystem::path& rccFile);
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // The string of an id; nothing when the library has no such id.
    std::optional<CString> String(UINT id) const;
    // A value of a settings section of strings.ini; nothing when missing.
    std::optional<CString> Setting(const CString& section, const CString& key) const;

    // Resource path (":/...") of a picture, found by file name in any letter case; empty when
    // the library has no such picture. QImage and QFile open it.
    QString PicturePath(const CString& fileName) const;
    std::optional<QByteArray> LoadPicture(const CString& fileName) const;

    // Root of the library's content (":/<mapping>/VmImage").
    const QString& Root() const { return m_root; }

private:
    ImageLibrary() = default;

    std::filesystem::path m_file;
    QString m_mapRoot;
    QString m_root;
    std::unordered_map<UINT, CString> m_strings;
    std::map<std::pair<QString, QString>, CString> m_settings;  // (section, key) in lower case
    std::map<QString, QString> m_pictures;                    // lower-case name -> resource path
};

}  // namespace corvane

// The handle through which the programs reach their image library; null until loaded.
using HIMAGELIB = const corvane::ImageLibrary*;
extern HIMAGELIB g_hImageDll;

// Opens "VmImage.rcc" in the program folder once (later calls give the same library) and
// sets g_hImageDll. FALSE when the file is missing or unusable: the programs then end silently.
BOOL LoadImageLibrary();
// The same for a given file (tests, tools).
BOOL LoadImageLibrary(const std::filesystem::path& rccFile);
// The name of the image library file in the program folder.
inline constexpr const char* kImageLibraryFileName = "VmImage.rcc";

/*
 * Holds the camera snapshot the dialogs read and decodes fields from its fixed-size description
 * bytes. ReadCameraInfo uses the installed reader when there is one; otherwise it builds the
 * snapshot from the viewer's global card state. The reader slot is shared between threads and
 * guarded by g_readerMutex.
 */
#include "viewer/dialogs/CameraInfo.h"

#include "viewer/card/CardState.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

std::mutex g_readerMutex;
CameraInfoReader g_reader;

// The viewer's card state (UI thread).
CameraInfo DefaultCameraInfo() {
    CameraInfo info;
    if (g_pBlackBoxData) {
        // Ties the card state's buffer to the description size, so the array copy below cannot
        // change length unnoticed.
        static_assert(BlackBoxData::kSize == kCameraDescriptionSize);
        info.hasDescription = true;
        info.description = g_pBlackBoxData->bytes;
    }
    info.cardRoot = g_strCardRoot;
    info.cardSizeGB = g_fCardSizeGB;
    return info;
}

}  // namespace

CString CameraInfo::Text(std::size_t offset, std::size_t width) const {
    if (!hasDescription || offset >= description.size()) return {};
    // Width is cut to the bytes that remain, so a field reaching past the end yields only what
    // fits.
    width = std::min(width, description.size() - offset);
    const auto* begin = reinterpret_cast<const char*>(description.data() + offset);
    const auto* end = std::find(begin, begin + width, '\0');
    return AnsiToWide(begin, static_cast<std::size_t>(end - begin));
}

CString CameraInfo::ModelName() const { return Text(8, 16); }
CString CameraInfo::FirmwareVersion() const { return Text(40, 10); }
CString CameraInfo::SettingToolPath() const { return Text(228, 128); }
CString CameraInfo::MicomVersion() const { return Text(356, 104); }

std::array<std::uint8_t, 4> CameraInfo::SafetyDbVersion() const {
    if (!hasDescription) return {};
    return {description[224], description[225], description[226], description[227]};
}

std::int32_t CameraInfo::RegionCode() const {
    if (!hasDescription) return 0;
    // Little-endian: bytes {1, 1, 0, 0} give 257, and a top byte of 0x80 or more gives a negative
    // code.
    const std::uint32_t v = std::uint32_t{description[460]} | std::uint32_t{description[461]} << 8 |
                            std::uint32_t{description[462]} << 16 | std::uint32_t{description[463]} << 24;
    return static_cast<std::int32_t>(v);
}

CameraInfoReader SetCameraInfoReader(CameraInfoReader reader) {
    std::lock_guard lock(g_readerMutex);
    return std::exchange(g_reader, std::move(reader));
}

CameraInfo ReadCameraInfo() {
    CameraInfoReader reader;
    {
        std::lock_guard lock(g_readerMutex);
        // The reader is copied here and called after the lock is released, so a reader may itself
        // call SetCameraInfoReader without deadlock.
        reader = g_reader;
    }
    return reader ? reader() : DefaultCameraInfo();
}

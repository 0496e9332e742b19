/*
 * Keeps the program-wide card state, fills it from the first root that holds a card file, and
 * tells the launcher through a replaceable notifier. FindVovidivCard drives the probe through
 * ReadCardDescription, CardSizeGB and RootText; DecideCardChange interprets the probe's result
 * afterwards.
 */
#include "viewer/card/CardState.h"

#include "platform/sys/CardRoots.h"
#include "platform/sys/Paths.h"

#include <sys/statvfs.h>

#include <utility>

namespace fs = std::filesystem;

std::unique_ptr<BlackBoxData> g_pBlackBoxData;
CString g_strCardRoot;
float g_fCardSizeGB = 0.0f;
BOOL g_bCardFound = FALSE;

namespace corvane::card {

namespace {

LauncherNotifier& Notifier() {
    // A function-local static, so the default exists before first use and SetLauncherNotifier can
    // swap it in place.
    static LauncherNotifier notifier = [](const LauncherDeviceInfo& info) { return SendDeviceInfoToLauncher(info); };
    return notifier;
}

}  // namespace

LauncherNotifier SetLauncherNotifier(LauncherNotifier notifier) {
    // An empty function restores the default rather than leaving nothing to call.
    if (!notifier) notifier = [](const LauncherDeviceInfo& info) { return SendDeviceInfoToLauncher(info); };
    return std::exchange(Notifier(), std::move(notifier));
}

LauncherDeviceInfo MakeDeviceInfo(const BlackBoxData& data, const CString& root) {
    LauncherDeviceInfo info;
    info.firmwareVersion = data.FirmwareBytes();
    info.modelName = data.ModelBytes();
    info.cardRoot = root.ToUtf8();
    info.regionCode = data.RegionCode();
    return info;
}

float CardSizeGB(std::uint64_t totalBytes, float previous) {
    const std::uint64_t mb = totalBytes >> 20;
    // A card reporting 31,914,983,424 bytes gives 30436 MB, so 29.72 GB. A 512 MB card, or a
    // failed statvfs returning 0, keeps previous.
    return mb > 1000 ? static_cast<float>(mb) / 1024.0f : previous;
}

std::uint64_t FileSystemTotalBytes(const fs::path& root) {
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.f_blocks) * static_cast<std::uint64_t>(st.f_frsize);
}

CString RootText(const fs::path& root) {
    CString text = FromPath(root);
    if (!text.IsEmpty() && text[text.GetLength() - 1] != u'/') text += u'/';
    return text;
}

BOOL FindVovidivCard(const std::vector<fs::path>& roots) {
    // Cleared first, so a miss leaves FALSE while the description, root and size stay as they
    // were.
    g_bCardFound = FALSE;
    for (const fs::path& root : roots) {
        CardDescriptionRead read = ReadCardDescription(root);
        if (read.kind == CardFileKind::None) continue;
        g_pBlackBoxData = std::move(read.data);
        g_strCardRoot = RootText(root);
        g_fCardSizeGB = CardSizeGB(FileSystemTotalBytes(root), g_fCardSizeGB);
        g_bCardFound = TRUE;
        // Only cameras with setup.cfg are known to the launcher's update rules.
        if (read.kind == CardFileKind::SetupCfg) Notifier()(MakeDeviceInfo(*g_pBlackBoxData, g_strCardRoot));
        return TRUE;
    }
    return FALSE;
}

BOOL FindVovidivCard() { return FindVovidivCard(ListCardRoots()); }

void NotifyLauncherNoCard() { Notifier()(LauncherDeviceInfo{}); }

void ClearCardState() {
    g_pBlackBoxData.reset();
    g_strCardRoot.Empty();
    g_fCardSizeGB = 0.0f;
    g_bCardFound = FALSE;
}

CardChange DecideCardChange(bool shellNotification, bool knownBefore, bool found) {
    // A found card counts as inserted only on the media notification or when no root was known; a
    // loss counts only on a device-change message with a known root.
    if (found) return (shellNotification || !knownBefore) ? CardChange::Inserted : CardChange::None;
    return (!shellNotification && knownBefore) ? CardChange::Removed : CardChange::None;
}

}  // namespace corvane::card

#pragma once
// The viewer's memory-card state and the card probe. The state is program-wide and belongs to
// the UI thread: the probe, insertion and removal all run there.

#include "platform/sys/CString.h"
#include "platform/sys/DeviceInfoMessage.h"
#include "platform/sys/WinTypes.h"
#include "viewer/card/BlackBoxData.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

// The description of the card last found; null without one.
extern std::unique_ptr<BlackBoxData> g_pBlackBoxData;
// Root of the card last found, ending in "/"; empty without one.
extern CString g_strCardRoot;
// Size of the card in GB; 0 until a card of more than 1000 MB was seen.
extern float g_fCardSizeGB;
// Whether the last probe found a card.
extern BOOL g_bCardFound;

namespace corvane::card {

// How the description reaches a running launcher. The default is SendDeviceInfoToLauncher;
// tests replace it. Returns the previous one.
using LauncherNotifier = std::function<bool(const LauncherDeviceInfo&)>;
LauncherNotifier SetLauncherNotifier(LauncherNotifier notifier);

// The payload for a description at root (region code from the record).
LauncherDeviceInfo MakeDeviceInfo(const BlackBoxData& data, const CString& root);

// The card size rule: MB = totalBytes >> 20; above 1000 MB the size is MB / 1024, otherwise
// the previous value stays.
float CardSizeGB(std::uint64_t totalBytes, float previous);
// Total bytes of the file system at root; 0 when it cannot be asked.
std::uint64_t FileSystemTotalBytes(const std::filesystem::path& root);

// Root as the viewer keeps it: the folder's text ending in "/".
CString RootText(const std::filesystem::path& root);

// Probes roots in order for a card file. On a hit: replaces the description, sets the root,
// size and found flag, and (for a setup.cfg card only) tells a running launcher. No hit:
// g_bCardFound becomes FALSE and everything else stays. Returns g_bCardFound.
BOOL FindVovidivCard(const std::vector<std::filesystem::path>& roots);
// The same over corvane::ListCardRoots().
BOOL FindVovidivCard();

// Sends the no-card payload to a running launcher.
void NotifyLauncherNoCard();

// Forgets the card: no description, no root, size 0, not found.
void ClearCardState();

// What a device change means once the card has been probed again.
enum class CardChange { None, Inserted, Removed };
// shellNotification: the media-changed notification (else a device-change message);
// knownBefore: a card root was set before the probe; found: the probe's result.
CardChange DecideCardChange(bool shellNotification, bool knownBefore, bool found);

}  // namespace corvane::card

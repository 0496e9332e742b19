#pragma once
// Settings of the map view, read from section "map" of corvane.ini:
//   tile_url               tile address template with {z}, {x} and {y} (optionally {s});
//                          http or https only. Default: the OpenStreetMap tile server.
//   runtime_download_host  scheme and host of the browser runtime's download page.

#include "platform/sys/CString.h"
#include "platform/win/WinTypes.h"

namespace corvane::map {

inline constexpr const char* kDefaultTileUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* kDefaultRuntimeDownloadHost = "https://developer.microsoft.com";

// An http(s) template naming {z}, {x} and {y}, without quotes, spaces or control characters.
BOOL IsUsableTileTemplate(const CString& text);
// The configured template, or the default when none is set or it is not usable.
CString TileUrlTemplate();
// The script each map document runs first: window.CORVANE_TILE_URL as a JSON string (the
// template is data, never script).
CString TileUrlStartScript(const CString& tileTemplate);

// The runtime download page: the configured host (or the default) with the path
// "/microsoft-edge/webview2" and the fragment "download-section".
CString RuntimeDownloadPage();

}  // namespace corvane::map

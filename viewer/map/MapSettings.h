#pragma once
// Settings of the map view, read from section "map" of corvane.ini:
//   tile_url               tile address template with {z}, {x} and {y} (optionally {s});
//                          http or https only. Default: the OpenStreetMap tile server.

#include "platform/sys/CString.h"
#include "platform/win/WinTypes.h"

namespace corvane::map {

inline constexpr const char* kDefaultTileUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// An http(s) template naming {z}, {x} and {y}, without quotes, spaces or control characters.
BOOL IsUsableTileTemplate(const CString& text);
// The configured template, or the default when none is set or it is not usable.
CString TileUrlTemplate();
// The script each map document runs first: window.CORVANE_TILE_URL as a JSON string (the
// template is data, never script).
CString TileUrlStartScript(const CString& tileTemplate);

}  // namespace corvane::map

#pragma once
// Result codes of the media layer. They keep the values the playback code and its
// traces have always used, so a code in a log line means the same thing everywhere.

#include "platform/sys/ResultCodes.h"

namespace corvane::media {

// S_OK, E_FAIL, Succeeded, ... and HRESULT itself.
using namespace corvane::result;

inline constexpr HRESULT E_NOINTERFACE = MakeCode(0x80004002u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeCode(0x8007000Eu);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeCode(0x80040154u);   // a needed plug-in is missing
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeCode(0x80040207u);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MakeCode(0x80040209u);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeCode(0x80040204u);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeCode(0x8004025Fu);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeCode(0x80040217u);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeCode(0x8004022Au);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeCode(0x80040227u);
inline constexpr HRESULT VFW_E_NOT_FOUND = MakeCode(0x80040216u);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = MakeCode(0x80040218u);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = MakeCode(0x80040265u);

}  // namespace corvane::media

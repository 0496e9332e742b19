#pragma once
// Result codes of the web layer, with the values the map code has always traced.

#include <cstdint>

namespace corvane::web {

using HRESULT = std::int32_t;

constexpr HRESULT MakeCode(std::uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeCode(0x80004001u);
inline constexpr HRESULT E_POINTER = MakeCode(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeCode(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeCode(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeCode(0x8000FFFFu);
inline constexpr HRESULT E_INVALIDARG = MakeCode(0x80070057u);
inline constexpr HRESULT E_WRONG_THREAD = MakeCode(0x8001010Eu);        // RPC_E_WRONG_THREAD
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): the browser runtime is not installed.
inline constexpr HRESULT E_RUNTIME_NOT_FOUND = MakeCode(0x80070002u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

}  // namespace corvane::web

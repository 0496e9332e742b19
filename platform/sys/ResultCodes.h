#pragma once
// The result codes the media and the web layers share: 32-bit, negative on failure, with the
// values their traces have always shown. Each layer adds its own codes beside these.

#include <cstdint>

namespace corvane::result {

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

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

}  // namespace corvane::result

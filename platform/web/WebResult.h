#pragma once
// Result codes of the web layer, with the values the map code has always traced.

#include "platform/sys/ResultCodes.h"

namespace corvane::web {

// S_OK, E_FAIL, Succeeded, ... and HRESULT itself.
using namespace corvane::result;

inline constexpr HRESULT E_WRONG_THREAD = MakeCode(0x8001010Eu);        // RPC_E_WRONG_THREAD
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): the browser runtime is not installed.
inline constexpr HRESULT E_RUNTIME_NOT_FOUND = MakeCode(0x80070002u);
// The display offers no usable OpenGL, which the browser's window needs (ERROR_NOT_SUPPORTED).
inline constexpr HRESULT E_NO_OPENGL = MakeCode(0x80070032u);

}  // namespace corvane::web

#pragma once
// Sanitizer builds (CORVANE_SANITIZE) run the programs several times slower, and CTest gives each
// of their tests three times as long (cmake/Corvane.cmake): the waits in the tests stretch by the
// same factor, so that a slow step still ends in time and a stuck one still fails inside CTest's
// time-out, naming what it waited for. The helpers that turn a wait's milliseconds into a
// deadline stretch it; their callers give the figures of the plain build.

namespace corvane::testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kWaitScale = 3;
#else
inline constexpr int kWaitScale = 1;
#endif

constexpr int ScaledWaitMs(int ms) { return ms * kWaitScale; }

}  // namespace corvane::testsupport

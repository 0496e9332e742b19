#pragma once
// libcurl's process-wide initialisation, done once before the first handle is made.

namespace corvane::net {

// Thread-safe; returns false when libcurl could not be initialised.
bool EnsureCurlGlobal();

}  // namespace corvane::net

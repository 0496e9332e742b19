#pragma once
// The user-interface font of the current language: face and character set come from the
// language's "font" section, so every skinned control writes in the same font.

#include "platform/win/Gdi.h"

#include <memory>

namespace corvane::controls {

// Face, character set, normal weight and the height in design pixels (not yet scaled).
LOGFONT LanguageLogFont(int designHeight);

// That font drawn antialiased, variable pitch, modern family, with the clip precision; the
// height is DPI-scaled on the way.
std::unique_ptr<CFont> CreateLanguageFont(int designHeight, BYTE clipPrecision = CLIP_DEFAULT_PRECIS);

}  // namespace corvane::controls

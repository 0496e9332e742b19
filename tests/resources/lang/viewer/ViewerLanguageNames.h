#pragma once
// The viewer's fourteen compiled-in languages, by resource name.

namespace langtest {

inline constexpr const char* kViewerLanguages[] = {"ARABIC",  "CHINESESIMPLIFIED", "CHINESETRADITIONAL", "CZECH",
                                                   "ENGLISH", "FRENCH",            "GERMAN",             "HEBREW",
                                                   "ITALIAN", "JAPANESE",          "KOREAN",             "PORTUGUESE",
                                                   "RUSSIAN", "SPANISH"};

}  // namespace langtest

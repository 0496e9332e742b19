/*
 * Builds the LOGFONT and font that the skinned controls write in, from the current language's font
 * settings.
 */
#include "controls/common/LanguageFont.h"

#include "common/config/Config.h"
#include "controls/skin/DPIWnd.h"

namespace corvane::controls {

LOGFONT LanguageLogFont(int designHeight) {
    LOGFONT lf;
    lf.lfHeight = designHeight;
    lf.lfWeight = FW_NORMAL;
    // The character set is read under DEFAULT_UI_CHARSET and narrowed to a byte.
    lf.lfCharSet = static_cast<BYTE>(GetFontValue(CString(u"DEFAULT_UI_CHARSET")));
    lf.lfFaceName = GetFontFaceName();
    return lf;
}

std::unique_ptr<CFont> CreateLanguageFont(int designHeight, BYTE clipPrecision) {
    LOGFONT lf = LanguageLogFont(designHeight);
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_MODERN;
    // CDPIWnd::CreateFontIndirect makes the font from the filled LOGFONT.
    return CDPIWnd::CreateFontIndirect(lf);
}

}  // namespace corvane::controls

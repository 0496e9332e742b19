#include "viewer/main/RecordingTexts.h"

#include "common/config/Config.h"

namespace corvane::viewer {

CString GoneRecordingText(const CString& path) {
    return CString::Formatted(GetLangText(u"IDS_STRING_K_374"), path.Mid(path.ReverseFind(u'/') + 1));
}

}  // namespace corvane::viewer

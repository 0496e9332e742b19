/*
 * Builds user-facing recording texts from the language table, naming files by the part after the
 * last '/'.
 */
#include "viewer/main/RecordingTexts.h"

#include "common/config/Config.h"
#include "recording/playback/PlaybackRules.h"
#include "recording/scan/RecordingIndex.h"

namespace corvane::viewer {

namespace {

// "a/b/c.mp4" gives "c.mp4".
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(u'/') + 1); }

}  // namespace

CString GoneRecordingText(const CString& path) {
    return CString::Formatted(GetLangText(u"IDS_STRING_K_374"), FileNameOf(path));
}

CString PartnerTitle(const CString& path) {
    const CString partner = corvane::playback::PartnerPath(path);
    // With no partner path the title is empty, and no key is built.
    return partner.IsEmpty() ? CString() : RecordingKey(FileNameOf(partner));
}

}  // namespace corvane::viewer

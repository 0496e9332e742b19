/*
 * Stateless helpers for playback. DurationSeconds and VolumeToAttenuation convert numbers,
 * FileNameChannel reuses the recording-name parser, and PartnerPath swaps the channel marker by
 * plain text replacement.
 */
#include "recording/playback/PlaybackRules.h"

#include "recording/names/RecordingFileName.h"

#include <cmath>

namespace corvane::playback {
namespace {

// Index where the file name begins (after the last '/' or '\').
int NameStart(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    const int backslash = path.ReverseFind(u'\\');
    return std::max(slash, backslash) + 1;
}

}  // namespace

int DurationSeconds(std::int64_t d)
{
    // Outside 20 to 70 s the value is rounded, so 150,000,000 gives 15. Inside that range,
    // 580,000,001 to 619,999,999 shows 60 and anything else is truncated, so 625,000,000 gives 62.
    if (d < 200'000'000 || d > 700'000'000)
        return static_cast<int>(static_cast<float>(d) / 10'000'000.0f + 0.5f);
    if (d >= 580'000'001 && d <= 619'999'999)
        return 60;
    return static_cast<int>(d / 10'000'000);
}

LONG VolumeToAttenuation(int volume)
{
    float f = static_cast<float>(volume / 100.0);
    f = std::clamp(f, 0.0f, 1.0f);
    // 50 gives log10(0.5) ≈ -0.301, so -301; 0 gives log10(1e-10) = -10, so -10000; 100 gives 0.
    const double db = 1000.0 * std::log10(1e-10 + (1.0 - 1e-10) * static_cast<double>(f));
    return static_cast<LONG>(std::trunc(db));
}

int FileNameChannel(const CString& path)
{
    RecordingFileName name;
    if (!ParseRecordingFileName(name, path))
        return 0;
    return name.channel;
}

CString PartnerPath(const CString& path)
{
    static const struct { const char16_t* from; const char16_t* to; } kRules[] = {
        {u"_F.", u"_R."}, {u"_R.", u"_F."}, {u"_SL.", u"_SR."}, {u"_SR.", u"_SL."}};
    const int start = NameStart(path);
    CString name = path.Mid(start);
    for (const auto& rule : kRules) {
        // A position of at least 1 requires a character before the marker. The rules are tried in
        // order and the first one found wins.
        if (name.Find(CString(rule.from)) >= 1) {
            name.Replace(CString(rule.from), CString(rule.to));
            return path.Left(start) + name;
        }
    }
    return CString();
}

}  // namespace corvane::playback

#include "platform/win/TextLineBox.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

namespace corvane::win {
namespace {

// Letters that reach farthest above and below the baseline in the scripts of the languages:
// accented and Cyrillic capitals, Latin and Cyrillic descenders, alef with hamza and the deep
// Arabic descenders, Hebrew lamed and final letters, ideographs and kana.
constexpr char16_t kReaching[] = u"\u00C9\u00C5\u0419dgjpqy\u0440\u0443\u0623\u0625\u062C\u064A\u05DC\u05E7\u05E5\u05DA\u56FD\u3042";

LineBox Measure(const QFont& font) {
    const QFontMetrics fm(font);
    const double em = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    // Faces may declare far taller lines than their letters need (Noto Sans Arabic: more than
    // twice the em, for stacked marks). Laid out in those, every caption sits low in, or
    // below, a box sized for the requested height.
    int up = static_cast<int>(std::ceil(em * 0.95));
    int down = static_cast<int>(std::ceil(em * 0.45));
    const QRawFont raw = QRawFont::fromFont(font);
    const QFontMetricsF exact(font);
    int reachUp = -1, reachDown = 0;
    for (const char16_t ch : std::u16string_view(kReaching)) {
        if (!raw.isValid() || !raw.supportsCharacter(QChar(ch))) continue;
        const QRectF ink = exact.tightBoundingRect(QString(QChar(ch)));
        reachUp = std::max(reachUp, static_cast<int>(std::ceil(-ink.top())));
        reachDown = std::max(reachDown, static_cast<int>(std::ceil(ink.bottom())));
    }
    if (reachUp > 0) {
        up = std::min(up, reachUp);
        down = std::min(down, reachDown);
    }
    const int ascent = std::min(fm.ascent(), up);
    return {ascent, ascent + std::min(fm.descent(), down)};
}

}  // namespace

LineBox TextLineBox(const QFont& font) {
    // Measured once per font; texts are drawn from the UI thread and the parsing thread.
    static std::mutex mutex;
    static std::map<QString, LineBox> measured;
    const QString key = font.key();
    std::lock_guard lock(mutex);
    const auto it = measured.find(key);
    if (it != measured.end()) return it->second;
    return measured.emplace(key, Measure(font)).first->second;
}

}  // namespace corvane::win

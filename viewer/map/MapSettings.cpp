/*
 * Chooses the tile address template for the map page and hands it over as a JSON string literal.
 * TileUrlTemplate reads the "map" section and falls back to the default when IsUsableTileTemplate
 * rejects the setting. TileUrlStartScript then turns the chosen text into the page's first script.
 */
#include "viewer/map/MapSettings.h"

#include "common/config/Config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace corvane::map {
namespace {

CString MapSetting(const char* key) {
    if (!g_configIni.IsLoaded()) return {};
    CString v = g_configIni.GetString(CString(key), CString("map"));
    v.Trim();
    // An unloaded configuration and the kNotLoaded marker both count as no setting.
    return v == CLanguageIni::kNotLoaded ? CString() : v;
}

bool IsHttpUrl(const QUrl& u) {
    const QString scheme = u.scheme().toLower();
    // An http or https scheme is not enough on its own; the parsed address must also name a host.
    return u.isValid() && !u.host().isEmpty() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

}  // namespace

BOOL IsUsableTileTemplate(const CString& text) {
    const QString t = text.ToQString();
    if (t.isEmpty() || t.size() > 2000) return FALSE;
    // Spaces, control characters, quotes, backslash and angle brackets are refused, so the text
    // cannot end a string or tag it is placed in.
    for (const QChar c : t) {
        if (c.unicode() < 0x21 || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c.unicode() == 0x7F) {
            return FALSE;
        }
    }
    for (const char* part : {"{z}", "{x}", "{y}"}) {
        if (!t.contains(QLatin1String(part))) return FALSE;
    }
    QString probe = t;
    probe.replace(QStringLiteral("{s}"), QStringLiteral("a"))
        .replace(QStringLiteral("{z}"), QStringLiteral("1"))
        .replace(QStringLiteral("{x}"), QStringLiteral("1"))
        .replace(QStringLiteral("{y}"), QStringLiteral("1"))
        .replace(QStringLiteral("{r}"), QString());
    return IsHttpUrl(QUrl(probe, QUrl::StrictMode)) ? TRUE : FALSE;
}

CString TileUrlTemplate() {
    const CString configured = MapSetting("tile_url");
    return IsUsableTileTemplate(configured) ? configured : CString(kDefaultTileUrl);
}

CString TileUrlStartScript(const CString& tileTemplate) {
    const QByteArray json = QJsonDocument(QJsonArray{tileTemplate.ToQString()}).toJson(QJsonDocument::Compact);
    // Encoding a one-element array and cutting off its brackets leaves a quoted, escaped JSON
    // string: ["a\"b"] gives "a\"b".
    return CString(QStringLiteral("window.CORVANE_TILE_URL = %1;").arg(QString::fromUtf8(json.mid(1, json.size() - 2))));
}

}  // namespace corvane::map

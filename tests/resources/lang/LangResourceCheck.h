#pragma once
// Checks shared by the viewer's and the launcher's language resource tests: the raw form of a
// compiled-in language text (byte-order mark, line ends, one "KEY = "value"" per line) and its
// keys as the INI reader sees them.

#include "common/ini/IniFile.h"
#include "platform/sys/Resources.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace langtest {

// "section/KEY", section in lower case and key in upper case.
using KeySet = std::set<std::string>;
using ValueMap = std::map<std::string, QString>;

inline std::string KeyId(const QString& section, const QString& key) {
    return section.toLower().toStdString() + "/" + key.toUpper().toStdString();
}

inline std::optional<QByteArray> LoadLanguageResource(const char* name) {
    return corvane::LoadProgramResource(CString("LANGUAGE"), CString(name));
}

inline bool StartsWithByteOrderMark(const QByteArray& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// The text after the byte-order mark; nullopt without the mark or with an odd byte count.
inline std::optional<QString> Utf16Body(const QByteArray& bytes) {
    if (!StartsWithByteOrderMark(bytes) || bytes.size() % 2 != 0) return std::nullopt;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Empty when every line ends as required (CR LF, or LF alone); else what is wrong first.
inline std::string LineEndFault(const QString& text, bool lfOnly) {
    if (text.isEmpty()) return "empty text";
    if (!text.endsWith(u'\n')) return "last line has no line end";
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (lfOnly) return "CR in line " + std::to_string(line);
            if (i + 1 >= text.size() || text[i + 1] != u'\n') return "CR without LF in line " + std::to_string(line);
        } else if (c == u'\n') {
            if (!lfOnly && (i == 0 || text[i - 1] != u'\r')) return "LF without CR in line " + std::to_string(line);
            ++line;
        }
    }
    return {};
}

// Lines that are neither blank, a section header nor KEY = "value" with the value in double quotes.
inline std::vector<std::string> MalformedLines(const QString& text) {
    static const QRegularExpression section(QStringLiteral(R"(^\[[a-z]+\]$)"));
    static const QRegularExpression keyValue(QStringLiteral(R"(^[A-Z0-9_]+ = "[^"]*"$)"));
    std::vector<std::string> bad;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        if (section.match(line).hasMatch() || keyValue.match(line).hasMatch()) continue;
        bad.push_back(std::to_string(i + 1) + ": " + line.toStdString());
    }
    return bad;
}

// Every value of the document, keyed "section/KEY".
inline ValueMap ValuesOf(const CIniFile& ini) {
    ValueMap values;
    ini.ForEachSection([&](const CIniSection& section) {
        for (const auto& [key, value] : section.Keys())
            values[KeyId(section.Name().ToQString(), key.ToQString())] = value.ToQString();
    });
    return values;
}

inline KeySet KeysOf(const ValueMap& values) {
    KeySet keys;
    for (const auto& entry : values) keys.insert(entry.first);
    return keys;
}

// Parses a resource with the program's INI reader.
inline ValueMap ParseResource(const QByteArray& bytes) {
    CIniFile ini;
    ini.LoadBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return ValuesOf(ini);
}

inline std::string Describe(const KeySet& keys) {
    std::string out;
    for (const std::string& key : keys) out += (out.empty() ? "" : ", ") + key;
    return out.empty() ? "(none)" : out;
}

inline KeySet Minus(const KeySet& a, const KeySet& b) {
    KeySet out;
    for (const std::string& key : a)
        if (!b.count(key)) out.insert(key);
    return out;
}

}  // namespace langtest

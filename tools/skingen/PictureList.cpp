/*
 * Parses a picture list into entries, one per line that is neither blank nor starting with #. Each
 * line holds a name, width, height, a one-letter kind, a recipe and any further words as
 * arguments, separated by whitespace. The first bad line aborts the whole read with an error
 * naming the file and line number, so callers get all entries or none.
 */
#include "PictureList.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace skingen {

std::vector<PictureEntry> ReadPictureList(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    std::vector<PictureEntry> out;
    QSet<QString> seen;
    QTextStream in(&file);
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_.-]+\\.png$"));
    for (int n = 1; !in.atEnd(); ++n) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
        bool okW = false, okH = false;
        PictureEntry e;
        if (f.size() >= 5) {
            e.name = f[0];
            e.width = f[1].toInt(&okW);
            e.height = f[2].toInt(&okH);
            // A kind field longer than one character becomes '?', which the kind check below
            // rejects.
            e.kind = f[3].size() == 1 ? f[3][0].toLatin1() : '?';
            e.recipe = f[4];
            e.args = f.mid(5);
            e.line = n;
        }
        const bool sizeOk = okW && okH && e.width > 0 && e.height > 0 && e.width <= 4096 && e.height <= 4096;
        const bool kindOk = e.kind == 'p' || e.kind == '9' || e.kind == 'f';
        // Kinds '9' and 'f' need at least 3 by 3 pixels; plain pictures may be 1 by 1.
        const bool frameOk = e.kind == 'p' || (e.width >= 3 && e.height >= 3);
        const bool nineName = e.name.endsWith(QStringLiteral(".9.png"));
        if (f.size() < 5 || !kName.match(e.name).hasMatch() || !sizeOk || !kindOk || !frameOk ||
            (nineName && e.kind != '9') || seen.contains(e.name)) {
            *error = QStringLiteral("%1:%2: bad picture line: %3").arg(path).arg(n).arg(line);
            return {};
        }
        seen.insert(e.name);
        out.push_back(std::move(e));
    }
    // A readable list with no entries also returns nothing, so callers can treat any empty result
    // as failure and print error.
    if (out.empty()) *error = QStringLiteral("%1: no pictures").arg(path);
    return out;
}

}  // namespace skingen

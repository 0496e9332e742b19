/*
 * Loads a compiled-in Qt resource. The type, in upper case, picks the folder ":/<TYPE>", and the
 * name is matched case-insensitively against that folder's files.
 */
#include "platform/sys/Resources.h"

#include <QDir>
#include <QFile>

namespace corvane {

std::optional<QByteArray> LoadProgramResource(const CString& type, const CString& name) {
    if (type.IsEmpty() || name.IsEmpty()) return std::nullopt;
    const QDir dir(QStringLiteral(":/") + type.ToQString().toUpper());
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name.ToQString(), Qt::CaseInsensitive) != 0) continue;
        QFile file(dir.filePath(entry));
        // A matching entry that cannot be opened ends the search with nothing.
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    }
    return std::nullopt;
}

}  // namespace corvane

#pragma once
// The list of skin pictures (resources/skin/pictures.txt): one picture a line.

#include <QString>
#include <QStringList>

#include <vector>

namespace skingen {

struct PictureEntry {
    QString name;
    int width = 0;
    int height = 0;
    char kind = 'p';      // 'p' plain, '9' nine-patch, 'f' plain with a clear frame
    QString recipe;
    QStringList args;
    int line = 0;
};

// Reads the list; on a malformed line returns nothing and sets error.
std::vector<PictureEntry> ReadPictureList(const QString& path, QString* error);

}  // namespace skingen

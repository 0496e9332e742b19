#pragma once
// Puts a drawn inner picture into a 9-patch frame: clear white everywhere, opaque black
// stretch marks on the top row (columns) and left column (rows), and opaque black content
// marks on the right column and bottom row.

#include <QImage>

#include <vector>

namespace skingen {

struct NineLayout {
    std::vector<int> columns;   // inner positions of the stretch columns (at most two)
    std::vector<int> rows;
    int padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;   // content inset in the inner picture
};

QImage FramePicture(const QImage& inner, const NineLayout* layout);

}  // namespace skingen

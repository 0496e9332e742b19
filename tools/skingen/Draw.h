#pragma once
// Draws one skin picture from its list entry. The result has straight alpha (the colour of
// clear pixels is kept: 9-patch frames are clear white) and includes the 9-patch frame.

#include "PictureList.h"

#include <QImage>

namespace skingen {

QImage DrawPicture(const PictureEntry& entry, QString* error);

}  // namespace skingen

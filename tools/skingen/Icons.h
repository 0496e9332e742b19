#pragma once
// Icons of the skin, drawn as vector shapes on a 24 x 24 design grid scaled to the box.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace skingen {

bool HasIcon(const QString& id);
// FALSE for an unknown icon id.
bool DrawIcon(QPainter& p, const QString& id, const QRectF& box, const QColor& color);
// Text as a filled outline (no font hinting differences between machines matter much at
// these sizes); family "DejaVu Sans".
void DrawText(QPainter& p, const QString& text, const QRectF& box, const QColor& color, double pixelSize, bool bold,
              Qt::Alignment align = Qt::AlignCenter);

}  // namespace skingen

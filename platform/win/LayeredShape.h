#pragma once
// Per-pixel alpha needs a compositing manager on X: without one, a translucent window shows
// black wherever it is transparent. There a layered window is cut to the shape of its picture
// instead, so that its transparent corners show what lies under it.

#include <QRegion>

class QImage;
class QWidget;

namespace corvane::win {

// Whether the window system blends windows with what lies under them: false only on an X
// server where no compositing manager runs (asked each time: one may start or stop).
bool WindowsBlend();

// The part of a picture that is drawn where windows do not blend: its pixels that are at
// least half opaque.
QRegion OpaqueRegion(const QImage& picture);

// Gives a top-level window showing the picture the shape the window system needs.
void ShapeLayeredWindow(QWidget& window, const QImage& picture);

// Takes a shape given by ShapeLayeredWindow away again.
void UnshapeWindow(QWidget& window);

}  // namespace corvane::win

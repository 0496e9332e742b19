#include "platform/win/LayeredShape.h"

#include "platform/win/Xcb.h"

#include <QBitmap>
#include <QImage>
#include <QWidget>

#include <string>

namespace corvane::win {

bool WindowsBlend() {
    xcb_connection_t* c = XcbConnection();
    if (!c) return true;
    // The selection that a compositing manager owns while it runs (its convention on X).
    const xcb_atom_t selection = XcbAtom(c, "_NET_WM_CM_S" + std::to_string(XcbScreenNumber()));
    if (selection == XCB_NONE) return true;
    const auto owner = TakeReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return !owner || owner->owner != XCB_NONE;
}

QRegion OpaqueRegion(const QImage& picture) {
    if (picture.isNull()) return {};
    return QRegion(QBitmap::fromImage(picture.createAlphaMask()));
}

void ShapeLayeredWindow(QWidget& window, const QImage& picture) {
    if (WindowsBlend()) {
        UnshapeWindow(window);
        return;
    }
    QRegion shape = OpaqueRegion(picture);
    // An empty mask would mean no mask at all: the window would show whole, and black.
    if (shape.isEmpty()) shape = QRegion(-1, -1, 1, 1);
    if (window.mask() != shape) window.setMask(shape);
}

void UnshapeWindow(QWidget& window) {
    if (!window.mask().isEmpty()) window.clearMask();
}

}  // namespace corvane::win

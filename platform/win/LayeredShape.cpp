#include "platform/win/LayeredShape.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace corvane::win {
namespace {

// The screen number of the display name ("host:display.screen"), 0 when it names none.
int ScreenNumber() {
    const char* display = std::getenv("DISPLAY");
    const std::string name = display ? display : "";
    const auto colon = name.rfind(':');
    const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    return dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
}

// The selection that a compositing manager owns while it runs (its convention on X).
xcb_atom_t CompositorSelection(xcb_connection_t* c) {
    static xcb_atom_t atom = XCB_NONE;
    if (atom != XCB_NONE) return atom;
    const std::string name = "_NET_WM_CM_S" + std::to_string(ScreenNumber());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr),
        &std::free);
    if (reply) atom = reply->atom;
    return atom;
}

}  // namespace

bool WindowsBlend() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    const xcb_atom_t selection = CompositorSelection(c);
    if (selection == XCB_NONE) return true;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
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

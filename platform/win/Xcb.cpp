/*
 * Reaches the X server directly: it finds the program's own connection, the screen the DISPLAY
 * name picks, that screen's root window, and atoms by name. XcbRoot depends on XcbScreenNumber,
 * and XcbAtom keeps each atom the server returns under a mutex.
 */
#include "platform/win/Xcb.h"

#include <QGuiApplication>

#include <map>
#include <mutex>

namespace corvane::win {

xcb_connection_t* XcbConnection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int XcbScreenNumber() {
    const char* display = std::getenv("DISPLAY");
    const std::string name = display ? display : "";
    const auto colon = name.rfind(':');
    // The dot is searched only after the last colon, so "host:0.1" gives screen 1 and ":0" gives
    // 0.
    const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    return dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
}

xcb_window_t XcbRoot(xcb_connection_t* c) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops at the last screen, so a number past the count yields that screen's root.
    for (int i = XcbScreenNumber(); i > 0 && it.rem > 1; --i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : XCB_NONE;
}

xcb_atom_t XcbAtom(xcb_connection_t* c, const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, xcb_atom_t> known;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (const auto it = known.find(name); it != known.end()) return it->second;
    }
    // The server is asked outside the lock; a failed reply is not kept, so that name is asked
    // again next time.
    const auto reply = TakeReply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    if (!reply) return XCB_NONE;
    const std::lock_guard<std::mutex> guard(lock);
    known[name] = reply->atom;
    return reply->atom;
}

}  // namespace corvane::win

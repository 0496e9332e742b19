#pragma once
// What the window layer asks the X server itself, on the program's own connection to it (the
// xcb platform only).

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace corvane::win {

// A reply of the X server, freed with the object.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
XcbReply<T> TakeReply(T* reply) {
    return XcbReply<T>(reply, &std::free);
}

// The program's connection to the X server; null unless it runs on the xcb platform.
xcb_connection_t* XcbConnection();
// The screen number of the display name ("host:display.screen"), 0 when it names none.
int XcbScreenNumber();
// The root window of that screen.
xcb_window_t XcbRoot(xcb_connection_t* c);
// The atom of a name; XCB_NONE when the server gives none. Kept once asked.
xcb_atom_t XcbAtom(xcb_connection_t* c, const std::string& name);

}  // namespace corvane::win

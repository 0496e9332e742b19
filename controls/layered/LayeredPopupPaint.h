#pragma once
// The paint of the layered pop-up panels (menu, playback and volume panels): a client-sized
// buffer made once, the last composed picture kept until a change, shown as the layered
// window's picture.

#include "controls/common/KeptComposite.h"
#include "controls/layered/LayeredPresent.h"
#include "controls/skin/OffscreenDC.h"

#include <memory>

namespace corvane::controls {

// Nothing for an empty client area or when the buffer cannot be made (compatible with dc).
// dirty drops the kept picture (and is cleared); compose(buffer, client) draws a new one.
template <class Compose>
void PaintLayeredPopup(CWnd& wnd, CDC* dc, COffscreenDC& buffer, std::unique_ptr<CBitmap>& kept, BOOL& dirty,
                       Compose&& compose) {
    CRect client;
    wnd.GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    if (!buffer.IsValid() && !buffer.Create(dc, client.Width(), client.Height())) return;
    if (dirty) {
        kept.reset();
        dirty = FALSE;
    }
    ShowKeptComposite(
        kept, buffer.GetDC(), dc, client.Width(), client.Height(), [&](CDC* target) { compose(target, client); },
        [&](CDC* target) { PresentLayered(wnd, target, client.Width(), client.Height()); });
}

}  // namespace corvane::controls

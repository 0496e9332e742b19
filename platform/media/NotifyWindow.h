#pragma once
// The window that playback reports to (end of a recording, graph events, zoom changes).
// A window class of the viewer implements it (the names differ from a window's own
// PostMessage/SendMessage so that a window can implement both); PostToWindow must be safe
// from any thread and deliver on the window's own (UI) thread, SendToWindow runs on the
// caller's thread, which is the window's thread.

#include <QObject>

#include <cstdint>
#include <functional>

namespace corvane::media {

using MessageId = std::uint32_t;
using MessageWParam = std::uintptr_t;
using MessageLParam = std::intptr_t;
using MessageResult = std::intptr_t;

class INotifyWindow {
public:
    virtual ~INotifyWindow() = default;
    virtual void PostToWindow(MessageId message, MessageWParam wParam, MessageLParam lParam) = 0;
    virtual MessageResult SendToWindow(MessageId message, MessageWParam wParam, MessageLParam lParam) = 0;
};

// A notify window on Qt's event loop: posted messages are queued to the thread this object
// lives on; both kinds end in WindowProc there.
class QueuedNotifyWindow : public QObject, public INotifyWindow {
public:
    explicit QueuedNotifyWindow(QObject* parent = nullptr) : QObject(parent) {}

    void PostToWindow(MessageId message, MessageWParam wParam, MessageLParam lParam) override;
    MessageResult SendToWindow(MessageId message, MessageWParam wParam, MessageLParam lParam) override;

protected:
    virtual MessageResult WindowProc(MessageId message, MessageWParam wParam, MessageLParam lParam) = 0;
};

}  // namespace corvane::media

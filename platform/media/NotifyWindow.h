#pragma once
// The window that playback reports to (end of a recording, graph events, zoom changes).
// A window class of the viewer implements it; PostMessage must be safe from any thread
// and deliver on the window's own (UI) thread, SendMessage runs on the caller's thread,
// which is the window's thread.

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
    virtual void PostMessage(MessageId message, MessageWParam wParam, MessageLParam lParam) = 0;
    virtual MessageResult SendMessage(MessageId message, MessageWParam wParam, MessageLParam lParam) = 0;
};

// A notify window on Qt's event loop: posted messages are queued to the thread this object
// lives on; both kinds end in WindowProc there.
class QueuedNotifyWindow : public QObject, public INotifyWindow {
public:
    explicit QueuedNotifyWindow(QObject* parent = nullptr) : QObject(parent) {}

    void PostMessage(MessageId message, MessageWParam wParam, MessageLParam lParam) override;
    MessageResult SendMessage(MessageId message, MessageWParam wParam, MessageLParam lParam) override;

protected:
    virtual MessageResult WindowProc(MessageId message, MessageWParam wParam, MessageLParam lParam) = 0;
};

}  // namespace corvane::media

#include "platform/media/NotifyWindow.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace corvane::media {

void QueuedNotifyWindow::PostToWindow(MessageId message, MessageWParam wParam, MessageLParam lParam)
{
    // The functor runs only while this object is alive: Qt drops it with its context.
    QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam] { WindowProc(message, wParam, lParam); }, Qt::QueuedConnection);
}

MessageResult QueuedNotifyWindow::SendToWindow(MessageId message, MessageWParam wParam, MessageLParam lParam)
{
    if (QThread::currentThread() == thread())
        return WindowProc(message, wParam, lParam);
    MessageResult result = 0;
    QMetaObject::invokeMethod(
        this, [&] { result = WindowProc(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace corvane::media

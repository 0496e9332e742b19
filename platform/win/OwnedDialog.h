#pragma once
// Qt's own dialogs (message boxes, file dialogs) run on the caller's stack with the owner
// window's widget as their Qt parent, so that they lie above it and are modal to it.

#include <QDialog>
#include <QObject>
#include <QWidget>

namespace corvane::win {

// An owner destroyed while the dialog is up takes the dialog down with it, as owned windows go
// with their owner: the dialog is rejected (its caller answers as cancelled), and taken from the
// owner first, which would otherwise delete it from under the caller's stack.
inline void CloseWithOwner(QDialog& dialog) {
    if (QWidget* owner = dialog.parentWidget())
        QObject::connect(owner, &QObject::destroyed, &dialog, [&dialog] {
            dialog.setParent(nullptr);
            dialog.reject();
        });
}

}  // namespace corvane::win

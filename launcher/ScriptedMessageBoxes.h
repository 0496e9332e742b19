#pragma once
// Message boxes answered from the test script (end-to-end test runs only): each box is
// logged; the scripted answer comes after its delay, with events flowing meanwhile as they
// do in a real modal box. Without a scripted answer the box gets its safe choice.

#include "platform/win/MessageBox.h"

namespace launcher {

class CScriptedMessageBoxes : public IMessageBoxes {
public:
    int Show(const MessageBoxRequest& request) override;
};

}  // namespace launcher

#pragma once
// CRStatic: a plain static control that creates and places itself in design numbers
// (CDPIWnd::CreateStatic); otherwise a standard static control.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CStatic.h"

class CRStatic : public CStatic, public CDPIWnd {
public:
    CRStatic() { Attach(this); }
    ~CRStatic() override { DestroyWindow(); }

private:
    COffscreenDC m_offscreen;   // kept for owners that size it; nothing draws into it
};

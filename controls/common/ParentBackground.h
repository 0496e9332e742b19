#pragma once
// A child control that draws over its parent keeps a copy of the part of the parent's picture
// that lies under it, so that its own pictures can blend over what the parent shows there.

#include "controls/skin/OffscreenDC.h"
#include "platform/win/CWnd.h"

namespace corvane::controls {

// The child's top-left corner in its parent's client coordinates (the parent picture's).
CPoint PositionInParent(const CWnd& child);

// Makes target the child's client size and copies the parent picture into it from the
// child's place, or from `from` when given. Without a parent picture nothing happens and the
// result is FALSE; FALSE too when target could not be made (it is then empty).
BOOL CaptureParentBackground(const CWnd& child, CDC* parentDC, COffscreenDC& target);
BOOL CaptureParentBackground(const CWnd& child, CDC* parentDC, COffscreenDC& target, POINT from);

}  // namespace corvane::controls

// Layout steps the forms' bands share.
#pragma once

#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_text.h"
#include "reports/engine/rp_units.h"
#include "reports/forms/report_forms.h"

namespace qmx {

// A frame drawn on all four sides.
inline void FrameAllSides(TRpFrame& frame) {
    frame.SetDrawTop(true);
    frame.SetDrawBottom(true);
    frame.SetDrawLeft(true);
    frame.SetDrawRight(true);
}

// The right edge of a label plus 5 pixels, in the report's native units.
inline double RightOfLabel(TRpCustomLabel& caption) {
    TRpPrintableSize& s = caption.Size();
    return s.GetNative(TRpPrintableSize::LeftIndex) + s.GetNative(TRpPrintableSize::WidthIndex) + PxToNative(5);
}

// Places a value 5 pixels right of its caption.
inline void PlaceAfter(TRpCustomLabel& value, TRpCustomLabel& caption) {
    value.Size().SetNative(TRpPrintableSize::LeftIndex, RightOfLabel(caption));
}

}  // namespace qmx

// What a mode's redraw asks of the chart axes it does not own: the chart
// layer carries these out (number formats and ranges depend on the axis's
// own state), so the computation stays window-free.
#pragma once

#include <string>

#include "core/collections.h"
#include "core/units.h"

namespace qmx {

// What an axis is given after a redraw.
struct TAxisFormatRequest {
    enum class TKind {
        Unchanged,
        Increment,  // the fixed Increment
        FromRange,  // increment and number format of the range A..B
        FromOwnRange,  // ... of the axis' current minimum..maximum
    };
    TKind Kind = TKind::Unchanged;
    double Increment = 0;
    double A = 0;
    double B = 0;
};

// An axis range request: the axis stops ranging automatically; each end is
// set from Minimum..Maximum widened by 5 % of the span when its flag is set.
struct TAxisRangeRequest {
    bool Apply = false;
    bool SetMinimum = false;
    bool SetMaximum = false;
    double Minimum = kNoValue;
    double Maximum = -kNoValue;
};

// Nearest whole number, halves to the even one; infinite or invalid values
// stay as they are rather than overflowing an integer (drawn positions).
double WholeNumber(double v);

// Length unit name by index ("" outside the table).
std::string UnitNameAt(int index);
// The name of the angle unit in force ("" outside the table).
std::string AngleUnitName(const TUnitSettings& units);

}  // namespace qmx

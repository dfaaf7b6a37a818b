// The chart's own records: what undo zoom gives back.
#pragma once


namespace qmx {

// What undo zoom gives back to one axis.
struct TSavedAxisScale {
    bool Automatic = true;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    double Minimum = 0;
    double Maximum = 0;
};

}  // namespace qmx

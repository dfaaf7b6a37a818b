// A velocity run as the page keeps it: the samples in the first cycle of the
// main window's current cycles and the window's saved flag, with the
// measurement that stores and draws them. Converts the samples to and from
// the file's value list and builds the text table the export writes.
// Window thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "evaluation/velocity.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

struct TNaglowekPliku;

class TVelocityRun {
public:
    // cycles and dataSaved: the main window's; neither is copied.
    // stageDone: after each stage of a redraw (TVelocityMeasurement).
    TVelocityRun(TCykl& cycles, bool& dataSaved, std::function<void()> stageDone = {})
        : Measurement(cycles, std::move(stageDone)), cycles_(cycles), dataSaved_(dataSaved) {}

    TVelocityMeasurement Measurement;

    bool Saved() const { return dataSaved_; }
    void SetSaved(bool saved) { dataSaved_ = saved; }
    bool HasData() const { return Measurement.VelocityHasData(); }
    int SampleCount() const;

    // The first Double of each point of the first cycle (mm/s).
    TVelValue Values() const;
    // The cycles cleared and one point (value, 0, 0) per value.
    void Load(const TVelValue& values);

    const TCykl& Cycles() const { return cycles_; }

private:
    TCykl& cycles_;
    bool& dataSaved_;
};

// The lines of the text export: the header fields with their language
// texts, the notes, the column line, then one line per sample: "i.", TAB,
// the time i / 25 s with two decimals, TAB, the velocity in velocityUnit.
// A sample that never arrived shows "--". UTF-8, no line ends.
// text: the language text of a key.
std::vector<std::string> VelocityExportLines(const TCykl& cycles, const TNaglowekPliku& header,
                                             const std::function<std::string(std::string_view)>& text, int velocityUnit,
                                             const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx

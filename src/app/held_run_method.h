// The method of the run a positioning or straightness page (or one of its
// views) holds, which its status line and caption name.
#pragma once

#include <cstdint>
#include <optional>

namespace qmx {

class TMainForm;

// The positioning run's own method (as measured, else by what it holds),
// the straightness line's optics; none without a run held, when the next
// run's method (the mode switches') is named.
std::optional<uint8_t> HeldRunMethod(TMainForm& window, int page);

}  // namespace qmx

// A chart copied to the clipboard as a picture for other programs: drawn on
// white, whatever colours the page shows it in. Window thread.
#pragma once

namespace qmx {

class TCustomChart;

// Sets the chart's colour and its title's colour to white, puts an enhanced
// metafile of the whole chart on the clipboard of the chart's library and
// restores both colours; they are restored on failure too. False when the
// library has no clipboard or drawing or the clipboard fails.
bool CopyChartToClipboard(TCustomChart& chart);

}  // namespace qmx

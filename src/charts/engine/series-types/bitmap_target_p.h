// Whether the pieces a series leaves out change nothing of the picture: the
// fast paths that merge a pixel column's line pieces and leave out repeated
// pointers hold on a bitmap at one pixel a unit, and on a metafile being
// recorded. A metafile holds integer logical coordinates, so a column's
// pieces lie on one vertical line there too and their merged path covers
// the same line at whatever size it is played. A canvas of entities keeps
// the pieces themselves.
#pragma once

namespace qmx {

class ISeriesParentChart;

bool LeftOutPiecesLeaveThePicture(const ISeriesParentChart& chart);

}  // namespace qmx

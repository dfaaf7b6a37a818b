// Enhanced-metafile playback: walks the records of an image, keeps the
// device-context state they set (objects, mapping, world transform, clip,
// path, saved states) and hands the drawing in target pixels to a
// PlayTarget. Every record of the input is bounds-checked; malformed or
// unknown records are skipped. Private to the metafile implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/emf_records.h"

namespace qmx::emf {

// Receives the drawing in target pixels. Rectangles are GDI rectangles
// (right and bottom exclusive for fills); pens, brushes and fonts arrive with
// their sizes already scaled to the target.
class PlayTarget {
public:
    virtual ~PlayTarget() = default;
    virtual void SetPen(const LogPen& pen) = 0;
    virtual void SetBrush(const LogBrush& brush) = 0;
    virtual void SetFont(const LogFont& font) = 0;
    virtual void SetTextAlign(uint32_t align) = 0;
    virtual void SetBkMode(uint32_t mode) = 0;
    virtual void SetTextColor(uint32_t color) = 0;
    virtual void SetBkColor(uint32_t color) = 0;
    virtual void SetRop2(uint32_t rop) = 0;
    virtual void SetPolyFillMode(uint32_t mode) = 0;
    virtual void SetArcDirection(uint32_t dir) = 0;
    // Clip to the union of rects (disjoint), or no clip when rects is null.
    virtual void SetClip(const std::vector<RectL>* rects) = 0;
    virtual void MoveTo(PointL p) = 0;
    virtual void LineTo(PointL p) = 0;
    virtual void Polyline(const std::vector<PointL>& pts) = 0;
    virtual void Polygon(const std::vector<PointL>& pts) = 0;
    virtual void PolyPolygon(const std::vector<PointL>& pts, const std::vector<uint32_t>& counts) = 0;
    virtual void Rectangle(const RectL& r) = 0;
    virtual void RoundRect(const RectL& r, int32_t w, int32_t h) = 0;
    virtual void Ellipse(const RectL& r) = 0;
    // type: EMR_ARC, EMR_CHORD or EMR_PIE; radial points.
    virtual void ArcShape(uint32_t type, const RectL& r, PointL start, PointL end) = 0;
    // rect: the opaque/clip rectangle (ETO_OPAQUE, ETO_CLIPPED) or null;
    // dx: advance per character (empty: the font's own).
    virtual void TextOut(PointL p, const std::u16string& text, uint32_t options, const RectL* rect,
                         const std::vector<int32_t>& dx) = 0;
    // Fills r with the current brush under the ternary raster operation.
    virtual void PatBlt(const RectL& r, uint32_t rop) = 0;
    // Draws the src part of the bitmap stretched into dst (both normalised).
    virtual void StretchBits(const RectL& dst, const DecodedDib& dib, const RectL& src, uint32_t rop) = 0;
    virtual void SetPixel(PointL p, uint32_t color) = 0;
};

// Plays the image onto target, mapping the picture frame onto dest.
// Returns false when the image is not an EMF (nothing is drawn).
bool PlayEmf(const uint8_t* data, size_t size, PlayTarget& target, const RectL& dest);

}  // namespace qmx::emf

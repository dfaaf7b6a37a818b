// Enhanced and plain metafiles from arbitrary bytes: validation, playback
// with every state record, loading through the stream (EMF or WMF) and
// conversion to the plain form must never read outside the input or crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/emf_player.h"
#include "platform/graphics/emf_records.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"

namespace {

// Touches everything it is handed so the sanitizers see bad memory.
class CheckingTarget : public qmx::emf::PlayTarget {
public:
    void SetPen(const qmx::emf::LogPen& p) override { sum_ += p.width + p.dashes.size(); }
    void SetBrush(const qmx::emf::LogBrush& b) override { sum_ += b.color; }
    void SetFont(const qmx::emf::LogFont& f) override { sum_ += f.height + f.faceName.size(); }
    void SetTextAlign(uint32_t v) override { sum_ += v; }
    void SetBkMode(uint32_t v) override { sum_ += v; }
    void SetTextColor(uint32_t v) override { sum_ += v; }
    void SetBkColor(uint32_t v) override { sum_ += v; }
    void SetRop2(uint32_t v) override { sum_ += v; }
    void SetPolyFillMode(uint32_t v) override { sum_ += v; }
    void SetArcDirection(uint32_t v) override { sum_ += v; }
    // The pointer may be null, which adds nothing to the sum.
    void SetClip(const std::vector<qmx::emf::RectL>* r) override {
        if (r)
            for (auto& x : *r) sum_ += x.left;
    }
    void MoveTo(qmx::emf::PointL p) override { sum_ += p.x; }
    void LineTo(qmx::emf::PointL p) override { sum_ += p.y; }
    void Polyline(const std::vector<qmx::emf::PointL>& p) override {
        for (auto& x : p) sum_ += x.x;
    }
    void Polygon(const std::vector<qmx::emf::PointL>& p) override {
        for (auto& x : p) sum_ += x.y;
    }
    // The counts split one shared point list into polygons, so together they may not exceed it:
    // counts 3 and 4 need at least 7 points, and 6 would trap. The total is a size_t so that
    // adding 32-bit counts does not wrap at 32 bits on 64-bit builds.
    void PolyPolygon(const std::vector<qmx::emf::PointL>& p, const std::vector<uint32_t>& c) override {
        size_t total = 0;
        for (uint32_t n : c) total += n;
        if (total > p.size()) __builtin_trap();
        for (auto& x : p) sum_ += x.x;
    }
    void Rectangle(const qmx::emf::RectL& r) override { sum_ += r.right; }
    void RoundRect(const qmx::emf::RectL& r, int32_t w, int32_t h) override { sum_ += r.left + w + h; }
    void Ellipse(const qmx::emf::RectL& r) override { sum_ += r.bottom; }
    void ArcShape(uint32_t t, const qmx::emf::RectL& r, qmx::emf::PointL a, qmx::emf::PointL b) override {
        sum_ += t + r.top + a.x + b.y;
    }
    // The rectangle is optional. Text and advances are walked separately, so their lengths need
    // not match here.
    void TextOut(qmx::emf::PointL p, const std::u16string& s, uint32_t o, const qmx::emf::RectL* r,
                 const std::vector<int32_t>& dx) override {
        for (char16_t c : s) sum_ += c;
        for (int32_t d : dx) sum_ += d;
        sum_ += p.x + o + (r ? r->left : 0);
    }
    void PatBlt(const qmx::emf::RectL& r, uint32_t rop) override { sum_ += r.left + rop; }
    void StretchBits(const qmx::emf::RectL& d, const qmx::emf::DecodedDib& dib, const qmx::emf::RectL& s,
                     uint32_t) override {
        // A decoded bitmap must hold exactly one entry per pixel, 6 for 3 by 2. The cast comes
        // before the multiplication so that the product is formed in size_t.
        if (dib.pixels.size() != static_cast<size_t>(dib.width) * dib.height) __builtin_trap();
        // The source rectangle must already be clipped to the bitmap. Right and bottom are
        // exclusive, so they may equal the width and height.
        if (s.left < 0 || s.top < 0 || s.right > dib.width || s.bottom > dib.height) __builtin_trap();
        // Touches one pixel per source row, in the left column: with width 4, left 1 and row 2 the
        // index is 9.
        for (int32_t y = s.top; y < s.bottom; ++y) sum_ += dib.pixels[static_cast<size_t>(y) * dib.width + s.left];
        sum_ += d.left;
    }
    void SetPixel(qmx::emf::PointL p, uint32_t c) override { sum_ += p.x + c; }
    // The total is never checked; it only gives the reads a use. Being unsigned, it may wrap
    // without undefined behaviour.
    uint64_t sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckingTarget t;
    // Plays the raw bytes with no validation beforehand and outside the try block, so an exception
    // from the player counts as a finding.
    qmx::emf::PlayEmf(data, size, t, {0, 0, 300, 200});
    // The same bytes again into a reversed rectangle, whose right -20 lies below left 500 and
    // bottom 10 below top 400, to exercise negative extents.
    qmx::emf::PlayEmf(data, size, t, {500, 400, -20, 10});
    // Loading may refuse the input with a qmx::Exception, which is a normal outcome; any other
    // exception type still escapes.
    try {
        qmx::TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
        qmx::TMetafile mf;
        mf.LoadFromStream(s);
        size_t records = 0;
        // Returns false on the 100000th record, which ends the enumeration and bounds the time
        // spent on one input.
        mf.EnumRecords([&](uint32_t, const uint8_t*, size_t) { return ++records < 100000; });
        // Takes the loaded picture to the plain form and back to an enhanced one, then plays the
        // result, so records produced by our own converters reach the player too.
        std::vector<uint8_t> wmf = mf.WmfBytes();
        std::vector<uint8_t> back = qmx::WmfToEmf(wmf.data(), wmf.size());
        qmx::emf::PlayEmf(back.data(), back.size(), t, {0, 0, 64, 64});
    } catch (const qmx::Exception&) {}
    // Feeds the raw input straight to the converter. It runs even when loading above failed, so
    // bytes the stream loader refuses are still tried as a plain metafile.
    std::vector<uint8_t> fromWmf = qmx::WmfToEmf(data, size);
    qmx::emf::PlayEmf(fromWmf.data(), fromWmf.size(), t, {0, 0, 64, 64});
    return 0;
}

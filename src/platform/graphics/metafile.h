// Metafiles: pictures kept as the drawing calls that made them.
//
// A TMetafile holds an enhanced-metafile (EMF) image. A TMetafileCanvas
// records every canvas call into it as standard EMF records; the picture
// plays back onto any canvas, stretched to a rectangle (TCanvas::StretchDraw
// or Draw). Saving writes the EMF image, or, for the plain form
// (Enhanced = false), a placeable WMF converted from it; loading reads
// either. Input from files and page streams is untrusted: every record is
// bounds-checked and malformed records are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TMetafile : public TGraphic {
    QMX_DECLARE_CLASS(TMetafile)
public:
    TMetafile();
    ~TMetafile() override;
    TMetafile(const TMetafile&) = delete;
    TMetafile& operator=(const TMetafile&) = delete;

    bool Empty() const override { return emf_.empty(); }
    void Clear();

    // Size in pixels at PixelsPerInch; MMWidth/MMHeight in 0.01 mm. Setting
    // one sets the other; a canvas opened later records with this frame.
    int GetWidth() const override;
    int GetHeight() const override;
    void SetWidth(int pixels);
    void SetHeight(int pixels);
    int GetMMWidth() const { return mmWidth_; }
    int GetMMHeight() const { return mmHeight_; }
    void SetMMWidth(int v);
    void SetMMHeight(int v);
    // Enhanced (EMF) or plain (WMF) file form; the picture itself is the same.
    bool GetEnhanced() const { return enhanced_; }
    void SetEnhanced(bool v);
    int PixelsPerInch = 96;
    // Placeable WMF: logical units per inch written into its header.
    int Inch = 0;

    // Plays the picture stretched into rect.
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void Assign(const TPersistent& source) override;

    // The EMF image (empty when there is no picture).
    const std::vector<uint8_t>& Bytes() const { return emf_; }
    // Takes an EMF image; EInvalidGraphic when it is not one. Records past
    // the image's end-of-file record are dropped.
    void SetBytes(const uint8_t* data, size_t size);
    // Saves EMF when enhanced, else placeable WMF.
    void SaveToStream(TStream& stream) const;
    // Reads an EMF (exactly its nBytes) or a WMF (placeable or plain) from
    // the stream's position; EInvalidGraphic when neither.
    void LoadFromStream(TStream& stream);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    // The plain form: a placeable WMF converted from the picture.
    std::vector<uint8_t> WmfBytes() const;

    // Walks the EMF records (type, record bytes, record size) until f answers false.
    void EnumRecords(const std::function<bool(uint32_t type, const uint8_t* record, size_t size)>& f) const;

private:
    friend class TMetafileCanvas;
    void Adopt(std::vector<uint8_t> emf);
    std::vector<uint8_t> emf_;
    int mmWidth_ = 0, mmHeight_ = 0;
    bool enhanced_ = true;
};

class TMetafileDevice;

// A canvas recording into a metafile; the metafile receives the picture
// when the canvas is closed or destroyed. Text is measured on reference (a
// 96 dpi bitmap device when none is given).
class TMetafileCanvas : public TCanvas {
public:
    explicit TMetafileCanvas(TMetafile& metafile, ICanvasDevice* reference = nullptr);
    ~TMetafileCanvas() override;
    // Completes the metafile now; later drawing is ignored.
    void Close();

private:
    TMetafile& metafile_;
    std::unique_ptr<TMetafileDevice> device_;
    bool closed_ = false;
};

// Plays an EMF image onto a device, mapping its frame onto rect (logical
// units of the device). Returns false when the image is not an EMF.
bool PlayEnhMetafile(ICanvasDevice& device, const uint8_t* data, size_t size, const TRect& rect);

// Converts a WMF image (placeable or plain) into an EMF image; empty when
// the input is not a WMF. Frame from the placeable header when present.
std::vector<uint8_t> WmfToEmf(const uint8_t* data, size_t size);
// Converts an EMF image to a placeable WMF (inch: logical units per inch of
// the header; 0 picks 96 with 1:1 pixel coordinates).
std::vector<uint8_t> EmfToWmf(const uint8_t* data, size_t size, int inch = 0);

}  // namespace qmx

// The preview control: a scroll box showing one page of a page printer's
// pages at a zoom, as a white sheet with a frame and a 2-pixel shadow. It
// is the page printer's progress target while attached, so it follows a
// generation as pages become available; fit-page and fit-width re-apply on
// every resize.
//
// The page image paints only what the window exposes: the page is replayed
// as vectors clipped to the exposed area, never rasterised whole (an A4
// page at 2000 % would be some 16,000 x 22,500 pixels).
//
// Window thread. The control does not own its page printer; a page printer
// that goes (the report frees it when its preview closes) reads as none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/extctrls.h"
#include "platform/graphics/metafile.h"
#include "reports/engine/rp_engine.h"

namespace qmx {

class TRpPrinter;

enum class TRpZoomState : uint8_t { rpZoomToFit = 0, rpZoomToWidth = 1, rpZoomOther = 2, rpZoom100 = 3 };

using TRpPageAvailableEvent = TEvent<void(TObject& sender, int pageNum)>;
using TRpProgressUpdateEvent = TEvent<void(TObject& sender, int progress)>;
using TRpPreviewHyperlinkEvent = TEvent<void(TObject& sender, int action, const std::string& link, bool& handled)>;

// Draws a page as a sheet in r: white inside, the page stretched over r,
// a black outline 3 pixels inside the right and bottom edges and a 2-pixel
// shadow there. Without a page only the empty sheet is drawn when design
// is set, else nothing. The thumbnails use it too.
void PaintPageImage(const TMetafile* page, TCanvas& canvas, const TRect& r, bool design);

struct TRpLinkArea {
    TRect Area;  // page units, bounds inclusive
    std::string Link;
};

class TRpPreview;

class TRpPreviewImage : public TGraphicControl {
    QMX_DECLARE_CLASS(TRpPreviewImage)
public:
    explicit TRpPreviewImage(TComponent* owner);
    ~TRpPreviewImage() override;

    TRpPrinter* RpPrinter() const;
    void SetRpPrinter(TRpPrinter* printer);
    const TMetafile* Metafile() const { return metafile_.get(); }
    int PageNumber = 1;
    int Zoom = 100;
    std::vector<TRpLinkArea> LinkAreas;
    bool OverLink() const { return overLink_; }
    std::string LinkText;
    TRpPreviewHyperlinkEvent OnHyperlink;

    // Fetches page n from the page printer (none when it cannot supply it)
    // and paints at once.
    void LoadPage(int n);
    void Paint() override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void SetOverLink(bool v);

    TRpPrinter* printer_ = nullptr;
    std::weak_ptr<void> printerToken_;
    std::unique_ptr<TMetafile> metafile_;
    bool overLink_ = false;
};

class TRpPreview : public TScrollBox, public IRpProgressTarget {
    QMX_DECLARE_CLASS(TRpPreview)
public:
    explicit TRpPreview(TComponent* owner);
    ~TRpPreview() override;

    TRpPreviewImage* PreviewImage = nullptr;
    // The attached page printer (none when detached or gone).
    TRpPrinter* RpPrinter() const;
    void AttachPrinter(TRpPrinter* printer);

    int GetPageNumber() const { return pageNumber_; }
    void SetPageNumber(int n);
    int GetZoom() const { return zoom_; }
    void SetZoom(int z);
    TRpZoomState ZoomState = TRpZoomState::rpZoomOther;

    void ZoomToFit();
    void ZoomToWidth();
    void UpdateZoom();
    void UpdateImage();
    // On every resize and on focus: fit again in the automatic states,
    // re-centre always.
    void ReapplyZoomState();

    TRpPageAvailableEvent OnPageAvailable;
    TRpProgressUpdateEvent OnProgressUpdate;
    TRpPreviewHyperlinkEvent& OnHyperlink() const { return PreviewImage->OnHyperlink; }

    // IRpProgressTarget: the page printer's posts (progress, pages available).
    void ProgressChanged(int percent) override;
    void PagesAvailable(int pages) override;
    std::weak_ptr<void> TargetToken() const override { return alive_; }

    void Resize() override;

private:
    TRpPrinter* printer_ = nullptr;
    std::weak_ptr<void> printerToken_;
    int pageNumber_ = 1;
    int zoom_ = 100;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qmx

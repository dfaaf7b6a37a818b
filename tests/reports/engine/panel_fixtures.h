// Stand-ins for the report and its bands in the geometry tests: a report
// panel owning a page setup and a list of bands, and bands that either span
// the margins or take a column. Both stream.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/printers.h"
#include "reports/engine/rp_page.h"
#include "reports/engine/rp_panel.h"

namespace qmx::test {

class TTestBand : public TRpBasePanel {
    QMX_DECLARE_CLASS(TTestBand)
public:
    explicit TTestBand(TComponent* owner) : TRpBasePanel(owner) {}
    bool FullWidth = false;
    bool LayoutFullWidth() const override { return FullWidth; }
    void SetBounds(int left, int top, int width, int height) override {
        if (!Positioning) ++boundsOutsideLayout;
        TRpBasePanel::SetBounds(left, top, width, height);
    }
    int boundsOutsideLayout = 0;
};

class TTestReport : public TRpBasePanel {
    QMX_DECLARE_CLASS(TTestReport)
public:
    explicit TTestReport(TComponent* owner, TRpUnitDefaults defaults = {})
        : TRpBasePanel(owner), page_(std::make_unique<TRpPage>(this, defaults)) {
        UnitDefaults = defaults;
        Font().SetSize(10);
        page_->Apply();
    }
    TRpPage& Page() const { return *page_; }
    TRpPage* GetPage() const { return page_.get(); }
    void SetPage(TRpPage* page) {
        if (page) page_->Assign(*page);
    }

    TRpPage* LayoutPage() const override { return page_.get(); }
    std::vector<TRpBasePanel*> LayoutBandList() const override { return bands; }
    void PageOrientationChanged(TPrinterOrientation o) override { orientations.push_back(o); }
    // The report's zoom as the page sees it.
    void SetZoom(int zoom) override {
        if (zoom < 1 || zoom > 300) return;
        TRpBasePanel::SetZoom(zoom);
        page_->SetZoom(zoom);
        page_->Apply();
        LayoutBands();
    }

    std::vector<TRpBasePanel*> bands;
    std::vector<TPrinterOrientation> orientations;

private:
    std::unique_ptr<TRpPage> page_;
};

}  // namespace qmx::test

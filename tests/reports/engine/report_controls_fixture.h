// Test helpers of the printable-control tests: an engine context whose
// reports measure text on a recording device (every character 7 x 13
// pixels, so a text's report width is 7 × characters + 1), a report with a
// detail band to put controls on, runs driven by OnNeedData, and the pages
// played onto a recording canvas to read back what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"

namespace qmx::test {

class ReportControlsFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        configure_ = [this](TRpEngineServices& s) {
            s.Clock = &clock_;
            s.FormatSettings = TFormatSettings{};
            s.ScreenColors = 1 << 24;
        };
        UseRecordingReference();
        report_ = std::make_unique<TBandRep>(nullptr, *engine_);
        report_->Bands().SetHasDetail(true);
        detail_ = report_->FindBand(rbDetail);
    }
    void TearDown() override {
        report_.reset();
        EngineFixture::TearDown();
    }

    // A control of class C on band (the detail band by default) at the
    // given pixel bounds.
    template <class C>
    C* Place(int left, int top, int width, int height, TRpCustomBand* band = nullptr) {
        auto* c = new C(report_.get());
        c->SetParent(band ? band : detail_);
        c->SetBounds(left, top, width, height);
        return c;
    }

    // Prepare with `records` records from OnNeedData; before each record
    // fill(record number from 1) runs.
    void PrepareRecords(int records, const std::function<void(int)>& fill = {}) {
        int n = 0;
        report_->OnNeedData = [this, records, fill, &n](TObject&, bool& more) {
            more = n < records;
            if (!more) return;
            ++n;
            if (fill) fill(n);
        };
        report_->Prepare();
        report_->OnNeedData = TRpOnNeedDataEvent{};
    }

    int PageCount() const { return report_->RpPrinter() ? report_->RpPrinter()->PageCount() : 0; }

    // Page n of the last run played onto a recording canvas, one line per call.
    std::vector<std::string> PageLog(int n) {
        std::unique_ptr<TMetafile> page = report_->RpPrinter()->GetPage(n);
        if (!page) return {};
        // Without the player's own closing steps (its saved state restored,
        // the pen put back).
        std::vector<std::string> log = PlayedPageLog(*page);
        while (!log.empty() && (log.back().rfind("RestoreDC", 0) == 0 || log.back().rfind("MoveTo", 0) == 0))
            log.pop_back();
        return log;
    }
    // The calls of a page log that begin with name.
    static std::vector<std::string> Calls(const std::vector<std::string>& log, const std::string& name) {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.rfind(name, 0) == 0) out.push_back(l);
        return out;
    }
    // The texts drawn on page n, in order.
    std::vector<std::string> PageTexts(int n) {
        std::vector<std::string> out;
        for (const std::string& l : Calls(PageLog(n), "ExtTextOut")) {
            const size_t a = l.find('"'), b = l.rfind('"');
            if (a != std::string::npos && b > a) out.push_back(l.substr(a + 1, b - a - 1));
        }
        return out;
    }

    // Screen pixels (96 per inch) to 0.1 mm.
    static double PixelsToNative(double px) { return px * 254.0 / 96.0; }
    // The page pixel of a position `pixels` into the detail band, which
    // starts at the 10 mm margins.
    static int PagePixel(int pixels) { return RpNearest((100 + PixelsToNative(pixels)) * 96.0 / 254.0); }

    TFakeClock clock_;
    std::unique_ptr<TBandRep> report_;
    TRpCustomBand* detail_ = nullptr;
};

}  // namespace qmx::test

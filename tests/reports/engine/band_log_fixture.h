// Test helpers of the generation-loop tests: a report on an A4 page with
// 10 mm margins in an engine context of its own, bands made in one call,
// and a probe control on each band that logs where the band printed (band
// name, page, column, x and y in 0.1 mm) — the band-print log the loop
// tests read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_controller.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_text.h"

namespace qmx::test {

struct TBandPrint {
    std::string Band;
    int Page = 0;
    int Column = 0;
    int X = 0;
    int Y = 0;
    bool operator==(const TBandPrint&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TBandPrint& p) {
    return os << p.Band << "@p" << p.Page << "c" << p.Column << "(" << p.X << "," << p.Y << ")";
}

// Logs every print of its band.
class TPrintProbe : public TRpPrintable {
public:
    TPrintProbe(TComponent* owner, std::vector<TBandPrint>& log) : TRpPrintable(owner), log_(&log) {}
    void Print(int offsetX, int offsetY) override {
        TCustomBandRep* report = ParentReport();
        TRpCustomBand* band = ParentBand();
        if (!report) return;
        // A probe placed on the report itself logs as "report".
        log_->push_back(
            {band ? band->GetName() : "report", report->PageNumber, report->CurrentColumn, offsetX, offsetY});
    }

private:
    std::vector<TBandPrint>* log_;
};

class BandLogFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        NewReport();
    }
    void TearDown() override {
        form_.reset();
        EngineFixture::TearDown();
    }

    // A fresh form with an empty report on it.
    void NewReport() {
        form_.reset();
        form_ = std::make_unique<TComponent>(nullptr);
        report_ = new TBandRep(form_.get(), *engine_);
        report_->SetName("Report");
        report_->Page().SetPaperSize(TRpPaperSize::A4);
        report_->Page().SetOrientation(TPrinterOrientation::poPortrait);
        report_->SetUnits(TRpUnit::MM);
        for (auto set :
             {&TRpPage::SetTopMargin, &TRpPage::SetBottomMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
            (report_->Page().*set)(10);
    }

    // A band of type with a probe, heightMm high, parented to the report.
    template <class B = TRpBand>
    B* Band(TRpBandType type, const std::string& name, double heightMm) {
        auto* band = new B(form_.get());
        band->SetName(name);
        if constexpr (std::is_same_v<B, TRpBand>) band->SetBandType(type);
        band->SetParent(report_);
        band->Size().SetHeight(heightMm);
        if (Probes) {
            auto* probe = new TPrintProbe(form_.get(), log_);
            probe->SetParent(band);
        }
        return band;
    }
    TRpChildBand* Child(TRpCustomBand* parent, const std::string& name, double heightMm, TCBPrintOrder order) {
        auto* child = Band<TRpChildBand>(rbChild, name, heightMm);
        child->SetParentBand(parent);
        child->PrintOrder = order;
        return child;
    }
    // OnNeedData giving n records; before each, fill(i) with i = 1..n.
    void Records(int n, std::function<void(int)> fill = {}) {
        auto count = std::make_shared<int>(0);
        report_->OnNeedData = [this, n, count, fill](TObject&, bool& more) {
            more = *count < n;
            if (more) {
                ++*count;
                if (fill) fill(*count);
            }
        };
    }
    void Run() {
        log_.clear();
        report_->Prepare();
    }
    int Pages() const { return report_->RpPrinter() ? report_->RpPrinter()->PageCount() : 0; }
    // The log's band names in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& p : log_) names.push_back(p.Band);
        return names;
    }
    // The log's band names printed on page.
    std::vector<std::string> NamesOn(int page) const {
        std::vector<std::string> names;
        for (const auto& p : log_)
            if (p.Page == page) names.push_back(p.Band);
        return names;
    }

    std::unique_ptr<TComponent> form_;
    TBandRep* report_ = nullptr;
    // Band() puts a probe on each band.
    bool Probes = true;
    std::vector<TBandPrint> log_;
};

}  // namespace qmx::test

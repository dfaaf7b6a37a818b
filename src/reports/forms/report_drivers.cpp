/*
 * Runs the table, listing and measurement reports, turning an exception during a run into a false
 * answer. For a measurement report, RunMeasurementReport hands TFormPieces to RunCompositeReport,
 * and its tables come back through the same table drivers that serve standalone calls. Those
 * drivers look at CompositeReportActive in the shared numbering: when it is set they write page
 * files and list them in written_, and when it is clear they print or preview. The flag therefore
 * has to be cleared whichever way a measurement report ends.
 */
#include "reports/forms/report_drivers.h"

#include <memory>

#include "core/startup_sequence.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/chart_page.h"
#include "reports/forms/composite_report.h"
#include "reports/forms/protocol_form.h"
#include "reports/forms/report_forms.h"
#include "reports/forms/series_dialog.h"
#include "reports/forms/title_form.h"

namespace qmx {

namespace {

// The pieces of the measurement report made by the forms: one chart-page
// form for every chart, the title and protocol forms, the point table of
// the drivers, joined and shown on the chart-page form's carrier report.
class TFormPieces final : public ICompositePieces {
public:
    TFormPieces(TReportContext& context, TReportDrivers& drivers, TReportOutput output,
                const std::vector<TCustomChart*>& charts, const std::vector<std::string>& titles,
                const std::vector<std::string>& descriptions)
        : context_(context),
          drivers_(drivers),
          output_(output),
          charts_(charts),
          titles_(titles),
          descriptions_(descriptions),
          form_(std::make_unique<TRaportDrukowanieWykresForm>(context)) {}

    // Only mrYes counts as consent; closing the box in another way is a no.
    bool AskForTable() override {
        TMessageBoxRequest r;
        r.Text = context_.Text("ExtRaport");
        // A question: under the warning caption, as every question of the program.
        r.Caption = context_.Text("ErrUwag");
        r.Buttons = TMsgButtons::YesNo;
        r.Icon = TMsgIcon::Question;
        return context_.Services().Engine->Dialogs().MessageBox(r) == mrYes;
    }
    std::vector<std::string> RenderTables() override {
        // The table the page's own table page lists.
        const bool ok = ReportTableIsStraightness(context_.ProgramMode())
            ? drivers_.PrintStraightnessTableReport(TReportOutput::Preview)
            : drivers_.PrintPositioningTableReport(TReportOutput::Preview);
        if (!ok) return {};
        // Returned as a copy, because the next table driver clears the list behind WrittenFiles.
        return drivers_.WrittenFiles();
    }
    std::string RenderTitle() override { return RenderTitleReport(context_); }
    std::string RenderProtocol(int axis) override { return RenderProtocolReport(context_, axis); }
    std::string RenderChart(int index, const std::string& label) override {
        // at() throws for an index outside the lists. A negative index turns into a huge size_t
        // and throws as well, so no chart is read past the end.
        const auto i = static_cast<size_t>(index);
        form_->SetChart(charts_.at(i), titles_.at(i), descriptions_.at(i));
        // The one form serves chart after chart, so chart, texts and label must all be replaced
        // before the page is rendered, or it would carry those of the page before.
        form_->SetPageLabel(label);
        std::string file = context_.NewPageFile();
        form_->RenderPage(file, 90);
        return file;
    }
    std::string Join(const std::vector<std::string>& files) override {
        std::string joined = context_.NewPageFile();
        // Zero means the pages were joined; any other result is answered with an empty file name.
        if (JoinReportPages(joined, &files, context_.Services().Engine->TempFolder()) != 0) return {};
        return joined;
    }
    bool Output(const std::string& joined) override {
        // The chart form's report only lends its printer here: the finished pages are loaded from
        // the joined file, and the report itself is not run again.
        TBandRep& carrier = *form_->Temp->TempBandRep;
        TRpPrinter* printer = carrier.RpPrinter();
        if (!printer) return false;
        printer->Load(joined);
        // A file that loads without pages counts as a failure, so no empty preview opens.
        if (printer->PageCount() == 0) return false;
        if (output_ == TReportOutput::Print) {
            // Setup must run before Tag is read, as Tag tells how the setup ended.
            carrier.PrinterSetup();
            // Cancel prints nothing and is no failure.
            if (carrier.Tag != 1) printer->Print();
        } else {
            printer->PreviewModal();
        }
        return true;
    }

private:
    TReportContext& context_;
    TReportDrivers& drivers_;
    TReportOutput output_;
    // The three lists are held by reference, so they must outlive this object.
    // RunMeasurementReport meets this by keeping the pieces local to the call that received the
    // lists.
    const std::vector<TCustomChart*>& charts_;
    const std::vector<std::string>& titles_;
    const std::vector<std::string>& descriptions_;
    std::unique_ptr<TRaportDrukowanieWykresForm> form_;
};

}  // namespace

TReportDrivers::TReportDrivers(TReportContext& context) : context_(context) {}

bool TReportDrivers::PrintMeasurementReport(TReportOutput output, TCustomChart& chart, const std::string& title,
                                            const std::string& description) {
    // The braces make one-element lists that live until the call returns, long enough for the
    // references in TFormPieces. They pair up by construction, so the checks of
    // PrintMeasurementReportCharts are not needed.
    return RunMeasurementReport(output, {&chart}, {title}, {description}, true);
}

bool TReportDrivers::RunMeasurementReport(TReportOutput output, const std::vector<TCustomChart*>& charts,
                                          const std::vector<std::string>& titles,
                                          const std::vector<std::string>& descriptions, bool singleChart) {
    // Taken outside the try block so that the catch can reach the flag too.
    TReportNumbering& n = context_.Numbering;
    try {
        // Made inside the try block, because the constructor already builds the chart-page form
        // and may throw.
        TFormPieces pieces(context_, *this, output, charts, titles, descriptions);
        TCompositeRequest r;
        r.Page = context_.ProgramMode();
        r.Positioning3D = context_.Positioning3D();
        r.Charts = static_cast<int>(charts.size());
        r.SingleChartCall = singleChart;
        const bool ok = RunCompositeReport(n, r, pieces);
        // Left set, the flag would make the next standalone table write page files instead of
        // printing or previewing.
        n.CompositeReportActive = false;
        return ok;
    } catch (...) {
        n.CompositeReportActive = false;
        return false;
    }
}

bool TReportDrivers::PrintMeasurementReportCharts(TReportOutput output, const std::vector<TCustomChart*>& charts,
                                                  const std::vector<std::string>& titles,
                                                  const std::vector<std::string>& descriptions) {
    // Chart i takes title i and description i: arrays that do not pair up
    // end the report before anything is made.
    if (charts.empty() || titles.size() != charts.size() || descriptions.size() != charts.size()) return false;
    // One null chart refuses the whole report, not just its own page.
    for (TCustomChart* c : charts)
        if (!c) return false;
    return RunMeasurementReport(output, charts, titles, descriptions, false);
}

bool TReportDrivers::ShowReportChartParametersDialog() {
    try {
        // ReportSeries may itself be unset, and may also return null; both cases end in the check
        // below.
        std::array<TReportSeriesSet, 3>* flags =
            context_.Services().ReportSeries ? context_.Services().ReportSeries() : nullptr;
        if (!flags) {
            context_.MeasuringBarReset();
            return false;
        }
        TWykresPozycjonowanieRaportParametryForm form(context_.Services().Owner, *flags, context_.Services().Language);
        // The dialog's result is not looked at: true means it was shown, not that anything was
        // accepted. The measuring bar is reset on every way out.
        form.ShowModal();
        context_.MeasuringBarReset();
        return true;
    } catch (...) {
        context_.MeasuringBarReset();
        return false;
    }
}

bool TReportDrivers::PrintPositioningTableReport(TReportOutput output) {
    TReportNumbering& n = context_.Numbering;
    // Cleared before anything can fail, so WrittenFiles does not offer an earlier run's pages.
    written_.clear();
    try {
        // SetTitle heads the table by this axis, so it starts from 1 whatever was left behind; 2
        // or 3 would pick another axis's title.
        n.PositioningTableAxis = 1;
        auto form = std::make_unique<TRaportTabelaPomiarowPozycjonowanieForm>(context_);
        auto newFile = [this] { return context_.NewPageFile(); };
        // A standalone 3D table always covers three axes, but inside a measurement report only
        // modes 3 and 4 do. In mode 5 with 3D on, for example, the report gets one table and the
        // standalone call gets three.
        const bool threeTables = context_.Positioning3D() &&
            (!n.CompositeReportActive || context_.ProgramMode() == 3 || context_.ProgramMode() == 4);
        if (n.CompositeReportActive) {
            form->UsePageLabel(true);
            if (threeTables) written_ = RenderAxisTables(n, *form, newFile);
            else written_.push_back(RenderOneTable(n, *form, newFile));
        } else if (!threeTables) {
            form->PrintOrPreview(output == TReportOutput::Print);
        } else {
            // Standalone tables number their pages from 1. Inside a measurement report these
            // counters are left alone, so the numbering runs on.
            n.ReportPageCount = 1;
            n.ReportPageNumber = 1;
            form->UsePageLabel(true);
            std::vector<std::string> files = RenderAxisTables(n, *form, newFile);
            const std::string joined = newFile();
            // Recorded before the join, so the list names the separate files and the joined one
            // even if joining fails.
            written_ = files;
            written_.push_back(joined);
            // A failed join ends the driver at once.
            if (JoinReportPages(joined, &files, context_.Services().Engine->TempFolder()) != 0) return false;
            TRpPrinter* printer = form->RaportBandRep->RpPrinter();
            if (!printer) return false;
            printer->Load(joined);
            if (printer->PageCount() == 0) return false;
            if (output == TReportOutput::Print) {
                form->RaportBandRep->PrinterSetup();
                if (form->RaportBandRep->Tag != 1) printer->Print();
            } else {
                printer->PreviewModal();
            }
        }
        n.PositioningTableAxis = 1;
        return true;
    } catch (...) {
        n.PositioningTableAxis = 1;
        return false;
    }
}

bool TReportDrivers::PrintStraightnessTableReport(TReportOutput output) {
    written_.clear();
    try {
        auto form = std::make_unique<TRaportTabelaPomiarowProstoliniowoscForm>(context_);
        if (context_.Numbering.CompositeReportActive) {
            // Numbered on from the report's pages before it, as the point table.
            form->UsePageLabel(true);
            // There is one straightness table whatever the 3D setting, so no axis is set and no
            // join is needed.
            written_.push_back(RenderOneTable(context_.Numbering, *form, [this] { return context_.NewPageFile(); }));
        } else {
            form->PrintOrPreview(output == TReportOutput::Print);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TReportDrivers::PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) {
    try {
        TRaportTabelaKompensacjiForm form(context_, lines);
        // This interface passes a preview flag where PrintOrPreview wants a print flag, hence the
        // negation; PrintRouteReport already receives a print flag and passes it on unchanged.
        form.PrintOrPreview(!preview);
        return true;
    } catch (...) {
        return false;
    }
}

bool TReportDrivers::PrintRouteReport(const std::vector<std::string>& lines, bool print) {
    try {
        TRaportGcodesForm form(context_, lines);
        form.PrintOrPreview(print);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace qmx

#include "reports/forms/report_drivers.h"

#include <memory>

#include "core/startup_sequence.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/report_forms.h"

namespace qmx {

TReportDrivers::TReportDrivers(TReportContext& context, IModeReports& rest) : context_(context), rest_(&rest) {}

bool TReportDrivers::PrintMeasurementReport(TReportOutput output, TCustomChart& chart, const std::string& title,
                                            const std::string& description) {
    return rest_->PrintMeasurementReport(output, chart, title, description);
}

bool TReportDrivers::PrintMeasurementReportCharts(TReportOutput output, const std::vector<TCustomChart*>& charts,
                                                  const std::vector<std::string>& titles,
                                                  const std::vector<std::string>& descriptions) {
    // Chart i takes title i and description i: arrays that do not pair up
    // end the report before anything is made.
    if (charts.empty() || titles.size() != charts.size() || descriptions.size() != charts.size()) return false;
    return rest_->PrintMeasurementReportCharts(output, charts, titles, descriptions);
}

bool TReportDrivers::ShowWykresPozycjonowanieRaportParametryForm() {
    return rest_->ShowWykresPozycjonowanieRaportParametryForm();
}

bool TReportDrivers::PrintPositioningTableReport(TReportOutput output) {
    TReportNumbering& n = context_.Numbering;
    written_.clear();
    try {
        n.PositioningTableAxis = 1;
        auto form = std::make_unique<TRaportTabelaPomiarowPozycjonowanieForm>(context_);
        auto newFile = [this] { return context_.NewPageFile(); };
        const bool threeTables = context_.Positioning3D() &&
            (!n.CompositeReportActive || context_.ProgramMode() == 3 || context_.ProgramMode() == 4);
        if (n.CompositeReportActive) {
            form->UsePageLabel(true);
            if (threeTables) written_ = RenderAxisTables(n, *form, newFile);
            else written_.push_back(RenderOneTable(n, *form, newFile));
        } else if (!threeTables) {
            form->PrintOrPreview(output == TReportOutput::Print);
        } else {
            n.ReportPageCount = 1;
            n.ReportPageNumber = 1;
            form->UsePageLabel(true);
            std::vector<std::string> files = RenderAxisTables(n, *form, newFile);
            const std::string joined = newFile();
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
            form->Prepare();
            written_.push_back(context_.NewPageFile());
            form->Save(written_.back());
        } else {
            form->PrintOrPreview(output == TReportOutput::Print);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void TReportDrivers::PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) {
    try {
        TRaportTabelaKompensacjiForm form(context_, lines);
        form.PrintOrPreview(!preview);
        LastCompensationResult = true;
    } catch (...) {
        LastCompensationResult = false;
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

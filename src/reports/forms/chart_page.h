// The turned chart page: a landscape chart page's picture rotated into a
// portrait picture and saved as a page file through the carrier report
// (TempBandRep: portrait A4 without margins, one 794 x 1123 picture), so
// that every page of the joined report is portrait.
//
// Window thread.
#pragma once

#include <memory>
#include <string>

#include "platform/controls/forms.h"
#include "reports/engine/rp_report.h"
#include "reports/forms/report_forms.h"

namespace qmx {

class TBitmap;
class TCustomChart;
class TRpChart;
class TRpImage;
class TReportContext;

class TTempPageForm : public TForm, public IRpEngineHost {
public:
    explicit TTempPageForm(TReportContext& context);
    ~TTempPageForm() override;
    TRpEngine& ReportEngine() const override;

    TBandRep* TempBandRep = nullptr;
    TRpBand* TempRpBand = nullptr;
    TRpImage* TempRpImage = nullptr;

    TReportContext& Context() const { return context_; }

private:
    TReportContext& context_;
};

// Angle 0: the picture as it is; any other: turned by RotateBitmap into a
// picture of the swapped size, white where no pixel lands. The page is
// saved to fileName; raises when that fails. The turned picture's pixels
// are the context's (TChartPagePictures::Turned), lent for the page.
void RenderChartPage(TTempPageForm& form, TBitmap& bitmap, const std::string& fileName, double angle);

// Empties the report chart, gives it the screen chart's settings and a copy
// of each of its series (class, settings, points; line series keep the
// source's pointer visibility), then white with no title. The screen chart
// is not changed.
void CopyChartToReport(TCustomChart& source, TCustomChart& target);

// Multiplies the chart's pens, fonts and pointer sizes by f (rounded), for a
// chart laid out on the screen and drawn at a printer's resolution.
void ScaleChartForPrinter(TCustomChart& chart, double f);

// The landscape chart page of the measurement report: title, the
// measurement's identification, the chart with its description line and
// the signature lines; page 1 of each run is turned into a portrait picture
// page by the carrier report (Temp) it owns.
class TRaportDrukowanieWykresForm : public TReportForm {
public:
    explicit TRaportDrukowanieWykresForm(TReportContext& context);
    ~TRaportDrukowanieWykresForm() override;

    TRpLabel* SystemDataWydrukRpLabel = nullptr;
    TRpChildBand* OpisRpBand = nullptr;
    TRpChildBand* WykresRpChildBand = nullptr;
    TRpChart* WykresRpChart = nullptr;
    TRpLabel* WykresRpLabel = nullptr;
    TRpBand* OperatorRpBand = nullptr;
    TRpLabel* NumerStronyRpLabel = nullptr;
    // The portrait carrier of the turned page (TempBandRep, TempRpImage).
    std::unique_ptr<TTempPageForm> Temp;

    // The chart (not owned) and the page title; the description goes under the chart.
    void SetChart(TCustomChart* chart, const std::string& title, const std::string& description);
    // "k / N" at the bottom right; empty: no label.
    void SetPageLabel(const std::string& label);

    void SystemRpBandBeforePrint();
    void OpisRpBandBeforePrint();
    void WykresRpChildBandBeforePrint();
    void OperatorRpBandBeforePrint();
    void WykresRpChartPrint(TRect& paperRect, TRect& chartRect);

    // Prepares the chart report, draws its page 1 at 96 pixels per inch
    // and saves it turned by angle into fileName. Raises on failure.
    void RenderPage(const std::string& fileName, double angle = 90);

protected:
    void SetTitle() override;

private:
    TCustomChart* chart_ = nullptr;
    std::string title_;
    TRpLabel* opisCaptions_[4] = {};
    TRpLabel* opisValues_[4] = {};
    TRpLabel* operatorCaptions_[3] = {};
    TRpLabel* operatorValues_[3] = {};
    TRpSysData* printDate_ = nullptr;
};

}  // namespace qmx

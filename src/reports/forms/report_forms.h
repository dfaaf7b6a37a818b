// The report forms: each is a form built in code whose banded report
// (RaportBandRep) prints one kind of report, following one pattern — the
// page header with the system's name and the program version, a framed
// title, the rows handed out by the need-data event, the page number in the
// footer. The row logic is the window-free cursors' (report_rows.h); the
// forms apply it to their bands. A form is never shown: its driver creates
// it, runs the report and frees it.
//
// Window thread. The report context outlives every form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/forms.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_text.h"
#include "reports/forms/report_context.h"
#include "reports/forms/report_pages.h"
#include "reports/forms/report_rows.h"

namespace qmx {

// Where a report's preview window opens: centred on the screen's work area,
// nine tenths of it each way, so the page is readable at once (the reports'
// stored bounds, 800 x 600 at the top left, were small on any screen). An
// unknown work area (0 or less) gives an empty rectangle.
TRect ReportPreviewBounds(int workAreaWidth, int workAreaHeight);
// The report's preview bounds from the screen of the engine's application,
// or of the form's; left as they are without either.
void PlaceReportPreview(TCustomBandRep& report, const TCustomForm& form, const TRpEngine* engine);

// Design pixels (96 per inch) in millimetres and in tenths of a millimetre.
inline double PxToMm(double px) { return px * 25.4 / 96.0; }
inline double PxToNative(double px) { return px * 254.0 / 96.0; }

class TReportForm : public TForm, public IRpEngineHost {
public:
    TReportForm(TReportContext& context, const std::string& name);
    ~TReportForm() override;

    TRpEngine& ReportEngine() const override;
    TReportContext& Context() const { return context_; }

    TBandRep* RaportBandRep = nullptr;
    TRpBand* SystemRpBand = nullptr;
    TRpLabel* SystemNazwaRpLabel = nullptr;
    TRpLabel* SystemWersjaRpLabel = nullptr;
    TRpBand* TytulRpBand = nullptr;
    TRpLabel* TytulRpLabel = nullptr;
    TRpBand* NrStronyRpBand = nullptr;
    TRpSysData* NrStronyRpSysData = nullptr;

    // Translates the form (every caption from the language file), then lets
    // the form set its title; the page printer's job title is the title.
    virtual void RaportBandRepBeforePrint();
    // The version text on the right, its right edge kept where it was.
    void SystemRpBandBeforePrint();
    // Not connected to the report's preview event (the engine's standard
    // preview shows every report): shows the page printer in the program's
    // preview window, or says "ErrPodglRap" when that fails.
    void RaportBandRepPreview(TObject& sender);
    // The report forms and the preview window set MeasuringBarReset as they close.
    void FormClose();

    // Runs the report as the drivers do: print after the print dialog
    // (Cancel prints nothing), or the standard preview.
    void PrintOrPreview(bool print);

protected:
    virtual void SetTitle() {}
    TRpBand* Band(const std::string& name, TRpBandType type, double heightPx);
    TRpChildBand* ChildBand(const std::string& name, TRpCustomBand* parent, double heightPx);
    TRpLabel* Label(TRpCustomBand* band, const std::string& name, const std::string& caption, double leftPx,
                    double topPx, double widthPx = 0, double heightPx = 17);
    // The print date and time, in the program's one date format (that of
    // the measurement date beside it).
    TRpSysData* PrintDate(TRpCustomBand* band, const std::string& name, double leftPx, double topPx);
    // The progress of the current run, percent.
    void SetProgress(int percent);

private:
    TReportContext& context_;
};

// ---- framed listings ----------------------------------------------------------------------

// The compensation table and the route program, one memo line a row in
// boxes of 35 rows a page.
class TListingReportForm : public TReportForm {
public:
    TListingReportForm(TReportContext& context, const std::string& name, const std::string& title,
                       std::vector<std::string> lines);
    TRpBand* DaneRpBand = nullptr;
    TRpLabel* DaneRpLabel = nullptr;
    void RaportBandRepBeforePrint() override;
    void RaportBandRepNeedData(bool& moreData);
    const TListingCursor& Cursor() const { return cursor_; }

protected:
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    TListingCursor cursor_;
};

class TRaportTabelaKompensacjiForm : public TListingReportForm {
public:
    TRaportTabelaKompensacjiForm(TReportContext& context, std::vector<std::string> lines);
};

class TRaportGcodesForm : public TListingReportForm {
public:
    TRaportGcodesForm(TReportContext& context, std::vector<std::string> lines);
};

// ---- point tables -------------------------------------------------------------------------

// Point number, target (or position) and the two values of every point,
// cycle by cycle.
class TTableReportForm : public TReportForm, public ITableReportRun {
public:
    TTableReportForm(TReportContext& context, const std::string& name, bool straightness);

    TRpChildBand* OpisRpChildBand = nullptr;
    TRpBand* NaglowekRpBand = nullptr;
    TRpChildBand* JednostkaRpChildBand = nullptr;
    TRpBand* NrCyklRpBand = nullptr;
    TRpLabel* NrCyklRpLabel = nullptr;
    TRpLabel* NrCyklValueRpLabel = nullptr;
    TRpChildBand* WynikiRpChildBand = nullptr;
    TRpLabel* NumerStronyRpLabel = nullptr;
    // Column headers, unit labels and row labels, in column order.
    TRpLabel* Naglowek[4] = {};
    TRpLabel* Jednostka[3] = {};
    TRpLabel* Wyniki[4] = {};

    void RaportBandRepBeforePrint() override;
    void RaportBandRepNeedData(bool& moreData);
    void OpisRpChildBandBeforePrint();
    void JednostkaRpChildBandBeforePrint();
    void NrCyklRpBandBeforePrint(bool& printBand);
    void NrStronyRpBandBeforePrint();

    // Page labels "k / N" from the context instead of the engine's number.
    void UsePageLabel(bool on);

    // ITableReportRun: renders the table of the context's axis.
    int Prepare() override;
    void Save(const std::string& fileName) override;

protected:
    void SetTitle() override;

private:
    bool straightness_;
    std::unique_ptr<TTableCursor> cursor_;
    TTableRow row_;
    TRpLabel* opisValues_[6] = {};
    TRpLabel* opisCaptions_[6] = {};
};

class TRaportTabelaPomiarowPozycjonowanieForm : public TTableReportForm {
public:
    explicit TRaportTabelaPomiarowPozycjonowanieForm(TReportContext& context);
};

class TRaportTabelaPomiarowProstoliniowoscForm : public TTableReportForm {
public:
    explicit TRaportTabelaPomiarowProstoliniowoscForm(TReportContext& context);
};

}  // namespace qmx

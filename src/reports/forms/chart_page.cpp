/*
 * Prints a landscape chart report, draws its first page into a bitmap at 96 pixels per inch and
 * saves that picture, turned or not, as a page file of a portrait report. RenderPage leads the
 * way: preparing the report runs the band handlers, which fill the captions and copy the screen
 * chart, and RenderChartPage then puts the finished bitmap into the carrier's image. Both work
 * bitmaps belong to the context and are used again from page to page. SetChart has to come before
 * RenderPage, because the handlers read what it stored.
 */
#include "reports/forms/chart_page.h"

#include <cmath>
#include <cstring>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/sysutils.h"
#include "reports/chart/rp_chart.h"
#include "reports/engine/rp_errors.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_shapes.h"
#include "reports/forms/band_layout_p.h"
#include "reports/forms/report_bitmaps.h"
#include "reports/forms/report_context.h"

namespace qmx {

TTempPageForm::~TTempPageForm() = default;

TTempPageForm::TTempPageForm(TReportContext& context) : TForm(context.Services().Owner), context_(context) {
    SetName("TempPageForm");
    TempBandRep = new TBandRep(this);
    TempBandRep->SetName("TempBandRep");
    TempBandRep->SetUnits(TRpUnit::MM);
    TempBandRep->Page().SetPaperSize(TRpPaperSize::A4);
    TempBandRep->Page().SetOrientation(TPrinterOrientation::poPortrait);
    for (auto set :
         {&TRpPage::SetTopMargin, &TRpPage::SetBottomMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
        (TempBandRep->Page().*set)(0);
    TempBandRep->ShowProgress = false;
    PlaceReportPreview(*TempBandRep, *this, context.Services().Engine);
    TempRpBand = new TRpBand(this);
    TempRpBand->SetName("TempRpBand");
    TempRpBand->SetBandType(rbSummary);
    TempRpBand->SetParent(TempBandRep);
    // Pixels at 96 per inch become millimetres: 1123 * 25.4 / 96 is 297.1 and 794 * 25.4 / 96 is
    // 210.1, the sides of an A4 sheet.
    TempRpBand->Size().SetHeight(1123 * 25.4 / 96.0);
    TempRpImage = new TRpImage(this);
    TempRpImage->SetName("TempRpImage");
    TempRpImage->SetParent(TempRpBand);
    TempRpImage->Size().SetLeft(0);
    TempRpImage->Size().SetTop(0);
    TempRpImage->Size().SetWidth(794 * 25.4 / 96.0);
    TempRpImage->Size().SetHeight(1123 * 25.4 / 96.0);
    // The picture is drawn at 96 pixels per inch: stretched over its box of
    // the same size it keeps that density on a screen of any other one,
    // where the engine would size an unstretched picture by the screen's.
    TempRpImage->SetStretch(true);
}

TRpEngine& TTempPageForm::ReportEngine() const {
    if (!context_.Services().Engine) throw EInvalidOperation("No report engine");
    return *context_.Services().Engine;
}

namespace {

// Every pixel white (the row padding is never drawn or saved).
void FillWhite24(TBitmap& b) {
    // Three bytes a pixel, so the bitmap has to be pf24bit already: 794 pixels fill 2382 bytes of
    // each row.
    const size_t used = static_cast<size_t>(b.GetWidth()) * 3;
    for (int y = 0; y < b.GetHeight(); ++y) std::memset(b.ScanLine(y), 0xFF, used);
}

}  // namespace

// The picture is filled first, then the carrier report is prepared with it and its page saved; the
// TClear guard empties the image at the end, on a throw as well as on a normal return.
void RenderChartPage(TTempPageForm& form, TBitmap& bitmap, const std::string& fileName, double angle) {
    // The picture is made in the image's own bitmap: a page-sized copy less.
    form.TempRpImage->Picture().SetGraphic(nullptr);
    // This reference is used up to the end of the guard's destructor, so nothing in between may
    // give the picture another graphic.
    TBitmap& target = form.TempRpImage->Picture().Bitmap();
    // The pixels of the last page's picture go on serving the next one,
    // of this report and of the next.
    struct TClear {
        TRpImage* Image;
        TBitmap& Target;
        std::unique_ptr<TBitmap>& Spare;
        // The swap has to come before SetGraphic(nullptr): Target is the picture's own bitmap, and
        // once the picture lets go of it the pixels would be lost to the next page.
        ~TClear() {
            if (!Spare) Spare = std::make_unique<TBitmap>();
            Target.Swap(*Spare);
            Image->Picture().SetGraphic(nullptr);
        }
    } clear{form.TempRpImage, target, form.Context().ChartPictures().Turned};
    // Any angle but 0 swaps the sides: a 1123 x 794 landscape bitmap gets a 794 x 1123 target.
    const int w = angle == 0 ? bitmap.GetWidth() : bitmap.GetHeight();
    const int h = angle == 0 ? bitmap.GetHeight() : bitmap.GetWidth();
    TBitmap* spare = clear.Spare.get();
    // The spare's pixels serve only when format and size match exactly; on the first page there is
    // no spare yet, and a change of page size makes it unfit.
    const bool reuse = spare && spare->GetPixelFormat() == pf24bit && spare->GetWidth() == w &&
        spare->GetHeight() == h && w > 0 && h > 0;
    if (reuse) {
        target.Swap(*spare);
    } else {
        target.SetPixelFormat(pf24bit);
        target.SetSize(w, h);
    }
    if (angle == 0) {
        if (reuse) FillWhite24(target);
        bitmap.Draw(target.Canvas(), TRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    } else {
        // What no source pixel reaches is white.
        RotateBitmapOntoWhite(bitmap, target, angle);
    }
    form.TempBandRep->Prepare();
    TRpPrinter* printer = form.TempBandRep->RpPrinter();
    if (!printer || printer->PageCount() == 0) throw ERpError("The chart page has no page");
    SavePageFile(*printer, fileName);
}

// ---- the chart copy -------------------------------------------------------------------------

void CopyChartToReport(TCustomChart& source, TCustomChart& target) {
    // The series of an earlier run go first, or the clones below would pile up beside them each
    // time the band handler copies the chart.
    target.FreeSeriesOfClass(nullptr);
    target.Assign(source);
    for (int i = 0; i < source.NumberOfSeries(); ++i) {
        TChartSeries* from = source.SeriesAt(i);
        if (!from) continue;
        TChartSeries& copy = CloneChartSeries(*from, target.Owner(), &target);
        auto* line = dynamic_cast<TCustomSeries*>(&copy);
        auto* fromLine = dynamic_cast<TCustomSeries*>(from);
        if (line && fromLine) line->Pointer().SetVisible(fromLine->Pointer().GetVisible());
    }
    // These come after Assign, which would otherwise bring the source's colours and title back.
    target.SetColor(clWhite);
    target.Title().Text().Clear();
    target.Legend().SetColor(clWhite);
}

// Works on the chart in place, so a second call multiplies again: a pen of 2 at f = 3 becomes 6,
// then 18. When a chart is set, WykresRpChildBandBeforePrint copies the screen's sizes anew before
// the band prints, which keeps the factor from building up.
void ScaleChartForPrinter(TCustomChart& chart, double f) {
    // In the default rounding mode halves go to the even neighbour: 1 * 2.5 gives 2 and 3 * 2.5
    // gives 8. A factor of one half or less takes a width of 1 to 0.
    auto scaled = [f](int v) { return static_cast<int>(std::nearbyint(v * f)); };
    auto pen = [&](TPen& p) { p.SetWidth(scaled(p.GetWidth())); };
    auto font = [&](TFont& t) { t.SetSize(scaled(t.GetSize())); };
    for (TChartAxis* axis : {&chart.LeftAxis(), &chart.RightAxis(), &chart.TopAxis(), &chart.BottomAxis(),
                             static_cast<TChartAxis*>(&chart.DepthAxis())}) {
        pen(axis->AxisPen());
        pen(axis->Ticks());
        font(axis->LabelsFont());
        font(axis->Title().Font());
    }
    chart.LeftAxis().SetLabelsSeparation(scaled(chart.LeftAxis().GetLabelsSeparation()));
    for (int i = 0; i < chart.NumberOfSeries(); ++i) {
        // A null series fails every cast below and is passed over.
        TChartSeries* s = chart.SeriesAt(i);
        if (auto* points = dynamic_cast<TCustomSeries*>(s)) {
            TSeriesPointer& p = points->Pointer();
            p.SetHorizSize(scaled(p.GetHorizSize()));
            p.SetVertSize(scaled(p.GetVertSize()));
            // Of the classes taken by this branch only TLineSeries has its line pen widened, and
            // only a solid one; a dashed or dotted pen keeps its width.
            if (dynamic_cast<TLineSeries*>(s) && points->LinePen().GetStyle() == psSolid) pen(points->LinePen());
        } else if (auto* p3 = dynamic_cast<TPoint3DSeries*>(s)) {
            TSeriesPointer& p = p3->Pointer();
            p.SetHorizSize(scaled(p.GetHorizSize()));
            p.SetVertSize(scaled(p.GetVertSize()));
            if (p3->LinePen().GetStyle() == psSolid) pen(p3->LinePen());
        } else if (auto* fast = dynamic_cast<TFastLineSeries*>(s)) {
            pen(fast->LinePen());
        }
    }
    font(chart.Legend().Font());
    font(chart.Title().Font());
}

// ---- the chart page ---------------------------------------------------------------------------

TRaportDrukowanieWykresForm::TRaportDrukowanieWykresForm(TReportContext& context)
    : TReportForm(context, "RaportDrukowanieWykresForm"), Temp(std::make_unique<TTempPageForm>(context)) {
    RaportBandRep->Page().SetOrientation(TPrinterOrientation::poLandscape);
    const double width = 1047;  // the landscape page between its margins
    SystemDataWydrukRpLabel = Label(SystemRpBand, "SystemDataWydrukRpLabel", "Data wydruku:", 0, 1);
    printDate_ = PrintDate(SystemRpBand, "SystemDataWydrukRpSysData", 100, 1);
    SystemNazwaRpLabel->SetAutoSize(false);
    SystemNazwaRpLabel->SetAlignment(taCenter);
    SystemNazwaRpLabel->Size().SetLeft(PxToMm(width / 2 - 100));
    SystemNazwaRpLabel->Size().SetWidth(PxToMm(200));
    SystemWersjaRpLabel->Size().SetLeft(PxToMm(width - 40));

    TytulRpLabel->SetAutoSize(false);
    TytulRpLabel->Size().SetWidth(PxToMm(762));
    TytulRpLabel->Size().SetHeight(PxToMm(28));

    OpisRpBand = ChildBand("OpisRpBand", TytulRpBand, 46);
    FrameAllSides(OpisRpBand->Frame());
    const char* captionNames[4] = {"OpisDataPomiaruRpLabel", "OpisMaszynaRpLabel", "OpisNrSeryjnyRpLabel",
                                   "OpisOsRpLabel"};
    const char* captions[4] = {"Data pomiaru:", "Maszyna:", "Nr seryjny:", "Oś:"};
    const double left[4] = {8, 8, 520, 520};
    for (int i = 0; i < 4; ++i) {
        // Indexes 0 and 1 fill the left column, 2 and 3 the right; i % 2 gives the row, so the
        // tops are 4 and 24.
        const double top = 4 + 20 * (i % 2);
        opisCaptions_[i] = Label(OpisRpBand, captionNames[i], captions[i], left[i], top);
        opisCaptions_[i]->Font().SetStyle({fsBold});
        opisCaptions_[i]->Font().SetHeight(-16);
        std::string valueName = captionNames[i];
        // "RpLabel" has seven letters, so "Value" goes in before it: OpisOsRpLabel gives
        // OpisOsValueRpLabel.
        valueName.insert(valueName.size() - 7, "Value");
        // The 100-pixel offset is only a starting place; OpisRpBandBeforePrint moves the value
        // next to its caption.
        opisValues_[i] = Label(OpisRpBand, valueName, "", left[i] + 100, top);
        opisValues_[i]->Font().SetHeight(-16);
    }
    OpisRpBand->BeforePrint = [this](TObject&, bool&) { OpisRpBandBeforePrint(); };

    WykresRpChildBand = ChildBand("WykresRpChildBand", OpisRpBand, 410);
    WykresRpChart = new TRpChart(this);
    WykresRpChart->SetName("WykresRpChart");
    WykresRpChart->SetParent(WykresRpChildBand);
    // Centres the 775-pixel chart: it starts at 136 and ends at 911.
    WykresRpChart->Size().SetLeft(PxToMm((width - 775) / 2));
    WykresRpChart->Size().SetTop(PxToMm(4));
    WykresRpChart->Size().SetWidth(PxToMm(775));
    WykresRpChart->Size().SetHeight(PxToMm(375));
    WykresRpChart->GetChart().SetName("WykresRpDBChart");
    WykresRpChart->OnPrint = [this](TRpChart&, TRect& paper, TRect& chart) { WykresRpChartPrint(paper, chart); };
    // The line starts at 150 and is 761 wide, so its right edge meets the chart's at 911; its top
    // at 385 leaves 6 pixels under the chart, which ends at 379.
    WykresRpLabel = Label(WykresRpChildBand, "WykresRpLabel", "", (width - 775) / 2 + 14, 385, 761, 20);
    WykresRpLabel->SetAlignment(taRightJustify);
    WykresRpLabel->SetWordWrap(true);
    WykresRpLabel->Font().SetStyle({fsBold});
    WykresRpChildBand->BeforePrint = [this](TObject&, bool&) { WykresRpChildBandBeforePrint(); };

    OperatorRpBand = Band("OperatorRpBand", rbSummary, 30);
    FrameAllSides(OperatorRpBand->Frame());
    const char* operatorNames[3] = {"OperatorFirmaRpLabel", "OperatorPomiarRpLabel", "OperatorPodpisRpLabel"};
    const char* operatorCaptions[3] = {"Firma:", "Pomiar wykonał:", "Podpis:"};
    const double operatorLeft[3] = {8, 360, 760};
    for (int i = 0; i < 3; ++i) {
        operatorCaptions_[i] = Label(OperatorRpBand, operatorNames[i], operatorCaptions[i], operatorLeft[i], 6);
        std::string valueName = operatorNames[i];
        valueName.insert(valueName.size() - 7, "Value");
        operatorValues_[i] =
            Label(OperatorRpBand, valueName, i == 2 ? "_________________" : "", operatorLeft[i] + 60, 6);
        operatorCaptions_[i]->Font().SetStyle({fsBold});
        operatorValues_[i]->Font().SetStyle({fsBold});
    }
    OperatorRpBand->BeforePrint = [this](TObject&, bool&) { OperatorRpBandBeforePrint(); };

    // The page label replaces the engine's number, shown only when the driver asks.
    NrStronyRpSysData->SetEnabled(false);
    NumerStronyRpLabel = Label(NrStronyRpBand, "NumerStronyRpLabel", "", width - 120, 5, 120, 17);
    NumerStronyRpLabel->SetAlignment(taRightJustify);
    NumerStronyRpLabel->SetEnabled(false);
    SystemRpBand->BeforePrint = [this](TObject&, bool&) { SystemRpBandBeforePrint(); };
}

TRaportDrukowanieWykresForm::~TRaportDrukowanieWykresForm() = default;

// Only the pointer is kept and the copy is made when the chart band prints, so the chart has to
// live until then and is printed as it stands at that moment.
void TRaportDrukowanieWykresForm::SetChart(TCustomChart* chart, const std::string& title,
                                           const std::string& description) {
    chart_ = chart;
    title_ = title;
    WykresRpLabel->SetCaption(description);
}

void TRaportDrukowanieWykresForm::SetPageLabel(const std::string& label) {
    NumerStronyRpLabel->SetCaption(label);
    NumerStronyRpLabel->SetEnabled(!label.empty());
}

void TRaportDrukowanieWykresForm::SetTitle() { TytulRpLabel->SetCaption(title_); }

void TRaportDrukowanieWykresForm::SystemRpBandBeforePrint() {
    TReportForm::SystemRpBandBeforePrint();
    PlaceAfter(*printDate_, *SystemDataWydrukRpLabel);
}

void TRaportDrukowanieWykresForm::OpisRpBandBeforePrint() {
    const TReportHeader h = Context().Header();
    // The order has to match the captions set in the constructor: date, machine, serial number,
    // axis.
    const std::string values[4] = {h.MeasurementDate, h.MachineType, h.SerialNumber, h.Axis};
    for (int i = 0; i < 4; ++i) {
        opisValues_[i]->SetCaption(values[i]);
        PlaceAfter(*opisValues_[i], *opisCaptions_[i]);
    }
}

void TRaportDrukowanieWykresForm::WykresRpChildBandBeforePrint() {
    if (chart_) CopyChartToReport(*chart_, WykresRpChart->GetChart());
}

void TRaportDrukowanieWykresForm::OperatorRpBandBeforePrint() {
    const TReportHeader h = Context().Header();
    const std::string values[2] = {h.Firm, h.Operator};
    for (int i = 0; i < 3; ++i) {
        // The third value, the signature rule, keeps its text and is only moved.
        if (i < 2) operatorValues_[i]->SetCaption(values[i]);
        PlaceAfter(*operatorValues_[i], *operatorCaptions_[i]);
    }
}

void TRaportDrukowanieWykresForm::WykresRpChartPrint(TRect& paperRect, TRect& chartRect) {
    // Only a printer driven directly draws the chart at its own resolution;
    // page files (every composite report) keep the screen's sizes.
    TRpPrinter* printer = RaportBandRep->RpPrinter();
    if (!printer || printer->GetDestination() != TRpDestination::PrintJob) return;
    // Right is the divisor of f below, so an empty rectangle is left as it came.
    if (chartRect.Right <= 0) return;
    // The chart rectangle is taken to start at 0, so Right is its width: paper 3000 dots wide over
    // a chart of 1000 gives f = 3.
    const double f = static_cast<double>(paperRect.Right - paperRect.Left) / chartRect.Right;
    ScaleChartForPrinter(WykresRpChart->GetChart(), f);
    chartRect = TRect{0, 0, paperRect.Right - paperRect.Left, paperRect.Bottom - paperRect.Top};
}

void TRaportDrukowanieWykresForm::RenderPage(const std::string& fileName, double angle) {
    // The band handlers run in here, so chart, title and page label must be set by now.
    RaportBandRep->Prepare();
    TRpPrinter* printer = RaportBandRep->RpPrinter();
    if (!printer || printer->PageCount() == 0) throw ERpError("The chart page has no page");
    std::unique_ptr<TMetafile> page = printer->GetPage(1);
    if (!page) throw ERpError("The chart page has no page");
    // The page's frame at 96 pixels per inch, whatever the screen's density.
    const int w = static_cast<int>(std::lround(page->GetMMWidth() / 2540.0 * 96));
    const int h = static_cast<int>(std::lround(page->GetMMHeight() / 2540.0 * 96));
    if (w <= 0 || h <= 0) throw ERpError("The chart page has no size");
    // One work bitmap for every chart (its pixels and its drawing surface
    // made once, kept by the context); the white fill below starts each page.
    std::unique_ptr<TBitmap>& work = Context().ChartPictures().Page;
    if (!work) work = std::make_unique<TBitmap>();
    TBitmap& bitmap = *work;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(w, h);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, w, h});
    page->Draw(bitmap.Canvas(), TRect{0, 0, w, h});
    RenderChartPage(*Temp, bitmap, fileName, angle);
}

}  // namespace qmx

/*
 * Lays out a measurement protocol and renders it into a page file. The constructor builds a chain
 * of bands with fixed captions and empty values; the BeforePrint handlers fill those values from
 * the report context while the report is prepared. RenderProtocolReport drives this: it stores the
 * axis in the shared numbering, makes a new form, sets the page label, prepares the report and
 * saves its pages. The axis must be stored before Prepare, because the results handler reads it
 * from the numbering and gets no parameter.
 */
#include "reports/forms/protocol_form.h"

#include <memory>

#include "core/language.h"
#include "reports/engine/rp_errors.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_shapes.h"
#include "reports/engine/rp_text.h"
#include "reports/forms/band_layout_p.h"
#include "reports/forms/report_protocol.h"

namespace qmx {

namespace {

// The results' names column, left of their values (pixels of the design).
constexpr double kResultsNamesWidth = 230;

// Clears first, so that a handler running again replaces the text instead of adding to it.
void SetMemo(TRpMemo& memo, const std::vector<std::string>& lines) {
    memo.Lines().Clear();
    for (const std::string& l : lines) memo.Lines().Add(l);
}

}  // namespace

TRaportProtokolForm::TRaportProtokolForm(TReportContext& context) : TReportForm(context, "RaportProtokolForm") {
    SystemRpBand->Frame().SetDrawBottom(true);
    auto memo = [this](TRpCustomBand* band, const std::string& name, double left, double top, double width) {
        auto* m = new TRpMemo(this);
        m->SetName(name);
        m->SetParent(band);
        m->SetAutoStretch(true);
        m->Size().SetLeft(PxToMm(left));
        m->Size().SetTop(PxToMm(top));
        m->Size().SetWidth(PxToMm(width));
        // Only a starting height: the memo stretches with its lines.
        m->Size().SetHeight(PxToMm(17));
        return m;
    };

    // Each child band hangs on the one before it (title, description, results, chart, notes), so a
    // band has to exist before the next is created, and the chain gives their order on the page.
    OpisRpBand = ChildBand("OpisRpBand", TytulRpBand, 66);
    FrameAllSides(OpisRpBand->Frame());
    const char* captionNames[6] = {"OpisMaszynaRpLabel",    "OpisNrSeryjnyRpLabel",   "OpisOsRpLabel",
                                   "OpisNazwaPlikuRpLabel", "OpisDataPomiaruRpLabel", "OpisDataWydrukuRpLabel"};
    const char* valueNames[5] = {"OpisMaszynaValueRpLabel", "OpisNrSeryjnyValueRpLabel", "OpisOsValueRpLabel",
                                 "OpisNazwaPlikuValueRpLabel", "OpisDataPomiaruValueRpLabel"};
    const char* captions[6] = {"Maszyna: ", "Nr seryjny:", "Oś:", "Nazwa pliku: ", "Data pomiaru:", "Data wydruku:"};
    // Two columns of three rows: i = 4 gives left 360 and top 6 + 20 * 1 = 26, its value at 460.
    // The sixth caption has no value label; the print date created after the loop takes that
    // place, at 360 + 100 = 460 and 6 + 20 * 2 = 46.
    for (int i = 0; i < 6; ++i) {
        const double left = i < 3 ? 8 : 360, top = 6 + 20 * (i % 3);
        opisCaptions_[i] = Label(OpisRpBand, captionNames[i], captions[i], left, top);
        if (i < 5) opisValues_[i] = Label(OpisRpBand, valueNames[i], "", left + 100, top);
    }
    PrintDate(OpisRpBand, "OpisDataWydrukuRpSysData", 460, 46);
    OpisRpBand->BeforePrint = [this](TObject&, bool&) { OpisRpBandBeforePrint(); };

    ParametryRpChildBand = ChildBand("ParametryRpChildBand", OpisRpBand, 519);
    FrameAllSides(ParametryRpChildBand->Frame());
    Label(ParametryRpChildBand, "ParametryWynikiRpLabel", "WYNIKI", 8, 6)->Font().SetStyle({fsBold});
    ParametryNormaRpLabel = Label(ParametryRpChildBand, "ParametryNormaRpLabel", "Norma:", 8, 28);
    ParametryNormaValueRpLabel = Label(ParametryRpChildBand, "ParametryNormaValueRpLabel", "", 60, 28);
    // The names reach from 8 to 238 and the values from 240 to 350, which leaves the dividing line
    // at 360 clear. Both memos start at 52, so a name and its value stand level only while they
    // have the same line index.
    ParametryPomiarRpMemo = memo(ParametryRpChildBand, "ParametryPomiarRpMemo", 8, 52, kResultsNamesWidth);
    ParametryPomiarValueRpMemo = memo(ParametryRpChildBand, "ParametryPomiarValueRpMemo", 240, 52, 110);
    ParametryPomiarValueRpMemo->SetAlignment(taRightJustify);
    auto* rule = new TRpShape(this);
    rule->SetName("ParametryRpShape");
    rule->SetParent(ParametryRpChildBand);
    rule->SetShape(rpsVertLine);
    rule->Size().SetLeft(PxToMm(360));
    rule->Size().SetTop(0);
    rule->Size().SetWidth(PxToMm(2));
    // The same 519 as the band's height, so that the line divides the whole band; change the two
    // together.
    rule->Size().SetHeight(PxToMm(519));
    Label(ParametryRpChildBand, "ParametryWarunkiRpLabel", "WARUNKI POMIARU", 370, 6)->Font().SetStyle({fsBold});
    ParametryWarunkiRpMemo = memo(ParametryRpChildBand, "ParametryWarunkiRpMemo", 370, 28, 200);
    ParametryWarunkiValueRpMemo = memo(ParametryRpChildBand, "ParametryWarunkiValueRpMemo", 580, 28, 120);
    ParametryWarunkiValueRpMemo->SetAlignment(taRightJustify);
    ParametryRpChildBand->BeforePrint = [this](TObject&, bool&) { ParametryRpChildBandBeforePrint(); };

    // Has no height and gets no content here, but the notes band hangs on it.
    WykresRpChildBand = ChildBand("WykresRpChildBand", ParametryRpChildBand, 0);

    UwagiRpChildBand = ChildBand("UwagiRpChildBand", WykresRpChildBand, 40);
    FrameAllSides(UwagiRpChildBand->Frame());
    UwagiRpLabel = Label(UwagiRpChildBand, "UwagiRpLabel", "Uwagi:", 8, 6);
    // Ends at 60 + 640 = 700, level with the condition values above (580 + 120); the handler moves
    // the left edge and relies on this right one.
    UwagiRpMemo = memo(UwagiRpChildBand, "UwagiRpMemo", 60, 6, 640);
    UwagiRpChildBand->BeforePrint = [this](TObject&, bool&) { UwagiRpChildBandBeforePrint(); };

    OperatorRpBand = Band("OperatorRpBand", rbSummary, 66);
    FrameAllSides(OperatorRpBand->Frame());
    operatorCaptions_[0] = Label(OperatorRpBand, "OperatorFirmaRpLabel", "Firma:", 8, 6);
    operatorValues_[0] = Label(OperatorRpBand, "OperatorFirmaValueRpLabel", "", 60, 6);
    operatorCaptions_[1] = Label(OperatorRpBand, "OperatorPomiarRpLabel", "Pomiar wykonał:", 8, 26);
    operatorValues_[1] = Label(OperatorRpBand, "OperatorPomiarValueRpLabel", "", 120, 26);
    Label(OperatorRpBand, "OperatorPodpisRpLabel", "Podpis:", 8, 46);
    Label(OperatorRpBand, "OperatorPodpisValueRpLabel", "_________________", 120, 46);
    OperatorRpBand->BeforePrint = [this](TObject&, bool&) { OperatorRpBandBeforePrint(); };

    // The page footer carries the driver's label, not the engine's number.
    NrStronyRpBand->SetName("StopkaRpBand");
    NrStronyRpSysData->SetEnabled(false);
    NumerStronyRpLabel = Label(NrStronyRpBand, "NumerStronyRpLabel", "", 300, 5, 100);
    NumerStronyRpLabel->SetAlignment(taCenter);
}

// Without a key the caption stays as it is; an empty key blanks it.
void TRaportProtokolForm::SetTitle() {
    const TReportContext& c = Context();
    if (const auto key = ReportTitleKey(c.ProgramMode(), c.Units().RotaryMode, c.FlatnessPageMode(), c.CircularityMode()))
        TytulRpLabel->SetCaption(key->empty() ? std::string() : c.Text(*key));
}

void TRaportProtokolForm::SetPageLabel(const std::string& label) { NumerStronyRpLabel->SetCaption(label); }

void TRaportProtokolForm::OpisRpBandBeforePrint() {
    const TReportHeader h = Context().Header();
    // Same order as the captions in the constructor, since both are matched by index.
    const std::string values[5] = {h.MachineType, h.SerialNumber, h.Axis, h.FileName, h.MeasurementDate};
    for (int i = 0; i < 5; ++i) {
        opisValues_[i]->SetCaption(values[i]);
        PlaceAfter(*opisValues_[i], *opisCaptions_[i]);
    }
    // The date has no member and is found by the name given in the constructor. If the name or
    // type does not match, the cast gives null and the date keeps its designed place.
    if (auto* date = dynamic_cast<TRpCustomLabel*>(FindComponent("OpisDataWydrukuRpSysData")))
        PlaceAfter(*date, *opisCaptions_[5]);
}

void TRaportProtokolForm::ParametryRpChildBandBeforePrint() {
    TReportContext& c = Context();
    const int page = c.ProgramMode();
    const TProtocolPageData data = c.ProtocolData(c.Numbering.ProtocolAxis);
    TProtocolColumns results;
    std::string standard;
    bool showStandard = false;
    // Pages 3 and 4 print a standard with their results lines, page 6 a single velocity, page 7
    // one or two spans, and other pages their "name: value" texts.
    if (page == 3 || page == 4) {
        showStandard = true;
        standard = data.Standard;
        results = ProtocolResultsColumns(data.ResultsLines);
    } else if (page == 6) {
        results.Names = {c.Text("InfoPredSred")};
        results.Values = {ProtocolVelocityValue(data.VelocityText)};
    } else if (page == 7) {
        // A heading and a blank line, matched by two empty values. Names and values must grow by
        // the same number of lines, or the values after them would print beside the wrong names.
        results.Names = {c.Text("InfoOsPion"), ""};
        results.Values = {"", ""};
        AppendProtocolWordGroups(data.VerticalSpan, results);
        if (data.Straightness3D) {
            // Three lines on both sides again: a gap, the second heading and a blank line.
            results.Names.insert(results.Names.end(), {"", c.Text("InfoOsPoziom"), ""});
            results.Values.insert(results.Values.end(), {"", "", ""});
            AppendProtocolWordGroups(data.HorizontalSpan, results);
        }
    } else {
        results = ProtocolNamedValues(data.ResultTexts);
    }
    // Nothing here sets the caption back; RenderProtocolReport makes a new form each time, which
    // starts with "Norma:" again.
    if (!showStandard) ParametryNormaRpLabel->SetCaption("");
    ParametryNormaValueRpLabel->SetCaption(standard);
    PlaceAfter(*ParametryNormaValueRpLabel, *ParametryNormaRpLabel);
    // A name without a value keeps to the names' designed column (the memo
    // itself sizes to its text): the values' memo, painted over it, would
    // hide what runs on beside.
    const int column = static_cast<int>(kResultsNamesWidth);
    results = ProtocolColumnsWithin(results, column,
                                    [this](const std::string& t) { return ParametryPomiarRpMemo->TextWidthOf(t); });
    SetMemo(*ParametryPomiarRpMemo, results.Names);
    SetMemo(*ParametryPomiarValueRpMemo, results.Values);

    const TReportHeader h = c.Header();
    std::vector<std::string> names, values;
    // The order of these keys must match the order of the header fields below. Both lists put an
    // empty line after each entry, so five conditions make ten lines and the third one, the air
    // temperature, stands at index 4 in both.
    for (const char* key : {"InfoWilg", "InfoCis", "InfoTempPow", "InfoTempMat", "InfoTempRef"}) {
        names.push_back(c.Text(key));
        names.emplace_back();
    }
    for (const std::string* v :
         {&h.Humidity, &h.Pressure, &h.AirTemperature, &h.MaterialTemperature, &h.ReferenceTemperature}) {
        values.push_back(*v);
        values.emplace_back();
    }
    SetMemo(*ParametryWarunkiRpMemo, names);
    SetMemo(*ParametryWarunkiValueRpMemo, values);
}

void TRaportProtokolForm::UwagiRpChildBandBeforePrint() {
    SetMemo(*UwagiRpMemo, ProtocolNotes(Context().Header().Notes));
    // Placed after its caption, its right edge kept.
    TRpPrintableSize& s = UwagiRpMemo->Size();
    // Taken before the left edge moves. In design pixels, 60 + 640 gives 700; with a caption
    // ending at 75 the width becomes 625. Read after the move, the sum would be 715 and the memo
    // would stick out to the right.
    const double right = s.GetNative(TRpPrintableSize::LeftIndex) + s.GetNative(TRpPrintableSize::WidthIndex);
    const double left = RightOfLabel(*UwagiRpLabel);
    s.SetNative(TRpPrintableSize::LeftIndex, left);
    s.SetNative(TRpPrintableSize::WidthIndex, right - left);
}

void TRaportProtokolForm::OperatorRpBandBeforePrint() {
    const TReportHeader h = Context().Header();
    // The firm sits after its caption like every other value.
    const std::string values[2] = {h.Firm, h.Operator};
    for (int i = 0; i < 2; ++i) {
        operatorValues_[i]->SetCaption(values[i]);
        PlaceAfter(*operatorValues_[i], *operatorCaptions_[i]);
    }
}

// The axis stays in the numbering after the call. The form is freed on return and also when
// something throws.
std::string RenderProtocolReport(TReportContext& context, int axis) {
    context.Numbering.ProtocolAxis = axis;
    auto form = std::make_unique<TRaportProtokolForm>(context);
    // Reads the page number without advancing it, unlike TakePageLabel, so moving on to the next
    // page is left to the caller. Page 2 of 5 gives "2 / 5".
    form->SetPageLabel(std::to_string(context.Numbering.ReportPageNumber) + " / " +
                       std::to_string(context.Numbering.ReportPageCount));
    form->RaportBandRep->Prepare();
    TRpPrinter* printer = form->RaportBandRep->RpPrinter();
    // Checked before a file name is requested, so an empty report uses up none.
    if (!printer || printer->PageCount() == 0) throw ERpError("The protocol has no page");
    std::string file = context.NewPageFile();
    // The printer is reached through the form's report, so the pages are saved while the form
    // still exists.
    SavePageFile(*printer, file);
    return file;
}

}  // namespace qmx

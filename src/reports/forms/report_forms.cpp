/*
 * Builds the report forms in code and fills them while they print. The base form lays out the page
 * header, title and footer from pixel positions converted to millimetres, and the listing and
 * table forms add their own bands. When a run starts, RaportBandRepBeforePrint translates the
 * captions, sets the title and restarts the row cursor; the engine then asks for rows through
 * OnNeedData until the cursor has no more. Band handlers fill in what is known only at print time,
 * such as header values, units and page labels. PrintOrPreview shows a report directly, while
 * Prepare followed by Save turns a table into a page file.
 */
#include "reports/forms/report_forms.h"

#include <algorithm>

#include "core/language.h"
#include "core/program_date.h"
#include "platform/rtl/dialogs.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/band_layout_p.h"
#include "reports/forms/podglad_form.h"

namespace qmx {

namespace {

// Sets all four sides, so a side passed as false is switched off rather than left as it was.
void SetFrameSides(TRpFrame& frame, bool top, bool bottom, bool left, bool right) {
    frame.SetDrawTop(top);
    frame.SetDrawBottom(bottom);
    frame.SetDrawLeft(left);
    frame.SetDrawRight(right);
}

}  // namespace

// ---- the preview window's place -----------------------------------------------------------

TRect ReportPreviewBounds(int workAreaWidth, int workAreaHeight) {
    // An empty rectangle tells PlaceReportPreview that there is no usable work area.
    if (workAreaWidth <= 0 || workAreaHeight <= 0) return TRect{};
    // Nine tenths of the work area, centred. For 1920 by 1040 this gives 1728 by 936 at left 96
    // and top 52, so the rectangle ends at 1824 and 988.
    const int w = workAreaWidth * 9 / 10, h = workAreaHeight * 9 / 10;
    const int left = (workAreaWidth - w) / 2, top = (workAreaHeight - h) / 2;
    return TRect{left, top, left + w, top + h};
}

void PlaceReportPreview(TCustomBandRep& report, const TCustomForm& form, const TRpEngine* engine) {
    // The engine's application comes first and the form's own is the fallback. With neither, or
    // with no work area, the report keeps the preview place it had.
    const TApplication* app = engine && engine->Application() ? engine->Application() : form.Application();
    if (!app) return;
    const TRect r = ReportPreviewBounds(app->Screen().WorkAreaWidth(), app->Screen().WorkAreaHeight());
    if (r.Width() <= 0) return;
    report.PreviewLeft = r.Left;
    report.PreviewTop = r.Top;
    report.SetPreviewWidth(r.Width());
    report.SetPreviewHeight(r.Height());
}

// ---- the common pattern ----------------------------------------------------------------------

TReportForm::TReportForm(TReportContext& context, const std::string& name)
    : TForm(context.Services().Owner), context_(context) {
    SetName(name);
    // This and the parts below are created with the form as owner, which is why they are held by
    // plain pointers and the destructor deletes nothing.
    RaportBandRep = new TBandRep(this);  // the engine comes from this form
    RaportBandRep->SetName("RaportBandRep");
    // Set before the margins and band sizes, which are all given in millimetres; the margin of 10
    // below means 10 mm.
    RaportBandRep->SetUnits(TRpUnit::MM);
    RaportBandRep->Page().SetPaperSize(TRpPaperSize::A4);
    RaportBandRep->Page().SetOrientation(TPrinterOrientation::poPortrait);
    for (auto set :
         {&TRpPage::SetTopMargin, &TRpPage::SetBottomMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
        (RaportBandRep->Page().*set)(10);
    RaportBandRep->Options = {FirstPageHeader, LastPageFooter};
    RaportBandRep->Font().SetName("Arial");
    // A negative height gives the character height without internal leading, the usual Windows
    // font convention.
    RaportBandRep->Font().SetHeight(-13);
    RaportBandRep->ShowProgress = false;
    // Derived forms extend this handler by overriding RaportBandRepBeforePrint, so they need not
    // assign BeforePrint themselves.
    RaportBandRep->BeforePrint = [this](TObject&, bool&) { RaportBandRepBeforePrint(); };
    PlaceReportPreview(*RaportBandRep, *this, context.Services().Engine);

    SystemRpBand = Band("SystemRpBand", rbPageHeader, 19);
    SetFrameSides(SystemRpBand->Frame(), false, true, false, false);
    SystemNazwaRpLabel = Label(SystemRpBand, "SystemNazwaRpLabel", "QMX", 0, 1);
    SystemWersjaRpLabel = Label(SystemRpBand, "SystemWersjaRpLabel", "Ver.", 660, 1);
    // Right-justified because the real version text arrives only at print time;
    // SystemRpBandBeforePrint then keeps the right edge in place.
    SystemWersjaRpLabel->SetAlignment(taRightJustify);
    SystemRpBand->BeforePrint = [this](TObject&, bool&) { SystemRpBandBeforePrint(); };

    TytulRpBand = Band("TytulRpBand", rbTitle, 48);
    SetFrameSides(TytulRpBand->Frame(), true, true, true, true);
    TytulRpLabel = Label(TytulRpBand, "TytulRpLabel", "", 8, 11);
    TytulRpLabel->Font().SetHeight(-24);
    TytulRpLabel->Font().SetStyle({fsBold});

    NrStronyRpBand = Band("NrStronyRpBand", rbPageFooter, 26);
    NrStronyRpSysData = new TRpSysData(this);
    NrStronyRpSysData->SetName("NrStronyRpSysData");
    NrStronyRpSysData->SetParent(NrStronyRpBand);
    NrStronyRpSysData->SetData(rpsPageNumber);
    NrStronyRpSysData->SetAutoSize(false);
    NrStronyRpSysData->SetAlignment(taCenter);
    NrStronyRpSysData->Size().SetLeft(PxToMm(300));
    NrStronyRpSysData->Size().SetTop(PxToMm(5));
    NrStronyRpSysData->Size().SetWidth(PxToMm(100));
    NrStronyRpSysData->Size().SetHeight(PxToMm(17));
}

TReportForm::~TReportForm() = default;

// Throws when there is no engine, since a reference cannot stand for a missing one.
TRpEngine& TReportForm::ReportEngine() const {
    if (!context_.Services().Engine) throw EInvalidOperation("No report engine");
    return *context_.Services().Engine;
}

// Heights come in as design pixels and are converted to the report's millimetres here, so callers
// never convert.
TRpBand* TReportForm::Band(const std::string& name, TRpBandType type, double heightPx) {
    auto* band = new TRpBand(this);
    band->SetName(name);
    band->SetBandType(type);
    band->SetParent(RaportBandRep);
    band->Size().SetHeight(PxToMm(heightPx));
    return band;
}

TRpChildBand* TReportForm::ChildBand(const std::string& name, TRpCustomBand* parent, double heightPx) {
    auto* band = new TRpChildBand(this);
    band->SetName(name);
    band->SetParent(RaportBandRep);
    // A child band has two links: its parent is the report it lies on, while its parent band is
    // the one it is printed after.
    band->SetParentBand(parent);
    band->Size().SetHeight(PxToMm(heightPx));
    return band;
}

TRpLabel* TReportForm::Label(TRpCustomBand* band, const std::string& name, const std::string& caption, double leftPx,
                             double topPx, double widthPx, double heightPx) {
    auto* label = new TRpLabel(this);
    label->SetName(name);
    label->SetParent(band);
    // A width of zero or less makes the label size itself to its caption, starting from 40 pixels;
    // a positive width stays fixed whatever the text.
    label->SetAutoSize(widthPx <= 0);
    label->Size().SetLeft(PxToMm(leftPx));
    label->Size().SetTop(PxToMm(topPx));
    label->Size().SetWidth(PxToMm(widthPx > 0 ? widthPx : 40));
    label->Size().SetHeight(PxToMm(heightPx));
    // Set last, so that a self-sizing label measures its text from the position already given.
    label->SetCaption(caption);
    return label;
}

TRpSysData* TReportForm::PrintDate(TRpCustomBand* band, const std::string& name, double leftPx, double topPx) {
    auto* date = new TRpSysData(this);
    date->SetName(name);
    date->SetParent(band);
    date->SetData(rpsDateTime);
    // Replaces the component's own date text, so the printed date follows the program's format.
    date->DateTimeText = [](TDateTime when, const TFormatSettings& fs) { return ProgramDateTimeText(when, fs); };
    // Its text is made while it prints; a label sizing itself then would
    // take its place from the bounds it was made with, not from where the
    // band put it after its caption. Wide enough for any date and time.
    date->SetAutoSize(false);
    date->Size().SetWidth(PxToMm(200));
    date->Size().SetLeft(PxToMm(leftPx));
    date->Size().SetTop(PxToMm(topPx));
    date->Size().SetHeight(PxToMm(17));
    return date;
}

void TReportForm::RaportBandRepBeforePrint() {
    // Translation comes first because SetTitle may then replace the translated title with one
    // chosen by program mode. In the other order the translation could overwrite that choice.
    // Without a language object the design captions stay.
    if (TLanguage* language = context_.Services().Language) language->TranslateForm(*this);
    SetTitle();
    // Copied only after SetTitle, so the report and printer titles match the heading on the page.
    RaportBandRep->ReportTitle = TytulRpLabel->GetCaption();
    if (TRpPrinter* printer = RaportBandRep->RpPrinter()) printer->Title = RaportBandRep->ReportTitle;
}

void TReportForm::SystemRpBandBeforePrint() {
    TRpPrintableSize& size = SystemWersjaRpLabel->Size();
    // The right edge must be read before the caption changes, as a new text changes the label's
    // width. With left 660 and width 40 the edge is at 700; if the version text needs 55, the left
    // moves to 645.
    const double right = size.GetNative(TRpPrintableSize::LeftIndex) + size.GetNative(TRpPrintableSize::WidthIndex);
    SystemWersjaRpLabel->SetCaption(context_.VersionText());
    const double width = size.GetNative(TRpPrintableSize::WidthIndex);
    size.SetNative(TRpPrintableSize::LeftIndex, right - width);
}

void TReportForm::RaportBandRepPreview(TObject&) {
    bool shown = false;
    try {
        TRpPrinter* printer = RaportBandRep->RpPrinter();
        // A missing printer, a preview that was not shown and an exception all lead to the same
        // error message below.
        shown = printer && ShowReportPreview(context_, *printer);
    } catch (...) {
        shown = false;
    }
    if (!shown)
        ReportEngine().Dialogs().MessageBox(context_.Text("ErrPodglRap"), context_.Text("ErrInfo"), TMsgButtons::OK,
                                            TMsgIcon::Error);
}

void TReportForm::FormClose() { context_.MeasuringBarReset(); }

void TReportForm::PrintOrPreview(bool print) {
    if (print) {
        // Setup leaves 1 in Tag when it was cancelled. Nothing is printed then, yet the method
        // returns normally, so the drivers answer true.
        RaportBandRep->PrinterSetup();
        if (RaportBandRep->Tag != 1) RaportBandRep->Print();
    } else {
        RaportBandRep->Preview();
    }
}

void TReportForm::SetProgress(int percent) {
    // Without a printer the progress value is simply dropped.
    if (TRpPrinter* printer = RaportBandRep->RpPrinter()) printer->SetProgress(percent);
}

// ---- framed listings ------------------------------------------------------------------------

TListingReportForm::TListingReportForm(TReportContext& context, const std::string& name, const std::string& title,
                                       std::vector<std::string> lines)
    : TReportForm(context, name), lines_(std::move(lines)) {
    TytulRpLabel->SetCaption(title);
    DaneRpBand = Band("DaneRpBand", rbDetail, kListingRowHeight);
    // Only the side rules are fixed; the cursor decides row by row where a top or bottom rule is
    // drawn, which makes the frame close around the listing.
    SetFrameSides(DaneRpBand->Frame(), false, false, true, true);
    DaneRpLabel = Label(DaneRpBand, "DaneRpLabel", "", 8, 0, kListingLabelWidth, 17);
    DaneRpLabel->SetWordWrap(true);
    DaneRpLabel->SetTransparent(false);
    // The listing has no dataset behind it: the engine calls this for each row until it answers
    // that there are no more.
    RaportBandRep->OnNeedData = [this](TObject&, bool& more) { RaportBandRepNeedData(more); };
}

void TListingReportForm::RaportBandRepBeforePrint() {
    TReportForm::RaportBandRepBeforePrint();
    // A form can be run more than once, and each run has to start again from the first line.
    cursor_.Reset();
}

void TListingReportForm::RaportBandRepNeedData(bool& moreData) {
    // The cursor decides the whole layout of the row: page breaks, rules, band height and label
    // position. This method only applies it.
    const TListingRow r = cursor_.Next(static_cast<int>(lines_.size()));
    if (r.NewPage) RaportBandRep->NewPage();
    DaneRpBand->Frame().SetDrawTop(r.TopRule);
    DaneRpBand->Frame().SetDrawBottom(r.BottomRule);
    DaneRpBand->Size().SetNativeHeight(PxToNative(r.BandHeight));
    DaneRpLabel->Size().SetNative(TRpPrintableSize::TopIndex, PxToNative(r.LabelTop));
    // The line index is used only when there is a row; on the closing call the caption is left
    // alone and lines_ is not indexed.
    if (r.More) DaneRpLabel->SetCaption(lines_[static_cast<size_t>(r.Line)]);
    moreData = r.More;
    // A negative progress value means there is nothing to report for this row.
    if (r.Progress >= 0) SetProgress(r.Progress);
}

TRaportTabelaKompensacjiForm::TRaportTabelaKompensacjiForm(TReportContext& context, std::vector<std::string> lines)
    : TListingReportForm(context, "RaportTabelaKompensacjiForm", "Tabela kompensacji - pozycjonowanie",
                         std::move(lines)) {
    // The table's columns are blanks and figures: the dialog's fixed-pitch
    // face keeps each value under its heading (title and page furniture stay
    // in the report's font).
    DaneRpLabel->Font().SetName("Courier New");
    // The height is worked out from the lines themselves, so it can be set only after the base
    // constructor has taken them over.
    DaneRpLabel->Font().SetHeight(-FixedPitchListingFontHeight(Lines()));
}

TRaportGcodesForm::TRaportGcodesForm(TReportContext& context, std::vector<std::string> lines)
    : TListingReportForm(context, "RaportGcodesForm", "Program przejazdu", std::move(lines)) {}

// ---- point tables ---------------------------------------------------------------------------

TTableReportForm::TTableReportForm(TReportContext& context, const std::string& name, bool straightness)
    : TReportForm(context, name), straightness_(straightness) {
    // This is the design caption; SetTitle replaces it when a text for the current mode exists.
    TytulRpLabel->SetCaption(straightness ? "Tabela pomiarów - prostoliniowość" : "Tabela pomiarów");

    OpisRpChildBand = ChildBand("OpisRpChildBand", TytulRpBand, 66);
    const char* captionNames[6] = {"OpisMaszynaRpLabel",    "OpisNrSeryjnyRpLabel",   "OpisOsRpLabel",
                                   "OpisNazwaPlikuRpLabel", "OpisDataPomiaruRpLabel", "OpisDataWydrukuRpLabel"};
    const char* valueNames[6] = {"OpisMaszynaValueRpLabel",    "OpisNrSeryjnyValueRpLabel",   "OpisOsValueRpLabel",
                                 "OpisNazwaPlikuValueRpLabel", "OpisDataPomiaruValueRpLabel", ""};
    const char* captions[6] = {"Maszyna: ", "Nr seryjny:", "Oś:", "Nazwa pliku: ", "Data pomiaru:", "Data wydruku:"};
    // Six captions in two columns of three. For i = 4 the left is 360 and the top is 6 + 20 * 1 =
    // 26. The sixth has no value label, because the print date takes that place.
    for (int i = 0; i < 6; ++i) {
        const double left = i < 3 ? 8 : 360, top = 6 + 20 * (i % 3);
        opisCaptions_[i] = Label(OpisRpChildBand, captionNames[i], captions[i], left, top);
        if (i < 5) {
            opisValues_[i] = Label(OpisRpChildBand, valueNames[i], "", left + 100, top);
        }
    }
    // This is the value place of the sixth caption: 360 + 100 across and 6 + 20 * 2 down.
    PrintDate(OpisRpChildBand, "OpisDataWydrukuRpSysData", 460, 46);
    OpisRpChildBand->BeforePrint = [this](TObject&, bool&) { OpisRpChildBandBeforePrint(); };

    // Headings, units and figures all take their left edges from this array, so a column moved
    // here moves in all three.
    const double columns[4] = {8, 150, 330, 510};
    const char* headerNames[4] = {"NagloweNumerPunktuRpLabel", "NaglowekWartoscZadanaRpLabel",
                                  "NaglowekBladWPrzodRpLabel", "NaglowekBladWTylRpLabel"};
    const char* straightNames[4] = {"NaglowekNumerPunktuRpLabel", "NaglowekDystansRpLabel",
                                    "NaglowekOdchylkaPionowaRpLabel", "NaglowekOdchylkaPoziomaRpLabel"};
    const char* headerCaptions[4] = {"Nr punktu", "Wartość zadana", "Błąd w przód", "Błąd w tył"};
    const char* straightCaptions[4] = {"Nr punktu", "Dystans", "Odchyłka pionowa", "Odchyłka pozioma"};
    NaglowekRpBand = Band("NaglowekRpBand", rbColumnHeader, 22);
    SetFrameSides(NaglowekRpBand->Frame(), true, false, false, false);
    for (int i = 0; i < 4; ++i)
        Naglowek[i] = Label(NaglowekRpBand, straightness ? straightNames[i] : headerNames[i],
                            straightness ? straightCaptions[i] : headerCaptions[i], columns[i], 3, 170);
    JednostkaRpChildBand = ChildBand("JednostkaRpChildBand", NaglowekRpBand, 20);
    SetFrameSides(JednostkaRpChildBand->Frame(), false, true, false, false);
    const char* unitNames[3] = {"JednostkaWartoscRpLabel", "JednostkaBladWPrzodRpLabel", "JednostkaBladWTylRpLabel"};
    // Units start at the second column, as the point number has none.
    for (int i = 0; i < 3; ++i) Jednostka[i] = Label(JednostkaRpChildBand, unitNames[i], "mm", columns[i + 1], 1, 170);
    JednostkaRpChildBand->BeforePrint = [this](TObject&, bool&) { JednostkaRpChildBandBeforePrint(); };

    // The cycle heading is the detail band and the row of figures is its child, so one request for
    // data can bring a heading and a row, or a row alone.
    NrCyklRpBand = Band("NrCyklRpBand", rbDetail, 22);
    NrCyklRpLabel = Label(NrCyklRpBand, "NrCyklRpLabel", "Nr. cyklu:", 8, 4);
    NrCyklRpLabel->Font().SetStyle({fsBold});
    NrCyklValueRpLabel = Label(NrCyklRpBand, "NrCyklValueRpLabel", "", 90, 4);
    NrCyklValueRpLabel->Font().SetStyle({fsBold});
    NrCyklRpBand->BeforePrint = [this](TObject&, bool& print) { NrCyklRpBandBeforePrint(print); };
    WynikiRpChildBand = ChildBand("WynikiRpChildBand", NrCyklRpBand, 18);
    const char* rowNames[4] = {"WynikiNrPunktRpLabel", "WynikiDystansRpLabel", "WynikiXaRpLabel", "WynikiXrRpLabel"};
    const char* straightRowNames[4] = {"WynikiNrPunktRpLabel", "WynikiDystansRpLabel", "WynikiXvRpLabel",
                                       "WynikiXhRpLabel"};
    for (int i = 0; i < 4; ++i)
        Wyniki[i] = Label(WynikiRpChildBand, straightness ? straightRowNames[i] : rowNames[i], "", columns[i], 1, 170);

    // Lies on the same spot as the engine's page number, 300 across and 5 down with width 100, so
    // only one of the two may be enabled.
    NumerStronyRpLabel = Label(NrStronyRpBand, "NumerStronyRpLabel", "", 300, 5, 100);
    NumerStronyRpLabel->SetAlignment(taCenter);
    NrStronyRpBand->BeforePrint = [this](TObject&, bool&) { NrStronyRpBandBeforePrint(); };
    // Tables start with the engine's own page number; the drivers switch to the label when pages
    // become part of a joined document.
    UsePageLabel(false);
    RaportBandRep->OnNeedData = [this](TObject&, bool& more) { RaportBandRepNeedData(more); };
}

// Swaps the two page numbers together, so exactly one is enabled. Call it before the form is run,
// since the footer handler checks the label's state for each page.
void TTableReportForm::UsePageLabel(bool on) {
    NrStronyRpSysData->SetEnabled(!on);
    NumerStronyRpLabel->SetEnabled(on);
}

void TTableReportForm::SetTitle() {
    TReportContext& c = Context();
    const int page = c.ProgramMode();
    const int flatness = c.FlatnessPageMode();
    // A key without a text leaves the label's present caption in place instead of blanking it.
    auto text = [&](const std::string& key, TRpLabel* label) {
        const std::string t = c.Text(key);
        if (!t.empty()) label->SetCaption(t);
    };
    // Stays empty in modes that keep the usual cycle caption; the check at the end then leaves the
    // label untouched.
    std::string cycleCaption;
    const char* flatnessTitles[3] = {"TabPomPla", "TabPomPar", "TabPomSqar"};
    if (straightness_) {
        // The translated design captions; the flatness family's lines under
        // their numbers, its hub's table under the measurement's title.
        if (flatness != 3) cycleCaption = c.Text("InfoNrOs") + ": ";
        // The range check guards the three-entry title array; a flatness mode of 1, for example,
        // gives TabPomPar.
        if (page == 10 && flatness >= 0 && flatness <= 2) text(flatnessTitles[flatness], TytulRpLabel);
    } else if (page >= 3 && page <= 5) {
        const int axis = c.Numbering.PositioningTableAxis;
        // The key numbers do not follow the axis numbers: axis 2 takes TabPomPoz3 and axis 3 takes
        // TabPomPoz2. Rotary mode matters only for the remaining case, the first axis.
        text(axis == 2                  ? "TabPomPoz3"
                 : axis == 3            ? "TabPomPoz2"
                 : c.Units().RotaryMode ? "TabPomPozAng"
                                        : "TabPomPoz",
             TytulRpLabel);
        for (int i = 0; i < 4; ++i) text("TabPomPozKol" + std::to_string(i + 1), Naglowek[i]);
    } else if (page == 6) {
        text("TabPomPre", TytulRpLabel);
        // Mode 6 takes its last two headings from the TabPomPro keys, so changing those texts also
        // changes the table of mode 7.
        const char* keys[4] = {"TabPomPreKol1", "TabPomPreKol2", "TabPomProKol3", "TabPomProKol4"};
        for (int i = 0; i < 4; ++i) text(keys[i], Naglowek[i]);
    } else if (page == 7) {
        text("TabPomPro", TytulRpLabel);
        for (int i = 0; i < 4; ++i) text("TabPomProKol" + std::to_string(i + 1), Naglowek[i]);
        if (flatness != 3) cycleCaption = c.Text("InfoNrOs") + ": ";
    } else if (page == 10) {
        if (flatness >= 0 && flatness <= 2) text(flatnessTitles[flatness], TytulRpLabel);
        cycleCaption = c.Text("InfoNrOs") + ": ";
    }
    if (!cycleCaption.empty()) NrCyklRpLabel->SetCaption(cycleCaption);
}

void TTableReportForm::RaportBandRepBeforePrint() {
    TReportForm::RaportBandRepBeforePrint();
    // A fresh cursor for each run, built from the context as it is when printing starts and not
    // when the form was made.
    cursor_ = std::make_unique<TTableCursor>(straightness_ ? StraightnessTableSource(Context())
                                                           : PointTableSource(Context()));
}

void TTableReportForm::RaportBandRepNeedData(bool& moreData) {
    // The cursor exists only once a run has begun; without it the table ends at once.
    if (!cursor_) {
        moreData = false;
        return;
    }
    // Kept as a member because NrCyklRpBandBeforePrint later reads the heading flag and number of
    // this same row.
    row_ = cursor_->Next();
    moreData = row_.More;
    if (row_.More) {
        const TTableRowText t =
            straightness_ ? FormatStraightnessRow(row_, Context().Units()) : FormatTableRow(row_, Context().Units());
        // Both kinds of table share these four labels. In the straightness table the Forward and
        // Backward texts stand under the vertical and horizontal deviation headings.
        Wyniki[0]->SetCaption(t.Point);
        Wyniki[1]->SetCaption(t.Target);
        Wyniki[2]->SetCaption(t.Forward);
        Wyniki[3]->SetCaption(t.Backward);
    }
    // Also set on the closing call, when no row is left to print.
    SetProgress(row_.Progress);
}

void TTableReportForm::OpisRpChildBandBeforePrint() {
    const TReportHeader h = Context().Header();
    // The order must match the captions made in the constructor: machine, serial number, axis,
    // file name, measurement date.
    const std::string values[5] = {h.MachineType, h.SerialNumber, h.Axis, h.FileName, h.MeasurementDate};
    for (int i = 0; i < 5; ++i) opisValues_[i]->SetCaption(values[i]);
    // Each value, and the print date, 5 pixels right of its caption.
    for (int i = 0; i < 5; ++i) PlaceAfter(*opisValues_[i], *opisCaptions_[i]);
    // The date component is not kept in a member, so it is looked up by the name given in the
    // constructor; if it is not found, it is not moved.
    if (auto* date = dynamic_cast<TRpCustomLabel*>(FindComponent("OpisDataWydrukuRpSysData")))
        PlaceAfter(*date, *opisCaptions_[5]);
}

void TTableReportForm::JednostkaRpChildBandBeforePrint() {
    const TUnitSettings units = Context().Units();
    if (Context().ProgramMode() == 6) {
        // Clamped to the six velocity units, so a stored value of 7 shows the name at index 5.
        Jednostka[0]->SetCaption(std::string(kVelocityUnitNames[std::clamp(units.VelocityUnit, 0, 5)]));
        return;  // the value columns keep "mm"
    }
    // An index outside the eight unit names gives an empty caption instead of reading past the
    // array, unlike the velocity unit, which is clamped.
    auto suffix = [](int index) { return index >= 0 && index < 8 ? std::string(kUnitNames[index]) : std::string(); };
    Jednostka[0]->SetCaption(suffix(PositionUnitIndex(units)));
    Jednostka[1]->SetCaption(suffix(IndeksJednostki(units, true)));
    Jednostka[2]->SetCaption(suffix(IndeksJednostki(units, true)));
}

void TTableReportForm::NrCyklRpBandBeforePrint(bool& printBand) {
    printBand = row_.HeaderDue;  // the source says whether its cycles are headed
    if (!printBand) return;
    NrCyklValueRpLabel->SetCaption(std::to_string(row_.HeaderValue));
    // Placed at print time because SetTitle may have changed the caption and so its width: the
    // number starts 5 pixels after the caption's right edge.
    TRpPrintableSize& cs = NrCyklRpLabel->Size();
    NrCyklValueRpLabel->Size().SetNative(
        TRpPrintableSize::LeftIndex,
        cs.GetNative(TRpPrintableSize::LeftIndex) + cs.GetNative(TRpPrintableSize::WidthIndex) + PxToNative(5));
}

void TTableReportForm::NrStronyRpBandBeforePrint() {
    // A label is taken from the shared numbering only when it is shown, so a table using the
    // engine's page number does not draw on the report's numbering.
    if (NumerStronyRpLabel->GetEnabled()) NumerStronyRpLabel->SetCaption(Context().Numbering.TakePageLabel());
}

// Lays out the pages without showing them and answers how many there are, or 0 when there is no
// printer to hold them.
int TTableReportForm::Prepare() {
    RaportBandRep->Prepare();
    TRpPrinter* printer = RaportBandRep->RpPrinter();
    return printer ? printer->PageCount() : 0;
}

// Needs the pages that Prepare made. A missing printer throws, so the caller cannot mistake an
// unwritten file for a saved one.
void TTableReportForm::Save(const std::string& fileName) {
    TRpPrinter* printer = RaportBandRep->RpPrinter();
    if (!printer) throw ERpError("No pages to save");
    SavePageFile(*printer, fileName);
}

// Both table forms share the whole base class; the flag alone selects the data source, row format,
// captions and component names.
TRaportTabelaPomiarowPozycjonowanieForm::TRaportTabelaPomiarowPozycjonowanieForm(TReportContext& context)
    : TTableReportForm(context, "RaportTabelaPomiarowPozycjonowanieForm", false) {}

TRaportTabelaPomiarowProstoliniowoscForm::TRaportTabelaPomiarowProstoliniowoscForm(TReportContext& context)
    : TTableReportForm(context, "RaportTabelaPomiarowProstoliniowoscForm", true) {}

}  // namespace qmx

/*
 * Builds the controls of the positioning report on a host page and links them to the object in
 * page_. Clicks and list choices go to page_, which is given this window as its view; charts,
 * tables and labels are filled through the view methods. Points added inside a batch wait in a
 * buffer per series, and tables may hold spare rows while they grow. ScaleMainAxes ends a rebuild:
 * it hands on the waiting points, sets the exact row counts and only then scales the charts. Code
 * that needs the series up to date earlier has to call CloseUpdateBrackets first.
 */
#include "modes/pages/positioning/positioning_report_form.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "core/controls/header_listbox.h"
#include "core/controls/table_cells.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "modes/pages/common/chart_step.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/common/report_button.h"
#include "modes/pages/positioning/positioning_chart_menu.h"
#include "modes/run/common/page_family.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/header_control.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/canvas.h"

namespace qmx {

namespace {

using K = TReportSeriesKind;
constexpr TColor kBlue = 0xFF0000;  // 0xBBGGRR
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x008000;
constexpr TColor kGrey = 0x808080;
constexpr TColor kMagenta = 0xFF00FF;
// Blue and green at 0x80 with no red. With the bytes read in the usual RRGGBB order this value
// would be olive and the next one teal, so the two must not be swapped.
constexpr TColor kTeal = 0x808000;
constexpr TColor kOlive = 0x008080;
constexpr int kButtonWidthPositioningReportForm = 96;
// A batch hands its points on 2,048 (x, y) pairs at a time: 32 KB.
constexpr size_t kPendingSliceValues = 4096;
constexpr int kButtonHeightPositioningReportForm = 28;
// Captions of the tabs and part of their sheet names. SetDistanceCaption later replaces the
// caption of the first tab, but not its name.
constexpr std::string_view kTabNamesPositioningReportForm[kReportCharts] = {"X", "Y", "Z"};
// The axis part of the control names runs one behind the tab captions: the tab captioned Y has "X"
// in its control names, and the first tab has no letter at all.
constexpr std::string_view kAxisPart[kReportCharts] = {"", "X", "Y"};

// Kinds drawn as dotted limit lines and kept out of the legend. BandForward, VdiU and the other
// kinds that have a legend text of their own are not listed here, so they stay solid.
bool IsBand(K k) {
    switch (k) {
        case K::PlusForward:
        case K::MinusForward:
        case K::PlusBackward:
        case K::MinusBackward:
        case K::PlusBidirectional:
        case K::MinusBidirectional:
        case K::VdiPlusU:
        case K::VdiMinusU:
        case K::VdiPlusA:
        case K::VdiMinusA: return true;
        default: return false;
    }
}

// Colours by direction: backward red, bidirectional green, and blue for whatever has no case,
// which takes in the forward kinds. A kind added without a case here therefore looks like a
// forward one.
TColor ColourOf(K k) {
    switch (k) {
        case K::ZeroLine: return kGrey;
        case K::MeasurementBackward:
        case K::ReadingsBackward:
        case K::ArrowBackward:
        case K::MeanBackward:
        case K::PlusBackward:
        case K::MinusBackward:
        case K::BandBackward: return kRed;
        case K::MeanBidirectional:
        case K::PlusBidirectional:
        case K::MinusBidirectional:
        case K::BandBidirectional: return kGreen;
        case K::VdiMean: return clBlack;
        case K::VdiPlusU:
        case K::VdiMinusU:
        case K::VdiU: return kMagenta;
        case K::VdiPlusA:
        case K::VdiMinusA:
        case K::VdiA: return kTeal;
        case K::Reversal: return kOlive;
        default: return kBlue;
    }
}

// The legend text of each series kind (language keys; none: not in the legend).
std::string_view TitleKey(K k) {
    // An empty key has two effects: MakeSeries leaves the series out of the legend, and
    // ShowSeriesTitles does not touch its title.
    switch (k) {
        case K::MeasurementForward:
        case K::ReadingsForward: return "InfoWPrzod";
        case K::MeasurementBackward:
        case K::ReadingsBackward: return "InfoWTyl";
        case K::MeanForward: return "InfoRapSredniaWPrzod";
        case K::MeanBackward: return "InfoRapSredniaWTyl";
        case K::MeanBidirectional: return "InfoRapSredniaDwukier";
        case K::BandForward: return "InfoRapPasmoWPrzod";
        case K::BandBackward: return "InfoRapPasmoWTyl";
        case K::BandBidirectional: return "InfoRapPasmoDwukier";
        case K::VdiMean: return "InfoRapSredniaVDI";
        case K::VdiU: return "InfoRapUVDI";
        case K::VdiA: return "InfoRapAVDI";
        case K::Reversal: return "InfoLuzZwrot";
        default: return {};
    }
}

// Slots are 100 pixels apart, the button width of 96 and a gap of 4: slot 2 starts at 4 + 2 * 100
// = 204.
TButton* MakeButtonPositioningReportForm(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int slot) {
    auto* b = MakeControl<TButton>(owner, parent, name, 4 + slot * (kButtonWidthPositioningReportForm + 4), 4, kButtonWidthPositioningReportForm, kButtonHeightPositioningReportForm);
    b->SetCaption(caption);
    return b;
}

}  // namespace

// ---- results list --------------------------------------------------------------------------

void TResultsListBox::Clear() { box_.GetItems()->Clear(); }

// The exceeded flag travels as the item's object pointer. DrawResultCell tests it only for null,
// so the address of marker_ serves as a plain yes and is not read through.
void TResultsListBox::Add(const std::string& line, bool exceeded) {
    box_.GetItems()->AddObject(line, exceeded ? &marker_ : nullptr);
}

// ---- the window ----------------------------------------------------------------------------

TPositioningReportForm::TPositioningReportForm(IPageHost& host, TWinControl& page,
                                               TPositioningReportContext context, TPositioningReportFormInputs inputs)
    : host_(host), in_(std::move(inputs)) {
    // The order matters: the results lists wrap boxes that Build creates, and the page object
    // receives this window as its view, so the controls have to exist before it does.
    Build(page);
    for (int a = 0; a < kReportCharts; ++a) lists_[a] = std::make_unique<TResultsListBox>(*ResultsBoxes[a]);
    // Set before the context is moved into the page object. The null button marks a request that
    // did not come from a click, so ReportOutput skips its test of the shown button page.
    context.ReportOutput = [this](TReportOutput output) { ReportOutput(output, nullptr); };
    page_ = std::make_unique<TPositioningReportPage>(std::move(context), *this);
    ShowSeriesTitles();
    host_.SetLanguageTexts(this, [this] { ShowSeriesTitles(); });
}

// The callback registered in the constructor captures this, so it must not stay with the host once
// the window is gone.
TPositioningReportForm::~TPositioningReportForm() { host_.SetLanguageTexts(this, nullptr); }

// The controls are created with the host's owner component, not with this object; the members only
// keep the pointers. Handlers set here may refer to page_ although it is still null, because they
// read it when they run, not when they are made.
void TPositioningReportForm::Build(TWinControl& page) {
    TComponent* owner = &host_.ControlOwner();
    ButtonNotebook = MakeControl<TNotebook>(owner, &page, "PozycjonowanieRaportButtonNotebook", 0, 0, 800, 36);
    ButtonNotebook->SetAlign(alTop);
    // The order of the two pages is relied on elsewhere: ReportOutput takes index 1 to be the page
    // with the report buttons.
    ButtonNotebook->Pages().Add("Przegladanie");
    ButtonNotebook->Pages().Add("Raport");
    TPage* browse = ButtonNotebook->Page(0);
    TPage* report = ButtonNotebook->Page(1);
    using B = TReportBrowseButton;
    auto browseButton = [&](B b, const char* name, const char* caption, int slot,
                            void (TPositioningReportPage::*click)()) {
        TButton* button = MakeButtonPositioningReportForm(owner, browse, name, caption, slot);
        // The member pointer is applied to whatever page_ holds at the time of the click; at this
        // point page_ has not been created yet.
        button->OnClick = [this, click](TObject&) { (page_.get()->*click)(); };
        BrowseButtons[static_cast<int>(b)] = button;
    };
    browseButton(B::First, "PozycjonowanieRaportPierwszySpeedButton", "|<", 0, &TPositioningReportPage::FirstClick);
    browseButton(B::Previous, "PozycjonowanieRaportPoprzedniSpeedButton", "<", 1,
                 &TPositioningReportPage::PreviousClick);
    browseButton(B::Next, "PozycjonowanieRaportNastepnySpeedButton", ">", 2, &TPositioningReportPage::NextClick);
    browseButton(B::Last, "PozycjonowanieRaportOstatniSpeedButton", ">|", 3, &TPositioningReportPage::LastClick);
    // The four step buttons narrow, side by side; the others after them.
    constexpr int kStepWidth = kButtonHeightPositioningReportForm + 8;
    // Relies on First, Previous, Next and Last having the values 0 to 3. With a step width of 28 +
    // 8 = 36 the buttons start at 4, 44, 84 and 124.
    for (int i = 0; i < 4; ++i) BrowseButtons[i]->SetBounds(4 + i * (kStepWidth + 4), 4, kStepWidth, kButtonHeightPositioningReportForm);
    // The first free place after the step buttons: 4 + 4 * 40 + 8 = 172. Each call of place then
    // moves on by 100, so the five wide buttons start at 172, 272, 372, 472 and 572, whatever slot
    // they were created with.
    int left = 4 + 4 * (kStepWidth + 4) + 8;
    auto place = [&](TButton* b) {
        b->SetLeft(left);
        left += kButtonWidthPositioningReportForm + 4;
    };
    browseButton(B::Report, "PozycjonowanieRaportPrzegladanieRaportButton", "&Raport", 0,
                 &TPositioningReportPage::ReportClick);
    place(BrowseButtons[static_cast<int>(B::Report)]);
    browseButton(B::Delete, "PozycjonowanieRaportPrzegladanieUsunButton", "&Usu\u0144", 0,
                 &TPositioningReportPage::DeleteClick);
    place(BrowseButtons[static_cast<int>(B::Delete)]);
    browseButton(B::Add, "PozycjonowanieRaportPrzegladanieDodajButton", "&Dodaj", 0, &TPositioningReportPage::AddClick);
    place(BrowseButtons[static_cast<int>(B::Add)]);
    BrowseBackButton = MakeButtonPositioningReportForm(owner, browse, "PozycjonowanieRaportPrzegladanieWrocButton", "&Wr\u00F3\u0107", 0);
    place(BrowseBackButton);
    BrowseBackButton->OnClick = [this](TObject&) { page_->BrowseBackClick(); };
    BrowseMenuButton = MakeButtonPositioningReportForm(owner, browse, "PozycjonowanieRaportPrzegladanieMenuButton", "&Menu", 0);
    place(BrowseMenuButton);
    BrowseMenuButton->OnClick = [this](TObject&) { page_->MenuClick(); };

    PreviewButton = MakeButtonPositioningReportForm(owner, report, "PozycjonowanieRaportPodgladButton", "&Podgl\u0105d", 0);
    PrintButton = MakeButtonPositioningReportForm(owner, report, "PozycjonowanieRaportDrukujButton", "&Drukuj", 1);
    ReportBackButton = MakeButtonPositioningReportForm(owner, report, "PozycjonowanieRaportWrocButton", "&Wr\u00F3\u0107", 2);
    ParametersButton = MakeButtonPositioningReportForm(owner, report, "PozycjonowanieRaportParametryButton", "Pa&rametry", 3);
    // Unlike the callback given to the page object, these two pass their own button, which
    // ReportOutput needs for its page test and hands on to RunPageReport.
    PreviewButton->OnClick = [this](TObject&) { ReportOutput(TReportOutput::Preview, PreviewButton); };
    PrintButton->OnClick = [this](TObject&) { ReportOutput(TReportOutput::Print, PrintButton); };
    ReportBackButton->OnClick = [this](TObject&) { page_->ReportBackClick(); };
    ParametersButton->OnClick = [this](TObject&) { page_->ParametersClick(); };

    // Shown only when the run is evaluated another way than the setting
    // measures the next run; both notes together are wider than the page:
    // broken within its width, as tall as its lines.
    DirectionLabel = MakeControl<TLabel>(owner, &page, "PozycjonowanieRaportKierunekLabel", 0, 36, 800, 20);
    DirectionLabel->SetAlign(alTop);
    DirectionLabel->SetWordWrap(true);
    DirectionLabel->SetCaption("");
    DirectionLabel->Font().SetStyle(TFontStyles{fsBold});
    DirectionLabel->SetVisible(false);

    PageControl = MakeControl<TPageControl>(owner, &page, "PozycjonowanieRaportPageControl", 0, 56, 800, 480);
    PageControl->SetAlign(alClient);
    // The chart of the tab just opened is repainted. The range test keeps an index without a
    // chart, such as -1 for no active page, away from the array.
    PageControl->OnChange = [this](TObject&) {
        const int tab = PageControl->GetActivePageIndex();
        if (tab >= 0 && tab < kReportCharts) ChartsOf[tab]->Repaint();
    };

    const TPositioningChartMenu menu = BuildPositioningChartMenu(
        *owner, "PozycjonowanieRaportPopupMenu", "PozycjonowanieRaport",
        {{"PozycjonowanieRaportParametryMenuItem", "&Parametry wy\u015Bwietlania",
          [this] { page_->ParametersClick(); }},
         {"PozycjonowanieUsunPierwszyPunkt", "Usu\u0144 pierwszy punkt", [this] { page_->DeleteFirstPoints(); }},
         {"PozycjonowanieUsunOstatniPunkt", "Usu\u0144 ostatni punkt", [this] { page_->DeleteLastPoints(); }}},
        {[this](bool pointNumbers) { page_->XAxisModeChanged(pointNumbers); }, [this] { OsYMenuItemClick(); },
         [this] { CopyChartToClipboard(*ChartsOf[0]); }});
    ChartMenu = menu.Menu;
    PointNumberItem = menu.PointNumber;
    DistanceItem = menu.Distance;
    AxisYItem = menu.AxisY;
    // Extra follows the order of the item list passed above, so an item inserted there shifts
    // these three indices.
    ParametersItem = menu.Extra[0];
    DeleteFirstItem = menu.Extra[1];
    DeleteLastItem = menu.Extra[2];
    CopyItem = menu.Copy;

    // Comes after the menu is built, since BuildTab gives ChartMenu to each chart.
    for (int t = 0; t < kReportCharts; ++t) BuildTab(t);
}

// Makes one tab with its results panel, deviation grid, labels and chart. The chart is aligned to
// the client area and so takes what the right-aligned and bottom-aligned controls leave free.
void TPositioningReportForm::BuildTab(int t) {
    TComponent* owner = &host_.ControlOwner();
    const std::string axis(kAxisPart[t]);
    auto* sheet = new TTabSheet(owner);
    sheet->SetName("PozycjonowanieRaport" + std::string(kTabNamesPositioningReportForm[t]) + "TabSheet");
    // The sheets join the page control in the order of t, so page index and chart index agree. The
    // OnChange handler of PageControl depends on that.
    sheet->SetPageControl(PageControl);
    sheet->SetCaption(std::string(kTabNamesPositioningReportForm[t]));

    // Results panel: standard and machine lists over the results list.
    auto* panel =
        MakeControl<TPanel>(owner, sheet, ("PozycjonowanieRaportWyniki" + axis + "Panel").c_str(), 0, 0, 330, 400);
    panel->SetAlign(alRight);
    panel->SetCaption("");
    ResultsPanels[t] = panel;
    TComboBox* standard =
        MakeControl<TComboBox>(owner, panel, ("PozycjonowanieRaportNorma" + axis + "ComboBox").c_str(), 4, 4, 322, 24);
    standard->SetStyle(csDropDownList);
    for (std::string_view name : kPositioningNormNames) standard->Items().Add(std::string(name));
    // The enumerator is used as a list position, so kPositioningNormNames must keep the order of
    // the enum, and the items have to be added before one is selected.
    standard->SetItemIndex(pnISO230_2);
    // The handler names neither the tab nor the list that changed, and the machine list uses the
    // same one; the current choices can be read through StandardIndex and MachineIndex.
    standard->OnChange = [this](TObject&) { page_->StandardChange(); };
    StandardLists[t] = standard;
    static constexpr const char* kMachineNames[kReportCharts] = {"PozycjonowanieRaportMaszynaComboBox",
                                                                 "PozycjonowanieRaportMaszynaXComboBox",
                                                                 "PozycjonowanieRaportMaszynaYComboBox"};
    auto* machine = MakeControl<TComboBox>(owner, panel, kMachineNames[t], 4, 32, 322, 24);
    machine->SetStyle(csDropDownList);
    machine->OnChange = [this](TObject&) { page_->StandardChange(); };
    MachineLists[t] = machine;
    auto* box = MakeControl<THeaderListbox>(
        owner, panel, ("PozycjonowanieRaportWyniki" + axis + "HeaderListbox").c_str(), 4, 60, 322, 330);
    box->SetAlign(alBottom);
    box->SetHeight(320);
    box->SetDelimChar('|');
    box->SetLBStyle(hlbOwnerDraw);
    // Starting widths only, 320 together in a box of 322. LayoutGrids replaces them with shares of
    // the real width.
    const std::pair<const char*, int> sections[] = {{"Param.", 170}, {"Wart.", 75}, {"Max.", 75}};
    for (const auto& [text, width] : sections) {
        THeaderSection* s = box->GetSections()->Add();
        s->SetText(text);
        s->SetWidth(width);
    }
    box->OnDrawCell = [this, t](TObject&, int index, int col, TRect& r, TOwnerDrawState state) {
        DrawResultCell(t, index, col, r, state.Contains(odSelected));
    };
    ResultsBoxes[t] = box;

    auto* grid = MakeControl<TStringGrid>(owner, sheet, ("PozycjonowanieRaportOdchylka" + axis + "StringGrid").c_str(),
                                          0, 0, 270, 360);
    grid->SetAlign(alRight);
    // LayoutGrids divides the width by three and ClearTable clears columns 0 to 2, so a change in
    // the number of columns has to be made there too.
    grid->SetColCount(3);
    grid->SetRowCount(2);
    grid->SetFixedRows(1);
    // The row of whichever cell was hit goes to the page object, not only a click on row 0.
    // Nothing is sent when MouseToCell finds no cell.
    grid->OnMouseUp = [this, grid](TObject&, TMouseButton, TShiftState, int x, int y) {
        int col = 0, row = -1;
        if (grid->MouseToCell(x, y, col, row)) page_->GridHeaderClick(row);
    };
    grid->OnDrawCell = [grid](TObject&, int col, int row, const TRect& rect, TGridDrawState) {
        // As the live grids: header row and first column bold black on the
        // header colour, column 1 blue, column 2 red, white elsewhere, centred.
        TCanvas& c = grid->Canvas();
        // The canvas font keeps the colour and style set for the cell drawn before, so each cell
        // starts again from the grid's own font.
        c.Font().Assign(grid->Font());
        const bool header = row == 0 || col == 0;
        c.Brush().SetColor(header ? kTableHeaderColour : clWhite);
        c.FillRect(rect);
        c.Font().SetColor(header ? clBlack : col == 1 ? kBlue : kRed);
        TFontStyles style;
        if (header) style.Include(fsBold);
        c.Font().SetStyle(style);
        const std::string text = grid->Cells(col, row);
        // Half of the free space goes on each side: a text 30 wide in a cell 90 wide starts 30 in.
        // A text wider than its cell gives a negative offset and starts left of the cell.
        c.TextOut(rect.Left + (rect.Right - rect.Left - c.TextWidth(text)) / 2,
                  rect.Top + (rect.Bottom - rect.Top - c.TextHeight(text)) / 2, text);
    };
    Grids[t] = grid;

    auto* label =
        MakeControl<TLabel>(owner, sheet, ("PozycjonowanieRaportLuz" + axis + "Label").c_str(), 0, 0, 300, 20);
    label->SetAlign(alBottom);
    label->SetCaption("");
    label->Font().SetStyle(TFontStyles{fsBold});
    ReversalLabels[t] = label;
    // Only the two side tabs have a span label, so the array is one shorter than the tabs: tab 1
    // uses SpanLabels[0] and tab 2 uses SpanLabels[1].
    if (t > 0) {
        // The straightness spans of the side axes, visible from the start.
        auto* span =
            MakeControl<TLabel>(owner, sheet, ("PozycjonowanieRaportDs" + axis + "Label").c_str(), 0, 0, 300, 20);
        span->SetAlign(alBottom);
        span->SetCaption("");
        SpanLabels[t - 1] = span;
    }

    auto* chart = new TChart(owner, in_.ChartLibrary);
    chart->SetName("PozycjonowanieRaportWykres" + axis + "Chart");
    chart->SetParent(sheet);
    chart->SetAlign(alClient);
    chart->SetView3D(false);
    // The three charts share one menu; its copy and Y axis items work on the first chart.
    chart->SetPopupMenu(ChartMenu);
    // A result chart, like the other pages' results: a double click opens no
    // editor (the live measuring charts have one).
    ChartsOf[t] = chart;
    // Has to follow the assignment of ChartsOf[t], because MakeSeries attaches the new series to
    // that chart.
    MakeSeries(t);
}

// Runs once at construction and again as the host's language callback. It goes through the
// followed series, so a series that took the place of another gets its title too, and a missing
// one is skipped.
void TPositioningReportForm::ShowSeriesTitles() {
    for (int c = 0; c < kReportCharts; ++c)
        for (int k = 0; k < kReportSeriesKinds; ++k) {
            const std::string_view key = TitleKey(static_cast<K>(k));
            if (TChartSeries* s = series_[c][k].Get(); s && !key.empty()) s->SetTitle(host_.Text(key));
        }
}

// Creates one series for each kind on a chart. The numeric value of the kind is also its index in
// series_ and in the batch arrays, so the kinds must run from 0 without gaps.
void TPositioningReportForm::MakeSeries(int c) {
    TComponent& owner = host_.ControlOwner();
    for (int k = 0; k < kReportSeriesKinds; ++k) {
        const auto kind = static_cast<K>(k);
        TCustomSeries* s = nullptr;
        if (kind == K::ArrowForward || kind == K::ArrowBackward) s = new TArrowSeries(&owner);
        else if (kind == K::ReadingsForward || kind == K::ReadingsBackward) s = new TPointSeries(&owner);
        else s = new TLineSeries(&owner);
        // The name has to be set and stay unique: a replacement of this series is found again
        // under it.
        s->SetName(ReportSeriesName(c, kind));
        s->SetSeriesColor(ColourOf(kind));
        const std::string_view key = TitleKey(kind);
        s->SetShowInLegend(!key.empty() && !IsBand(kind));
        if (IsBand(kind)) s->LinePen().SetStyle(psDot);
        // Only measured values and readings show a mark at each point; it is switched off for
        // means, limits and the rest, which appear as plain lines or arrows.
        const bool pointer = kind == K::MeasurementForward || kind == K::MeasurementBackward ||
            kind == K::ReadingsForward || kind == K::ReadingsBackward;
        s->Pointer().SetVisible(pointer);
        if (pointer) {
            const bool backward = kind == K::MeasurementBackward || kind == K::ReadingsBackward;
            s->Pointer().SetStyle(backward ? psTriangle : psCircle);
            s->Pointer().SetHorizSize(3);
            s->Pointer().SetVertSize(3);
        }
        // Points stay in the order they were added. Sorted by x, a line that runs back towards
        // smaller x would be joined up differently, and the index reported by a click would no
        // longer match the order of adding.
        s->XValues().SetOrder(loNone);
        // Every series starts hidden and appears once SetSeriesActive turns it on.
        s->SetActive(false);
        // The side charts' forward and backward lines pick the reference points.
        if (c > 0 && (kind == K::MeasurementForward || kind == K::MeasurementBackward))
            s->OnClickPointer = [this, c](TCustomSeries& series, int index, int, int) {
                // Passes the clicked index together with the last valid one: in a series of 11
                // points a click on the third sends 2 and 10.
                page_->SideChartPointClick(c, index, series.PointCount() - 1);
            };
        ChartsOf[c]->AttachSeries(*s);
        series_[c][k].Follow(*s);
    }
}

// May return null, so callers test the result before use. The indices are not checked here; the
// caller must pass a valid chart and kind.
TChartSeries* TPositioningReportForm::Series(int chart, TReportSeriesKind kind) {
    // A series the editor replaced: its replacement, under its name.
    return series_[chart][static_cast<int>(kind)].Get();
}

void TPositioningReportForm::DrawResultCell(int axis, int index, int col, const TRect& rect, bool selected) {
    THeaderListbox& box = *ResultsBoxes[axis];
    TStrings* items = box.GetItems();
    // A cell can be asked for that has no item behind it, for instance in an empty list; nothing
    // is drawn then.
    if (!items || index < 0 || index >= items->Count()) return;
    // A non-null object is the mark set by TResultsListBox::Add for an exceeded limit.
    // ResultsListCell picks the column's text, colour and alignment from it.
    const TResultCell cell = ResultsListCell(items->Get(index), col, items->GetObject(index) != nullptr, selected);
    TCanvas& c = box.GetCanvas();
    switch (cell.Colour) {
        case TResultColour::Red: c.Font().SetColor(kRed); break;
        case TResultColour::White: c.Font().SetColor(clWhite); break;
        case TResultColour::DarkShadow: c.Font().SetColor(cl3DDkShadow); break;
        case TResultColour::Black: c.Font().SetColor(clBlack); break;
    }
    const int x = cell.Centred ? rect.Left + (rect.Right - rect.Left - c.TextWidth(cell.Text)) / 2 : rect.Left + 2;
    c.TextOut(x, rect.Top + 1, cell.Text);
}

// Lets the user edit the left axis of the first chart. The dialog works on copies of the two
// automatic-scale flags, which are written back only when it returns true.
void TPositioningReportForm::OsYMenuItemClick() {
    if (!in_.AxisDialog) return;
    const auto& pair = page_->Context().AutoScalePair;
    bool* autoMin = nullptr;
    bool* autoMax = nullptr;
    // The pair holds the minimum first and the maximum second, while the dialog takes them the
    // other way round, so keep the order in mind when changing either call.
    if (pair) std::tie(autoMin, autoMax) = pair();
    // Without a stored pair both ends count as automatic, and the choices made in the dialog are
    // not kept.
    bool mx = autoMax ? *autoMax : true, mn = autoMin ? *autoMin : true;
    if (in_.AxisDialog(ChartsOf[0]->LeftAxis(), mx, mn)) {
        if (autoMax) *autoMax = mx;
        if (autoMin) *autoMin = mn;
    }
    // Runs after a cancelled dialog as well, but not when no dialog is set, since the method has
    // returned by then.
    page_->AxisDialogClosed();
}

void TPositioningReportForm::ReportOutput(TReportOutput output, TControl* button) {
    // The print acts only while the report buttons are shown.
    if (output == TReportOutput::Print && button && ButtonPage() != 1) return;
    const TPositioningReportRequest r = page_->ReportRequest(ReversalLabels[0]->GetCaption());
    IModeReports& reports = host_.Reports();
    // Captures the request and the reports object by reference, so it can be used only until this
    // method returns. It chooses between a report of the first chart alone and one with all three.
    auto call = [&](TReportOutput o) {
        if (!r.ThreeAxis) return reports.PrintMeasurementReport(o, *ChartsOf[0], r.Titles[0], r.Descriptions[0]);
        return reports.PrintMeasurementReportCharts(o, {ChartsOf[0], ChartsOf[1], ChartsOf[2]}, r.Titles,
                                                    r.Descriptions);
    };
    // Only the three-axis report needs its cycles prepared and released around the output, so the
    // two extra steps are passed in that case alone.
    if (r.ThreeAxis)
        RunPageReport(
            host_, button, output, TReportKind::Chart, call, [this] { page_->PrepareReportCycles(); },
            [this] { page_->ReleaseReportCycles(); });
    else RunPageReport(host_, button, output, TReportKind::Chart, call);
}

// ---- IPositioningReportPageView ----------------------------------------------------------------

std::string TPositioningReportForm::Text(std::string_view key) const { return host_.Text(key); }

bool TPositioningReportForm::MenuChecked(std::string_view item) const {
    return host_.MenuChecked(item);
}

void TPositioningReportForm::SetParametersItemEnabled(bool e) { ParametersItem->SetEnabled(e); }

// Only the confirming answer of the question asked gives true: OK for OkCancel, Yes for the other
// kind. Any other result counts as a refusal.
bool TPositioningReportForm::Ask(std::string_view key, TReportQuestion question) {
    const bool okCancel = question == TReportQuestion::OkCancel;
    const TModalResult r = TMessageBoxes(host_.Dialogs(), host_.Language())
                               .AskWarning(key, okCancel ? TMsgButtons::OKCancel : TMsgButtons::YesNo);
    return okCancel ? r == mrOk : r == mrYes;
}

void TPositioningReportForm::ShowPage() { host_.SetProgramMode(pgPositioningReport); }
void TPositioningReportForm::SetCaption(const std::string& caption) { host_.SetCaption(caption); }
// The distance text appears in two places, on the first tab and on the menu item, and both are set
// here so that they stay the same.
void TPositioningReportForm::SetDistanceCaption(const std::string& text) {
    PageControl->Pages(0)->SetCaption(text);
    DistanceItem->SetCaption(text);
}

void TPositioningReportForm::LayoutGrids() {
    // The lists and the Menu button the window made come back to their
    // design places when the window scales them: they are placed here.
    for (int t = 0; t < kReportCharts; ++t) {
        // Leaves 4 pixels on each side: a panel 330 wide gives lists of 322. The lower limit of 40
        // keeps a very narrow or not yet sized panel from giving a tiny or negative width.
        const int w = ResultsPanels[t]->ClientWidth() - 8;
        StandardLists[t]->SetBounds(4, 4, w > 40 ? w : 40, 24);
        MachineLists[t]->SetBounds(4, 32, w > 40 ? w : 40, 24);
    }
    // Placed relative to the Back button, as in Build: 472 + 96 + 4 = 572.
    BrowseMenuButton->SetBounds(BrowseBackButton->GetLeft() + kButtonWidthPositioningReportForm + 4, 4, kButtonWidthPositioningReportForm, kButtonHeightPositioningReportForm);
    // Three equal columns less the window's scroll-bar margin.
    const int margin = host_.State().Fields.GridScrollMargin;
    for (TStringGrid* g : Grids) {
        // Whole-number division can leave up to two pixels unused: with 270 and a margin of 20
        // each column gets 83 and one pixel remains. Below 8 the column width stops shrinking.
        const int w = (g->ClientWidth() - margin) / 3;
        for (int c = 0; c < 3; ++c) g->SetColWidths(c, w > 8 ? w : 8);
    }
    for (THeaderListbox* box : ResultsBoxes) {
        THeaderSections* s = box->GetSections();
        const int w = box->ClientWidth() - margin;
        // A box without usable width, or one whose three sections are not all there, keeps the
        // widths it has.
        if (w <= 0 || s->Count() < 3) continue;
        s->Items(0)->SetWidth(w / 2);
        s->Items(1)->SetWidth(w / 4);
        // The last section takes the remainder, so rounding loses nothing: a width of 301 is split
        // into 150, 75 and 76.
        s->Items(2)->SetWidth(w - w / 2 - w / 4);
    }
}

void TPositioningReportForm::ShowSideTabs(bool v) {
    PageControl->Pages(1)->SetTabVisible(v);
    PageControl->Pages(2)->SetTabVisible(v);
}
void TPositioningReportForm::SelectTab(int tab) { PageControl->SetActivePageIndex(tab); }
void TPositioningReportForm::ShowButtonPage(int page) { ButtonNotebook->SetPageIndex(page); }
int TPositioningReportForm::ButtonPage() const { return ButtonNotebook->GetPageIndex(); }
void TPositioningReportForm::SetButton(TReportBrowseButton b, bool visible, bool enabled) {
    TButton* button = BrowseButtons[static_cast<int>(b)];
    button->SetVisible(visible);
    button->SetEnabled(enabled);
}
void TPositioningReportForm::ShowDeviationGrids(bool v) {
    gridsShown_ = v;
    for (TStringGrid* g : Grids) g->SetVisible(v);
}
void TPositioningReportForm::ShowResultsPanels(bool v) {
    for (TPanel* p : ResultsPanels) p->SetVisible(v);
}
// The text goes to the first tab only. The labels of the side tabs are just switched off here; a
// call with visible true leaves them as they are.
void TPositioningReportForm::SetReversalLabel(const std::string& text, bool visible) {
    ReversalLabels[0]->SetCaption(text);
    ReversalLabels[0]->SetVisible(visible);
    for (int t = 1; t < kReportCharts; ++t)
        if (!visible) ReversalLabels[t]->SetVisible(false);
}
void TPositioningReportForm::SetDirectionLabel(const std::string& text) {
    DirectionLabel->SetCaption(text);
    DirectionLabel->SetVisible(!text.empty());
}
int TPositioningReportForm::StandardIndex(int a) const { return StandardLists[a]->GetItemIndex(); }
void TPositioningReportForm::SetStandardIndex(int a, int i) { StandardLists[a]->SetItemIndex(i); }
int TPositioningReportForm::MachineIndex(int a) const { return MachineLists[a]->GetItemIndex(); }
void TPositioningReportForm::SetMachineIndex(int a, int i) { MachineLists[a]->SetItemIndex(i); }
std::string TPositioningReportForm::MachineName(int a) const { return MachineLists[a]->GetText(); }
// The state of the first tab's list stands for all three.
bool TPositioningReportForm::MachineListEnabled() const { return MachineLists[0]->GetEnabled(); }
void TPositioningReportForm::AttachMeasuringBar() { host_.AttachMeasuringBar(*ChartsOf[0], true); }
void TPositioningReportForm::UpdateMenus() { host_.UpdateMenus(); }
void TPositioningReportForm::UpdateStatusInfo() { host_.UpdateStatusInfo(); }

// ---- IPositioningReportView ---------------------------------------------------------------------

void TPositioningReportForm::ClearSeries(int chart, TReportSeriesKind kind) {
    // Points still waiting are handed over before the clearing; otherwise they would turn up in
    // the emptied series when the batch ends. This closes the brackets of all series, not just
    // this one, and can pass on a fault kept from the batch. The batch itself stays open.
    CloseUpdateBrackets();
    if (TChartSeries* s = Series(chart, kind)) s->ClearPoints();
}
void TPositioningReportForm::SetSeriesActive(int chart, TReportSeriesKind kind, bool active) {
    if (TChartSeries* s = Series(chart, kind)) s->SetActive(active);
}
// Inside a point batch a series hears of its additions once, when the
// bracket opened at its first addition closes, instead of repainting per point.
void TPositioningReportForm::AddXY(int chart, TReportSeriesKind kind, double x, double y) {
    TChartSeries* s = Series(chart, kind);
    if (!s) return;
    // Outside a batch the point goes straight to the series, which hears of it at once.
    if (batchDepth_ == 0) {
        s->AddPointXY(x, y);
        return;
    }
    // The bracket is opened at the first point of each series, so series that get nothing in a
    // batch are left alone. CloseUpdateBrackets clears the flag, and the next point opens a new
    // bracket.
    bool& open = bracketOpen_[chart][static_cast<int>(kind)];
    if (!open) {
        s->BeginPointUpdate();
        open = true;
    }
    std::vector<double>& pending = pendingPoints_[chart][static_cast<int>(kind)];
    pending.push_back(x);
    pending.push_back(y);
    // x and y lie next to each other, so the limit of 4096 values is reached with point 2,048; the
    // buffer is then emptied and filled anew.
    if (pending.size() >= kPendingSliceValues) HandOnPendingPoints(chart, static_cast<int>(kind));
}
// The pending points to their series, inside its open bracket (it hears of
// them when the bracket closes). A series that refuses them keeps what it
// took before the refusal and takes nothing more of the batch.
void TPositioningReportForm::HandOnPendingPoints(int chart, int kind) {
    std::vector<double>& pending = pendingPoints_[chart][kind];
    if (pending.empty()) return;
    TChartSeries* s = Series(chart, static_cast<TReportSeriesKind>(kind));
    // Once a series has refused points, later slices for it are dropped without another attempt,
    // but the buffer is still emptied below.
    if (s && !refused_[chart][kind]) {
        try {
            // Both pointers run over the same buffer in steps of 2: from 1, 5, 2, 6 the series
            // takes x = 1, 2 and y = 5, 6, a count of 4 / 2 = 2 points.
            s->AddPointsXY(pending.data(), pending.data() + 1, 2, static_cast<int>(pending.size() / 2));
        } catch (...) {
            refused_[chart][kind] = true;
            // The fault is kept rather than thrown into the loop that adds points, so the other
            // series still get theirs. CloseUpdateBrackets throws it later, and only the first one
            // is kept.
            if (!batchFault_) batchFault_ = std::current_exception();
        }
    }
    // Clearing keeps the memory, so the next slice fills the same buffer without allocating again.
    pending.clear();
}
void TPositioningReportForm::ExpectPoints(int chart, TReportSeriesKind kind, int points) {
    TChartSeries* s = Series(chart, kind);
    if (!s || points <= 0) return;
    // The new size counts the points already present, since ExpectPoints may be called for a
    // series that is being extended.
    s->XValues().Reserve(s->XValues().Count() + points);
    s->YValues().Reserve(s->YValues().Count() + points);
    if (batchDepth_ > 0) {
        std::vector<double>& pending = pendingPoints_[chart][static_cast<int>(kind)];
        // The buffer never needs more than one slice: 500 expected points reserve 1000 values,
        // while 10,000 would need 20,000 and are held to 4096.
        pending.reserve(std::min(pending.size() + 2 * static_cast<size_t>(points), kPendingSliceValues));
    }
}
void TPositioningReportForm::EndPointBatch() {
    // Batches can be nested, and only the end of the outermost one closes the brackets. An end
    // without an open batch is ignored and does not take the depth below zero.
    if (batchDepth_ > 0 && --batchDepth_ == 0) CloseUpdateBrackets();
}
// Every bracket is closed even when a series refuses a point or its
// announcement throws; the first fault is passed on afterwards.
void TPositioningReportForm::CloseUpdateBrackets() {
    // A refusal while the batch ran came first.
    std::exception_ptr fault = std::exchange(batchFault_, nullptr);
    // Runs one step and holds back what it throws, so the loop below reaches every series. A fault
    // already kept is not replaced.
    const auto attempt = [&fault](const auto& step) {
        try {
            step();
        } catch (...) {
            if (!fault) fault = std::current_exception();
        }
    };
    for (int c = 0; c < kReportCharts; ++c)
        for (int k = 0; k < kReportSeriesKinds; ++k) {
            // Freed here: a batch's points are held once, by their series.
            const std::vector<double> pending = std::exchange(pendingPoints_[c][k], {});
            // Buffer, refusal and bracket flag are reset before anything here can throw or skip,
            // so the next batch starts without leftovers.
            const bool refused = std::exchange(refused_[c][k], false);
            // The flag is cleared before the series is told anything, so a call of this method
            // from within an announcement does not close the same bracket twice. With no bracket
            // open the method changes nothing, which makes it cheap to call as a precaution.
            if (!std::exchange(bracketOpen_[c][k], false)) continue;
            TChartSeries* s = Series(c, static_cast<TReportSeriesKind>(k));
            if (!s) continue;
            // Hands on the rest that did not fill a slice. After a refusal the rest is dropped,
            // but the bracket is still closed below.
            if (!pending.empty() && !refused)
                attempt([&] {
                    s->AddPointsXY(pending.data(), pending.data() + 1, 2, static_cast<int>(pending.size() / 2));
                });
            // A separate attempt, so that a failure while adding the rest cannot leave the series
            // inside its bracket.
            attempt([&] { s->EndPointUpdate(); });
        }
    if (fault) std::rethrow_exception(fault);
}
// Arrows bypass the batch buffer and go straight to the series. A kind whose series is missing or
// is not an arrow series is ignored, because the cast then gives null.
void TPositioningReportForm::AddArrow(int chart, TReportSeriesKind kind, double x0, double y0, double x1, double y1) {
    if (auto* s = dynamic_cast<TArrowSeries*>(Series(chart, kind))) s->AppendArrow(x0, y0, x1, y1);
}
void TPositioningReportForm::SetLegendVisible(int chart, bool visible) {
    ChartsOf[chart]->Legend().SetVisible(visible);
}
void TPositioningReportForm::SetChartTitle(int chart, const std::string& title) {
    TStrings& text = ChartsOf[chart]->Title().Text();
    text.Clear();
    text.Add(title);
}
void TPositioningReportForm::SetAxisTitles(int chart, const std::string& left, const std::string& bottom) {
    ChartsOf[chart]->LeftAxis().Title().SetCaption(left);
    ChartsOf[chart]->BottomAxis().Title().SetCaption(bottom);
}
void TPositioningReportForm::ClearTable(int table) {
    TStringGrid& g = *Grids[table];
    // A source left by SetComputedRows is removed as well, so that the table can be filled cell by
    // cell again. The row count is not changed here.
    g.SetCellSource(nullptr);
    g.ClearColumns(0, 2);
}
// A rebuild grows a table one row at a time: the grid grows by doubling and
// takes its exact row count when the rebuild scales its axes (its last step).
void TPositioningReportForm::GrowRows(int table, int rows) {
    // Only ever enlarges the grid: with 2 rows a request for 3 gives 4, and a request for 5 then
    // gives 8, so adding many rows needs few resizes.
    TStringGrid& g = *Grids[table];
    if (rows > g.GetRowCount()) g.SetRowCount(std::max(rows, 2 * g.GetRowCount()));
}
void TPositioningReportForm::SetCell(int table, int column, int row, const std::string& text) {
    // Keeps the highest row written plus one: a write to row 7 notes 8 rows, even if the grid
    // itself has grown further. ApplyRowCounts trims to this number.
    if (row >= pendingRows_[table]) pendingRows_[table] = row + 1;
    GrowRows(table, row + 1);
    Grids[table]->SetCells(column, row, text);
}
void TPositioningReportForm::SetRowCount(int table, int rows) {
    pendingRows_[table] = rows;
    // Only a shrink to two rows or fewer takes effect at once. Going from 1000 rows to 500 leaves
    // the grid at 1000 and notes 500, which saves resizing a table that may be about to grow
    // again.
    if (rows < Grids[table]->GetRowCount() && rows <= 2) Grids[table]->SetRowCount(rows);
    else GrowRows(table, rows);
}
// The grid makes these rows' cells when it shows them: a cycle of a million
// points holds no text per row.
void TPositioningReportForm::SetComputedRows(int table, int rows, const TCellSource& cell) {
    SetRowCount(table, rows);
    // The source outlives this call, so it holds its own copies of the callback and the row count.
    Grids[table]->SetCellSource([cell, rows](int col, int row) {
        std::string text;
        // The grid may have more rows than the table until ApplyRowCounts runs, so rows beyond the
        // end give an empty text, as does row 0. Text that the callback wrote before returning
        // false is discarded too.
        if (row < 1 || row >= rows || !cell(col, row, text)) text.clear();
        return text;
    });
}
// A noted count of 0 means that none has been set, and such a grid keeps its size. The notes are
// not reset, so calling this twice does no harm.
void TPositioningReportForm::ApplyRowCounts() {
    for (int t = 0; t < kReportCharts; ++t)
        if (pendingRows_[t] > 0 && Grids[t]->GetRowCount() != pendingRows_[t]) Grids[t]->SetRowCount(pendingRows_[t]);
}

void TPositioningReportForm::ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                                           bool pointNumberAxis) {
    // Waiting points and row counts are settled first, because the scaling has to work on complete
    // series. A fault kept from the batch is thrown here, before the grids and axes are touched.
    CloseUpdateBrackets();
    ApplyRowCounts();
    const auto messages = [this] { ShowProgress(); };
    // The qmx qualifier is needed: inside this method the plain name would find the member itself
    // and not the free function. The side charts only get their zero line drawn.
    if (TChartSeries* zero = Series(0, K::ZeroLine))
        qmx::ScaleMainAxes(*ChartsOf[0], *zero, autoMin, autoMax, minY, maxY, anyPoint, pointNumberAxis, messages);
    for (int c = 1; c < kReportCharts; ++c)
        if (TChartSeries* z = Series(c, K::ZeroLine)) DrawZeroLine(*ChartsOf[c], *z, messages);
}

void TPositioningReportForm::ShowSideAxisSpans() {
    // Without a units callback the spans are written with default-constructed unit settings.
    TUnitSettings units;
    if (page_->Context().Units) units = page_->Context().Units();
    // The spans of the copy the rebuild drawing them evaluates.
    const auto texts = SideAxisSpanTexts(page_->Context().Run.ReportCopy().Shown(),
                                         host_.State().Fields.CurrentCycleIndex, units, page_->Context().Format);
    // The texts and labels count the side axes from 0, so index 0 belongs to tab 1.
    for (int i = 0; i < 2; ++i) {
        SpanLabels[i]->SetCaption(texts[i]);
        SpanLabels[i]->SetVisible(true);
    }
}

void TPositioningReportForm::ShowProgress() {
    // Closes the brackets first, so that points added so far are in their series when the messages
    // are processed and charts may repaint. Inside a batch the next point simply opens a new
    // bracket. A fault kept from the batch leaves from here, before any message is handled.
    CloseUpdateBrackets();
    if (in_.ProcessMessages) in_.ProcessMessages();
}

}  // namespace qmx

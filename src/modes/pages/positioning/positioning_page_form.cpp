/*
 * Lays out the positioning page and connects its controls to the page logic in both directions.
 * Build creates the controls and menu, then the constructor puts a chart sink on the charts and
 * grids and creates the page logic, which gets this object as its view. User events go from
 * control handlers to page_, and page_ answers through the view and indicator methods, which set
 * controls or pass the request to the host or an optional callback in in_. The target's value,
 * digits and angle flag are kept here so that its text can be redrawn. Linear and rotary set-up
 * switch captions, digits and the linear-only controls.
 */
#include "modes/pages/positioning/positioning_page_form.h"

#include <utility>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "core/controls/display_controls.h"
#include "core/controls/numeric_display.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/units.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/common/page_texts.h"
#include "modes/pages/positioning/positioning_chart_menu.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

namespace {

// In pixels. The six cycle buttons in slots 0 to 5 end at 4 + 5 * 114 + 110 = 684, inside the 800
// the notebook is created with.
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 28;
// The target and measured panels: a caption, the display, and below the
// measured one the 1D/3D list and the start point.
constexpr int kDisplaysHeight = 96;
// The three name tables run in parallel, indexed by chart number. The letter in a chart or grid
// name is not that of its tab: index 1 is tab Y but holds the chart and grid with X in their
// names. Look controls up by index, or by the exact name given here.
constexpr std::string_view kTabNames[kLiveCharts] = {"X", "Y", "Z"};
constexpr std::string_view kChartNames[kLiveCharts] = {"PozycjonowanieWykresChart", "PozycjonowanieWykresXChart",
                                                       "PozycjonowanieWykresYChart"};
constexpr std::string_view kGridNames[kLiveCharts] = {
    "PozycjonowanieOdchylkaStringGrid", "PozycjonowanieOdchylkaXStringGrid", "PozycjonowanieOdchylkaYStringGrid"};

// Places a button by slot in a single row: slot 0 starts at x = 4 and each further slot 114 pixels
// to the right, so slot 3 starts at 346. Slots are counted separately on each notebook page.
TButton* MakeButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int slot) {
    auto* b = MakeControl<TButton>(owner, parent, name, 4 + slot * (kButtonWidth + 4), 4, kButtonWidth, kButtonHeight);
    b->SetCaption(caption);
    return b;
}

}  // namespace

// The steps depend on each other: Build fills Charts and Grids, the sink is made from them, and
// the page logic takes the sink. run_ is bound in the initialiser list, before context is moved
// into page_. Since sink_ is declared before page_, it is destroyed after it, so the page's
// reference to the sink stays valid for the page's whole life.
TPositioningPageForm::TPositioningPageForm(IPageHost& host, TWinControl& page, TPositioningPageContext context,
                                           TPositioningFormInputs inputs)
    : host_(host), in_(std::move(inputs)), run_(context.Run) {
    TComponent& owner = host_.ControlOwner();
    Build(page);
    sink_ = std::make_unique<TPositioningChartSink>(owner, Charts, Grids);
    sink_->OnProcessMessages = in_.ProcessMessages;
    page_ = std::make_unique<TPositioningPage>(std::move(context), *this, *sink_);
    // These options belong to the live chart inside page_, so they can only be filled once page_
    // exists. Both lambdas are evaluated at each call, so the text and the date are those in force
    // then.
    TPositioningLiveOptions& o = page_->Live.Options;
    o.Text = [this](std::string_view key) { return host_.Text(key); };
    o.Today = [] { return DateToStr(Now()); };
    // This is a copy of the units, not a link to them. It is taken again in ShowPage,
    // ApplyUnitsAndPrecision, SetUpRotaryDisplays and the start point handler; a new path that
    // depends on changed units must do the same.
    if (in_.Units) o.Units = in_.Units();
    ShowLegendTexts();
    // The legend titles are stored in the series, so they have to be written again when the
    // language changes. The callback is registered under this object's address.
    host_.SetLanguageTexts(this, [this] { ShowLegendTexts(); });
}

// The callback registered in the constructor captures this, so it is replaced with an empty one
// under the same key before the object goes away.
TPositioningPageForm::~TPositioningPageForm() { host_.SetLanguageTexts(this, nullptr); }

// Needs sink_, so it runs first after the sink is made and later from the language callback. The
// zero line is left out of the list and gets no title here.
void TPositioningPageForm::ShowLegendTexts() {
    // Legend entries: the direction of each line and point series.
    for (int c = 0; c < kLiveCharts; ++c)
        for (TLiveSeriesKind k : {TLiveSeriesKind::ForwardLine, TLiveSeriesKind::ForwardPoints,
                                  TLiveSeriesKind::BackwardLine, TLiveSeriesKind::BackwardPoints}) {
            const bool backward = k == TLiveSeriesKind::BackwardLine || k == TLiveSeriesKind::BackwardPoints;
            // The series is asked for anew each time, because the chart editor can remove or
            // replace it; a removed one comes back as nullptr and is skipped.
            if (TChartSeries* s = sink_->Series(c, k)) s->SetTitle(host_.Text(backward ? "InfoWTyl" : "InfoWPrzod"));
        }
}

// Runs before sink_ and page_ exist. The handlers set here use page_ without a check, so nothing
// in this method may trigger them. Creation order matters too, as aligned controls share out the
// space of their parent.
void TPositioningPageForm::Build(TWinControl& page) {
    TComponent* owner = &host_.ControlOwner();
    // The rotary table's state (the head's table reply fills it in), made
    // first: the page's panels and notebook lie over it.
    RotaryStateEdit = MakeControl<TEdit>(owner, &page, "RotaryStatusPolaczeniaLabeledEdit", 16, 200, 120, 24);
    RotaryStateEdit->SetReadOnly(true);
    // Measuring and cycle buttons.
    ButtonNotebook = MakeControl<TNotebook>(owner, &page, "PozycjonowanieButtonNotebook", 0, 0, 800, 36);
    ButtonNotebook->SetAlign(alTop);
    // The order of adding fixes the indices used by ShowButtonPage and ButtonPage: 0 holds the
    // measuring buttons, 1 the cycle buttons.
    ButtonNotebook->Pages().Add("Pomiar");
    ButtonNotebook->Pages().Add("Cykl");
    TPage* measuring = ButtonNotebook->Page(0);
    TPage* cycle = ButtonNotebook->Page(1);
    StartButton = MakeButton(owner, measuring, "PozycjonowaniePomiarStartButton", "Start", 0);
    ZeroButton = MakeButton(owner, measuring, "PozycjonowaniePomiarZerowanieButton", "&Zerowanie", 1);
    AcceptButton = MakeButton(owner, measuring, "PozycjonowaniePomiarZaliczenieButton", "Zaliczenie &punktu", 2);
    MeasureMenuButton = MakeButton(owner, measuring, "PozycjonowaniePomiarMenuButton", "&Menu", 3);
    NextButton = MakeButton(owner, cycle, "PozycjonowanieCyklNastepnyButton", "&Nast\u0119pny", 0);
    RepeatButton = MakeButton(owner, cycle, "PozycjonowanieCyklPowtorzButton", "&Powt\u00F3rz", 1);
    ReportButton = MakeButton(owner, cycle, "PozycjonowanieRaportPrzegladanieButton", "&Raport", 2);
    NewButton = MakeButton(owner, cycle, "PozycjonowanieCyklNowyButton", "&Nowy", 3);
    BrowseButton =
        MakeButton(owner, cycle, "PozycjonowanieRaportPrzegladaniePierwszySpeedButton", "Prz&egl\u0105daj", 4);
    CycleMenuButton = MakeButton(owner, cycle, "PozycjonowanieCyklMenuButton", "&Menu", 5);

    StartButton->OnClick = [this](TObject&) { page_->StartClick(); };
    ZeroButton->OnClick = [this](TObject&) { page_->ZeroClick(); };
    AcceptButton->OnClick = [this](TObject&) { page_->AcceptCurrentPoint(); };
    // The menu button exists on both notebook pages and both copies run the same page method.
    // SetMenuButtonCaption and SetMenuButtonEnabled therefore always change the two together.
    MeasureMenuButton->OnClick = [this](TObject&) { page_->PozycjonowanieRaportPrzegladanieMenuButtonClick(); };
    CycleMenuButton->OnClick = [this](TObject&) { page_->PozycjonowanieRaportPrzegladanieMenuButtonClick(); };
    NextButton->OnClick = [this](TObject&) { page_->PozycjonowanieCyklNastepnyButtonClick(); };
    RepeatButton->OnClick = [this](TObject&) { page_->PozycjonowanieCyklPowtorzButtonClick(); };
    NewButton->OnClick = [this](TObject&) { page_->PozycjonowanieCyklNowyButtonClick(); };
    // Report and browse call the same optional callback and differ only in the flag, true here and
    // false for browse. With no callback set, the click does nothing.
    ReportButton->OnClick = [this](TObject&) {
        if (page_->Context().ShowReportPage) page_->Context().ShowReportPage(true);
    };
    BrowseButton->OnClick = [this](TObject&) {
        if (page_->Context().ShowReportPage) page_->Context().ShowReportPage(false);
    };

    // Target and measured panels with the message and the averaging bar.
    auto* displays =
        MakeControl<TPanel>(owner, &page, "PozycjonowanieWyswietlaczPanel", 0, 36, 800, kDisplaysHeight);
    displays->SetAlign(alTop);
    displays->SetCaption("");
    // The target panel takes the left 400 pixels and the measured panel, aligned to the client
    // area, takes whatever width remains.
    TargetPanel =
        MakeControl<TPanel>(owner, displays, "PozycjonowanieWyswietlaczZadanaPanel", 0, 0, 400, kDisplaysHeight);
    TargetPanel->SetAlign(alLeft);
    TargetPanel->SetCaption("");
    TargetValueLabel =
        MakeControl<TLabel>(owner, TargetPanel, "PozycjonowanieWyswietlaczZadanaDisplay", 8, 20, 200, 44);
    TargetValueLabel->Font().SetHeight(-36);
    TargetValueLabel->SetCaption("0");
    InWindowLabel = MakeControl<TLabel>(owner, TargetPanel, "PozycjonowanieWOknieLabel", 220, 4, 80, 16);
    InWindowLabel->SetCaption("W oknie");
    AcceptedLabel = MakeControl<TLabel>(owner, TargetPanel, "PozycjonowanieZaliczonyLabel", 220, 22, 80, 16);
    AcceptedLabel->SetCaption("Zaliczony");
    SearchingLabel = MakeControl<TLabel>(owner, TargetPanel, "PozycjonowanieSzukanieLabel", 220, 40, 80, 16);
    SearchingLabel->SetCaption("Szukanie");
    MeasuredPanel =
        MakeControl<TPanel>(owner, displays, "PozycjonowanieWyswietlaczMierzonaPanel", 400, 0, 400, kDisplaysHeight);
    MeasuredPanel->SetAlign(alClient);
    MeasuredPanel->SetCaption("");
    // The measured display with its digits, sign buttons and signal level;
    // below them the 1D/3D list and the start point.
    MeasuredDisplay = MakeControl<TDisplay>(owner, MeasuredPanel, "PozycjonowanieWyswietlaczMierzonaDisplay", 8, 20,
                                            240, 44);
    MeasuredDisplay->Font().SetHeight(-40);
    // Makes one sign button. Both share group 1, so pressing one releases the other. The click
    // handler copies minus, because it lives on after this lambda's arguments are gone.
    auto sign = [&](const char* name, const char* caption, int left, bool minus) {
        auto* b = MakeControl<TSpeedButton>(owner, MeasuredPanel, name, left, 20, 26, 26);
        b->SetCaption(caption);
        b->SetGroupIndex(1);
        b->OnClick = [this, minus](TObject&) { page_->SignClick(minus); };
        return b;
    };
    SignPlusButton = sign("PozycjonowanieWyswietlaczMierzonaZnakPlusSpeedButton", "+", 276, false);
    SignMinusButton = sign("PozycjonowanieWyswietlaczMierzonaZnakMinusSpeedButton", "-", 304, true);
    // Starts the group with plus pressed; later changes from the logic come through ShowSign.
    SignPlusButton->SetDown(true);
    // The service page sets its limits (it finds the bar by name).
    LevelBar = MakeControl<TGradientProgressBar>(
        owner, MeasuredPanel, "PozycjonowanieWyswietlaczMierzonaPoziomGradientProgressBar", 276, 52, 116, 12);
    // The list index is the value exchanged through SetTypeIndex and TypeIndex: 0 is 1D and 1 is
    // 3D, so the order of the items must not change. The first index is set before OnChange is
    // attached, while page_ is still null.
    TypeComboBox = MakeControl<TComboBox>(owner, MeasuredPanel, "PozycjonowanieTypPomiaruComboBox", 8, 68, 80, 24);
    TypeComboBox->SetStyle(csDropDownList);
    TypeComboBox->Items().Add("1D");
    TypeComboBox->Items().Add("3D");
    TypeComboBox->SetItemIndex(0);
    TypeComboBox->OnChange = [this](TObject&) { page_->TypeListChosen(); };
    StartPointSpinEdit = MakeControl<TRealSpinEdit>(
        owner, MeasuredPanel, "PozycjonowanieWyswietlaczMierzonaPunktStartowyRealSpinEdit", 100, 68, 130, 24);
    StartPointSpinEdit->SetPrecision(6);
    StartPointSpinEdit->SetIncrement(1);
    // The units are refreshed first, so that StartPointChange runs with the ones in force. The
    // lambda holds only this and is copied into the three handlers below.
    auto startPoint = [this] {
        if (in_.Units) page_->Live.Options.Units = in_.Units();
        page_->StartPointChange(StartPointSpinEdit->GetValue());
    };
    StartPointSpinEdit->OnUpDownChange = [startPoint](TObject&) { startPoint(); };
    StartPointSpinEdit->OnExit = [startPoint](TObject&) { startPoint(); };
    // Key 13 is Enter. Typed digits are not passed on one by one: the value goes to the page on
    // Enter, on an up-down step or when the field is left. Enter followed by leaving the field
    // passes the same value twice.
    StartPointSpinEdit->OnKeyDown = [startPoint](TObject&, uint16_t& key, TShiftState) {
        if (key == 13) startPoint();
    };
    TargetUnitLabel = MakeControl<TLabel>(owner, TargetPanel, "PozycjonowanieWyswietlaczZadanaLabel", 8, 2, 200, 16);
    MeasuredUnitLabel =
        MakeControl<TLabel>(owner, MeasuredPanel, "PozycjonowanieWyswietlaczMierzonaLabel", 8, 2, 240, 16);
    DigitsUpDown =
        MakeControl<TUpDown>(owner, MeasuredPanel, "PozycjonowanieWyswietlaczMierzonaCyfryUpDown", 252, 20, 17, 44);
    DigitsUpDown->SetMin(0);
    // Passes the position after the click, which is the wanted number of digits, whatever
    // direction was clicked.
    DigitsUpDown->OnClick = [this](TObject&, TUDBtnType) { page_->DigitsChange(DigitsUpDown->GetPosition()); };
    MessageLabel = MakeControl<TLabel>(owner, &page, "PozycjonowanieKomunikatLabel", 8, 40 + kDisplaysHeight, 600, 24);
    MessageLabel->Font().SetHeight(-18);
    // Shares the place of the message label, both at y = 40 + 96 = 136, above the notebook created
    // at y = 162. It stays hidden until ShowAveragingBar, and HideAveragingBar takes it away
    // again.
    AveragingBar = MakeControl<TProgressBar>(owner, &page, "PozycjonowanieUsrednianieProgressBar", 8,
                                             40 + kDisplaysHeight, 300, 20);
    AveragingBar->SetVisible(false);

    // Charts and grids, or the set-up picture.
    PageNotebook = MakeControl<TNotebook>(owner, &page, "PozycjonowanieNotebook", 0, 66 + kDisplaysHeight, 800, 400);
    PageNotebook->SetAlign(alClient);
    // Page 0 holds the charts and grids, page 1 the set-up picture; ShowPageNotebook selects by
    // these indices.
    PageNotebook->Pages().Add("Wykresy");
    PageNotebook->Pages().Add("Obraz");
    DisplayPageControl =
        MakeControl<TPageControl>(owner, PageNotebook->Page(0), "PozycjonowanieWyswietlaczPageControl", 0, 0, 800, 400);
    DisplayPageControl->SetAlign(alClient);
    // One pass builds a sheet with its grid and chart. The index t is the chart and table number
    // the sink uses later, so all of them must be stored at the same position. The grid takes the
    // right edge and the chart fills the rest.
    for (int t = 0; t < kLiveCharts; ++t) {
        auto* sheet = new TTabSheet(owner);
        sheet->SetName("PozycjonowanieWyswietlacz" + std::string(kTabNames[t]) + "TabSheet");
        sheet->SetPageControl(DisplayPageControl);
        sheet->SetCaption(std::string(kTabNames[t]));
        auto* grid = MakeControl<TStringGrid>(owner, sheet, std::string(kGridNames[t]).c_str(), 0, 0, 300, 360);
        grid->SetAlign(alRight);
        grid->SetColCount(3);
        grid->SetRowCount(2);
        grid->SetFixedRows(1);
        // The page is told of the click only when the mouse is over a cell, and it gets the row,
        // not the column. The grid is captured by value since the loop variable is gone when the
        // click comes.
        grid->OnMouseUp = [this, grid](TObject&, TMouseButton, TShiftState, int x, int y) {
            int col = 0, row = -1;
            if (grid->MouseToCell(x, y, col, row)) page_->GridHeaderClick(row);
        };
        Grids[t] = grid;
        auto* chart = new TChart(owner, in_.ChartLibrary);
        chart->SetName(std::string(kChartNames[t]));
        chart->SetParent(sheet);
        chart->SetAlign(alClient);
        chart->SetView3D(false);
        chart->OnDblClick = [this, chart](TObject&) {
            if (in_.ChartEditor) in_.ChartEditor(*chart);
        };
        Charts[t] = chart;
    }
    auto* imagePanel = MakeControl<TPanel>(owner, PageNotebook->Page(1), "PozycjonowanieImagePanel", 0, 0, 800, 400);
    imagePanel->SetAlign(alClient);
    imagePanel->SetCaption("");
    SetupImage = MakeControl<TImage>(owner, imagePanel, "PozycjonowanieImage", 0, 0, 400, 220);
    SetupImage->SetStretch(true);

    // Made after the loop because the menu is attached to the finished charts. One menu serves all
    // three, but its Y axis and copy actions work on Charts[0] whichever chart was clicked.
    // Charts[0] is read at the time of the click.
    const TPositioningChartMenu menu =
        BuildPositioningChartMenu(*owner, "PozycjonowanieWykresPopupMenu", "Pozycjonowanie", {},
                                  {[this](bool pointNumbers) { XAxisMode(pointNumbers); },
                                   [this] { OsYMenuItemClick(); }, [this] { CopyChartToClipboard(*Charts[0]); }});
    ChartMenu = menu.Menu;
    PointNumberItem = menu.PointNumber;
    DistanceItem = menu.Distance;
    AxisYItem = menu.AxisY;
    CopyItem = menu.Copy;
    for (TChart* chart : Charts) chart->SetPopupMenu(ChartMenu);
}

// ---- IPositioningPageView -------------------------------------------------------------

std::string TPositioningPageForm::Text(std::string_view key) const { return host_.Text(key); }

bool TPositioningPageForm::MenuChecked(std::string_view item) const {
    return host_.MenuChecked(item);
}

// Units may have changed since the last visit, so the live chart gets them before the host
// switches to the page.
void TPositioningPageForm::ShowPage() {
    if (in_.Units) page_->Live.Options.Units = in_.Units();
    host_.SetProgramMode(pgPositioning);
}
void TPositioningPageForm::ShowMainMenu() { host_.SetProgramMode(pgMenu); }
void TPositioningPageForm::ShowButtonPage(int page) { ButtonNotebook->SetPageIndex(page); }
int TPositioningPageForm::ButtonPage() const { return ButtonNotebook->GetPageIndex(); }
void TPositioningPageForm::ShowPageNotebook(int page) { PageNotebook->SetPageIndex(page); }
void TPositioningPageForm::SetCaption(const std::string& caption) { host_.SetCaption(caption); }
void TPositioningPageForm::LoadSetupPicture(const std::string& name) {
    // A picture missing from the library leaves the set-up page empty.
    try {
        // Exceptions derived from std::exception end here, so the caller is not told that the
        // picture did not load.
        host_.LoadPicture(*SetupImage, name);
    } catch (const std::exception&) {}
}
void TPositioningPageForm::HideAveragingBar() { AveragingBar->SetVisible(false); }
void TPositioningPageForm::SetStartVisible(bool v) { StartButton->SetVisible(v); }
void TPositioningPageForm::SetStartEnabled(bool e) { StartButton->SetEnabled(e); }
void TPositioningPageForm::SetStartCaption(const std::string& c) { StartButton->SetCaption(c); }
void TPositioningPageForm::SetZeroVisible(bool v) { ZeroButton->SetVisible(v); }
void TPositioningPageForm::SetAcceptVisible(bool v) { AcceptButton->SetVisible(v); }
void TPositioningPageForm::HideTargetIndicators() {
    InWindowLabel->SetVisible(false);
    AcceptedLabel->SetVisible(false);
    SearchingLabel->SetVisible(false);
}
void TPositioningPageForm::SetTypeListEnabled(bool e) { TypeComboBox->SetEnabled(e); }
void TPositioningPageForm::SetTypeIndex(int i) { TypeComboBox->SetItemIndex(i); }
int TPositioningPageForm::TypeIndex() const { return TypeComboBox->GetItemIndex(); }
void TPositioningPageForm::ShowDeviationGrids(bool v) {
    gridsShown_ = v;
    for (TStringGrid* g : Grids) g->SetVisible(v);
}
// The text is stored even when the label is to be hidden, so a later look at the caption finds the
// last message passed.
void TPositioningPageForm::SetMessage(const std::string& text, bool visible) {
    MessageLabel->SetCaption(text);
    MessageLabel->SetVisible(visible);
}
void TPositioningPageForm::SetStartPointEnabled(bool e) { StartPointSpinEdit->SetEnabled(e); }
void TPositioningPageForm::SetMenuButtonCaption(const std::string& c) {
    MeasureMenuButton->SetCaption(c);
    CycleMenuButton->SetCaption(c);
}
void TPositioningPageForm::SetMenuButtonEnabled(bool e) {
    MeasureMenuButton->SetEnabled(e);
    CycleMenuButton->SetEnabled(e);
}
void TPositioningPageForm::SetNextEnabled(bool e) { NextButton->SetEnabled(e); }
// Hides the chart tabs along with both panels. The grids sit on those tabs, so they disappear too,
// whatever ShowDeviationGrids last set.
void TPositioningPageForm::ShowDisplays(bool v) {
    TargetPanel->SetVisible(v);
    MeasuredPanel->SetVisible(v);
    DisplayPageControl->SetVisible(v);
}
void TPositioningPageForm::SetTargetDisplay(double value) {
    // As the readout's display: rounded to its digits first, so a rotary
    // target in arc seconds carries into minutes and degrees.
    targetValue_ = value;
    // Uses the digits and angle flag left by the last set-up or digits change, so those must be
    // set before the value for the text to come out in the right format.
    TargetValueLabel->SetCaption(
        RoundedDisplayText(value, targetDigits_, LocaleFormatSettings().DecimalSeparator, targetAngle_));
}
// The first tab is activated before the other two are hidden, so the active tab is not one that
// disappears.
void TPositioningPageForm::ShowSideTabs(bool v) {
    DisplayPageControl->SetActivePageIndex(0);
    DisplayPageControl->Pages(1)->SetTabVisible(v);
    DisplayPageControl->Pages(2)->SetTabVisible(v);
}
void TPositioningPageForm::LayoutPicturePanel() {
    // The picture keeps its aspect ratio 1.813953488372093 inside its panel.
    TWinControl* panel = SetupImage->GetParent();
    if (!panel) return;
    const double ratio = 1.813953488372093;
    const int w = panel->ClientWidth(), h = panel->ClientHeight();
    // A panel without a size yet gives nothing to scale by, so the picture gets a fixed 50 by 50
    // until the next layout.
    if (w <= 0 || h <= 0) return SetupImage->SetBounds(0, 0, 50, 50);
    // The limiting side decides. A panel of 800 by 220 is wider than 220 * 1.814 = 399, so the
    // picture is 399 by 220, starting at x = 200. A panel of 400 by 300 is narrower than 544, so
    // the picture is 400 by 220, starting at y = 40.
    if (w > h * ratio) {
        const int iw = static_cast<int>(h * ratio);
        SetupImage->SetBounds((w - iw) / 2, 0, iw, h);
    } else {
        const int ih = static_cast<int>(w / ratio);
        SetupImage->SetBounds(0, (h - ih) / 2, w, ih);
    }
}
void TPositioningPageForm::SetUpLinearDisplays(const std::string& positionUnit) {
    (void)positionUnit;
    DisplayPageControl->Pages(0)->SetCaption(host_.Text("InfoDyst").empty() ? "X" : "X");
    // Only a count of 2 is raised to 4; any other count, such as 3 chosen with the up-down, is
    // kept.
    if (targetDigits_ == 2) targetDigits_ = 4;
    targetAngle_ = false;
    ShowLinearControls();
}
// ---- rotary set-up -------------------------------------------------------------------
void TPositioningPageForm::SetUpRotaryDisplays(const TRotaryDisplayFormat& given) {
    // The rotary entry sets the displays up before the page is shown, when
    // the page still holds the units of its last visit: the angle unit in
    // force decides.
    TRotaryDisplayFormat format = given;
    // When the units can be asked for, they replace the given format entirely; the argument counts
    // only without that callback.
    if (in_.Units) {
        page_->Live.Options.Units = in_.Units();
        format = RotaryDisplayFormat(page_->Live.Options.Units.AngleUnit);
    }
    // The target's stored format changes here but its text does not; the next SetTargetDisplay or
    // SetDisplayDigits draws it in the new format.
    targetDigits_ = format.Digits;
    targetAngle_ = format.AngleFormat;
    // The display labels lose their unit suffix.
    for (TLabel* label : {MeasuredUnitLabel, TargetUnitLabel})
        label->SetCaption(DisplayLabelForMode(label->GetCaption(), true, std::string()));
    DistanceItem->SetCaption(host_.Text("InfoKat"));
    DisplayPageControl->Pages(0)->SetCaption(host_.Text("InfoKat"));
    // The start point, the digits and the sign buttons belong to a linear axis.
    for (TControl* c : LinearControls()) c->SetVisible(false);
    MeasuredDisplay->SetAngle(format.AngleFormat);
    MeasuredDisplay->SetPrecision(format.Digits);
}

// Undoes the rotary set-up: the distance captions, the four linear controls and plain number
// format. The number of digits is left alone and comes from SetDisplayDigits.
void TPositioningPageForm::ShowLinearControls() {
    DistanceItem->SetCaption(host_.Text("InfoDyst"));
    DisplayPageControl->Pages(0)->SetCaption(host_.Text("InfoDyst"));
    for (TControl* c : LinearControls()) c->SetVisible(true);
    MeasuredDisplay->SetAngle(false);
}

void TPositioningPageForm::UpdateMenus() { host_.UpdateMenus(); }
void TPositioningPageForm::UpdateStatusInfo() { host_.UpdateStatusInfo(); }
// The host goes first because it sets the units and the up-down that are read afterwards.
void TPositioningPageForm::ApplyUnitsAndPrecision() {
    host_.ApplyUnitsAndPrecision();
    if (in_.Units) page_->Live.Options.Units = in_.Units();
    // A linear axis shows the digits of the up-down the units set; a rotary
    // one keeps its angle format's.
    if (!targetAngle_ && DigitsUpDown->GetVisible()) page_->DigitsChange(DigitsUpDown->GetPosition());
}

// The one list of controls that only a linear axis uses, shared by both set-ups so that whatever
// one hides the other shows. A further control needs the array size changed here and in the
// header.
std::array<TControl*, 4> TPositioningPageForm::LinearControls() const {
    return {StartPointSpinEdit, DigitsUpDown, SignPlusButton, SignMinusButton};
}

// ---- the measured panel ----------------------------------------------------------------

void TPositioningPageForm::SetMeasuredDisplay(double value) { MeasuredDisplay->SetValue(value); }
void TPositioningPageForm::SetSignalLevel(int level) { LevelBar->SetPosition(level); }
// Keeps both displays at the same number of digits. The target is redrawn from the stored value,
// not from its text, so going from 2 digits back to 4 brings the lost digits back.
void TPositioningPageForm::SetDisplayDigits(int digits) {
    MeasuredDisplay->SetPrecision(digits);
    targetDigits_ = digits;
    TargetValueLabel->SetCaption(
        RoundedDisplayText(targetValue_, targetDigits_, LocaleFormatSettings().DecimalSeparator, targetAngle_));
}
// Only the wanted button is pressed; the shared group releases the other.
void TPositioningPageForm::ShowSign(bool minus) { (minus ? SignMinusButton : SignPlusButton)->SetDown(true); }
void TPositioningPageForm::UpdateAcceptanceControls() {
    if (in_.UpdateAcceptanceControls) in_.UpdateAcceptanceControls();
}
void TPositioningPageForm::LayoutPositioningGrids() {
    // Three equal columns less the window's scroll-bar margin.
    const int margin = host_.State().Fields.GridScrollMargin;
    for (TStringGrid* g : Grids) {
        // The grid has three columns. With a client width of 300 and a margin of 18 each gets (300
        // - 18) / 3 = 94 pixels. The floor of 8 also covers a grid so narrow that the result is
        // zero or negative.
        const int w = (g->ClientWidth() - margin) / 3;
        for (int c = 0; c < 3; ++c) g->SetColWidths(c, w > 8 ? w : 8);
    }
}
void TPositioningPageForm::StampMeasurementHeader() { host_.StampMeasurementHeader(); }
bool TPositioningPageForm::ConfirmLeaveMeasurement() { return host_.ConfirmLeaveMeasurement(); }
// Without a callback the answer is 0, which means no: the caller goes on without saving.
int TPositioningPageForm::AskSave() { return in_.AskSave ? in_.AskSave() : 0; }

void TPositioningPageForm::ShowError(std::string_view key) {
    if (in_.ShowError) in_.ShowError(host_.Text(key));
}

// Needs both callbacks and does nothing without them. The dialog works on copies of the two flags,
// so a cancelled dialog leaves the program's flags and the chart options as they were.
void TPositioningPageForm::OsYMenuItemClick() {
    if (!in_.AxisDialog || !in_.AutoScalePair) return;
    auto [autoMin, autoMax] = in_.AutoScalePair();
    // The pair comes as minimum then maximum, while the dialog takes maximum before minimum. Both
    // are plain bool, so the compiler would not notice a swap.
    bool mx = *autoMax, mn = *autoMin;
    if (in_.AxisDialog(Charts[0]->LeftAxis(), mx, mn)) {
        *autoMax = mx, *autoMin = mn;
        // The live chart keeps its own copy of the flags, so it has to be updated together with
        // the program's pair.
        page_->Live.Options.AutoMaximum = mx;
        page_->Live.Options.AutoMinimum = mn;
    }
    // Called after a cancel as well as after an applied change.
    page_->AxisDialogClosed();
}

void TPositioningPageForm::XAxisMode(bool pointNumber) { page_->XAxisModeChanged(pointNumber); }

// ---- indicators -----------------------------------------------------------------------

void TPositioningPageForm::ShowTargetValue(int n) {
    double v = 0.0;
    if (n >= 0 && n < run_.TargetPoints.Count()) v = page_->TargetDisplayValue(run_.TargetPoints[n].Dystans);
    SetTargetDisplay(v);
}
void TPositioningPageForm::DrawTargetPictogram(bool) {}
// Any label other than Searching and InWindow falls to the accepted one, so a new enum value needs
// its own case here.
void TPositioningPageForm::SetLabelVisible(TPositioningLabel label, bool visible) {
    TLabel* l = label == TPositioningLabel::Searching ? SearchingLabel
        : label == TPositioningLabel::InWindow        ? InWindowLabel
                                                      : AcceptedLabel;
    l->SetVisible(visible);
}
void TPositioningPageForm::ShowAveragingBar(int maximum, int position) {
    // The maximum is set first so that the position is applied against the new range, not that of
    // the previous averaging.
    AveragingBar->SetMax(maximum);
    AveragingBar->SetPosition(position);
    AveragingBar->SetVisible(true);
}
// Counts down from the position given to ShowAveragingBar, one per call; it neither checks for the
// end nor hides the bar.
void TPositioningPageForm::StepAveragingBarDown() { AveragingBar->SetPosition(AveragingBar->GetPosition() - 1); }
// Sets both states at once, while SetAcceptVisible changes only the visibility and leaves the
// enabled state as it was set here.
void TPositioningPageForm::SetAcceptState(bool enabled, bool visible) {
    AcceptButton->SetEnabled(enabled);
    AcceptButton->SetVisible(visible);
}
void TPositioningPageForm::AnnounceAcceptedPoint() {
    if (in_.Beep) in_.Beep();
}
// Like ShowError, but the number is put into the translated text before it is shown. Without the
// callback the error is dropped silently.
void TPositioningPageForm::ShowFormattedError(std::string_view key, int arg) {
    if (in_.ShowError) in_.ShowError(WithNumber(host_.Text(key), arg));
}

}  // namespace qmx

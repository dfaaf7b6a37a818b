/*
 * Builds the flatness page's controls in code and joins them to the window-free page logic.
 * Clicks, list choices and mouse events go to the logic, which calls back through the view methods
 * here to show, fill and place controls. The page has two faces on its right-hand side: the 3D map
 * with its label, and a stacked pair of axis charts with an angle label. The controls come first,
 * then the logic, then the page's resize handler, since each step uses the one before. State
 * shared across the methods is small: a flag that mutes handlers while code sets controls, the
 * drag state of the map and the line layout last drawn.
 */
#include "modes/pages/flatness/flatness_page_window.h"

#include <algorithm>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "core/settings.h"
#include "modes/pages/common/chart_step.h"
#include "modes/pages/common/menu_item.h"
#include "modes/pages/common/page_host.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

// Both the width the column is built with and the least width PlaceLeft will give it.
constexpr int kParametersWidthFlatnessPageWindow = 200;
constexpr int kParametersMaxWidth = 360;
// Only the size at building; PlaceLeft works out the real side of the square on each layout.
constexpr int kPictureSize = 180;
constexpr int kPictureMinSize = 120;
constexpr int kPictureTop = 40;
// Fixed height that PlaceLeft keeps free below the picture. With a pitch of 22 it holds eight
// rows: the last starts at 18 + 7 * 22 = 172 and, being 20 high, ends at 192.
constexpr int kSelectorGroupHeight = 200;
constexpr int kButtonBarHeight = 44;
constexpr int kSelectorLeft1 = 8;
constexpr int kSelectorLeft2 = 96;
constexpr int kSelectorTop = 18;
constexpr int kSelectorPitch = 22;
constexpr int kSelectorWidth = 84;
constexpr int kChoiceHeight = 44;

// The map's design view: elevation 335, rotation 310, no perspective, 75 %
// depth; zoomed so that the turned box stays within the chart.
constexpr TMapView3D kDesignView{310, 335, 55, 0, 0};
constexpr int kMapDepthPercent = 75;

}  // namespace

// The message boxes are made from ctx_, not from the parameter, which has been moved from by then;
// ctx_ must therefore stay declared before boxes_ in the class.
TFlatnessPageWindow::TFlatnessPageWindow(TFlatnessWindowContext context)
    : ctx_(std::move(context)), boxes_(std::make_unique<TMessageBoxes>(ctx_.Host.Dialogs(), ctx_.Host.Language())) {
    Build();
    TMainState& state = ctx_.Host.State();
    TSettingsValues& s = ctx_.Settings;
    // The fields are given by position, so their order here has to follow the declaration of
    // TFlatnessPageContext. The settings lambdas hold references and read at the time of the call,
    // so a later change of the line counts or the error value is seen without making the logic
    // again.
    TFlatnessPageContext c{state.Modes,
                           state.Fields,
                           ctx_.Run,
                           ctx_.Host.Language(),
                           s.Units,
                           *boxes_,
                           [&s] {
                               return std::array<int, 2>{s.FlatnessHorizontalLines, s.FlatnessVerticalLines};
                           },
                           [&s](int h, int v) {
                               s.FlatnessHorizontalLines = h;
                               s.FlatnessVerticalLines = v;
                           },
                           [&s] { return s.EthalonError; },
                           [this, &state] {
                               // Plain lines: a header's variant must not turn
                               // on the program's three-axis positioning switch.
                               linesAre3D_ = false;
                               // Made anew on each call, so the header is that of the run held at
                               // that moment and the angle unit is the one then set. The page's
                               // own flag is passed in place of a program-wide one.
                               TMeasurementFileContext files{state.HeldRun().Header, linesAre3D_,
                                                             ctx_.Settings.Units.AngleUnit, pgFlatness};
                               files.ApplyHeader = [this](const TNaglowekPliku& h) {
                                   ctx_.Host.ApplyFileHeader(h);
                               };
                               return files;
                           },
                           [&state] {
                               // The result runs bottom, left, depth axis, the same numbering
                               // AxisMenu uses. For the left axis the pair starts at p + 2, so its
                               // minimum f[p + 3] comes out ahead of its maximum f[p + 2].
                               const auto& f = state.Fields.AxisAutoScale;
                               const int p = kFlatnessAxisAutoPair;
                               // Pairs are (maximum, minimum); the map wants minimum first.
                               return std::array<bool, 6>{f[p + 1], f[p], f[p + 3], f[p + 2], f[p + 5], f[p + 4]};
                           },
                           ctx_.ProcessMessages,
                           ctx_.DeviceStateZero};
    // The logic gets this object as its view, so it is made only when Build has filled the control
    // pointers. The resize handler comes after it in turn, because Layout asks logic_ for the line
    // layout.
    logic_ = std::make_unique<TFlatnessPage>(std::move(c), *this);
    // The notebook page takes its new size after the window's own resize:
    // the page lays itself out, and draws the picture again, when it has it.
    ctx_.Page.OnResize = [this](TObject&) { Layout(); };
}

// The handlers cleared here capture this object, while the page and the map chart were handed in
// by the context and do not end with it. A resize or a mouse move arriving later would otherwise
// call into a destroyed page. The popup menu is taken off the map for the same reason: its items
// call methods of this object.
TFlatnessPageWindow::~TFlatnessPageWindow() {
    ctx_.Page.OnResize = nullptr;
    if (MapaPlaskosciWykresChart) {
        MapaPlaskosciWykresChart->OnZoom = nullptr;
        MapaPlaskosciWykresChart->OnUndoZoom = nullptr;
        MapaPlaskosciWykresChart->OnMouseDown = nullptr;
        MapaPlaskosciWykresChart->OnMouseMove = nullptr;
        MapaPlaskosciWykresChart->SetPopupMenu(nullptr);
    }
    if (MapaPlaskosciParametryMapaImage) MapaPlaskosciParametryMapaImage->OnMouseDown = nullptr;
    // The chosen line's series is the page's own; it leaves the map with it
    // (MapaPlaskosciPomiarPoint3DSeries frees it).
}

// ---- building ----------------------------------------------------------------------------

void TFlatnessPageWindow::Build() {
    // Controls are created with the host's component as their owner; the pointers kept in this
    // class are for access only and delete nothing.
    TComponent& owner = ctx_.Host.ControlOwner();
    TWinControl& page = ctx_.Page;

    // Three docked panels share the page: this bar along the bottom, the parameter column at the
    // left, and the map's side filling what remains. The widths and heights given for the docked
    // directions are only starting values.
    MapaPlaskosciButtonPanel =
        MakeControl<TPanel>(&owner, &page, "MapaPlaskosciButtonPanel", 0, 0, 800, kButtonBarHeight);
    MapaPlaskosciButtonPanel->SetAlign(alBottom);
    MapaPlaskosciButtonPanel->SetCaption("");
    MapaPlaskosciButtonPanel->SetBevelOuter(bvNone);
    TPanel& bar = *MapaPlaskosciButtonPanel;
    // The click actions look up logic_ when the button is pressed. During Build it is still null,
    // so nothing here may fire a handler.
    auto button = [&](const char* name, const char* caption, int left, std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, &bar, name, left, 6, 100, 32);
        b->SetCaption(caption);
        b->OnClick = [click = std::move(click)](TObject&) { click(); };
        return b;
    };
    MapaPlaskosciPomiarButton = button("MapaPlaskosciPomiarButton", "&Pomiar", 8, [this] { logic_->MeasureClick(); });
    MapaPlaskosciPodgladButton = button("MapaPlaskosciPodgladButton", "&Podgl\u0105d", 112,
                                        [this] { logic_->ReportOutput(TReportOutput::Preview); });
    MapaPlaskosciDrukujButton =
        button("MapaPlaskosciDrukujButton", "&Drukuj", 216, [this] { logic_->ReportOutput(TReportOutput::Print); });
    MapaPlaskosciMenuButton = button("MapaPlaskosciMenuButton", "&Menu", 690, [this] { logic_->MenuClick(); });

    MapaPlaskosciParametryPanel =
        MakeControl<TPanel>(&owner, &page, "MapaPlaskosciParametryPanel", 0, 0, kParametersWidthFlatnessPageWindow, 400);
    MapaPlaskosciParametryPanel->SetAlign(alLeft);
    MapaPlaskosciParametryPanel->SetCaption("");
    MapaPlaskosciParametryPanel->SetBevelOuter(bvNone);
    TPanel& left = *MapaPlaskosciParametryPanel;
    MapaPlaskosciComboBox =
        MakeControl<TComboBox>(&owner, &left, "MapaPlaskosciComboBox", 8, 8, kParametersWidthFlatnessPageWindow - 16, 24);
    MapaPlaskosciComboBox->SetStyle(csDropDownList);
    // SetMethodItems also changes the selected item; the updating_ test keeps that from coming
    // back to the logic as if the operator had chosen a method.
    MapaPlaskosciComboBox->OnChange = [this](TObject&) {
        if (!updating_) logic_->MethodChange(MapaPlaskosciComboBox->GetItemIndex());
    };
    MapaPlaskosciParametryMapaImage = MakeControl<TImage>(&owner, &left, "MapaPlaskosciParametryMapaImage", 10,
                                                          kPictureTop, kPictureSize, kPictureSize);
    MapaPlaskosciParametryMapaImage->OnMouseDown = [this](TObject&, TMouseButton b, TShiftState, int x, int y) {
        if (b == mbLeft) PictureMouseDown(x, y);
    };
    MapaPlaskosciParametryMapaGroupBox =
        MakeControl<TGroupBox>(&owner, &left, "MapaPlaskosciParametryMapaGroupBox", 4, kPictureTop + kPictureSize + 4,
                               kParametersWidthFlatnessPageWindow - 8, kSelectorGroupHeight);
    MapaPlaskosciParametryMapaGroupBox->SetCaption("Linie pomiarowe");
    TGroupBox& group = *MapaPlaskosciParametryMapaGroupBox;
    auto radio = [&](TWinControl& parent, const char* name, const char* caption, int x, int y, int w) {
        auto* r = MakeControl<TRadioButton>(&owner, &parent, name, x, y, w, 20);
        r->SetCaption(caption);
        return r;
    };
    // These three are never shown. They are the grid the line selectors are laid on: H1 gives the
    // first column and the top row, V1 the second column, and the distance from H1 to H2 the row
    // pitch. Moving one of them moves the selectors at the next LayOutSelectors.
    H1 = radio(group, "H1", "H1", kSelectorLeft1, kSelectorTop, kSelectorWidth);
    H2 = radio(group, "H2", "H2", kSelectorLeft1, kSelectorTop + kSelectorPitch, kSelectorWidth);
    V1 = radio(group, "V1", "V1", kSelectorLeft2, kSelectorTop, kSelectorWidth);
    for (TRadioButton* t : {H1, H2, V1}) t->SetVisible(false);
    // The sixteen line selectors, in the group, V1's size, hidden until laid out.
    for (int i = 0; i < kFlatnessLineCount; ++i) {
        auto* r = new TRadioButton(&owner);
        r->SetParent(&group);
        r->SetBounds(V1->GetLeft(), V1->GetTop(), V1->GetWidth(), V1->GetHeight());
        r->SetVisible(false);
        // The number is captured by value and equals the button's place in FlatnessLineSelectors,
        // so the logic receives the same line number that LayOutSelectors takes as Index.
        r->OnClick = [this, i](TObject&) {
            if (!updating_) logic_->SelectorClick(i);
        };
        FlatnessLineSelectors.push_back(r);
    }

    MapaPlaskosciPanel = MakeControl<TPanel>(&owner, &page, "MapaPlaskosciPanel", kParametersWidthFlatnessPageWindow, 0, 600, 400);
    MapaPlaskosciPanel->SetAlign(alClient);
    MapaPlaskosciPanel->SetCaption("");
    MapaPlaskosciPanel->SetBevelOuter(bvNone);
    TPanel& side = *MapaPlaskosciPanel;

    // The map chart is the main window's; it moves into the right-hand side.
    MapaPlaskosciWykresChart = &ctx_.MapChart;
    TChart& map = *MapaPlaskosciWykresChart;
    map.SetParent(&side);
    map.SetAlign(alClient);
    map.SetView3D(true);
    map.SetChart3DPercent(kMapDepthPercent);
    map.DepthAxis().SetVisible(true);
    TView3DOptions& v = map.View3DOptions();
    v.SetOrthogonal(false);
    v.SetPerspective(0);
    // Only the starting view. MapMouseMove turns on from whatever the chart's options hold, so
    // these values are not consulted again after Build.
    v.SetElevationF(kDesignView.Elevation);
    v.SetRotationF(kDesignView.Rotation);
    v.SetZoomF(kDesignView.Zoom);
    // The chosen line, drawn in red over the map as a plain line without point markers. MapDrawn
    // refills it from the view's Highlight points.
    auto* chosen = new TPoint3DSeries(&owner);
    chosen->SetName("MapaPlaskosciPomiarPoint3DSeries");
    chosen->SetSeriesColor(clRed);
    chosen->LinePen().SetColor(clRed);
    chosen->LinePen().SetWidth(2);
    chosen->Pointer().SetVisible(false);
    chosen->SetDepthSize(4);
    map.AttachSeries(*chosen);
    // Kept through a follower and not as a bare pointer, because a series can be removed while the
    // page lives on.
    MapaPlaskosciPomiarPoint3DSeries.Follow(*chosen);
    // Zooming in and undoing a zoom both end in the same logic call, which AxisMenu makes as well
    // after its dialog.
    map.OnZoom = [this](TObject&) { logic_->MapZoom(); };
    map.OnUndoZoom = [this](TObject&) { logic_->MapZoom(); };
    map.OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int x, int y) { MapMouseDown(x, y); };
    // A move event has no button of its own, so the buttons held are read from the shift state and
    // passed on as three flags.
    map.OnMouseMove = [this](TObject&, TShiftState s, int x, int y) {
        MapMouseMove(s.Contains(ssLeft), s.Contains(ssRight), s.Contains(ssMiddle), x, y);
    };

    MapaPlaskosciPopupMenu = new TPopupMenu(&owner);
    MapaPlaskosciPopupMenu->SetName("MapaPlaskosciPopupMenu");
    auto item = [&](const char* name, const char* caption, std::function<void()> click) {
        AddMenuItem(owner, MapaPlaskosciPopupMenu->Items(), name, caption, std::move(click));
    };
    item("MapaPlaskosciOsXMenuItem", "O\u015b &X", [this] { AxisMenu(0); });
    item("MapaPlaskosciOsYMenuItem", "O\u015b &Y", [this] { AxisMenu(1); });
    item("MapaPlaskosciOsZMenuItem", "O\u015b &Z", [this] { AxisMenu(2); });
    item("MapaPlaskosciKopiujMenuItem", "&Kopiuj do schowka",
         [this] { CopyChartToClipboard(*MapaPlaskosciWykresChart); });
    map.SetPopupMenu(MapaPlaskosciPopupMenu);

    MapaPlaskosciElewacjaLabel = MakeControl<TLabel>(&owner, &side, "MapaPlaskosciElewacjaLabel", 0, 0, 600, 24);
    MapaPlaskosciElewacjaLabel->SetAlign(alBottom);
    MapaPlaskosciElewacjaLabel->SetAlignment(taCenter);
    MapaPlaskosciElewacjaLabel->Font().SetStyle({fsBold});
    MapaPlaskosciElewacjaLabel->Font().SetSize(12);

    BuildAxisGroups(side);
    // The series of the measuring lines come from the context and may be absent. The loop stops at
    // the shorter of the line count and the list, so a short list is never read past its end.
    if (ctx_.LineSeries)
        for (int i = 0; i < kFlatnessLineCount && i < static_cast<int>(ctx_.LineSeries->size()); ++i)
            (*ctx_.LineSeries)[static_cast<size_t>(i)].SetActive(true);
}

// Makes the controls of the two-axis view: for each axis a vertical/horizontal choice and a chart
// with a label under it, then the common angle label. They share the right-hand panel with the map
// and stay hidden until SetVisible shows them. The two local builders return the group box and
// fill the member pointers through reference parameters.
void TFlatnessPageWindow::BuildAxisGroups(TWinControl& side) {
    TComponent& owner = ctx_.Host.ControlOwner();
    auto choice = [&](const char* name, const char* caption, const char* vertical, const char* horizontal,
                      TRadioButton*& v, TRadioButton*& h) {
        auto* g = MakeControl<TGroupBox>(&owner, &side, name, 8, 0, 560, kChoiceHeight);
        g->SetCaption(caption);
        v = MakeControl<TRadioButton>(&owner, g, vertical, 12, 18, 120, 20);
        v->SetCaption("pionowa");
        // Ticked before OnClick is attached. The order matters: logic_ does not exist yet, and
        // setting a radio button by code can raise its click.
        v->SetChecked(true);
        h = MakeControl<TRadioButton>(&owner, g, horizontal, 150, 18, 120, 20);
        h->SetCaption("pozioma");
        // Both buttons report the same event, without the axis or the new state; the choice itself
        // is read back through AxisVertical.
        for (TRadioButton* r : {v, h})
            r->OnClick = [this](TObject&) {
                if (!updating_) logic_->AxisChoiceClick();
            };
        return g;
    };
    OsPierwszaWyborGroupBox =
        choice("OsPierwszaWyborGroupBox", "O\u015b pierwsza", "OsPierwszaPionowaRadioButton",
               "OsPierwszaPoziomaRadioButton", OsPierwszaPionowaRadioButton, OsPierwszaPoziomaRadioButton);
    OsDrugaWyborGroupBox = choice("OsDrugaWyborGroupBox", "O\u015b druga", "OsDrugaPionowaRadioButton",
                                  "OsDrugaPoziomaRadioButton", OsDrugaPionowaRadioButton, OsDrugaPoziomaRadioButton);
    auto chart = [&](const char* group, const char* caption, const char* chartName, const char* zero,
                     const char* measured, const char* label, TChart*& c, TFollowedSeries& zf, TFollowedSeries& mf,
                     TLabel*& l) {
        auto* g = MakeControl<TGroupBox>(&owner, &side, group, 8, 0, 560, 150);
        g->SetCaption(caption);
        l = MakeControl<TLabel>(&owner, g, label, 0, 0, 560, 20);
        l->SetAlign(alBottom);
        // Called without a test, unlike the optional callbacks further down, so the context must
        // always supply MakeChart.
        c = ctx_.MakeChart(*g, chartName);
        c->SetAlign(alClient);
        c->SetView3D(false);
        c->Legend().SetVisible(false);
        auto* z = new TLineSeries(&owner);
        z->SetName(zero);
        z->SetSeriesColor(clBlack);
        auto* m = new TLineSeries(&owner);
        m->SetName(measured);
        m->SetSeriesColor(clRed);
        c->AttachSeries(*z);
        c->AttachSeries(*m);
        zf.Follow(*z);
        mf.Follow(*m);
        return g;
    };
    OsPierwszaWykresGroupBox = chart(
        "OsPierwszaWykresGroupBox", "O\u015b 1", "OsPierwszaWykresChart", "ProstopadloscOsPierwszaLiniaZeraLineSeries",
        "ProstopadloscOsPierwszaPomiarLineSeries", "OsPierwszaWykresLabel", OsPierwszaWykresChart,
        ProstopadloscOsPierwszaLiniaZeraLineSeries, ProstopadloscOsPierwszaPomiarLineSeries, OsPierwszaWykresLabel);
    OsDrugaWykresGroupBox =
        chart("OsDrugaWykresGroupBox", "O\u015b 2", "OsDrugaWykresChart", "ProstopadloscOsDrugaLiniaZeraLineSeries",
              "ProstopadloscOsDrugaPomiarLineSeries", "OsDrugaWykresLabel", OsDrugaWykresChart,
              ProstopadloscOsDrugaLiniaZeraLineSeries, ProstopadloscOsDrugaPomiarLineSeries, OsDrugaWykresLabel);
    KatOsieLabel = MakeControl<TLabel>(&owner, &side, "KatOsieLabel", 8, 0, 560, 32);
    KatOsieLabel->SetAlignment(taCenter);
    KatOsieLabel->Font().SetColor(clRed);
    KatOsieLabel->Font().SetStyle({fsBold});
    KatOsieLabel->Font().SetSize(18);
    // The page starts with the map showing; hiding a group box hides the chart or the buttons
    // inside it too.
    for (TControl* c : std::initializer_list<TControl*>{OsPierwszaWyborGroupBox, OsDrugaWyborGroupBox,
                                                        OsPierwszaWykresGroupBox, OsDrugaWykresGroupBox, KatOsieLabel})
        c->SetVisible(false);
    PlaceRight();
}

// The parameter column grows with the page; the layout picture is the
// largest square the column leaves above the line selectors' group.
void TFlatnessPageWindow::PlaceLeft() {
    TPanel& left = *MapaPlaskosciParametryPanel;
    // A quarter of the page within the two limits: a page 1000 wide gives 250, one of 600 gives
    // 200 and one of 1600 gives 360.
    const int width = std::clamp(ctx_.Page.ClientWidth() / 4, kParametersWidthFlatnessPageWindow, kParametersMaxWidth);
    if (left.GetWidth() != width) left.SetWidth(width);
    MapaPlaskosciComboBox->SetWidth(width - 16);
    // Height left for the picture once the space above it, the selectors' group and 12 pixels of
    // gaps are taken off. A column 250 wide and 500 high leaves 248, so the width decides and the
    // side is 230. At a height of 300 only 48 is left and the minimum of 120 is used.
    const int room = left.ClientHeight() - kPictureTop - kSelectorGroupHeight - 12;
    const int side = std::max(kPictureMinSize, std::min(width - 20, room));
    MapaPlaskosciParametryMapaImage->SetBounds(10, kPictureTop, side, side);
    MapaPlaskosciParametryMapaGroupBox->SetBounds(4, kPictureTop + side + 4, width - 8, kSelectorGroupHeight);
}

// The two-line view stacked on the right: choice, chart, choice, chart, angle.
void TFlatnessPageWindow::PlaceRight() {
    // The lower limits keep the sizes positive while the panel is still tiny or not yet laid out.
    const int w = std::max(200, MapaPlaskosciPanel->ClientWidth() - 40);
    const int h = std::max(300, MapaPlaskosciPanel->ClientHeight());
    const int angle = 36;
    // Two equal charts share what the fixed parts leave; the 24 covers the gaps. At a height of
    // 600 each gets (600 - 88 - 36 - 24) / 2 = 226: the first chart runs from 50 to 276, the
    // second from 326 to 552, and the angle label from 556 to 592. With the least height of 300
    // the charts are held at 80 and the stack ends exactly at 300.
    const int chart = std::max(80, (h - 2 * kChoiceHeight - angle - 24) / 2);
    int y = 4;
    for (auto [choice, graph] : {std::pair<TGroupBox*, TGroupBox*>{OsPierwszaWyborGroupBox, OsPierwszaWykresGroupBox},
                                 {OsDrugaWyborGroupBox, OsDrugaWykresGroupBox}}) {
        choice->SetBounds(8, y, w, kChoiceHeight);
        y += kChoiceHeight + 2;
        graph->SetBounds(8, y, w, chart);
        y += chart + 4;
    }
    KatOsieLabel->SetBounds(8, y, w, angle);
}

// ---- IMeasurementMode ----------------------------------------------------------------------

int TFlatnessPageWindow::Page() const { return pgFlatness; }

// Parallelism and squareness have their own entries; whatever other button arrives opens the
// flatness map.
void TFlatnessPageWindow::ModeButtonClick(TModeButton button) {
    switch (button) {
        case TModeButton::Parallelism: logic_->RownolegloscClick(); break;
        case TModeButton::Squareness: logic_->ProstopadloscClick(); break;
        default: logic_->MenuMapaPlaskosciClick(); break;
    }
}

// The add flag has no effect on this page; the logic is given the file name alone.
bool TFlatnessPageWindow::ReadFile(const std::string& fileName, bool add) {
    (void)add;
    return logic_->ReadFlatnessFile(fileName);
}

// Runs on each resize of the page. The controls are placed first because DrawLineLayout makes its
// bitmap in the picture control's current size.
void TFlatnessPageWindow::Layout() {
    PlaceLeft();
    PlaceRight();
    // The picture's bitmap follows its control; the layout is drawn again.
    const TMainState& s = ctx_.Host.State();
    // The method and line counts come from the logic, while the page mode and the current line
    // come from the program's state.
    const TFlatnessLayout l = logic_->Layout();  // the run held's
    DrawLineLayout(s.Modes.FlatnessPageMode, static_cast<uint8_t>(l.Method), l.HorizontalLines, l.VerticalLines,
                   s.Fields.CurrentCycleIndex);
}

// ---- the view -----------------------------------------------------------------------------------

std::string TFlatnessPageWindow::Text(std::string_view key) const { return ctx_.Host.Text(key); }

// The page is switched to before placing, so the client sizes read are those of the page now
// shown. The picture's bitmap is left as it is; Layout or a call of DrawLineLayout renews it.
void TFlatnessPageWindow::ShowPage() {
    ctx_.Host.SetProgramMode(pgFlatness);
    // The window may have changed its size while another page was shown.
    PlaceLeft();
    PlaceRight();
}

// The text offered by the logic is ignored; the host puts up its own caption for this page.
void TFlatnessPageWindow::SetCaption(std::string_view) { ctx_.Host.ShowPageCaption(pgFlatness); }

namespace {

// Ties the logic's names for controls to the real ones. The switch has no default, so a compiler
// that checks enum switches can point out a value added later; such a value gives null, which
// SetVisible and SetEnabled pass over.
TControl* ControlOf(const TFlatnessPageWindow& w, TFlatnessControl c) {
    using C = TFlatnessControl;
    switch (c) {
        case C::MapChart: return w.MapaPlaskosciWykresChart;
        case C::ElevationLabel: return w.MapaPlaskosciElewacjaLabel;
        case C::AxisChoice1: return w.OsPierwszaWyborGroupBox;
        case C::AxisChoice2: return w.OsDrugaWyborGroupBox;
        case C::AxisChart1: return w.OsPierwszaWykresGroupBox;
        case C::AxisChart2: return w.OsDrugaWykresGroupBox;
        case C::AngleLabel: return w.KatOsieLabel;
        case C::MethodList: return w.MapaPlaskosciComboBox;
        case C::Preview: return w.MapaPlaskosciPodgladButton;
        case C::Print: return w.MapaPlaskosciDrukujButton;
    }
    return nullptr;
}

}  // namespace

void TFlatnessPageWindow::SetVisible(TFlatnessControl control, bool visible) {
    if (TControl* c = ControlOf(*this, control)) c->SetVisible(visible);
}

void TFlatnessPageWindow::SetEnabled(TFlatnessControl control, bool enabled) {
    if (TControl* c = ControlOf(*this, control)) c->SetEnabled(enabled);
    // A choice group's buttons follow it.
    if (control == TFlatnessControl::AxisChoice1)
        for (TRadioButton* r : {OsPierwszaPionowaRadioButton, OsPierwszaPoziomaRadioButton}) r->SetEnabled(enabled);
    if (control == TFlatnessControl::AxisChoice2)
        for (TRadioButton* r : {OsDrugaPionowaRadioButton, OsDrugaPoziomaRadioButton}) r->SetEnabled(enabled);
}

// An empty list means that the entries stay and only the selection changes. The flag covers both
// the refill and the selection, so the list's OnChange does not reach the logic.
void TFlatnessPageWindow::SetMethodItems(const std::vector<std::string>& items, int index) {
    updating_ = true;
    if (!items.empty()) {
        MapaPlaskosciComboBox->Items().Clear();
        for (const std::string& i : items) MapaPlaskosciComboBox->Items().Add(i);
    }
    MapaPlaskosciComboBox->SetItemIndex(index);
    updating_ = false;
}

// Axis 0 is the first one; any other number is taken as the second, here and in SetAxisVertical.
bool TFlatnessPageWindow::AxisVertical(int axis) const {
    return (axis == 0 ? OsPierwszaPionowaRadioButton : OsDrugaPionowaRadioButton)->GetChecked();
}

// Ticking one button of the pair is enough, since radio buttons under one parent exclude each
// other. The flag keeps the change from being reported as an operator's click, which would send
// the logic round again.
void TFlatnessPageWindow::SetAxisVertical(int axis, bool vertical) {
    updating_ = true;
    if (axis == 0) (vertical ? OsPierwszaPionowaRadioButton : OsPierwszaPoziomaRadioButton)->SetChecked(true);
    else (vertical ? OsDrugaPionowaRadioButton : OsDrugaPoziomaRadioButton)->SetChecked(true);
    updating_ = false;
}

// Hides the whole set first, so lines missing from the list disappear, then places the listed ones
// on the grid. Index is used directly as a subscript and must lie between 0 and kFlatnessLineCount
// - 1.
void TFlatnessPageWindow::LayOutSelectors(const std::vector<TFlatnessSelector>& selectors, int checked) {
    updating_ = true;
    for (TRadioButton* r : FlatnessLineSelectors) r->SetVisible(false);
    const int pitch = H2->GetTop() - H1->GetTop();
    for (const TFlatnessSelector& s : selectors) {
        TRadioButton& r = *FlatnessLineSelectors[static_cast<size_t>(s.Index)];
        r.SetCaption(s.Caption);
        r.SetLeft(s.Column == 0 ? H1->GetLeft() : V1->GetLeft());
        // Row 3 in the second column lands at left 96 and top 18 + 3 * 22 = 84.
        r.SetTop(H1->GetTop() + pitch * s.Row);
        r.SetVisible(true);
    }
    // A number outside the range, such as -1, leaves the ticks as they are.
    if (checked >= 0 && checked < kFlatnessLineCount)
        FlatnessLineSelectors[static_cast<size_t>(checked)]->SetChecked(true);
    updating_ = false;
}

// Hidden selectors are switched too, so one that is laid out later already has the right state.
void TFlatnessPageWindow::EnableSelectors(bool enabled) {
    for (TRadioButton* r : FlatnessLineSelectors) r->SetEnabled(enabled);
}

void TFlatnessPageWindow::ProcessMessages() {
    if (ctx_.ProcessMessages) ctx_.ProcessMessages();
}

void TFlatnessPageWindow::ApplyUnitsAndPrecision() { ctx_.Host.ApplyUnitsAndPrecision(); }

// Refills the map from the data the logic prepared. Series and lines are paired by index up to the
// shorter list; a series beyond it keeps its old points. The axis requests are applied once the
// new points are in, and a single repaint closes the work.
void TFlatnessPageWindow::MapDrawn(const TFlatnessMapView& v) {
    TChart& chart = *MapaPlaskosciWykresChart;
    Copy3DAxisTitles(chart, v);
    if (ctx_.LineSeries)
        for (size_t i = 0; i < ctx_.LineSeries->size() && i < v.Lines.size(); ++i)
            Fill3DPoints((*ctx_.LineSeries)[i], v.Lines[i]);
    Fill3DPoints(MapaPlaskosciPomiarPoint3DSeries, v.Highlight);
    Apply3DAxisRequests(chart, v);
    chart.Repaint();
}

void TFlatnessPageWindow::SetElevationText(const std::string& text) { MapaPlaskosciElewacjaLabel->SetCaption(text); }

void TFlatnessPageWindow::AxisChartsDrawn(const TAxisChartData& first, const TAxisChartData& second) {
    // The series are asked for again after each pass of messages: the
    // operator may have removed one meanwhile.
    auto draw = [this](TChart& chart, const TFollowedSeries& zero, const TFollowedSeries& measured,
                       const TAxisChartData& d) {
        zero.ClearPoints();
        measured.ClearPoints();
        chart.LeftAxis().Title().SetCaption(d.LeftTitle);
        chart.BottomAxis().Title().SetCaption(d.BottomTitle);
        ProcessMessages();
        // The data is the caller's and is read between passes of messages, in which other handlers
        // can run; it must stay alive and unchanged until this method returns.
        for (const auto& p : d.Points) measured.AddPointXY(p[0], p[1]);
        ProcessMessages();
        // Fetched only after the last pass above and left out when the series has gone. Drawing
        // the zero line takes the message callback as well, so further events may be handled
        // during it.
        if (TChartSeries* z = zero.Get()) DrawZeroLine(chart, *z, ctx_.ProcessMessages);
    };
    draw(*OsPierwszaWykresChart, ProstopadloscOsPierwszaLiniaZeraLineSeries, ProstopadloscOsPierwszaPomiarLineSeries,
         first);
    draw(*OsDrugaWykresChart, ProstopadloscOsDrugaLiniaZeraLineSeries, ProstopadloscOsDrugaPomiarLineSeries, second);
}

void TFlatnessPageWindow::SetSlopeTexts(const std::string& first, const std::string& second) {
    OsPierwszaWykresLabel->SetCaption(first);
    OsDrugaWykresLabel->SetCaption(second);
}

void TFlatnessPageWindow::SetAngleText(const std::string& text) { KatOsieLabel->SetCaption(text); }

void TFlatnessPageWindow::DrawLineLayout(uint8_t pageMode, uint8_t method, int horizontal, int vertical, int current) {
    TImage& image = *MapaPlaskosciParametryMapaImage;
    const int w = image.GetWidth(), h = image.GetHeight();
    // With no room left inside the margins nothing is drawn and the previous picture stays.
    if (w <= 2 * kLayoutMargin || h <= 2 * kLayoutMargin) return;
    TBitmap picture(w, h, pf24bit);
    layout_.Draw(picture.Canvas(), w, h, TLayoutChoice{pageMode, method, horizontal, vertical}, current);
    // The bitmap has exactly the control's size, so it is shown pixel for pixel. PictureMouseDown
    // relies on this when it passes mouse positions to layout_ unscaled.
    image.SetStretch(false);
    image.Picture().Assign(picture);
}

void TFlatnessPageWindow::UpdateMenusAndStatus() {
    ctx_.Host.UpdateMenus();
    ctx_.Host.UpdateStatusInfo();
}

bool TFlatnessPageWindow::ConfirmLeaveMeasurement() { return ctx_.Host.ConfirmLeaveMeasurement(); }
bool TFlatnessPageWindow::SaveDialog() { return ctx_.Host.SaveRun(); }
void TFlatnessPageWindow::ShowMainMenu() { ctx_.Host.SetProgramMode(pgMenu); }
// This callback and the others tested in the same way are optional: when the context leaves one
// empty, the request is quietly dropped.
void TFlatnessPageWindow::ForgetFileName() {
    if (ctx_.ForgetFileName) ctx_.ForgetFileName();
}
void TFlatnessPageWindow::MeasureLine(int methodItem, bool hasPoints) {
    if (ctx_.MeasureLine) ctx_.MeasureLine(methodItem, hasPoints);
}
void TFlatnessPageWindow::EnableStraightnessMethods() {
    if (ctx_.EnableStraightnessMethods) ctx_.EnableStraightnessMethods();
}
void TFlatnessPageWindow::AddRecentFile(uint8_t pageMode, const std::string& fileName) {
    if (ctx_.AddRecentFile) ctx_.AddRecentFile(pageMode, fileName);
}
// Without the callback the answer is an empty name, so the caller has to be ready for one.
std::string TFlatnessPageWindow::SaveDialogFileName() const {
    return ctx_.SaveDialogFileName ? ctx_.SaveDialogFileName() : std::string();
}
void TFlatnessPageWindow::MeasuringBarReset() { ctx_.Host.MeasuringBarReset(); }

void TFlatnessPageWindow::EnableReportButtons(bool enabled) {
    MapaPlaskosciPodgladButton->SetEnabled(enabled);
    MapaPlaskosciDrukujButton->SetEnabled(enabled);
}

bool TFlatnessPageWindow::PrintMap(TReportOutput output, const std::string& title) {
    return ctx_.Host.Reports().PrintMeasurementReport(output, *MapaPlaskosciWykresChart, title, std::string());
}

// The second array is not used. The descriptions are read back from the labels that SetSlopeTexts
// fills, so those have to be set before printing; the report then carries the same words as the
// screen.
bool TFlatnessPageWindow::PrintAxisCharts(TReportOutput output, const std::array<std::string, 2>& titles,
                                          const std::array<std::string, 2>&) {
    // The axis labels' texts as they stand are the descriptions.
    return ctx_.Host.Reports().PrintMeasurementReportCharts(
        output, {OsPierwszaWykresChart, OsDrugaWykresChart}, {titles[0], titles[1]},
        {OsPierwszaWykresLabel->GetCaption(), OsDrugaWykresLabel->GetCaption()});
}

// ---- the map's mouse view and menu ----------------------------------------------------------------

TMapView3D TFlatnessPageWindow::MapView() const {
    // The chart's own options are the only record of the view, so there is no second copy to keep
    // in step. The values go out in the order rotation, elevation, zoom, horizontal and vertical
    // offset, the order in which kDesignView is written too.
    const TView3DOptions& v = MapaPlaskosciWykresChart->View3DOptions();
    return {v.Rotation(), v.Elevation(), v.Zoom(), v.HorizOffset(), v.VertOffset()};
}

// Notes where a drag begins; MapMouseMove hands the later positions to the same drag_ object.
void TFlatnessPageWindow::MapMouseDown(int x, int y) { drag_.Press(x, y); }

void TFlatnessPageWindow::MapMouseMove(bool left, bool right, bool middle, int x, int y) {
    // With several buttons held, left wins over right and right over middle.
    const TMapDragButton button = left ? TMapDragButton::Left
        : right                        ? TMapDragButton::Right
        : middle                       ? TMapDragButton::Middle
                                       : TMapDragButton::None;
    TMapView3D view = MapView();
    TChart& chart = *MapaPlaskosciWykresChart;
    // Move works on a local copy of the view and tells whether there is something to apply; when
    // it returns false the chart is not touched.
    if (!drag_.Move(button, x, y, chart.GetWidth(), chart.GetHeight(), view)) return;
    TView3DOptions& v = chart.View3DOptions();
    v.SetRotationF(view.Rotation);
    v.SetElevationF(view.Elevation);
    v.SetZoomF(view.Zoom);
    v.SetHorizOffsetF(view.HorizOffset);
    v.SetVertOffsetF(view.VertOffset);
}

void TFlatnessPageWindow::PictureMouseDown(int x, int y) {
    // Mouse positions count down from the top, while the layout counts up from the bottom: in a
    // picture 230 high, a click at y = 30 is passed on as 200. layout_ is the same object
    // DrawLineLayout draws with, so the click is matched against the lines on show.
    logic_->PictureClick(layout_.Nearest(x, MapaPlaskosciParametryMapaImage->GetHeight() - y));
}

void TFlatnessPageWindow::AxisMenu(int axis) {
    if (!ctx_.AxisDialog) return;
    TChart& chart = *MapaPlaskosciWykresChart;
    // Axis 0 is the bottom axis, 1 the left one and 2 the depth axis. The flags follow that
    // numbering in pairs, so the depth axis has its maximum at kFlatnessAxisAutoPair + 4 and its
    // minimum one further.
    TChartAxis& a = axis == 0 ? chart.BottomAxis() : axis == 1 ? chart.LeftAxis() : chart.DepthAxis();
    auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
    const size_t p = static_cast<size_t>(kFlatnessAxisAutoPair + 2 * axis);
    // The dialog works on copies, which are written back only when it returns true; a cancelled
    // dialog leaves the stored flags alone.
    bool autoMax = flags[p], autoMin = flags[p + 1];
    if (ctx_.AxisDialog(a, autoMax, autoMin)) {
        flags[p] = autoMax;
        flags[p + 1] = autoMin;
    }
    // Runs after a cancelled dialog as well as after an accepted one.
    logic_->MapZoom();
}

}  // namespace qmx

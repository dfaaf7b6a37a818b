/*
 * Builds the readout page's controls on the page in the context and ties them to logic_. An
 * operator's action runs a handler that passes it to logic_, and logic_ has this object as its
 * view, through which it reads and sets the controls. Readings take another path: a frame
 * subscription calls ShowFrame, which writes the displays and notes the tick of the last reading.
 * That tick is shared state: ShowReadingLive colours the displays by it and Reading reports from
 * it whether the value is live. The controls must be built before the subscription starts, and the
 * spreadsheet buttons do nothing until AttachSpreadsheet has made the transfer.
 */
#include "modes/pages/readout/readout_window.h"

#include <algorithm>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/settings.h"
#include "core/units.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "link/signal_thread.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/run/readout/readout_setup.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/notebook.h"
#include "platform/controls/spin_button.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

namespace {

// The XY alignment chart's fixed range, µm.
constexpr double kAlignmentAxisLimit = 1000;
// It is the up-down's upper limit as well as the display's first precision, so the up-down's
// position can go straight to SetPrecision with no range check.
constexpr int kDigitsMax = 5;
// The buttons' row.
constexpr int kButtonTop = 508;
// The position in this list is the number kept in Settings.Material, so the order must not change.
// Entry 4, the last, is the one whose coefficient the operator may edit.
constexpr const char* kMaterials[] = {"Al", "Cu", "D-Al", "Stal", "U\u017cytkownik"};
// The handlers pass the bare item index to logic_, here and for the resolutions below. Reordering
// or inserting an entry would change what a choice means there.
constexpr const char* kAveragingItems[] = {"0s", "0.1s", "1s", "10s"};
constexpr const char* kResolutionItems[] = {"10nm", "1nm"};
// Indexed by Settings.MeasurementAxis: 0, 1 and 2 in this order. RefreshReadoutSetup treats axis 2
// as the third axis, so the last key has to stay last.
constexpr const char* kAxisKeys[] = {"InfoOsX", "InfoOsY", "InfoOsZ"};

}  // namespace

// The context is moved into ctx_ first, and head_ and logic_ are then made from ctx_, not from the
// emptied parameter. Members are initialised in the order of their declaration, so ctx_ must stay
// declared before both. At this point logic_ receives the page as its view although Build has not
// yet made the controls.
TReadoutPageWindow::TReadoutPageWindow(TReadoutWindowContext context)
    : ctx_(std::move(context)),
      head_(ctx_.Link),
      logic_({head_, ctx_.Clock, ctx_.Host.State().Modes, ctx_.Settings, ctx_.SettingsChanged, ctx_.RotaryTablePresent,
              ctx_.MPSMode, ctx_.IsOleServerInstalled},
             *this) {
    // Comes before the subscription because ShowFrame uses the displays and the level bars without
    // testing them for null.
    Build();
    // The displays follow each frame the signal thread hands over.
    frames_ = std::make_unique<TFrameSubscription>(ctx_.Link.Signal.Display,
                                                   [this](const TSignalFrameView& v) { ShowFrame(v); });
}

TReadoutPageWindow::~TReadoutPageWindow() {
    // The controls belong to the main window and may outlive the page.
    for (TCheckBox* c : {LiniowePomiarXYCheckBox, LiniowePomiarXYZCheckBox})
        if (c) c->OnClick = nullptr;
}

// ---- building ----------------------------------------------------------------------------

namespace {

// A one-pixel black frame around the set-up picture (a picture that is no
// bitmap is left as it is: drawing on it would replace it).
// The set-up pictures' captions, in the navy of the picture bundle's sketches (BGR).
constexpr TColor kSetUpCaptionColour = 0x5A2A10;

// Draws into the bitmap itself, not over the control, so the frame stays until another picture is
// loaded, and drawing it a second time changes nothing.
void FramePicture(TImage& image) {
    // The cast gives null both for an empty picture and for a graphic of another class, so the one
    // test below covers the two cases.
    auto* bmp = dynamic_cast<TBitmap*>(image.Picture().GetGraphic());
    if (!bmp || bmp->GetWidth() <= 0 || bmp->GetHeight() <= 0) return;
    TCanvas& c = bmp->Canvas();
    c.Pen().SetColor(clBlack);
    c.Pen().SetStyle(psSolid);
    // With a solid brush Rectangle would fill the inside and wipe out the picture; the clear brush
    // leaves just the outline.
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, bmp->GetWidth(), bmp->GetHeight());
    // The pixels were changed behind the control's back, so it has to be told to repaint.
    image.Invalidate();
}

}  // namespace

// The order matters: the notebook's pages must be added before Page(0) and Page(1) can be filled,
// and FillLists comes last because it works on the combo boxes that BuildSetUpGroup makes.
void TReadoutPageWindow::Build() {
    TComponent& owner = ctx_.Host.ControlOwner();
    LinioweNotebook = MakeControl<TNotebook>(&owner, &ctx_.Page, "LinioweNotebook", 8, 8, 784, 170);
    LinioweNotebook->Pages().Add("LinioweWyswietlaczPage");
    LinioweNotebook->Pages().Add("LinioweKomunikatPage");
    BuildDisplayPage(*LinioweNotebook->Page(0));
    BuildMessagePage(*LinioweNotebook->Page(1));
    // The page opens on the message, index 1. ShowDisplayPage switches to the display, index 0,
    // and DisplayPageShown and Reading test for that 0.
    LinioweNotebook->SetPageIndex(1);
    BuildSetUpGroup();
    BuildParameterGroup();
    BuildButtons();
    FillLists();
}

// Page 0 of the notebook: the main display with its unit, digits and level controls, and the X and
// Y displays below it, which stay hidden until LayoutDisplays shows them.
void TReadoutPageWindow::BuildDisplayPage(TWinControl& page) {
    TComponent& owner = ctx_.Host.ControlOwner();
    LinioweWyswietlaczDisplay = MakeControl<TDisplay>(&owner, &page, "LinioweWyswietlaczDisplay", 8, 8, 540, 140);
    LinioweWyswietlaczDisplay->SetPrecision(kDigitsMax);
    LinioweWyswietlaczJednostkaValueLabel =
        MakeControl<TLabel>(&owner, &page, "LinioweWyswietlaczJednostkaValueLabel", 690, 10, 90, 24);
    // A negative font height gives the height of the characters themselves, without the line's
    // internal leading.
    LinioweWyswietlaczJednostkaValueLabel->Font().SetHeight(-20);
    LinioweWyswietlaczJednostkaButton =
        MakeControl<TButton>(&owner, &page, "LinioweWyswietlaczJednostkaButton", 690, 44, 66, 28);
    LinioweWyswietlaczJednostkaButton->SetCaption("Zmie\u0144");
    LinioweWyswietlaczJednostkaButton->OnClick = [this](TObject&) { logic_.UnitButtonClick(); };
    LinioweWyswietlaczCyfryUpDown =
        MakeControl<TUpDown>(&owner, &page, "LinioweWyswietlaczCyfryUpDown", 760, 44, 17, 28);
    LinioweWyswietlaczCyfryUpDown->SetMin(0);
    LinioweWyswietlaczCyfryUpDown->SetMax(kDigitsMax);
    LinioweWyswietlaczCyfryUpDown->SetPosition(kDigitsMax);
    // The digits go directly to the display, without logic_. The up-down keeps the choice:
    // LayoutDisplays and ApplyUnitsAndPrecision read its position again whenever they set the
    // display up.
    LinioweWyswietlaczCyfryUpDown->OnClick = [this](TObject&, TUDBtnType) {
        LinioweWyswietlaczDisplay->SetPrecision(LinioweWyswietlaczCyfryUpDown->GetPosition());
    };
    LinioweWyswietlaczPoziomGradientProgressBar = MakeControl<TGradientProgressBar>(
        &owner, &page, "LinioweWyswietlaczPoziomGradientProgressBar", 690, 120, 90, 16);
    // Makes one channel's caption, display and unit and hands the two labels back through the
    // reference parameters. With left = 8 the caption stands at 8, the display runs from 36 to 236
    // and the unit begins at 240.
    auto xy = [&](const char* name, const char* label, const char* unit, int left, TLabel*& caption, TLabel*& units) {
        caption = MakeControl<TLabel>(&owner, &page, label, left, 118, 24, 20);
        // The caption follows from the display's name: "LinioweXDisplay" contains an X and gives
        // "X:", while "LinioweYDisplay" has none and gives "Y:". Renaming a control could
        // therefore change its caption.
        caption->SetCaption(std::string(name).find('X') != std::string::npos ? "X:" : "Y:");
        units = MakeControl<TLabel>(&owner, &page, unit, left + 232, 118, 30, 20);
        units->SetCaption("\u00B5m");
        auto* d = MakeControl<TDisplay>(&owner, &page, name, left + 28, 110, 200, 40);
        d->Font().SetHeight(-32);
        d->SetPrecision(0);
        d->SetVisible(false);
        caption->SetVisible(false);
        units->SetVisible(false);
        return d;
    };
    LinioweXDisplay =
        xy("LinioweXDisplay", "LinioweXLabel", "LinioweXJednostkaLabel", 8, LinioweXLabel, LinioweXJednostkaLabel);
    LinioweYDisplay =
        xy("LinioweYDisplay", "LinioweYLabel", "LinioweYJednostkaLabel", 300, LinioweYLabel, LinioweYJednostkaLabel);
}

void TReadoutPageWindow::BuildMessagePage(TWinControl& page) {
    TComponent& owner = ctx_.Host.ControlOwner();
    LinioweKomunikatLabel = MakeControl<TLabel>(&owner, &page, "LinioweKomunikatLabel", 8, 30, 760, 40);
    LinioweKomunikatLabel->Font().SetHeight(-24);
    LinioweKomunikatLabel->SetCaption("...");
    LinioweKomunikatGradientProgressBar =
        MakeControl<TGradientProgressBar>(&owner, &page, "LinioweKomunikatGradientProgressBar", 8, 100, 400, 16);
    // Hidden until ShowMessageProgress shows it. While it is hidden, ShowFrame does not feed it.
    LinioweKomunikatGradientProgressBar->SetVisible(false);
}

// The picture, the alignment chart laid over the same rectangle, the two check boxes, and the type
// and axis lists. The chart needs the group box as its parent, so it is built after it.
void TReadoutPageWindow::BuildSetUpGroup() {
    TComponent& owner = ctx_.Host.ControlOwner();
    LiniowePomiarGroupBox = MakeControl<TGroupBox>(&owner, &ctx_.Page, "LiniowePomiarGroupBox", 8, 184, 380, 250);
    LiniowePomiarGroupBox->SetCaption("Pomiar");
    TWinControl& g = *LiniowePomiarGroupBox;
    LiniowePomiarImage = MakeControl<TImage>(&owner, &g, "LiniowePomiarImage", 8, 20, 200, 200);
    LiniowePomiarImage->OnClick = [this](TObject&) { logic_.ImageClick(); };
    BuildAlignmentChart();
    LiniowePomiarXYCheckBox = MakeControl<TCheckBox>(&owner, &g, "LiniowePomiarXYCheckBox", 216, 24, 150, 20);
    LiniowePomiarXYCheckBox->SetCaption("&Justowanie");
    LiniowePomiarXYCheckBox->OnClick = [this](TObject&) {
        // The acquisition's flag is set before logic_ runs, so whatever the click sets off already
        // finds the new state. The second check box keeps the same order.
        ctx_.Link.Acquisition.ReadoutXyChecked = LiniowePomiarXYCheckBox->GetChecked();
        logic_.XyCheckBoxClick();
    };
    LiniowePomiarXYZCheckBox = MakeControl<TCheckBox>(&owner, &g, "LiniowePomiarXYZCheckBox", 216, 48, 150, 20);
    LiniowePomiarXYZCheckBox->SetCaption("&G\u0142owica");
    LiniowePomiarXYZCheckBox->OnClick = [this](TObject&) {
        ctx_.Link.Acquisition.ReadoutXyzChecked = LiniowePomiarXYZCheckBox->GetChecked();
        logic_.XyzCheckBoxClick();
    };
    // Both start disabled; logic_ can enable them one by one through SetXyEnabled and
    // SetXyzEnabled.
    for (TCheckBox* c : {LiniowePomiarXYCheckBox, LiniowePomiarXYZCheckBox}) c->SetEnabled(false);
    LiniowePomiarTypComboBox = MakeControl<TComboBox>(&owner, &g, "LiniowePomiarTypComboBox", 216, 80, 150, 24);
    LiniowePomiarTypComboBox->SetStyle(csDropDownList);
    // No index is passed here, unlike the axis list below; the chosen type can be read through
    // TypeIndex.
    LiniowePomiarTypComboBox->OnChange = [this](TObject&) { logic_.TypeChange(); };
    LiniowePomiarOsComboBox = MakeControl<TComboBox>(&owner, &g, "LiniowePomiarOsComboBox", 216, 112, 150, 24);
    LiniowePomiarOsComboBox->SetStyle(csDropDownList);
    LiniowePomiarOsComboBox->OnChange = [this](TObject&) {
        logic_.AxisChange(LiniowePomiarOsComboBox->GetItemIndex());
    };
    LinioweNachylenieWartoscLabel = MakeControl<TLabel>(&owner, &g, "LinioweNachylenieWartoscLabel", 216, 150, 150, 20);
    LinioweObrotWartoscLabel = MakeControl<TLabel>(&owner, &g, "LinioweObrotWartoscLabel", 216, 172, 150, 20);
    ShowTiltLabels(false);
}

void TReadoutPageWindow::BuildAlignmentChart() {
    TComponent& owner = ctx_.Host.ControlOwner();
    // The chart maker is optional. Without it LiniowePomiarXYChart stays null and no series are
    // made, which is why ShowAlignment tests the pointer.
    if (!ctx_.MakeChart) return;
    LiniowePomiarXYChart = ctx_.MakeChart(*LiniowePomiarGroupBox, "LiniowePomiarXYChart");
    LiniowePomiarXYChart->SetBounds(8, 20, 200, 200);
    LiniowePomiarXYChart->Legend().SetVisible(false);
    for (TChartAxis* axis : {&LiniowePomiarXYChart->BottomAxis(), &LiniowePomiarXYChart->LeftAxis()}) {
        // Automatic scaling is switched off so that the axes keep the range -1000 to 1000 with
        // zero in the middle, wherever the spots lie.
        axis->SetAutomatic(false);
        axis->SetMaximum(kAlignmentAxisLimit);
        axis->SetMinimum(-kAlignmentAxisLimit);
    }
    LiniowePomiarXYChart->BottomAxis().Title().SetCaption("\u00B5m");
    // The first argument is a null pointer used just for its type: (TChartShape*)nullptr makes S a
    // TChartShape. The new series belongs to the main window's component owner, and the slot
    // follows it rather than owning it.
    auto series = [&](auto* tag, TFollowedSeries& slot, const char* name, const char* title) {
        using S = std::remove_pointer_t<decltype(tag)>;
        auto* s = new S(&owner);
        s->SetName(name);
        // The cross lines pass a null title and keep whatever the series has by default; the
        // points and arrows get theirs here.
        if (title) s->SetTitle(title);
        LiniowePomiarXYChart->AttachSeries(*s);
        slot.Follow(*s);
        return s;
    };
    // The cross lines first, so the spots and arrows draw over them.
    auto* hb = series((TChartShape*)nullptr, LinioweJustowanieHorizontalBlueLineChartShape,
                      "LinioweJustowanieHorizontalBlueLineChartShape", nullptr);
    auto* vb = series((TChartShape*)nullptr, LinioweJustowanieVerticalBlueLineChartShape,
                      "LinioweJustowanieVerticalBlueLineChartShape", nullptr);
    auto* hr = series((TChartShape*)nullptr, LinioweJustowanieHorizontalRedLineChartShape,
                      "LinioweJustowanieHorizontalRedLineChartShape", nullptr);
    auto* vr = series((TChartShape*)nullptr, LinioweJustowanieVerticalRedLineChartShape,
                      "LinioweJustowanieVerticalRedLineChartShape", nullptr);
    for (TChartShape* s : {hb, hr}) s->SetStyle(chasHorizLine);
    for (TChartShape* s : {vb, vr}) s->SetStyle(chasVertLine);
    // Makes the shapes take their coordinates in axis values instead of pixels, so the lines lie
    // on the same scale as the points.
    for (TChartShape* s : {hb, vb, hr, vr}) s->SetXYStyle(xysAxis);
    hb->SetSeriesColor(clBlue);
    vb->SetSeriesColor(clBlue);
    hr->SetSeriesColor(clRed);
    vr->SetSeriesColor(clRed);
    series((TPointSeries*)nullptr, LinioweJustowanieRedPointSeries, "LinioweJustowanieRedPointSeries",
           "Punkt - czerwona");
    series((TPointSeries*)nullptr, LinioweJustowanieBluePointSeries, "LinioweJustowanieBluePointSeries",
           "Punkt - niebieska");
    series((TArrowSeries*)nullptr, LinioweJustowanieRedArrowSeries, "LinioweJustowanieRedArrowSeries",
           "Strza\u0142ka - czerwona");
    series((TArrowSeries*)nullptr, LinioweJustowanieBlueArrowSeries, "LinioweJustowanieBlueArrowSeries",
           "Strza\u0142ka - niebieska");
    LiniowePomiarXYChart->OnClick = [this](TObject&) { logic_.XyChartClick(); };
    // The picture has the place first; ShowAlignment swaps the two.
    LiniowePomiarXYChart->SetVisible(false);
}

// Initial choices are set before the lists get their OnChange handlers, so filling the controls
// from the settings cannot reach logic_ as if the operator had chosen something.
void TReadoutPageWindow::BuildParameterGroup() {
    TComponent& owner = ctx_.Host.ControlOwner();
    LinioweParametryGroupBox =
        MakeControl<TGroupBox>(&owner, &ctx_.Page, "LinioweParametryGroupBox", 396, 184, 396, 110);
    LinioweParametryGroupBox->SetCaption("Parametry");
    TWinControl& g = *LinioweParametryGroupBox;
    auto sign = [&](const char* name, const char* caption, int left, bool minus) {
        auto* b = MakeControl<TSpeedButton>(&owner, &g, name, left, 22, 26, 26);
        b->SetCaption(caption);
        // A shared group index makes the two sign buttons exclusive: pressing one releases the
        // other. The stored sign decides which is down at the start.
        b->SetGroupIndex(1);
        // The flag is captured by value because the parameter is gone once the helper returns,
        // long before a click.
        b->OnClick = [this, minus](TObject&) { logic_.SignClick(minus); };
        return b;
    };
    LinioweParametryZnakPlusSpeedButton = sign("LinioweParametryZnakPlusSpeedButton", "+", 8, false);
    LinioweParametryZnakMinusSpeedButton = sign("LinioweParametryZnakMinusSpeedButton", "-", 36, true);
    (ctx_.Settings.DisplayValueSignPlus ? LinioweParametryZnakPlusSpeedButton : LinioweParametryZnakMinusSpeedButton)
        ->SetDown(true);
    LinioweParametryPunktStartowyRealSpinEdit =
        MakeControl<TRealSpinEdit>(&owner, &g, "LinioweParametryPunktStartowyRealSpinEdit", 70, 22, 130, 26);
    LinioweParametryPunktStartowyRealSpinEdit->SetPrecision(6);
    LinioweParametryPunktStartowyRealSpinEdit->SetIncrement(1);
    // Taken on leaving the field and on Enter.
    auto startPoint = [this] { logic_.StartPointChange(LinioweParametryPunktStartowyRealSpinEdit->GetValue()); };
    // The small function is copied into both handlers and holds nothing but this, so it stays
    // valid after the build method has returned.
    LinioweParametryPunktStartowyRealSpinEdit->OnExit = [startPoint](TObject&) { startPoint(); };
    LinioweParametryPunktStartowyRealSpinEdit->OnKeyDown = [startPoint](TObject&, uint16_t& key, TShiftState) {
        if (key == vk::Return) startPoint();
    };
    RodzielczoscComboBox = MakeControl<TComboBox>(&owner, &g, "RodzielczoscComboBox", 210, 22, 80, 24);
    UsrednianieComboBox = MakeControl<TComboBox>(&owner, &g, "UsrednianieComboBox", 300, 22, 80, 24);
    for (TComboBox* c : {RodzielczoscComboBox, UsrednianieComboBox}) c->SetStyle(csDropDownList);
    for (const char* s : kResolutionItems) RodzielczoscComboBox->Items().Add(s);
    for (const char* s : kAveragingItems) UsrednianieComboBox->Items().Add(s);
    // Index 1 is "0.1s", and index 0 on the next line is "10nm". These are starting values, which
    // SelectAveraging and SelectResolution can replace.
    UsrednianieComboBox->SetItemIndex(1);
    RodzielczoscComboBox->SetItemIndex(0);
    RodzielczoscComboBox->OnChange = [this](TObject&) {
        logic_.ResolutionChange(RodzielczoscComboBox->GetItemIndex());
    };
    UsrednianieComboBox->OnChange = [this](TObject&) { logic_.AveragingChange(UsrednianieComboBox->GetItemIndex()); };
    LinioweMaterialTypComboBox = MakeControl<TComboBox>(&owner, &g, "LinioweMaterialTypComboBox", 8, 62, 130, 24);
    LinioweMaterialTypComboBox->SetStyle(csDropDownList);
    for (const char* s : kMaterials) LinioweMaterialTypComboBox->Items().Add(s);
    LinioweMaterialTypComboBox->SetItemIndex(ctx_.Settings.Material);
    LinioweMaterialTypComboBox->OnChange = [this](TObject&) {
        logic_.MaterialChange(LinioweMaterialTypComboBox->GetItemIndex());
    };
    LinioweMaterialRozszezalnoscRealSpinEdit =
        MakeControl<TRealSpinEdit>(&owner, &g, "LinioweMaterialRozszezalnoscRealSpinEdit", 146, 62, 100, 26);
    LinioweMaterialRozszezalnoscRealSpinEdit->SetPrecision(1);
    // The limits are in the unit shown beside the field, not in that of the stored coefficient,
    // which is a million times smaller.
    LinioweMaterialRozszezalnoscRealSpinEdit->SetMinValue(0.1);
    LinioweMaterialRozszezalnoscRealSpinEdit->SetMaxValue(1000);
    auto coefficient = [this] { logic_.CoefficientChange(LinioweMaterialRozszezalnoscRealSpinEdit->GetValue()); };
    LinioweMaterialRozszezalnoscRealSpinEdit->OnExit = [coefficient](TObject&) { coefficient(); };
    LinioweMaterialRozszezalnoscRealSpinEdit->OnKeyDown = [coefficient](TObject&, uint16_t& key, TShiftState) {
        if (key == vk::Return) coefficient();
    };
    // The coefficient is kept per degree and shown multiplied by a million: 0.0000115 appears as
    // 11.5. The field can be edited for material 4 alone, the operator's own.
    ShowCoefficient(MaterialCoefficientOf(ctx_.Settings.Material, ctx_.Settings.MaterialUserCoefficient) * 1e6,
                    ctx_.Settings.Material == 4);
    auto* unit = MakeControl<TLabel>(&owner, &g, "LinioweMaterialJednostkaLabel", 252, 66, 60, 20);
    unit->SetCaption("\u00b5m/\u00b0C");
    RotaryParamGroupBox = MakeControl<TGroupBox>(&owner, &ctx_.Page, "RotaryParamGroupBox", 8, 440, 380, 60);
    RotaryParamGroupBox->SetCaption("Rotary - parametry");
    RotaryParamGroupBox->SetVisible(false);
    RotaryLinkSpeedButton =
        MakeControl<TSpeedButton>(&owner, RotaryParamGroupBox, "RotaryLinkSpeedButton", 10, 20, 72, 36);
    RotaryLinkSpeedButton->OnClick = [this](TObject&) {
        // The callback may be empty, and the click is dropped as well while the button is disabled
        // through SetRotaryLinkButtonEnabled.
        if (ctx_.RotaryLinkClick && RotaryLinkSpeedButton->GetEnabled()) ctx_.RotaryLinkClick();
    };
    RotaryPlus5Button = MakeControl<TButton>(&owner, RotaryParamGroupBox, "RotaryPlus5Button", 100, 24, 80, 28);
    RotaryPlus5Button->SetCaption("+5°");
    RotaryPlus5Button->OnClick = [this](TObject&) {
        // The callback gets a direction, +1 here and -1 from the other button. The five degrees
        // stand in the caption alone, so a change of step has to be made on the callback's side
        // too.
        if (ctx_.RotaryStep) ctx_.RotaryStep(+1);
    };
    RotaryMinus5Button = MakeControl<TButton>(&owner, RotaryParamGroupBox, "RotaryMinus5Button", 190, 24, 80, 28);
    RotaryMinus5Button->SetCaption("-5°");
    RotaryMinus5Button->OnClick = [this](TObject&) {
        if (ctx_.RotaryStep) ctx_.RotaryStep(-1);
    };
    SetRotaryLinkGlyph(false);
}

namespace {

// RotaryLinkImageList's two 64 × 32 pictures: two chain links, apart and
// grey (0, off) or joined and green (1, on).
std::vector<uint32_t> RotaryLinkPixels(int image) {
    constexpr int w = 64, h = 32;
    // On the button's face colour: the button draws no transparency.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFFD4D0C8u);
    // Just image 1 counts as joined; any other number gives the grey, separated links.
    const bool on = image == 1;
    const uint32_t colour = on ? 0xFF1E9A2Au : 0xFF8A8A8Au;
    // Moves the ring centres outwards. Joined, they lie at 22 and 42, and with half axes of 14 the
    // rings span 8 to 36 and 28 to 56, overlapping by 8 pixels. Apart, at 16 and 48, they span 2
    // to 30 and 34 to 62, which leaves 4 pixels between them.
    const double gap = on ? 0.0 : 6.0;
    const double cx[2] = {22.0 - gap, 42.0 + gap}, cy = 15.5;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (double c : cx) {
                // An elongated ring: 14 × 9 half axes, 3 pixels thick.
                const double dx = (x + 0.5 - c) / 14.0, dy = (y + 0.5 - cy) / 9.0;
                // The squared distance from the centre, scaled so that the outer edge is 1. The
                // inner limit 0.55 lies at about 0.74 of the half axes, which makes the band some
                // 3.6 pixels wide at the ends and 2.3 at the top and bottom.
                const double r = dx * dx + dy * dy;
                if (r <= 1.0 && r >= 0.55) px[static_cast<size_t>(y) * w + x] = colour;
            }
    return px;
}

}  // namespace

void TReadoutPageWindow::LoadRotaryLinkImage(int image) {
    // Noted before the test for the button, so the number is remembered even when there is no
    // button yet to draw on.
    linkImage_ = image;
    if (!RotaryLinkSpeedButton) return;
    TBitmap glyph(0, 0, pf32bit);
    glyph.AlphaFormat = afDefined;
    glyph.FromArgb(64, 32, RotaryLinkPixels(image));
    RotaryLinkSpeedButton->SetGlyph(&glyph);
}

void TReadoutPageWindow::SetRotaryLinkButtonEnabled(bool enabled) { RotaryLinkSpeedButton->SetEnabled(enabled); }

void TReadoutPageWindow::SetRotaryStepButtonsEnabled(bool enabled) {
    RotaryPlus5Button->SetEnabled(enabled);
    RotaryMinus5Button->SetEnabled(enabled);
}

void TReadoutPageWindow::BuildButtons() {
    TComponent& owner = ctx_.Host.ControlOwner();
    // Makes a push button in the bottom row. The click function is moved into the handler, which
    // lives as long as the button, and an empty function leaves the button without effect.
    auto button = [&](const char* name, const char* caption, int left, std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, &ctx_.Page, name, left, kButtonTop, 110, 32);
        b->SetCaption(caption);
        b->OnClick = [click = std::move(click)](TObject&) {
            if (click) click();
        };
        return b;
    };
    LinioweZerowanieButton = button("LinioweZerowanieButton", "&Zerowanie", 8, [this] { logic_.ZeroClick(); });
    LinioweKonfiguracjaButton = button("LinioweKonfiguracjaButton", "Ko&nfiguracja", 126, [this] {
        // The callback is tested at the time of the click, so a page made without it simply
        // ignores the button. The recorder's button does the same.
        if (ctx_.ShowConfiguration) ctx_.ShowConfiguration();
    });
    LinioweRejestracjaButton = button("LinioweRejestracjaButton", "&Rejestracja", 244, [this] {
        if (ctx_.ShowRecorder) ctx_.ShowRecorder();
    });
    LinioweMenuButton = button("LinioweMenuButton", "&Menu", 672, [this] { logic_.MenuButtonClick(); });
    auto sheet = [&](const char* name, const char* caption, int left) {
        auto* b = MakeControl<TSpeedButton>(&owner, &ctx_.Page, name, left, kButtonTop, 54, 32);
        b->SetCaption(caption);
        // One group with all-up allowed: at most one of the two spreadsheet buttons is down, and
        // both may be up. ReleaseButton depends on the latter, since it raises a button without
        // pressing the other.
        b->SetGroupIndex(2);
        b->SetAllowAllUp(true);
        b->SetEnabled(false);
        return b;
    };
    LinioweExcelSpeedButton = sheet("LinioweExcelSpeedButton", "Excel", 362);
    LinioweCalcSpeedButton = sheet("LinioweCalcSpeedButton", "Calc", 420);
    LinioweExcelSpeedButton->OnClick = [this](TObject&) {
        // The transfer is made later by AttachSpreadsheet, so the handler looks at it on the click
        // rather than capturing it now.
        if (transfer_) transfer_->ButtonClick(TSheetApplication::Excel);
    };
    LinioweCalcSpeedButton->OnClick = [this](TObject&) {
        if (transfer_) transfer_->ButtonClick(TSheetApplication::Calc);
    };
    // Zeroing and recording start disabled, until EnableZero and EnableRecording allow them.
    LinioweZerowanieButton->SetEnabled(false);
    LinioweRejestracjaButton->SetEnabled(false);
}

// Fills the type and axis lists in the current language and for the current head. It may be called
// again at any time after Build, as ApplyLanguage and RefreshReadoutSetup do. The type keeps its
// position, while the axis is taken from the settings.
void TReadoutPageWindow::FillLists() {
    const bool znr = ctx_.Link.State.ZnrHead;
    const bool rotary = ctx_.RotaryTablePresent && ctx_.RotaryTablePresent();
    const int kind = ctx_.Host.State().Modes.MeasurementKind;
    int index = LiniowePomiarTypComboBox->GetItemIndex();
    // Nothing is selected on the first call, so the index comes from the measurement kind. The
    // lower bound of 0 turns a negative result into the first entry.
    if (index < 0) index = std::max(0, ReadoutTypeIndex(static_cast<uint8_t>(kind), false, znr, rotary));
    TStrings& types = LiniowePomiarTypComboBox->Items();
    types.Clear();
    for (const TReadoutTypeEntry& e : ReadoutTypeEntries(znr, rotary)) types.Add(Text(e.Key));
    // The refilled list may be shorter than before: an old index of 5 in a list of 4 entries
    // becomes 3. With an empty list the result is -1, no selection.
    LiniowePomiarTypComboBox->SetItemIndex(std::min(index, types.Count() - 1));
    TStrings& axes = LiniowePomiarOsComboBox->Items();
    axes.Clear();
    for (const char* key : kAxisKeys) axes.Add(Text(key));
    LiniowePomiarOsComboBox->SetItemIndex(ctx_.Settings.MeasurementAxis);
}

void TReadoutPageWindow::RaiseEnvironmentGroups() {
    // The environment inputs are asked for on each call instead of being kept, because they may
    // not exist; then there is nothing to raise.
    TEnvironmentInputs* env = ctx_.Environment ? ctx_.Environment() : nullptr;
    if (!env) return;
    // In the order they were built: the wireless group stays over the wired one.
    for (TControl* g : {static_cast<TControl*>(env->LinioweDaneMeteoGroupBox),
                        static_cast<TControl*>(env->LinioweWiDaneMeteoGroupBox)})
        if (g) g->BringToFront();
}

// Sets the list to the stored material and then makes the same call as the list's OnChange
// handler, so a loaded material goes through the same step as one picked by the operator.
void TReadoutPageWindow::MaterialLoaded() {
    LinioweMaterialTypComboBox->SetItemIndex(ctx_.Settings.Material);
    logic_.MaterialChange(ctx_.Settings.Material);
}

void TReadoutPageWindow::ApplyLanguage(const std::function<void()>& translate) {
    // Translating the material list's entries loses its choice.
    const int material = LinioweMaterialTypComboBox->GetItemIndex();
    // Has to stand between saving and restoring the material. FillLists follows it because its
    // entries are looked up again through Text and not translated in place.
    if (translate) translate();
    FillLists();
    LinioweMaterialTypComboBox->SetItemIndex(material);
    // The caption is drawn into the bitmap, so a new language needs the picture loaded and drawn
    // again. The name is empty as long as no set-up picture has been shown.
    if (!setUpPicture_.empty()) ShowSetUpPicture(setUpPicture_, setUpPictureFramed_);
}

// Runs no translation itself, so there is no earlier moment at which to save the list's choice as
// ApplyLanguage does. The material comes from the settings instead.
void TReadoutPageWindow::LanguageAppliedOnMaking() {
    FillLists();
    LinioweMaterialTypComboBox->SetItemIndex(ctx_.Settings.Material);
}

// ---- the face ------------------------------------------------------------------------------

int TReadoutPageWindow::Page() const { return pgReadout; }
void TReadoutPageWindow::Enter(bool startHead) {
    (void)startHead;  // the readout always starts the head
    logic_.ShowReadoutPage();
}
void TReadoutPageWindow::Reapply(bool force) {
    (void)force;  // no method of its own
    logic_.ReapplySettings();
}
bool TReadoutPageWindow::AcceptCurrentPoint() { return ctx_.Link.Signal.RequestPointAcceptance(); }
// Hands logic_ the unchanged number of digits, which makes it run its digits step again for the
// present size.
void TReadoutPageWindow::Layout() { logic_.DigitsChange(LinioweWyswietlaczCyfryUpDown->GetPosition()); }

// ---- the frames --------------------------------------------------------------------------------

void TReadoutPageWindow::ShowFrame(const TSignalFrameView& v) {
    // Frames for another page are dropped whole: they move neither the level bars nor the
    // reading's tick.
    if (v.Page != pgReadout) return;
    // The level is taken before the test for a reading, so the bar keeps moving during frames that
    // carry no value.
    LinioweWyswietlaczPoziomGradientProgressBar->SetPosition(v.SignalLevel);
    // The message's bar is hidden most of the time: it takes the level as it shows.
    if (LinioweKomunikatGradientProgressBar->GetVisible()) LinioweKomunikatGradientProgressBar->SetPosition(v.SignalLevel);
    if (!v.HasReadout) return;
    const TUnitSettings& u = ctx_.Settings.Units;
    LinioweWyswietlaczDisplay->SetValue(ReadoutDisplayValue(v.Kind, v.Value, u));
    // This tick is what ShowReadingLive and Reading measure the value's age from, so it is set
    // just where a value has really been written.
    lastReadingTick_ = ctx_.Clock.TickCount();
    if (v.Kind == mkDistance3D) {
        // The labels beside these displays say µm, so the channels are scaled up by a thousand:
        // 0.25 is shown as 250.
        LinioweXDisplay->SetValue(v.ChannelX * 1000);
        LinioweYDisplay->SetValue(v.ChannelY * 1000);
    }
    // A fresh reading is live at once, not at the next half-second look.
    if (!shownLive_) ShowReadingLive(ctx_.Link.Condition());
}

// Black while the link is up and the last reading is no older than kReadingCurrentMs, grey
// otherwise. The number itself stays on the display; just its colour tells that it is old.
void TReadoutPageWindow::ShowReadingLive(TLinkCondition condition) {
    const bool live = condition == TLinkCondition::Up && lastReadingTick_ &&
        ctx_.Clock.TickCount() - *lastReadingTick_ <= kReadingCurrentMs;
    // Repaints on a change alone, so calling this again and again in the same state costs nothing.
    if (live == shownLive_) return;
    shownLive_ = live;
    for (TDisplay* d : {LinioweWyswietlaczDisplay, LinioweXDisplay, LinioweYDisplay}) {
        if (!d) continue;
        d->Font().SetColor(live ? clBlack : clGray);
        d->Invalidate();
    }
}

// ---- the view ------------------------------------------------------------------------------------

void TReadoutPageWindow::ShowReadoutNotebookPage() { ctx_.Host.SetProgramMode(pgReadout); }
void TReadoutPageWindow::SetCaption(const std::string& caption) { ctx_.Host.SetCaption(caption); }
std::string TReadoutPageWindow::Text(std::string_view key) const { return ctx_.Host.Text(key); }
int TReadoutPageWindow::WindowHeight() const {
    // Climbs to the control that has no parent, the outermost one, since the page's own height is
    // not what is asked for.
    const TControl* c = &ctx_.Page;
    while (c->GetParent()) c = c->GetParent();
    return c->GetHeight();
}
void TReadoutPageWindow::ShowDisplayPage(bool display) {
    // Hidden (every entry begins so), the display's value is an old one
    // until the next frame writes it.
    if (!display) lastReadingTick_.reset();
    // After leaving the display page the tick is gone, so on return Reading answers Late, not
    // Live, until the first frame with a value arrives. The acquisition's flag is kept in step
    // with the page shown.
    LinioweNotebook->SetPageIndex(display ? 0 : 1);
    ctx_.Link.Acquisition.ReadoutFirstPage = display;
}
bool TReadoutPageWindow::DisplayPageShown() const { return LinioweNotebook->GetPageIndex() == 0; }
void TReadoutPageWindow::SetMessage(const std::string& text) { LinioweKomunikatLabel->SetCaption(text); }
void TReadoutPageWindow::ShowMessageProgress(bool visible) {
    // ShowFrame skips this bar while it is hidden, so it first copies the level from the other bar
    // and does not appear with an old position.
    if (visible) LinioweKomunikatGradientProgressBar->SetPosition(LinioweWyswietlaczPoziomGradientProgressBar->GetPosition());
    LinioweKomunikatGradientProgressBar->SetVisible(visible);
}
void TReadoutPageWindow::SetMenuButtonCaption(const std::string& caption) { LinioweMenuButton->SetCaption(caption); }
void TReadoutPageWindow::EnableRecording(bool enabled) { LinioweRejestracjaButton->SetEnabled(enabled); }
void TReadoutPageWindow::EnableZero(bool enabled) { LinioweZerowanieButton->SetEnabled(enabled); }
// ---- the spreadsheet transfer ------------------------------------------------------------------

bool TReadoutPageWindow::ButtonDown(TSheetApplication a) const {
    return (a == TSheetApplication::Excel ? LinioweExcelSpeedButton : LinioweCalcSpeedButton)->GetDown();
}
void TReadoutPageWindow::ReleaseButton(TSheetApplication a) {
    (a == TSheetApplication::Excel ? LinioweExcelSpeedButton : LinioweCalcSpeedButton)->SetDown(false);
}
void TReadoutPageWindow::ShowError(const std::string& text) {
    ctx_.Host.Dialogs().MessageBox(text, Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
}
void TReadoutPageWindow::BringMainWindowToFront() {
    if (ctx_.BringMainWindowToFront) ctx_.BringMainWindowToFront();
}
void TReadoutPageWindow::DefaultBeep() { SystemBeep(); }
void TReadoutPageWindow::EnableRowTimer(bool enabled) {
    // The timer belongs to the caller; its ticks come back through SpreadsheetTimerTick.
    if (ctx_.EnableSpreadsheetTimer) ctx_.EnableSpreadsheetTimer(enabled);
}
void TReadoutPageWindow::AttachSpreadsheet(TSpreadsheetExport& exporter) {
    // Replaces an earlier transfer, if there was one. Texts are looked up through the function
    // when they are needed, so they follow a change of language. The page itself is passed as the
    // transfer's way to the buttons, messages and timer.
    transfer_ = std::make_unique<TSpreadsheetTransfer>(
        exporter, [this](std::string_view key) { return Text(key); }, *this);
}
void TReadoutPageWindow::SpreadsheetTrigger() {
    if (transfer_) transfer_->Trigger();
}
void TReadoutPageWindow::SpreadsheetTimerTick() {
    if (transfer_) transfer_->RowTimerTick();
}

// Each program has its own switch, so one button can be usable while the other stays grey.
void TReadoutPageWindow::EnableSpreadsheet(bool excel, bool calc) {
    LinioweExcelSpeedButton->SetEnabled(excel);
    LinioweCalcSpeedButton->SetEnabled(calc);
}
int TReadoutPageWindow::TypeIndex() const { return LiniowePomiarTypComboBox->GetItemIndex(); }
void TReadoutPageWindow::SetTypeIndex(int index) { LiniowePomiarTypComboBox->SetItemIndex(index); }
bool TReadoutPageWindow::XyChecked() const { return LiniowePomiarXYCheckBox->GetChecked(); }
bool TReadoutPageWindow::XyzChecked() const { return LiniowePomiarXYZCheckBox->GetChecked(); }
bool TReadoutPageWindow::XyEnabled() const { return LiniowePomiarXYCheckBox->GetEnabled(); }
bool TReadoutPageWindow::XyzEnabled() const { return LiniowePomiarXYZCheckBox->GetEnabled(); }
void TReadoutPageWindow::SetXyChecked(bool checked) { LiniowePomiarXYCheckBox->SetChecked(checked); }
void TReadoutPageWindow::SetXyzChecked(bool checked) { LiniowePomiarXYZCheckBox->SetChecked(checked); }
void TReadoutPageWindow::SetXyEnabled(bool enabled) { LiniowePomiarXYCheckBox->SetEnabled(enabled); }
void TReadoutPageWindow::SetXyzEnabled(bool enabled) { LiniowePomiarXYZCheckBox->SetEnabled(enabled); }
void TReadoutPageWindow::SetAxisListEnabled(bool enabled) { LiniowePomiarOsComboBox->SetEnabled(enabled); }
void TReadoutPageWindow::SelectResolution(int index) { RodzielczoscComboBox->SetItemIndex(index); }
void TReadoutPageWindow::SelectAveraging(int index) { UsrednianieComboBox->SetItemIndex(index); }

// Applies a finished layout; the sizes are worked out by the caller. Just the number of digits
// comes from here, from the up-down.
void TReadoutPageWindow::LayoutDisplays(const TReadoutLayout& l) {
    LinioweWyswietlaczDisplay->Font().SetHeight(l.FontHeight);
    // A very small window can give a height of zero or less; the display then keeps one pixel.
    LinioweWyswietlaczDisplay->SetHeight(std::max(1, l.DisplayHeight));
    LinioweWyswietlaczDisplay->SetPrecision(LinioweWyswietlaczCyfryUpDown->GetPosition());
    for (TDisplay* d : {LinioweXDisplay, LinioweYDisplay}) {
        d->SetPrecision(l.XYDecimals);
        // The X and Y displays move with the main display's lower edge. A height of 98 puts them
        // at 110 and their labels at 118, the same places as in BuildDisplayPage.
        d->SetTop(l.DisplayHeight + 12);
    }
    // The element type is written out because the list mixes displays and labels, from which the
    // compiler could not deduce a common type.
    for (TControl* c : std::initializer_list<TControl*>{LinioweXDisplay, LinioweYDisplay, LinioweXLabel, LinioweYLabel,
                                                        LinioweXJednostkaLabel, LinioweYJednostkaLabel})
        c->SetVisible(l.XYDisplays);
    for (TControl* c :
         std::initializer_list<TControl*>{LinioweXLabel, LinioweYLabel, LinioweXJednostkaLabel, LinioweYJednostkaLabel})
        c->SetTop(l.DisplayHeight + 20);
}

void TReadoutPageWindow::SetAngleMode(bool on) { LinioweWyswietlaczDisplay->SetAngle(on); }
void TReadoutPageWindow::SetUnitButtonEnabled(bool enabled) { LinioweWyswietlaczJednostkaButton->SetEnabled(enabled); }
void TReadoutPageWindow::SetDigitsToMax() {
    LinioweWyswietlaczCyfryUpDown->SetPosition(LinioweWyswietlaczCyfryUpDown->GetMax());
    // The precision is set here as well, because the up-down passes its position to the display
    // from its click handler.
    LinioweWyswietlaczDisplay->SetPrecision(LinioweWyswietlaczCyfryUpDown->GetPosition());
}
void TReadoutPageWindow::ShowRotaryParameters(bool visible) { RotaryParamGroupBox->SetVisible(visible); }
void TReadoutPageWindow::ShowRotaryLinkState(bool readingValid) { SetRotaryLinkGlyph(readingValid); }

void TReadoutPageWindow::ShowAlignment(TAlignmentView view) {
    // Chart and picture share one rectangle, so one is hidden when the other is shown. Where no
    // chart was made, the chart view leaves the place empty.
    if (LiniowePomiarXYChart) LiniowePomiarXYChart->SetVisible(view == TAlignmentView::XYChart);
    LiniowePomiarImage->SetVisible(view != TAlignmentView::XYChart);
    // The head view brings its own picture, without a frame. For the other views the picture stays
    // as it was last set.
    if (view == TAlignmentView::Head) ShowSetUpPicture("GLOWICA", false);
}

void TReadoutPageWindow::ShowSetUpPicture(const std::string& name, bool framed) {
    // Remembered so that ApplyLanguage can show the picture again. That call passes this very
    // member as the name, and assigning a string to itself leaves it unchanged.
    setUpPicture_ = name;
    setUpPictureFramed_ = framed;
    TImage& image = *LiniowePomiarImage;
    ctx_.Host.LoadPicture(image, name);
    const std::string key = ReadoutPictureCaptionKey(name);
    auto* bmp = dynamic_cast<TBitmap*>(image.Picture().GetGraphic());
    // A picture without a caption key, or one that is no bitmap or has no size, is shown as
    // loaded.
    if (!key.empty() && bmp && bmp->GetWidth() > 0 && bmp->GetHeight() > 0) {
        TCanvas& c = bmp->Canvas();
        c.Font().SetName("DejaVu Sans");
        c.Font().SetHeight(-16);
        c.Font().SetColor(kSetUpCaptionColour);
        c.Font().SetStyle({fsBold});
        // Keeps the text from painting a filled box behind the letters.
        c.Brush().SetStyle(bsClear);
        c.TextOut(12, 12, Text(key));
        image.Invalidate();
    }
    // Drawn last, so the caption cannot cover the frame.
    if (framed) FramePicture(image);
}

void TReadoutPageWindow::ShowTiltLabels(bool visible) {
    LinioweNachylenieWartoscLabel->SetVisible(visible);
    LinioweObrotWartoscLabel->SetVisible(visible);
}

void TReadoutPageWindow::ShowCoefficient(double shown, bool enabled) {
    LinioweMaterialRozszezalnoscRealSpinEdit->SetValue(shown);
    LinioweMaterialRozszezalnoscRealSpinEdit->SetEnabled(enabled);
}

void TReadoutPageWindow::ApplyUnitsAndPrecision() {
    ctx_.Host.ApplyUnitsAndPrecision();
    // Comes after the host's pass, so the number of digits chosen on this page is what remains on
    // the display.
    LinioweWyswietlaczDisplay->SetPrecision(LinioweWyswietlaczCyfryUpDown->GetPosition());
}

void TReadoutPageWindow::RefreshReadoutSetup() {
    TModeGlobals& modes = ctx_.Host.State().Modes;
    const bool znr = ctx_.Link.State.ZnrHead;
    // Returns a kind and an axis that go together for the connected head; they equal the present
    // ones when nothing has to be changed.
    const TReadoutSetupFix fix =
        FixReadoutSetup(modes.MeasurementKind, static_cast<uint8_t>(ctx_.Settings.MeasurementAxis), znr);
    // Writes and reports just on a real difference, so a repeated refresh does not announce
    // settings that stayed the same.
    if (fix.Kind != modes.MeasurementKind || fix.Axis != ctx_.Settings.MeasurementAxis) {
        // The running mode and the stored settings each hold the kind, so both are written.
        // ThirdAxisMeasured is derived from the axis and must change together with it.
        modes.MeasurementKind.Set(fix.Kind);
        ctx_.Settings.MeasurementKind = fix.Kind;
        ctx_.Settings.MeasurementAxis = fix.Axis;
        ctx_.Settings.ThirdAxisMeasured = fix.Axis == 2;
        if (ctx_.SettingsChanged) ctx_.SettingsChanged();
    }
    // Follows the correction because it selects the axis from the settings just written.
    FillLists();
    // While either box is checked, the place shows what belongs to the alignment, and a set-up
    // picture would overwrite it.
    if (!XyChecked() && !XyzChecked()) {
        const std::string picture = ReadoutPictureName(fix.Kind, fix.Axis, znr, fix.VerticalConfiguration);
        if (!picture.empty()) ShowSetUpPicture(picture, true);
        else FramePicture(*LiniowePomiarImage);
    }
}

bool TReadoutPageWindow::ConfirmLeaveMeasurement() { return ctx_.Host.ConfirmLeaveMeasurement(); }
void TReadoutPageWindow::ShowMainMenu() { ctx_.Host.SetProgramMode(pgMenu); }
void TReadoutPageWindow::PositioningButtonClick() {
    if (ctx_.PositioningButtonClick) ctx_.PositioningButtonClick();
}

// ---- the readout source ------------------------------------------------------------------------------

int TReadoutPageWindow::MeasurementKind() const { return ctx_.Host.State().Modes.MeasurementKind; }
double TReadoutPageWindow::DisplayValue() const { return LinioweWyswietlaczDisplay->GetValue(); }
int TReadoutPageWindow::DisplayPrecision() const { return LinioweWyswietlaczDisplay->GetPrecision(); }
std::string TReadoutPageWindow::ReadingUnitSuffix() const {
    return ReadoutUnitName(static_cast<uint8_t>(MeasurementKind()), ctx_.Settings.Units);
}
std::string TReadoutPageWindow::PressureUnitSuffix() const {
    static const char* const kUnits[] = {"hPa", "mmHg", "inHg"};
    const int u = ctx_.Settings.PressureUnit;
    // Settings.PressureUnit is the index into the table: 1 gives "mmHg". A number outside 0 to 2
    // gives an empty suffix instead of reading past the table.
    return u >= 0 && u < 3 ? kUnits[u] : "";
}
std::string TReadoutPageWindow::TemperatureUnitSuffix() const {
    // Just 1 means Fahrenheit; any other stored number is shown as Celsius.
    return ctx_.Settings.TemperatureUnit == 1 ? "\u00b0F" : "\u00b0C";
}
std::string TReadoutPageWindow::LabelText(TReadoutLabel label) const {
    // The wired group's value labels.
    const TEnvironmentInputs* env = ctx_.Environment ? ctx_.Environment() : nullptr;
    // The same "--" stands for missing environment inputs and, at the end, for a missing label, so
    // the caller gets a text in either case.
    if (!env) return "--";
    const TLabel* l = nullptr;
    switch (label) {
        case TReadoutLabel::Humidity: l = env->LinioweWilgotnoscValueLabel; break;
        case TReadoutLabel::Pressure: l = env->LinioweCisnienieValueLabel; break;
        case TReadoutLabel::AirTemperature: l = env->LinioweTemperaturaPowietrzaValueLabel; break;
        case TReadoutLabel::MaterialTemperature: l = env->LinioweTemperaturaMaterialuValueLabel; break;
        // The sensors are numbered from 1 but the array from 0, so T1 is element 0 and T3 element
        // 2.
        case TReadoutLabel::T1: l = env->LinioweTemperaturaValueLabel[0]; break;
        case TReadoutLabel::T2: l = env->LinioweTemperaturaValueLabel[1]; break;
        case TReadoutLabel::T3: l = env->LinioweTemperaturaValueLabel[2]; break;
    }
    return l ? l->GetCaption() : std::string("--");
}
bool TReadoutPageWindow::ZnrHead() const { return ctx_.Link.State.ZnrHead; }
TDateTime TReadoutPageWindow::Now() const { return ctx_.Clock.Now(); }
TReadoutReading TReadoutPageWindow::Reading() const {
    // Gone means that there is no reading to speak of: another program mode is active, the message
    // page is shown or the link is not up. The age of the value is not looked at in that case.
    if (ctx_.Host.State().Modes.ProgramMode != pgReadout || LinioweNotebook->GetPageIndex() != 0 ||
        ctx_.Link.Condition() != TLinkCondition::Up)
        return TReadoutReading::Gone;
    // Uses the same age limit as ShowReadingLive, and an age exactly at the limit still counts as
    // fresh. With no reading since the display page was last hidden the tick is empty and the
    // answer is Late.
    const bool fresh = lastReadingTick_ && ctx_.Clock.TickCount() - *lastReadingTick_ <= kReadingCurrentMs;
    return fresh ? TReadoutReading::Live : TReadoutReading::Late;
}

}  // namespace qmx

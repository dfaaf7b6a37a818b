/*
 * Builds the preview dialog, wires its controls and turns each user action into a change of the
 * chart's print settings, the dialog's printer object or the preview panel. FormShow is the start
 * of a session: it needs the chart, dialog service and printer list set beforehand, then loads the
 * controls and remembers the margins that Reset restores. After that, the handlers write straight
 * into the chart and invalidate the preview, so there is no separate apply step. Margins can come
 * from the spin fields, the preview panel or the proportional calculation, and updating_,
 * propGuard_ and showing_ keep these routes from setting each other off.
 */
#include "charts/editor/print_preview.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "charts/editor/editor_foundation_p.h"
#include "charts/editor/print_preview_panel_p.h"
#include "charts/engine/chart.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// The edit goes back through editOut and its up-down is the return value. The up-down starts where
// the 40 pixel edit ends, so a pair placed at l = 46 has its arrows at 86.
TUpDown* PreviewSpin(TComponent* owner, TWinControl* parent, const char* edit, const char* ud, int l, int t,
                     TEdit** editOut) {
    *editOut = MakeControl<TEdit>(owner, parent, edit, l, t, 40, 21);
    auto* u = MakeControl<TUpDown>(owner, parent, ud, l + 40, t, 15, 21);
    u->SetMin(0);
    u->SetMax(100);
    u->Increment = 5;
    u->SetAssociate(*editOut);
    return u;
}

// The whole number typed, nullopt for anything else.
std::optional<int> PreviewTyped(const TEdit& edit) {
    // Empty text needs its own test below, because strtol then stops on the terminating zero just
    // as it does after a complete number. "12a" stops on the "a" and gives nullopt.
    const std::string text = edit.GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') return std::nullopt;
    // The clamp comes before the narrowing to int, so a very long number cannot wrap into a
    // plausible margin. "5000" becomes 1000, which still fails the limit of 100 in MarginChange.
    return static_cast<int>(std::clamp(v, -1000L, 1000L));
}

// Returns a reference so that one side can be read or written by number. The numbering puts
// opposite sides two apart, which MarginChange relies on; MarginEdit and MarginUpDown must keep
// the same order.
int& PreviewMarginSide(TRect& r, int side) {
    switch (side) {
        case 0: return r.Left;
        case 1: return r.Top;
        case 2: return r.Right;
        default: return r.Bottom;
    }
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TChartPreview, TChartEditorPage)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TPlotPreviewForm, TChartPreview)
QMX_END_CLASS()
// clang-format on

TChartPreview::TChartPreview(TComponent* owner) : TChartEditorPage(owner) {
    SetName("ChartPreview");
    SetCaption("VavIdudu Print Preview");
    SetClientWidth(560);
    SetClientHeight(400);

    PanelTop = MakeControl<TPanel>(this, this, "PanelTop", 0, 0, 560, 34);
    PanelTop->SetAlign(alTop);
    PanelTop->SetBevelOuter(bvNone);
    LPrinter = EditorLabel(this, PanelTop, "LPrinter", "P&rinter:", 8, 10, 44);
    Printers = MakeControl<TComboFlat>(this, PanelTop, "Printers", 56, 6, 300, 21);
    BSetup = MakeControl<TButton>(this, PanelTop, "BSetup", 364, 4, 90, 25);
    BSetup->SetCaption("&Setup...");
    BPrint = MakeControl<TButton>(this, PanelTop, "BPrint", 462, 4, 90, 25);
    BPrint->SetCaption("&Print");
    // The label sits at 36, below the panel's normal height of 34. FillPrinters raises the height
    // to 56 when there is a notice to show.
    LNoPrinter = EditorLabel(this, PanelTop, "LNoPrinter", "", 8, 36, 544);
    LNoPrinter->SetVisible(false);

    PanelClose = MakeControl<TPanel>(this, this, "PanelClose", 0, 366, 560, 34);
    PanelClose->SetAlign(alBottom);
    PanelClose->SetBevelOuter(bvNone);
    BClose = MakeControl<TButton>(this, PanelClose, "BClose", 470, 4, 82, 25);
    BClose->SetCaption("Close");

    PanelLeft = MakeControl<TPanel>(this, this, "PanelLeft", 0, 34, 160, 332);
    PanelLeft->SetAlign(alLeft);
    PanelLeft->SetBevelOuter(bvNone);
    Orientation = MakeControl<TRadioGroup>(this, PanelLeft, "Orientation", 6, 2, 148, 58);
    Orientation->SetCaption("Orien&tation:");
    // The order of the items matters: index 0 is read as portrait and index 1 as landscape.
    Orientation->Items().Add("P&ortrait");
    Orientation->Items().Add("&Landscape");
    GBMargins = MakeControl<TGroupBox>(this, PanelLeft, "GBMargins", 6, 64, 148, 104);
    GBMargins->SetCaption("Margins (%)");
    UDTopMa = PreviewSpin(this, GBMargins, "SETopMa", "UDTopMa", 46, 16, &SETopMa);
    UDLeftMa = PreviewSpin(this, GBMargins, "SELeftMa", "UDLeftMa", 6, 44, &SELeftMa);
    UDRightMa = PreviewSpin(this, GBMargins, "SERightMa", "UDRightMa", 86, 44, &SERightMa);
    UDBotMa = PreviewSpin(this, GBMargins, "SEBotMa", "UDBotMa", 46, 72, &SEBotMa);
    BReset = MakeControl<TButton>(this, PanelLeft, "BReset", 6, 172, 148, 25);
    BReset->SetCaption("Reset &Margins");
    ShowMargins = EditorCheckBox(this, PanelLeft, "ShowMargins", "&View Margins", 8, 202, 144);
    // The initial check marks are set before any handler is attached, so building the dialog runs
    // none of them.
    ShowMargins->SetChecked(true);
    CBProp = EditorCheckBox(this, PanelLeft, "CBProp", "Proport&ional", 8, 222, 144);
    CBProp->SetChecked(true);
    CBSmooth = EditorCheckBox(this, PanelLeft, "CBSmooth", "S&mooth", 8, 242, 144);
    LDetail = EditorLabel(this, PanelLeft, "LDetail", "Detail:", 8, 266, 60);
    // The slider runs from 0 to 100 while the chart's PrintResolution is 100 lower, so the "More"
    // end at 0 stands for -100 and the "Normal" end at 100 stands for 0.
    Resolution = MakeControl<TTrackBar>(this, PanelLeft, "Resolution", 4, 282, 150, 30);
    Resolution->SetMin(0);
    Resolution->SetMax(100);
    Resolution->SetLineSize(2);
    Resolution->SetFrequency(10);
    LMore = EditorLabel(this, PanelLeft, "LMore", "More", 8, 314, 40);
    LNormal = EditorLabel(this, PanelLeft, "LNormal", "Normal", 112, 314, 40);

    PlotPreview = new TPlotPreviewPanel(this);
    PlotPreview->SetName("PlotPreview");
    PlotPreview->SetParent(this);
    PlotPreview->SetAlign(alClient);
    PlotPreview->Shadow().SetColor(0x808080);
    PlotPreview->Shadow().SetSize(4);
    PlotPreview->Shadow().SetVisible(true);
    TPlotGradient* g = PlotPreview->GetGradient();
    g->SetVisible(true);
    g->SetDirection(gdFromTopLeft);
    g->SetStartColor(0x808080);
    g->SetEndColor(0xFFFFFF);
    PlotPreview->OnChangeMargins = [this](TPlotPreviewPanel&, bool disable, const TRect& m) {
        PreviewChangeMargins(disable, m);
    };

    Printers->OnChange = [this](TObject&) { PrintersChange(); };
    BSetup->OnClick = [this](TObject&) { BSetupClick(); };
    BPrint->OnClick = [this](TObject&) { BPrintClick(); };
    BClose->OnClick = [this](TObject&) { Close(); };
    Orientation->OnClick = [this](TObject&) { OrientationClick(); };
    SELeftMa->OnChange = [this](TObject&) { MarginChange(0); };
    SETopMa->OnChange = [this](TObject&) { MarginChange(1); };
    SERightMa->OnChange = [this](TObject&) { MarginChange(2); };
    SEBotMa->OnChange = [this](TObject&) { MarginChange(3); };
    BReset->OnClick = [this](TObject&) { BResetClick(); };
    ShowMargins->OnClick = [this](TObject&) { ShowMarginsClick(); };
    CBProp->OnClick = [this](TObject&) { CBPropClick(); };
    CBSmooth->OnClick = [this](TObject&) { CBSmoothClick(); };
    Resolution->OnChange = [this](TObject&) { ResolutionChange(); };
    // The printer list reaches the printer buttons.
    PanelTop->OnResize = [this](TObject&) {
        // Works from right to left, as each control is placed against the one after it. At width
        // 560, BPrint goes to 462, BSetup to 364 and the list gets 364 - 8 - 56 = 300, the
        // positions given at creation. The list never gets narrower than 40.
        const int w = PanelTop->GetWidth();
        BPrint->SetLeft(w - BPrint->GetWidth() - 8);
        BSetup->SetLeft(BPrint->GetLeft() - BSetup->GetWidth() - 8);
        Printers->SetWidth(std::max(40, BSetup->GetLeft() - 8 - Printers->GetLeft()));
    };
    OnShow = [this](TObject&) { FormShow(); };
}

// The printer_ member is released only after this body has run, so the panel can still let go of a
// live object here.
TChartPreview::~TChartPreview() {
    // The preview must not measure on the printer object once it is gone.
    if (PlotPreview) PlotPreview->SetPrinter(nullptr);
}

// Only stores the pointer. The controls and the preview panel take up the new chart at the next
// FormShow.
void TChartPreview::SetChart(TCustomPlotPanel* chart) { chart_ = chart; }

// FormShow comes last because it depends on everything set before it: Dialogs decides whether
// Setup is enabled, and the chart can supply the printer list. The context is kept by address, so
// it must outlive its use by this page.
void TChartPreview::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    PanelClose->SetVisible(false);
    Dialogs = dialog.Context().Dialogs;
    EditorContext = &dialog.Context();
    SetChart(chart);
    FormShow();
}

void TChartPreview::RefreshPage() { PlotPreview->Invalidate(); }

// Makes the printer object once; a list or chart set later does not replace it. A list given
// through SetPrinterList wins over the chart's own. With neither, printer_ stays null and
// HasPrinter answers false.
void TChartPreview::EnsurePrinter() {
    if (printer_) return;
    TPrinters* list = printerList_;
    if (!list && chart_) list = chart_->Options().Printers;
    if (!list) return;
    printer_ = list->NewPrinter();
    PlotPreview->SetPrinter(printer_.get());
}

bool TChartPreview::HasPrinter() const { return printer_ && printer_->HasPrinter(); }

void TChartPreview::FillPrinters() {
    Printers->Items().Clear();
    if (!printer_) return;
    for (const std::string& name : printer_->Printers()) Printers->Items().Add(name);
    // An index of -1 leaves the list without a selection, which PrintersChange ignores.
    Printers->SetItemIndex(printer_->HasPrinter() ? printer_->PrinterIndex() : -1);
    TPrintChoice offer;
    printer_->OfferOwnPrinters(offer);
    LNoPrinter->SetCaption(offer.Notice);
    LNoPrinter->SetVisible(!offer.Notice.empty());
    PanelTop->SetHeight(offer.Notice.empty() ? 34 : 56);
}

// The set-up dialog knows only the system's printers.
void TChartPreview::ShowPrinterButtons() {
    const bool printers = HasPrinter();
    BPrint->SetEnabled(printers && chart_ != nullptr);
    // HasPrinter is tested first, which also guarantees that printer_ is not null when AsksFile is
    // called.
    BSetup->SetEnabled(printers && Dialogs != nullptr && !printer_->AsksFile());
}

void TChartPreview::ShowOrientation() {
    if (!HasPrinter()) return;
    // The handler is taken off while the index is set, so showing the printer's orientation cannot
    // run OrientationClick as if the user had chosen it.
    Orientation->OnClick = nullptr;
    Orientation->SetItemIndex(printer_->Orientation() == TPrinterOrientation::poLandscape ? 1 : 0);
    Orientation->OnClick = [this](TObject&) { OrientationClick(); };
}

// Can run more than once. Each run puts the printer back to landscape and takes the chart's
// current margins as the new ones to reset to. The printer must exist before the list, buttons and
// margins are filled, since all of them ask it.
void TChartPreview::FormShow() {
    if (TApplication* app = ApplicationOf(this)) app->Screen().SetCursor(crDefault);
    EnsurePrinter();
    PlotPreview->SetPanel(chart_);
    FillPrinters();
    const bool printers = HasPrinter();
    ShowPrinterButtons();
    Orientation->SetEnabled(printers);
    if (printers) {
        printer_->SetOrientation(TPrinterOrientation::poLandscape);
        ShowOrientation();
    }
    if (chart_) {
        {
            // Keeps CBPropClick from treating this as a user's click, which would recalculate the
            // margins before they are saved below.
            TValueScope guard(propGuard_, true);
            CBProp->SetChecked(chart_->PrintProportional);
        }
        Resolution->SetPosition(chart_->PrintResolution + 100);
        // Must come before MarginRefresh, which can overwrite the chart's margins with
        // proportional ones. Reset would otherwise restore the calculated values instead of those
        // the chart arrived with.
        savedMargins_ = chart_->PrintMargins;
        MarginRefresh();
    } else {
        CBProp->SetEnabled(false);
        Resolution->SetEnabled(false);
        GBMargins->SetEnabled(false);
        for (int side = 0; side < 4; ++side) MarginEdit(side)->SetEnabled(false);
        BPrint->SetEnabled(false);
    }
    // ShowMarginFields puts back the value it found, which on the first show is still the initial
    // true. Left set, it would stop typed margins from unchecking "Proportional" and repainting
    // the preview.
    updating_ = false;
    BReset->SetEnabled(false);
    CBSmooth->OnClick = nullptr;
    CBSmooth->SetChecked(PlotPreview->GetAsBitmap());
    CBSmooth->OnClick = [this](TObject&) { CBSmoothClick(); };
    // Set last, so that margin field changes during the first show are ignored by MarginChange.
    showing_ = true;
}

TEdit* TChartPreview::MarginEdit(int side) const {
    switch (side) {
        case 0: return SELeftMa;
        case 1: return SETopMa;
        case 2: return SERightMa;
        default: return SEBotMa;
    }
}

TUpDown* TChartPreview::MarginUpDown(int side) const {
    switch (side) {
        case 0: return UDLeftMa;
        case 1: return UDTopMa;
        case 2: return UDRightMa;
        default: return UDBotMa;
    }
}

// Changing the fields can run MarginChange for each side. updating_ does not block that call: the
// value is still checked and stored, but "Proportional" stays as it is and the preview is not
// invalidated.
void TChartPreview::ShowMarginFields(const TRect& m) {
    TValueScope guard(updating_, true);
    UDLeftMa->SetPosition(m.Left);
    UDTopMa->SetPosition(m.Top);
    UDRightMa->SetPosition(m.Right);
    UDBotMa->SetPosition(m.Bottom);
    for (int side = 0; side < 4; ++side) {
        // PreviewMarginSide needs a rectangle it may modify, hence the copy. Text that already
        // matches is not set again, which avoids needless change events.
        TRect copy = m;
        const std::string text = std::to_string(PreviewMarginSide(copy, side));
        if (MarginEdit(side)->GetText() != text) MarginEdit(side)->SetText(text);
    }
}

// Recalculates the chart's margins only when "Proportional" is on and there is a printer to
// calculate for; otherwise it shows the margins the chart already has.
void TChartPreview::MarginRefresh() {
    if (chart_ && chart_->PrintProportional && HasPrinter())
        chart_->PrintMargins = chart_->ProportionalPrintMarginsFor(printer_.get());
    if (chart_) ShowMarginFields(chart_->PrintMargins);
    PlotPreview->Invalidate();
}

// Handles margins changed in the preview panel. The chart's flag is cleared directly because
// propGuard_ keeps CBPropClick from doing it, and with it the refresh that click would run.
void TChartPreview::PreviewChangeMargins(bool disableProportional, const TRect& m) {
    TValueScope updating(updating_, true);
    ShowMarginFields(m);
    if (disableProportional && chart_) {
        chart_->PrintProportional = false;
        TValueScope guard(propGuard_, true);
        CBProp->SetChecked(false);
    }
}

// Takes a typed margin into the chart. Text that is not a whole number is left in the field and
// the chart keeps its margin, so a half-typed entry is not disturbed.
void TChartPreview::MarginChange(int side) {
    if (!showing_ || !chart_) return;
    TEdit* edit = MarginEdit(side);
    const std::optional<int> typed = PreviewTyped(*edit);
    if (!typed) return;
    const int v = *typed;
    TRect& margins = chart_->PrintMargins;
    const int old = PreviewMarginSide(margins, side);
    const int opposite = PreviewMarginSide(margins, (side + 2) % 4);
    // Opposite margins must add up to less than 100. With a right margin of 10, a left margin of
    // 89 is accepted (99) and 90 is refused (100).
    if (v + opposite >= 100 || v < 0) {
        // No room would be left for the chart: the field goes back.
        TValueScope guard(updating_, true);
        MarginUpDown(side)->SetPosition(old);
        edit->SetText(std::to_string(old));
        return;
    }
    if (!updating_) {
        PlotPreview->Invalidate();
        // If the box was checked, this runs CBPropClick and its MarginRefresh, which writes the
        // old margin back into the field. The typed number is already held in v, so it survives
        // and is stored below.
        CBProp->SetChecked(false);
    }
    BReset->SetEnabled(chart_->PrintMargins != savedMargins_);
    PreviewMarginSide(chart_->PrintMargins, side) = v;
    // The refresh run by unchecking "Proportional" showed the margins as
    // they were; the field keeps the value typed.
    if (edit->GetText() != std::to_string(v)) {
        TValueScope guard(updating_, true);
        MarginUpDown(side)->SetPosition(v);
        edit->SetText(std::to_string(v));
    }
}

// The flag is stored first because MarginRefresh reads it. Checking the box can replace the
// margins with calculated ones; unchecking it keeps the present values as a starting point for
// editing.
void TChartPreview::CBPropClick() {
    if (propGuard_ || !chart_) return;
    chart_->PrintProportional = CBProp->GetChecked();
    MarginRefresh();
    BReset->SetEnabled(!CBProp->GetChecked());
}

void TChartPreview::BResetClick() {
    if (!chart_) return;
    // The chart is restored before the fields, because change events test each side against the
    // opposite one in the chart. Going from left 10, right 60 back to left 60, right 10, the left
    // field would otherwise be tested as 60 + 60 and refused.
    chart_->PrintMargins = savedMargins_;
    ShowMarginFields(savedMargins_);
    PlotPreview->Invalidate();
    BReset->SetEnabled(false);
}

// The orientation is set before MarginRefresh so that proportional margins are calculated for the
// printer as it is now set.
void TChartPreview::OrientationClick() {
    if (!HasPrinter() || Orientation->GetItemIndex() < 0) return;
    printer_->SetOrientation(Orientation->GetItemIndex() == 1 ? TPrinterOrientation::poLandscape
                                                              : TPrinterOrientation::poPortrait);
    MarginRefresh();
    PlotPreview->Invalidate();
}

void TChartPreview::PrintersChange() {
    if (!printer_ || Printers->GetItemIndex() < 0) return;
    printer_->SetPrinterIndex(Printers->GetItemIndex());
    ShowPrinterButtons();
    ShowOrientation();
    // Called directly because ShowOrientation keeps the handler quiet. It writes the same
    // orientation back and, more to the point, refreshes the margins and the preview for the new
    // printer.
    OrientationClick();
}

// A chosen name that is not in the printer list leaves the selection alone. The refresh and the
// refilling of the controls run even when the set-up returns no choice.
void TChartPreview::BSetupClick() {
    if (!HasPrinter() || !Dialogs) return;
    if (auto chosen = Dialogs->PrinterSetup(printer_->DeviceName())) {
        const std::vector<std::string> names = printer_->Printers();
        const auto it = std::find(names.begin(), names.end(), *chosen);
        if (it != names.end()) {
            const int index = static_cast<int>(it - names.begin());
            if (index != printer_->PrinterIndex()) printer_->SetPrinterIndex(index);
        }
    }
    printer_->Refresh();
    FillPrinters();
    ShowPrinterButtons();
    ShowOrientation();
    PlotPreview->Invalidate();
}

void TChartPreview::ResolutionChange() {
    if (!chart_) return;
    // Reverses the offset used in FormShow: slider position 70 is stored as -30.
    chart_->PrintResolution = Resolution->GetPosition() - 100;
    PlotPreview->Invalidate();
}

// This and the smooth setting belong to the preview panel; neither handler writes to the chart.
void TChartPreview::ShowMarginsClick() { PlotPreview->Margins().SetVisible(ShowMargins->GetChecked()); }

void TChartPreview::CBSmoothClick() { PlotPreview->SetAsBitmap(CBSmooth->GetChecked()); }

// The panel shows the hourglass while it prints. "Print to file (PDF)" asks
// for its file first; cancelled, nothing is printed. A print that failed (a
// folder that cannot take the file, a full disk: the chosen file keeps what
// it held) is said in the words every chart print of the program uses.
void TChartPreview::BPrintClick() {
    if (!HasPrinter() || !chart_) return;  // as the disabled button
    if (Dialogs && !ChoosePdfFile(*printer_, *Dialogs)) return;
    try {
        PlotPreview->Print();
    } catch (const std::exception&) {
        // Without a dialog service there is nowhere to show the message, so the same exception is
        // passed on to the caller.
        if (!Dialogs) throw;
        const auto text = [this](std::string_view key) {
            return EditorContext ? EditorContext->GetLanguageText(key) : std::string(key);
        };
        Dialogs->MessageBox(text("ErrDrukWykr"), text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
    }
}

TPlotPreviewForm::TPlotPreviewForm(TComponent* owner) : TChartPreview(owner) {}

// Registers only the derived form; TChartPreview itself is not added to the registry here.
void RegisterPrintPreviewPages(TClassRegistry& registry) { registry.Register<TPlotPreviewForm>(); }

}  // namespace qmx

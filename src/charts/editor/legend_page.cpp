/*
 * Builds two forms that write edits straight into a live legend: one for the symbol beside each
 * legend line, one for the legend itself, which embeds the first in a tab. Data goes two ways:
 * FormShow and the Refresh methods copy the model into the controls, and the control handlers copy
 * single values back. The loading_ flag keeps the first way from triggering the second, and
 * handlers also do nothing to the model while the legend or symbol pointer is null. The context
 * and the legend have to be set before the page is shown, since the first show creates the symbol
 * form and fills the controls.
 */
#include "charts/editor/legend_page_p.h"

#include <string>

#include "charts/editor/editor_context.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/editor/text_editor_p.h"
#include "charts/engine/chart.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {}  // namespace

// ---- TSymbolEditor --------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TSymbolEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

TSymbolEditor::TSymbolEditor(TComponent* owner, const TChartEditorContext* context)
    : TEditorForm(owner), context_(context) {
    // The handlers assigned below are inert at first, because loading_ starts true in the class
    // and is cleared only in FormShow. Building the controls therefore writes nothing to a symbol.
    SetName("SymbolEditor");
    SetCaption("Legend Symbol Editor");
    SetClientWidth(313);
    SetClientHeight(175);
    L11 = EditorLabel(this, this, "L11", "&Width:", 8, 12, 60);
    SEColWi = MakeControl<TEdit>(this, this, "SEColWi", 80, 8, 36, 21);
    UDColWi = EditorUpDownFor(this, this, SEColWi, "UDColWi", 0, 100, std::max(0, 0), 5);
    Label2 = EditorLabel(this, this, "Label2", "Width &Units:", 8, 40, 70);
    CBColWUnits = MakeControl<TComboFlat>(this, this, "CBColWUnits", 80, 36, 80, 21);
    // The entry order is a contract: the handler casts the item index to TLegendSymbolSize and
    // RefreshSymbol casts the enum back to an index. Choosing "Pixels" gives index 1, so the
    // enumerator with value 1 is stored. Reordering or translating by sorting would store the
    // wrong unit.
    for (const char* u : {"Percent", "Pixels"}) CBColWUnits->Items().Add(u);
    Label3 = EditorLabel(this, this, "Label3", "&Position:", 8, 68, 70);
    CBSymbolPos = MakeControl<TComboFlat>(this, this, "CBSymbolPos", 80, 64, 80, 21);
    // Here too the index is the value of the enum, TLegendSymbolPosition, so new entries belong in
    // enum order.
    for (const char* p : {"Left", "Right"}) CBSymbolPos->Items().Add(p);
    CBContinuous = EditorCheckBox(this, this, "CBContinuous", "&Continuous", 8, 96, 100);
    CBVisible = EditorCheckBox(this, this, "CBVisible", "&Visible", 8, 116, 100);
    CBSquared = EditorCheckBox(this, this, "CBSquared", "&Squared", 8, 136, 100);
    CBSymPen = EditorCheckBox(this, this, "CBSymPen", "&Default border", 180, 8, 120);
    BSymPen = MakeControl<TButtonPen>(this, this, "BSymPen", 180, 30, 90, 25);
    BSymPen->SetCaption("&Border...");
    BSymGradient = MakeControl<TButtonGradient>(this, this, "BSymGradient", 180, 62, 90, 25);
    BSymGradient->SetCaption("&Gradient...");
    Button1 = MakeControl<TButton>(this, this, "Button1", 180, 94, 90, 25);
    Button1->SetCaption("S&hadow...");
    BEmboss = MakeControl<TButton>(this, this, "BEmboss", 180, 126, 90, 25);
    BEmboss->SetCaption("&Emboss...");
    // The context is optional. Without it the buttons keep their own defaults for these fields,
    // and the shadow and emboss handlers below pass a null dialog service.
    if (context_) {
        BSymPen->Dialogs = context_->Dialogs;
        BSymPen->NTFamily = context_->NTFamily;
        BSymGradient->Dialogs = context_->Dialogs;
    }

    SEColWi->OnChange = [this](TObject&) {
        if (loading_ || !symbol_) return;
        // UpDownEditValue may give no value for what is typed; the symbol then keeps its last
        // width instead of taking a half-typed one.
        if (auto v = UpDownEditValue(*SEColWi, *UDColWi)) symbol_->SetWidth(*v);
    };
    CBColWUnits->OnChange = [this](TObject&) {
        // An index of -1 means nothing is selected, and casting it would store a value outside the
        // list.
        if (!loading_ && symbol_ && CBColWUnits->GetItemIndex() >= 0)
            symbol_->SetWidthUnits(static_cast<TLegendSymbolSize>(CBColWUnits->GetItemIndex()));
    };
    CBSymbolPos->OnChange = [this](TObject&) {
        if (!loading_ && symbol_ && CBSymbolPos->GetItemIndex() >= 0)
            symbol_->SetPosition(static_cast<TLegendSymbolPosition>(CBSymbolPos->GetItemIndex()));
    };
    CBContinuous->OnClick = [this](TObject&) {
        if (!loading_ && symbol_) symbol_->SetContinuous(CBContinuous->GetChecked());
    };
    CBVisible->OnClick = [this](TObject&) {
        if (!loading_ && symbol_) symbol_->SetVisible(CBVisible->GetChecked());
    };
    CBSymPen->OnClick = [this](TObject&) {
        if (!loading_ && symbol_) symbol_->SetDefaultPen(CBSymPen->GetChecked());
        // This stands outside the guard so that the button follows the box even when the symbol is
        // not written. The symbol's own pen can be edited only while the default border is off.
        BSymPen->SetEnabled(!CBSymPen->GetChecked());
    };
    CBSquared->OnClick = [this](TObject&) {
        if (!loading_ && symbol_) symbol_->SetSquared(CBSquared->GetChecked());
        // A squared symbol has no free width, so the width boxes are switched along with the box,
        // again whether or not the symbol was written.
        UpdateWidthEnabled();
    };
    Button1->OnClick = [this](TObject&) {
        if (symbol_) EditShadow(this, symbol_->Shadow(), context_ ? context_->Dialogs : nullptr);
    };
    BEmboss->OnClick = [this](TObject&) {
        if (symbol_) EditEmboss(this, symbol_->Emboss(), context_ ? context_->Dialogs : nullptr);
    };
    OnShow = [this](TObject&) { FormShow(); };
}

void TSymbolEditor::FormShow() {
    // An edited object of another type, or none, gives null from the cast, and the symbol set
    // earlier through RefreshSymbol stays in use.
    if (auto* s = dynamic_cast<TLegendSymbol*>(EditedObject)) RefreshSymbol(s);
    // This has to follow the refresh. On the first show loading_ is still true, and the scope
    // inside RefreshSymbol puts that true back when it ends, so without this line the form would
    // ignore edits for good.
    loading_ = false;
    ApplyControlHook(context_, *this);
}

// Points the form at a symbol and reloads the controls from it. The pointer is borrowed, not
// owned, so the symbol must outlive its use here. Null is accepted: the controls keep their old
// contents, but the handlers stop writing because they test symbol_.
void TSymbolEditor::RefreshSymbol(TLegendSymbol* symbol) {
    symbol_ = symbol;
    if (!symbol_) return;
    // Filling a control can fire its change handler. With the flag set those handlers skip the
    // symbol, so a value the control has rounded or clamped is not written back. The scope
    // restores the former flag on each way out.
    TValueScope loading(loading_, true);
    UDColWi->SetPosition(symbol_->GetWidth());
    CBColWUnits->SetItemIndex(static_cast<int>(symbol_->GetWidthUnits()));
    CBSymbolPos->SetItemIndex(static_cast<int>(symbol_->GetPosition()));
    CBContinuous->SetChecked(symbol_->GetContinuous());
    CBSquared->SetChecked(symbol_->GetSquared());
    CBVisible->SetChecked(symbol_->GetVisible());
    CBSymPen->SetChecked(symbol_->GetDefaultPen());
    // The pen and the gradient are passed by address, so these links have to be renewed whenever
    // the symbol changes; otherwise the buttons would go on editing the previous symbol.
    BSymPen->LinkPen(&symbol_->Pen());
    BSymPen->SetEnabled(!symbol_->GetDefaultPen());
    BSymGradient->LinkGradient(&symbol_->Gradient());
    BSymGradient->WithoutEndColor = true;
    UpdateWidthEnabled();
}

// Reads the check box and not the symbol, so RefreshSymbol must set CBSquared before it calls
// this.
void TSymbolEditor::UpdateWidthEnabled() {
    const bool free = !CBSquared->GetChecked();
    SEColWi->SetEnabled(free);
    UDColWi->SetEnabled(free);
}

// ---- TFormPlotLegend ------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFormPlotLegend, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

TFormPlotLegend::TFormPlotLegend(TComponent* owner) : TChartEditorPage(owner) {
    loading_ = true;
    SetName("FormPlotLegend");
    SetClientWidth(374);
    SetClientHeight(224);
    SetAlign(alClient);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 374, 224);
    PageControl1->SetAlign(alClient);
    TabStyle = EditorTabSheet(this, PageControl1, "TabStyle", "Style");
    TabPosition = EditorTabSheet(this, PageControl1, "TabPosition", "Position");
    TabSymbol = EditorTabSheet(this, PageControl1, "TabSymbol", "Symbols");
    TabTitle = EditorTabSheet(this, PageControl1, "TabTitle", "Title");
    PageControl2 = MakeControl<TPageControl>(this, TabTitle, "PageControl2", 0, 0, 366, 196);
    PageControl2->SetAlign(alClient);
    TabTitleOptions = EditorTabSheet(this, PageControl2, "TabTitleOptions", "Options");

    // Style
    CBShow = EditorCheckBox(this, TabStyle, "CBShow", "&Visible", 8, 6, 100);
    CBInverted = EditorCheckBox(this, TabStyle, "CBInverted", "&Inverted", 8, 26, 100);
    CBFontColor = EditorCheckBox(this, TabStyle, "CBFontColor", "&Font Series Color", 8, 46, 130);
    L7 = EditorLabel(this, TabStyle, "L7", "Legend &Style:", 150, 8, 80);
    CBLegendStyle = MakeControl<TComboFlat>(this, TabStyle, "CBLegendStyle", 235, 4, 120, 21);
    // The index is cast to TLegendStyle, so this order has to match the enum. "Last Values" is
    // index 3 and stores the enumerator with value 3.
    for (const char* s : {"Automatic", "Series Names", "Series Values", "Last Values", "Series Groups"})
        CBLegendStyle->Items().Add(s);
    L12 = EditorLabel(this, TabStyle, "L12", "Text St&yle:", 150, 36, 80);
    CBLegStyle = MakeControl<TComboFlat>(this, TabStyle, "CBLegStyle", 235, 32, 120, 21);
    CBLegStyle->DropDownCount = 11;
    // The same holds for TLegendTextStyle: "X Value" is index 5 and "Percent" index 7. An entry
    // inserted in the middle would shift the meaning of those after it.
    for (const char* s : {"Plain", "Left Value", "Right Value", "Left Percent", "Right Percent", "X Value", "Value",
                          "Percent", "X and Value", "X and Percent"})
        CBLegStyle->Items().Add(s);
    BDivLines = MakeControl<TButtonPen>(this, TabStyle, "BDivLines", 8, 72, 120, 25);
    BDivLines->SetCaption("&Dividing Lines...");
    Label1 = EditorLabel(this, TabStyle, "Label1", "V&ert. Spacing:", 150, 66, 80);
    EVertSpacing = MakeControl<TEdit>(this, TabStyle, "EVertSpacing", 235, 62, 36, 21);
    UDVertSpacing = EditorUpDownFor(this, TabStyle, EVertSpacing, "UDVertSpacing", -10, 100, std::max(-10, 0), 1);
    CBCheckBoxes = MakeControl<TComboFlat>(this, TabStyle, "CBCheckBoxes", 8, 108, 120, 21);
    // These three entries stand for two legend settings, whether boxes are shown and which kind,
    // so they are not cast to an enum. CBCheckBoxesChange and FormShow hold the two halves of the
    // mapping and must change together.
    for (const char* s : {"No check boxes", "Check boxes", "Radio buttons"}) CBCheckBoxes->Items().Add(s);

    // Position
    RGPosition = MakeControl<TRadioGroup>(this, TabPosition, "RGPosition", 8, 4, 100, 100);
    RGPosition->SetCaption("Position");
    // The button order doubles as the TLegendAlignment value in the click handler and in FormShow.
    for (const char* p : {"&Left", "&Right", "&Top", "&Bottom"}) RGPosition->Items().Add(p);
    CBResizeChart = EditorCheckBox(this, TabPosition, "CBResizeChart", "Resi&ze Chart", 8, 110, 100);
    L10 = EditorLabel(this, TabPosition, "L10", "&Position Offset %:", 120, 10, 100);
    SETopPos = MakeControl<TEdit>(this, TabPosition, "SETopPos", 225, 6, 40, 21);
    UDTopPos = EditorUpDownFor(this, TabPosition, SETopPos, "UDTopPos", -100, 100, std::max(-100, 0), 1);
    L1 = EditorLabel(this, TabPosition, "L1", "&Margin:", 120, 38, 100);
    SEMargin = MakeControl<TEdit>(this, TabPosition, "SEMargin", 225, 34, 40, 21);
    UDMargin = EditorUpDownFor(this, TabPosition, SEMargin, "UDMargin", -1000, 1000, std::max(-1000, 0), 1);
    CBCustPos = EditorCheckBox(this, TabPosition, "CBCustPos", "&Custom:", 120, 68, 80);
    LLeft = EditorLabel(this, TabPosition, "LLeft", "L&eft:", 136, 94, 40);
    ECustLeft = MakeControl<TEdit>(this, TabPosition, "ECustLeft", 180, 90, 48, 21);
    UDLeft = EditorUpDownFor(this, TabPosition, ECustLeft, "UDLeft", -100, 9000, std::max(-100, 0), 5);
    LTop = EditorLabel(this, TabPosition, "LTop", "T&op:", 136, 122, 40);
    ECustTop = MakeControl<TEdit>(this, TabPosition, "ECustTop", 180, 118, 48, 21);
    UDTop = EditorUpDownFor(this, TabPosition, ECustTop, "UDTop", -100, 9000, std::max(-100, 0), 5);
    CBPosPercent = EditorCheckBox(this, TabPosition, "CBPosPercent", "Percent", 250, 104, 80);

    // Title, Options
    Label6 = EditorLabel(this, TabTitleOptions, "Label6", "&Text:", 8, 6, 40);
    MemoText = MakeControl<TMemo>(this, TabTitleOptions, "MemoText", 8, 22, 200, 100);
    MemoText->SetScrollBars(ssBoth);
    MemoText->SetWordWrap(false);
    Label7 = EditorLabel(this, TabTitleOptions, "Label7", "Text &alignment:", 220, 6, 100);
    CBTextAlign = MakeControl<TComboFlat>(this, TabTitleOptions, "CBTextAlign", 220, 22, 100, 21);
    for (const char* a : {"Left", "Center", "Right"}) CBTextAlign->Items().Add(a);
    CBTitleVisible = EditorCheckBox(this, TabTitleOptions, "CBTitleVisible", "&Visible", 220, 52, 100);
    Button1 = MakeControl<TButton>(this, TabTitleOptions, "Button1", 220, 78, 90, 25);
    Button1->SetCaption("&Edit...");
    PageControl1->SetActivePage(TabStyle);

    // Wires a check box to a bool setter of the legend. The box and the setter are captured by
    // value because the handler outlives this helper, while legend_ is read through the page at
    // each click, so a later SetLegend needs no rewiring.
    auto direct = [this](TCheckBox* box, void (TCustomChartLegend::*set)(bool)) {
        box->OnClick = [this, box, set](TObject&) {
            if (!loading_ && legend_) (legend_->*set)(box->GetChecked());
        };
    };
    direct(CBShow, &TCustomChartLegend::SetVisible);
    direct(CBInverted, &TCustomChartLegend::SetInverted);
    direct(CBFontColor, &TCustomChartLegend::SetFontSeriesColor);
    direct(CBResizeChart, &TCustomChartLegend::SetResizeChart);
    CBLegendStyle->OnChange = [this](TObject&) {
        if (!loading_ && legend_ && CBLegendStyle->GetItemIndex() >= 0)
            legend_->SetLegendStyle(static_cast<TLegendStyle>(CBLegendStyle->GetItemIndex()));
    };
    CBLegStyle->OnChange = [this](TObject&) {
        if (!loading_ && legend_ && CBLegStyle->GetItemIndex() >= 0)
            legend_->SetTextStyle(static_cast<TLegendTextStyle>(CBLegStyle->GetItemIndex()));
    };
    EVertSpacing->OnChange = [this](TObject&) {
        if (loading_ || !legend_) return;
        if (auto v = UpDownEditValue(*EVertSpacing, *UDVertSpacing)) legend_->SetVertSpacing(*v);
    };
    CBCheckBoxes->OnChange = [this](TObject&) { CBCheckBoxesChange(); };
    RGPosition->OnClick = [this](TObject&) {
        if (loading_ || !legend_ || RGPosition->GetItemIndex() < 0) return;
        legend_->SetAlignment(static_cast<TLegendAlignment>(RGPosition->GetItemIndex()));
        // The margin box shows the margin of the new side.
        RefreshMargin();
    };
    SETopPos->OnChange = [this](TObject&) {
        if (loading_ || !legend_) return;
        if (auto v = UpDownEditValue(*SETopPos, *UDTopPos)) legend_->SetTopPos(*v);
    };
    SEMargin->OnChange = [this](TObject&) {
        if (loading_ || !legend_) return;
        // One box serves two margins, chosen by the side the legend is on at the time of typing. A
        // 12 typed for a legend at the left becomes the horizontal margin; for one at the top it
        // becomes the vertical margin.
        const auto v = UpDownEditValue(*SEMargin, *UDMargin);
        if (!v) return;
        if (legend_->AlignedLeftOrRight()) legend_->SetHorizMargin(*v);
        else legend_->SetVertMargin(*v);
    };
    CBCustPos->OnClick = [this](TObject&) { CBCustPosClick(); };
    CBPosPercent->OnClick = [this](TObject&) { CBPosPercentClick(); };
    ECustLeft->OnChange = [this](TObject&) {
        // CanEditPosition also covers the null test, which is why legend_ is used below without
        // one.
        if (!CanEditPosition()) return;
        const auto v = UpDownEditValue(*ECustLeft, *UDLeft);
        if (!v) return;
        // The number is taken in the legend's current unit and not converted: 40 means 40 pixels
        // or 40 percent.
        if (legend_->GetPositionUnits() == muPixels) legend_->SetLeft(*v);
        else legend_->SetLeftPercent(*v);
    };
    ECustTop->OnChange = [this](TObject&) {
        if (!CanEditPosition()) return;
        const auto v = UpDownEditValue(*ECustTop, *UDTop);
        if (!v) return;
        if (legend_->GetPositionUnits() == muPixels) legend_->SetTop(*v);
        else legend_->SetTopPercent(*v);
    };
    MemoText->OnChange = [this](TObject&) { MemoTextChange(); };
    CBTextAlign->OnChange = [this](TObject&) {
        if (loading_ || !legend_) return;
        // A table instead of a cast, so the order of the list does not depend on the numeric
        // values of TAlignment. FormShow maps the other way by hand and has to keep to the same
        // order.
        static constexpr TAlignment kAlign[] = {taLeftJustify, taCenter, taRightJustify};
        const int i = CBTextAlign->GetItemIndex();
        if (i >= 0 && i < 3) legend_->Title().SetTextAlignment(kAlign[i]);
    };
    CBTitleVisible->OnClick = [this](TObject&) {
        if (!loading_ && legend_) legend_->Title().SetVisible(CBTitleVisible->GetChecked());
    };
    // The string editor works on the memo's lines, not on the title. The title's text is written
    // from this page only in MemoTextChange.
    Button1->OnClick = [this](TObject&) { EditStrings(this, MemoText->Lines(), false, context_); };
    PageControl1->OnChange = [this](TObject&) {
        if (legendShape_) legendShape_->PC1Change(*PageControl1);
    };
    PageControl2->OnChange = [this](TObject&) {
        if (titleShape_) titleShape_->PC1Change(*PageControl2);
    };
    OnShow = [this](TObject&) { FormShow(); };
}

TFormPlotLegend* TFormPlotLegend::CreateForLegend(TComponent* owner, TCustomChartLegend* legend,
                                                  const TChartEditorContext* context) {
    auto* page = new TFormPlotLegend(owner);
    // The context goes in first, because SetLegend hands it to the shape tabs it inserts and does
    // so only once.
    page->context_ = context;
    page->SetLegend(legend);
    return page;
}

void TFormPlotLegend::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    // Only the address is kept, so the host's context must live as long as the page uses it. It is
    // set before SetLegend for the same reason as in CreateForLegend.
    context_ = &dialog.Context();
    SetLegend(chart ? &chart->Legend() : nullptr);
}

// Inserts the shape tabs for the first legend that is not null, and only then; a second insertion
// would double the tabs. A later legend just replaces the pointer, and the controls and shape tabs
// catch up at the next FormShow. Null turns the handlers off but leaves the tabs.
void TFormPlotLegend::SetLegend(TCustomChartLegend* legend) {
    legend_ = legend;
    if (!legend_ || legendShape_) return;
    legendShape_ = InsertShapeEditorPages(*PageControl1, legend_, context_);
    titleShape_ = InsertShapeEditorPages(*PageControl2, &legend_->Title(), context_);
}

void TFormPlotLegend::FormShow() {
    // The page takes edits once shown, however the load ends.
    loading_ = false;
    if (legend_) {
        // Setting the flag to false before this scope matters: the scope restores what it found,
        // so the page ends up accepting edits even if a step below throws. The Refresh methods
        // open scopes of their own, which nest and give back true while this one lasts.
        TValueScope loading(loading_, true);
        UDTopPos->SetPosition(legend_->GetTopPos());
        CBCustPos->SetChecked(legend_->GetCustomPosition());
        CBPosPercent->SetChecked(legend_->GetPositionUnits() == muPercent);
        RefreshCustomPosition();
        CBFontColor->SetChecked(legend_->GetFontSeriesColor());
        CBResizeChart->SetChecked(legend_->GetResizeChart());
        CBLegendStyle->SetItemIndex(static_cast<int>(legend_->GetLegendStyle()));
        CBLegStyle->SetItemIndex(static_cast<int>(legend_->GetTextStyle()));
        CBShow->SetChecked(legend_->GetVisible());
        CBInverted->SetChecked(legend_->GetInverted());
        // With check boxes off the result is 0 whatever style is stored; with them on, cbsRadio
        // gives 2 and any other style 1.
        CBCheckBoxes->SetItemIndex(!legend_->GetCheckBoxes() ? 0 : legend_->GetCheckBoxesStyle() == cbsRadio ? 2 : 1);
        RGPosition->SetItemIndex(static_cast<int>(legend_->GetAlignment()));
        UDVertSpacing->SetPosition(legend_->GetVertSpacing());
        BDivLines->LinkPen(&legend_->DividingLines());
        if (context_) {
            BDivLines->Dialogs = context_->Dialogs;
            BDivLines->NTFamily = context_->NTFamily;
        }
        RefreshMargin();
        UpdatePositionEnabled();
        // The symbol form is made on the first show with a legend, when the context is known, and
        // kept. Later shows only point it at the current legend's symbol, which also covers a
        // legend replaced in between.
        if (!symbolEditor_) {
            symbolEditor_ = new TSymbolEditor(this, context_);
            EmbedEditorFormFor(*symbolEditor_, *TabSymbol, &legend_->Symbol());
        } else {
            symbolEditor_->RefreshSymbol(&legend_->Symbol());
        }
        // Done under the flag, since MemoTextChange would otherwise write the title's text back
        // while it is being read.
        MemoText->Lines().Assign(legend_->Title().Text());
        const TAlignment a = legend_->Title().GetTextAlignment();
        CBTextAlign->SetItemIndex(a == taLeftJustify ? 0 : a == taCenter ? 1 : 2);
        CBTitleVisible->SetChecked(legend_->Title().GetVisible());
        // This is what moves the shape tabs to a new legend, as SetLegend does not touch tabs that
        // already exist.
        if (legendShape_) legendShape_->RefreshShape(legend_);
        if (titleShape_) titleShape_->RefreshShape(&legend_->Title());
    }
    ApplyControlHook(context_, *this);
}

// A custom position and placement by side exclude each other, so the two groups of controls get
// opposite states. Without a legend the side group is enabled, but its handlers then write
// nothing. RGPosition is in neither group and keeps its state.
void TFormPlotLegend::UpdatePositionEnabled() {
    TValueScope loading(loading_, true);
    RefreshCustomPosition();
    const bool custom = legend_ && legend_->GetCustomPosition();
    for (TControl* c :
         {static_cast<TControl*>(ECustLeft), static_cast<TControl*>(ECustTop), static_cast<TControl*>(UDLeft),
          static_cast<TControl*>(UDTop), static_cast<TControl*>(CBPosPercent)})
        c->SetEnabled(custom);
    for (TControl* c :
         {static_cast<TControl*>(CBResizeChart), static_cast<TControl*>(UDMargin), static_cast<TControl*>(SEMargin),
          static_cast<TControl*>(SETopPos), static_cast<TControl*>(UDTopPos)})
        c->SetEnabled(!custom);
}

void TFormPlotLegend::RefreshMargin() {
    if (!legend_) return;
    TValueScope loading(loading_, true);
    // Uses the same left-or-right test as the SEMargin handler; if the two differed, the box would
    // show one margin and change the other.
    UDMargin->SetPosition(legend_->AlignedLeftOrRight() ? legend_->GetHorizMargin() : legend_->GetVertMargin());
}

void TFormPlotLegend::RefreshCustomPosition() {
    if (!legend_) return;
    TValueScope loading(loading_, true);
    // The unit decides which pair of getters fills the boxes, matching the choice of setters in
    // the ECustLeft and ECustTop handlers.
    const bool pixels = legend_->GetPositionUnits() == muPixels;
    UDLeft->SetPosition(pixels ? legend_->GetLeft() : legend_->GetLeftPercent());
    UDTop->SetPosition(pixels ? legend_->GetTop() : legend_->GetTopPercent());
}

// Requiring a custom position keeps stray changes in the coordinate boxes from moving a legend
// that is placed by its side.
bool TFormPlotLegend::CanEditPosition() const { return !loading_ && legend_ && legend_->GetCustomPosition(); }

void TFormPlotLegend::CBCustPosClick() {
    if (loading_ || !legend_) return;
    legend_->SetCustomPosition(CBCustPos->GetChecked());
    if (CBCustPos->GetChecked()) {
        // A legend at a custom position does not resize the chart. The setting is cleared in the
        // legend directly, and the box is then updated under the flag so its click handler stays
        // quiet. Turning the custom position off again does not bring the old setting back.
        legend_->SetResizeChart(false);
        TValueScope loading(loading_, true);
        CBResizeChart->SetChecked(false);
    }
    // Runs after the legend has its new state, because the enabling reads GetCustomPosition from
    // the legend and not from the box.
    UpdatePositionEnabled();
}

void TFormPlotLegend::CBPosPercentClick() {
    if (loading_ || !legend_) return;
    // The unit has to change before the refresh, which asks the legend for it to decide between
    // pixels and percent.
    legend_->SetPositionUnits(CBPosPercent->GetChecked() ? muPercent : muPixels);
    RefreshCustomPosition();
}

void TFormPlotLegend::CBCheckBoxesChange() {
    if (loading_ || !legend_ || CBCheckBoxes->GetItemIndex() < 0) return;
    const int i = CBCheckBoxes->GetItemIndex();
    // Index 0 only hides the boxes and leaves the stored style alone. Index 1 shows them as
    // cbsCheck and index 2 as cbsRadio.
    legend_->SetCheckBoxes(i > 0);
    if (i > 0) legend_->SetCheckBoxesStyle(i == 2 ? cbsRadio : cbsCheck);
}

void TFormPlotLegend::MemoTextChange() {
    if (loading_ || !legend_) return;
    // Lines are parted by carriage returns only.
    std::string text;
    // Each line feed becomes one carriage return and carriage returns in the input are dropped, so
    // a pair does not count twice: "One\r\nTwo" and "One\nTwo" both give "One\rTwo". An empty memo
    // gives an empty title text.
    for (char c : MemoText->GetText())
        if (c == '\n') text += '\r';
        else if (c != '\r') text += c;
    legend_->Title().Text().SetText(text);
}

}  // namespace qmx

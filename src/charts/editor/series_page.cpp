/*
 * Builds the chart editor's page for one series and carries edits between its controls and that
 * series. Choosing a series leads through CBSeriesChange to BuildSeriesPage, which embeds the
 * type's own editor, restores the remembered tab and loads the tab in front; other tabs load once
 * they are activated. CurrentSeries is the series being edited, ShownSeries the one the page was
 * last built for, and shownStyle_ the data source style on display. Loading fills the same
 * controls the user edits, so it runs under the TabLoading or ChangingSeries flag, and handlers
 * that write on a change ask Editing() or ShowingNumbers() first.
 */
#include "charts/editor/series_page_p.h"

#include "charts/editor/editor_lookup_p.h"

#include <algorithm>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/chart_grid_p.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/format_editor_p.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFormPlotSeries, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

namespace {

// The order is binding: RGMarkStyle's item index is cast straight to TSeriesMarksStyle and back,
// so an entry moved or inserted here without the same change in the enum would assign the wrong
// style.
const char* const kSeriesPageMarkStyles[] = {
    "Value",           "Percent",        "Label",         "Label and Percent",
    "Label and Value", "Legend",         "Percent Total", "Label and Percent Total",
    "X value",         "X and Y values", "Series Title",  "Point Index",
    "Percent Relative"};

// The points grid of "Manual" and its navigator above it.
TChartGrid* CreateSeriesDataGrid(TFormPlotSeries& page, TWinControl* parent) {
    // The navigator goes straight into the page's field, while the grid is returned for the caller
    // to store. The navigator takes the top strip and the grid the remaining area, and the two are
    // linked last, once both exist.
    page.ChartGridNavigator1 = MakeControl<TChartGridNavigator>(&page, parent, "ChartGridNavigator1", 0, 0, 200, 25);
    page.ChartGridNavigator1->SetAlign(alTop);
    auto* grid = MakeControl<TChartGrid>(&page, parent, "ChartGrid1", 0, 25, 390, 150);
    grid->SetAlign(alClient);
    page.ChartGridNavigator1->SetGrid(grid);
    return grid;
}

// The small button beside a field that opens a fuller editor for it; the caller adds the click
// handler.
TSpeedButton* SeriesPageDots(TComponent* owner, TWinControl* parent, const char* name, int l, int t) {
    auto* b = MakeControl<TSpeedButton>(owner, parent, name, l, t, 22, 21);
    b->SetCaption("...");
    return b;
}

// Maps a sort order to the row of the "Ascending", "Descending", "None" combos: 0, 1, and 2 for
// whatever is neither of the first two. sortChange in BuildGeneral does the reverse, so both must
// change together.
int SeriesPageOrderIndex(TChartListOrder o) { return o == loAscending ? 0 : o == loDescending ? 1 : 2; }

// False for pie series and classes derived from them, which hides the colour swatch in the page
// header.
bool SeriesPageUsesColor(const TChartSeries& s) { return !s.InheritsFrom(TPieSeries::StaticClassInfo()); }

}  // namespace

// ---- creation ---------------------------------------------------------------------------
TFormPlotSeries::TFormPlotSeries(TComponent* owner) : TChartEditorPage(owner) {
    SetName("FormPlotSeries");
    SetBorderStyle(bsNone);
    SetClientWidth(398);
    SetClientHeight(258);
    SetAlign(alClient);
    BuildControls();
    // Set before the pages are activated and held until OnShow, so that control changes during
    // construction are not taken for user edits.
    ChangingSeries = true;
    TabLoading = false;
    PageSeries->SetActivePage(TheTabSheet);
    PageControlMarks->SetActivePage(TabMarkStyle);
    // Runs when the form is shown, which may be before a series is chosen; then just the flag is
    // released. Otherwise it fills what depends on the series but is not covered by LoadGeneral:
    // the "Show in this editor" box and the two sort labels.
    OnShow = [this](TObject&) {
        ChangingSeries = false;
        if (!CurrentSeries) return;
        CBShowInEditor->SetVisible(CurrentSeries->IsDesigning());
        CBShowInEditor->SetChecked(CurrentSeries->GetShowInEditor());
        const TChartValueList& other =
            CurrentSeries->YIsMandatory() ? CurrentSeries->XValues() : CurrentSeries->YValues();
        // The labels carry the names of the series' own value lists: the mandatory list first,
        // then its counterpart. When Y is mandatory the counterpart is X, otherwise it is Y. The
        // ampersand makes "o" the shortcut letter.
        LSort->SetCaption("S&ort " + CurrentSeries->MandatoryList().GetName() + ":");
        LSort2->SetCaption("S&ort " + other.GetName() + ":");
    };
}

// Leaves the chart's listener list, since the chart may outlive the page and would otherwise send
// events to a destroyed object.
TFormPlotSeries::~TFormPlotSeries() { ListenTo(nullptr); }

// Moves the page's subscription from the chart it listens to now to another one; nullptr just ends
// it. Asking for the same chart again returns early, so the page is not added twice.
void TFormPlotSeries::ListenTo(TCustomPlotPanel* chart) {
    if (ListenedChart == chart) return;
    if (ListenedChart) ListenedChart->RemoveListener(this);
    ListenedChart = chart;
    if (ListenedChart) ListenedChart->ListenerList.AddListener(this);
}

// Creates the header and the four tabs, then wires the header's handlers. The tabs come before
// BuildGeneral, BuildMarks and BuildDataSource because those parent their controls to them.
void TFormPlotSeries::BuildControls() {
    PanTop = MakeControl<TPanel>(this, this, "PanTop", 0, 0, 398, 34);
    PanTop->SetAlign(alTop);
    PanTop->SetBevelOuter(bvNone);
    PanTop->SetCaption("");
    CBSeries = MakeControl<TComboFlat>(this, PanTop, "CBSeries", 4, 6, 130, 21);
    CBSeries->SetStyle(csDropDownList);
    CBSeries->DropDownCount = 16;
    ImageSeries = MakeControl<TImage>(this, PanTop, "ImageSeries", 140, 5, 24, 24);
    LabelSeriesClass = EditorLabel(this, PanTop, "LabelSeriesClass", "", 170, 10, 180);
    PaintBox1 = MakeControl<TPaintBox>(this, PanTop, "PaintBox1", 356, 4, 26, 26);
    PaintBox1->SetCursor(crHandPoint);
    CBPersistent = EditorCheckBox(this, PanTop, "CBPersistent", "Persistent", 300, 26, 80);
    CBPersistent->SetVisible(false);
    PageSeries = MakeControl<TPageControl>(this, this, "PageSeries", 0, 34, 398, 224);
    PageSeries->SetAlign(alClient);
    PageSeries->HotTrack = true;
    TheTabSheet = EditorTabSheet(this, PageSeries, "TheTabSheet", "Format");
    TabGeneral = EditorTabSheet(this, PageSeries, "TabGeneral", "General");
    TabMarks = EditorTabSheet(this, PageSeries, "TabMarks", "Marks");
    TabDataSource = EditorTabSheet(this, PageSeries, "TabDataSource", "Data Source");
    BuildGeneral();
    BuildMarks();
    BuildDataSource();

    CBSeries->OnChange = [this](TObject&) { CBSeriesChange(); };
    // A refusal keeps the present tab. Permission also raises TabLoading, which PageSeriesChange
    // lowers again after the new tab has been loaded.
    PageSeries->OnChanging = [this](TObject&, bool& allow) { allow = PageSeriesChanging(false); };
    PageSeries->OnChange = [this](TObject&) { PageSeriesChange(); };
    PaintBox1->OnPaint = [this](TObject&) { PaintSwatch(); };
    // Picks a new series colour. The series is written only after the dialog reports a change and
    // the colour really differs, so confirming the same colour leaves the series untouched.
    PaintBox1->OnClick = [this](TObject&) {
        if (!CurrentSeries || !context_ || !context_->Dialogs) return;
        TColor c = CurrentSeries->GetSeriesColor();
        if (EditColorValue(*context_->Dialogs, c) && c != CurrentSeries->GetSeriesColor()) {
            CurrentSeries->SetSeriesColor(c);
            PaintBox1->Invalidate();
        }
    };
    CBPersistent->OnClick = [this](TObject&) {
        // The persistent flag is the series' own-points flag in this system.
        if (Editing()) CurrentSeries->HasOwnPoints = CBPersistent->GetChecked();
    };
}

void TFormPlotSeries::BuildGeneral() {
    TTabSheet* t = TabGeneral;
    CBShowInLegend = EditorCheckBox(this, t, "CBShowInLegend", "&Show In Legend", 8, 6, 120);
    EditorLabel(this, t, "LCursor", "C&ursor:", 8, 30, 60);
    CBCursor = MakeControl<TComboFlat>(this, t, "CBCursor", 8, 46, 100, 21);
    CBCursor->SetStyle(csDropDownList);
    // Sorted items mean an index says nothing about the cursor, which is why the handler works
    // from the text through CursorFromName.
    CBCursor->SetSorted(true);
    SpeedButton1 = SeriesPageDots(this, t, "SpeedButton1", 110, 46);
    LDepth = EditorLabel(this, t, "LDepth", "&Depth:", 8, 76, 50);
    EDepth = MakeControl<TEdit>(this, t, "EDepth", 60, 72, 40, 21);
    UDDepth = EditorUpDownFor(this, t, EDepth, "UDDepth", 0, 1200);
    CBDepth = EditorCheckBox(this, t, "CBDepth", "Auto", 120, 74, 50);
    EditorLabel(this, t, "LValues", "&Values:", 8, 104, 60);
    CBFormat = MakeControl<TComboFlat>(this, t, "CBFormat", 8, 120, 110, 21);
    Button1 = SeriesPageDots(this, t, "Button1", 120, 120);
    EditorLabel(this, t, "LPercents", "&Percents:", 8, 146, 60);
    EPercentFormat = MakeControl<TEdit>(this, t, "EPercentFormat", 8, 162, 110, 21);
    Button2 = SeriesPageDots(this, t, "Button2", 120, 162);
    GBHorizAxis = MakeControl<TGroupBox>(this, t, "GBHorizAxis", 160, 2, 120, 70);
    GBHorizAxis->SetCaption("Horizontal Axis");
    CBHorizAxis = EditorListCombo(this, GBHorizAxis, "CBHorizAxis", 6, 18, 108, {"Top", "Bottom", "Top and Bottom"});
    CBXDateTime = EditorCheckBox(this, GBHorizAxis, "CBXDateTime", "Dat&eTime", 6, 46, 100);
    GBVertAxis = MakeControl<TGroupBox>(this, t, "GBVertAxis", 284, 2, 104, 70);
    GBVertAxis->SetCaption("Vertical Axis");
    CBVertAxis = EditorListCombo(this, GBVertAxis, "CBVertAxis", 6, 18, 92, {"Left", "Right", "Left and Right"});
    CBYDateTime = EditorCheckBox(this, GBVertAxis, "CBYDateTime", "D&ateTime", 6, 46, 90);
    CBZDateTime = EditorCheckBox(this, t, "CBZDateTime", "&Z DateTime", 284, 76, 100);
    CBZDateTime->SetVisible(false);
    LSort = EditorLabel(this, t, "LSort", "S&ort:", 160, 100, 100);
    CBSort = EditorListCombo(this, t, "CBSort", 160, 116, 100, {"Ascending", "Descending", "None"});
    LSort2 = EditorLabel(this, t, "LSort2", "S&ort:", 270, 100, 100);
    CBSort2 = EditorListCombo(this, t, "CBSort2", 270, 116, 100, {"Ascending", "Descending", "None"});
    CBShowInEditor = EditorCheckBox(this, t, "CBShowInEditor", "Show in this editor", 160, 150, 140);
    CBShowInEditor->SetVisible(false);

    // Handlers of this kind dereference CurrentSeries right after Editing(), so that test must
    // keep failing while no series is set.
    CBShowInLegend->OnClick = [this](TObject&) {
        if (Editing()) CurrentSeries->SetShowInLegend(CBShowInLegend->GetChecked());
    };
    CBCursor->OnChange = [this](TObject&) {
        // The present cursor is passed along as the fallback for a text that names no cursor.
        if (Editing()) CurrentSeries->SetCursor(CursorFromName(CBCursor->GetText(), CurrentSeries->GetCursor()));
    };
    SpeedButton1->OnClick = [this](TObject&) {
        if (!CurrentSeries) return;
        // The chosen cursor goes to the series first, and the combo is then refilled from the
        // series, so the list shows what the series really holds.
        CurrentSeries->SetCursor(
            EditMouseCursor(CurrentSeries, CurrentSeries->GetCursor(), context_ ? context_->Dialogs : nullptr));
        FillCursorList(*CBCursor, CurrentSeries->GetCursor());
    };
    EDepth->OnChange = [this](TObject&) {
        if (!ShowingNumbers()) return;
        // A text that yields no value leaves the series as it was. Typing 40 gives the series
        // depth 40, moves the up-down to 40 and clears "Auto".
        if (auto v = UpDownEditValue(*EDepth, *UDDepth)) {
            CurrentSeries->SetDepth(*v);
            // Without this guard, clearing "Auto" below could run CBDepth's click handler and
            // write the depth a second time.
            TValueScope tabLoading(TabLoading, true);
            // The up-down's position is what "Auto" off writes back.
            UDDepth->SetPosition(*v);
            CBDepth->SetChecked(false);
        }
    };
    CBDepth->OnClick = [this](TObject&) {
        // A depth of -1 stands for automatic. Unchecking the box writes back the up-down's
        // position, for example 40 if that was the last depth entered.
        if (Editing()) CurrentSeries->SetDepth(CBDepth->GetChecked() ? -1 : UDDepth->GetPosition());
    };
    CBFormat->OnChange = [this](TObject&) {
        // The combo shows the format with local separators and the series stores the neutral form;
        // LoadGeneral converts the other way. Storing the shown text directly would tie the format
        // to the user's locale.
        if (Editing()) CurrentSeries->SetValueFormat(NeutralizeNumberSeparators(CBFormat->GetText()));
    };
    EPercentFormat->OnChange = [this](TObject&) {
        if (Editing()) CurrentSeries->SetPercentFormat(NeutralizeNumberSeparators(EPercentFormat->GetText()));
    };
    Button1->OnClick = [this](TObject&) {
        if (!CurrentSeries) return;
        // The result of the format dialog is put in the combo and then written to the series here,
        // so the write does not depend on the combo raising OnChange.
        CBFormat->SetText(EditFormat(this, CBFormat->GetText(), false));
        CurrentSeries->SetValueFormat(NeutralizeNumberSeparators(CBFormat->GetText()));
    };
    Button2->OnClick = [this](TObject&) {
        if (!CurrentSeries) return;
        EPercentFormat->SetText(EditFormat(this, EPercentFormat->GetText(), false));
        CurrentSeries->SetPercentFormat(NeutralizeNumberSeparators(EPercentFormat->GetText()));
    };
    CBHorizAxis->OnChange = [this](TObject&) {
        if (!Editing()) return;
        const int i = CBHorizAxis->GetItemIndex();
        // Rows 0 to 2 are the fixed choices and map directly to the enum. Rows from 3 on were
        // added by FillAxisChoices with the axis object attached, so the axis is read from the row
        // and not worked out from its index.
        if (i > 2) CurrentSeries->SetCustomHorizAxis(dynamic_cast<TChartAxis*>(CBHorizAxis->Items().GetObject(i)));
        else if (i >= 0) CurrentSeries->SetHorizAxis(static_cast<THorizAxis>(i));
    };
    CBVertAxis->OnChange = [this](TObject&) {
        if (!Editing()) return;
        const int i = CBVertAxis->GetItemIndex();
        if (i > 2) CurrentSeries->SetCustomVertAxis(dynamic_cast<TChartAxis*>(CBVertAxis->Items().GetObject(i)));
        else if (i >= 0) CurrentSeries->SetVertAxis(static_cast<TVertAxis>(i));
    };
    CBXDateTime->OnClick = [this](TObject&) {
        if (Editing()) CurrentSeries->XValues().SetDateTime(CBXDateTime->GetChecked());
    };
    CBYDateTime->OnClick = [this](TObject&) {
        if (Editing()) CurrentSeries->YValues().SetDateTime(CBYDateTime->GetChecked());
    };
    CBZDateTime->OnClick = [this](TObject&) {
        if (!Editing()) return;
        // The list is looked up again at click time because the series or its chart may have
        // changed since the box was shown. If the series has no such list, the box hides itself.
        TChartValueList* z = chart_ ? CurrentSeries->ValueListOfAxis(chart_->DepthAxis()) : nullptr;
        if (z) z->SetDateTime(CBZDateTime->GetChecked());
        else CBZDateTime->SetVisible(false);
    };
    // Shared by both sort combos. With mandatory true it works on the list the series cannot do
    // without, otherwise on the counterpart: X when Y is mandatory, Y when it is not. This is the
    // same pairing the labels and LoadGeneral use.
    auto sortChange = [this](TComboFlat* box, bool mandatory) {
        if (!Editing()) return;
        TChartValueList& list = mandatory   ? CurrentSeries->MandatoryList()
            : CurrentSeries->YIsMandatory() ? CurrentSeries->XValues()
                                            : CurrentSeries->YValues();
        const int i = box->GetItemIndex();
        if (i == 2) {
            // "None" changes the stored order without calling SortByOrder, so nothing is sorted
            // here.
            list.SetOrder(loNone);
        } else if (i >= 0) {
            // The order has to be set before SortByOrder, which works from it.
            list.SetOrder(i == 0 ? loAscending : loDescending);
            CurrentSeries->SortByOrder();
        }
    };
    // The handlers hold their own copy of sortChange, since the local lambda is gone once
    // BuildGeneral returns.
    CBSort->OnChange = [this, sortChange](TObject&) { sortChange(CBSort, true); };
    CBSort2->OnChange = [this, sortChange](TObject&) { sortChange(CBSort2, false); };
    CBShowInEditor->OnClick = [this](TObject&) {
        if (Editing()) CurrentSeries->SetShowInEditor(CBShowInEditor->GetChecked());
    };
}

void TFormPlotSeries::BuildMarks() {
    PageControlMarks = MakeControl<TPageControl>(this, TabMarks, "PageControlMarks", 0, 0, 390, 196);
    PageControlMarks->SetAlign(alClient);
    TabMarkStyle = EditorTabSheet(this, PageControlMarks, "TabMarkStyle", "Style");
    TabArrows = EditorTabSheet(this, PageControlMarks, "TabArrows", "Arrows");
    TabSymbol = EditorTabSheet(this, PageControlMarks, "TabSymbol", "Symbol");
    TabMargins = EditorTabSheet(this, PageControlMarks, "TabMargins", "Margins");
    TTabSheet* t = TabMarkStyle;
    CBMarksVisible = EditorCheckBox(this, t, "CBMarksVisible", "&Visible", 8, 6, 80);
    CBAllVisible = EditorCheckBox(this, t, "CBAllVisible", "All Series Visi&ble", 100, 6, 130);
    RGMarkStyle = MakeControl<TComboFlat>(this, t, "RGMarkStyle", 8, 30, 150, 21);
    RGMarkStyle->SetStyle(csDropDownList);
    RGMarkStyle->DropDownCount = 12;
    for (const char* s : kSeriesPageMarkStyles) RGMarkStyle->Items().Add(s);
    EditorLabel(this, t, "LEvery", "Draw &every:", 8, 62, 70);
    EMarksEvery = MakeControl<TEdit>(this, t, "EMarksEvery", 84, 58, 36, 21);
    UDEvery = EditorUpDownFor(this, t, EMarksEvery, "UDEvery", 1, 5000, 1);
    CBMarkClip = EditorCheckBox(this, t, "CBMarkClip", "Cl&ipped", 8, 88, 80);
    CBMultiLine = EditorCheckBox(this, t, "CBMultiLine", "&Multi line", 100, 88, 90);
    EditorLabel(this, t, "LAngle", "&Angle:", 8, 116, 50);
    SEMarksAngle = MakeControl<TEdit>(this, t, "SEMarksAngle", 84, 112, 36, 21);
    UDMarksAngle = EditorUpDownFor(this, t, SEMarksAngle, "UDMarksAngle", 0, 360, 0, 5);
    // Lets the arrows run past one end of the 0 to 360 range and continue at the other, as suits
    // an angle.
    UDMarksAngle->Wrap = true;
    CBTextAlign = EditorListCombo(this, t, "CBTextAlign", 200, 30, 90, {"Left", "Right", "Center"});
    // Starts at "Center"; LoadMarks replaces this with the alignment of the series.
    CBTextAlign->SetItemIndex(2);
    CBFontSeriesColor = EditorCheckBox(this, t, "CBFontSeriesColor", "&Font Series Color", 200, 60, 140);

    TTabSheet* a = TabArrows;
    BMarkLinCol = MakeControl<TButtonPen>(this, a, "BMarkLinCol", 8, 6, 90, 25);
    BMarkLinCol->SetCaption("&Border...");
    BCalloutPointer = MakeControl<TButton>(this, a, "BCalloutPointer", 8, 36, 90, 25);
    BCalloutPointer->SetCaption("&Pointer...");
    EditorLabel(this, a, "LLength", "&Length:", 120, 10, 60);
    SEArrowLength = MakeControl<TEdit>(this, a, "SEArrowLength", 184, 6, 44, 21);
    UDArrowsLength = EditorUpDownFor(this, a, SEArrowLength, "UDArrowsLength", -1000, 1000);
    EditorLabel(this, a, "LDistance", "&Distance:", 120, 38, 60);
    EArrowDist = MakeControl<TEdit>(this, a, "EArrowDist", 184, 34, 44, 21);
    UDArrowDist = EditorUpDownFor(this, a, EArrowDist, "UDArrowDist", -1000, 1000);
    EditorLabel(this, a, "LHead", "&Head:", 120, 66, 60);
    CBHead = EditorListCombo(this, a, "CBHead", 184, 62, 80, {"None", "Line", "Solid"});
    EditorLabel(this, a, "LHeadSize", "&Size:", 120, 94, 60);
    Edit1 = MakeControl<TEdit>(this, a, "Edit1", 184, 90, 44, 21);
    UDHeadSize = EditorUpDownFor(this, a, Edit1, "UDHeadSize", -1000, 1000);

    // Looks up the marks at the moment of the call, so the handlers follow CurrentSeries when
    // another series is chosen. It must not be called without a series; the handlers check that
    // first.
    auto marks = [this]() -> TSeriesMarks& { return CurrentSeries->Marks(); };
    RGMarkStyle->OnChange = [this, marks](TObject&) {
        if (!Editing()) return;
        const int i = RGMarkStyle->GetItemIndex();
        if (i >= 0) marks().SetStyle(static_cast<TSeriesMarksStyle>(i));
        // Multi-line text applies to some of the styles, so the box follows the style just chosen.
        CBMultiLine->SetEnabled(StyleAllowsMultiLine(i));
    };
    CBMarksVisible->OnClick = [this, marks](TObject&) {
        if (!Editing()) return;
        marks().SetVisible(CBMarksVisible->GetChecked());
        // RefreshAllVisible may clear "All Series Visible" because this one series was hidden.
        // Unguarded, that box's handler could take the change for a click and hide the marks of
        // the other series too.
        TValueScope tabLoading(TabLoading, true);
        RefreshAllVisible();
    };
    CBAllVisible->OnClick = [this](TObject&) {
        if (!Editing() || !chart_) return;
        const bool v = CBAllVisible->GetChecked();
        // Goes over the whole chart and includes the current series, so the "Visible" box has to
        // be brought in line afterwards.
        for (int i = 0; i < chart_->NumberOfSeries(); ++i) chart_->SeriesAt(i)->Marks().SetVisible(v);
        // The series has already been written in the loop, so its own box is just updated for
        // display.
        TValueScope tabLoading(TabLoading, true);
        CBMarksVisible->SetChecked(v);
    };
    EMarksEvery->OnChange = [this, marks](TObject&) {
        if (!ShowingNumbers()) return;
        if (auto v = UpDownEditValue(*EMarksEvery, *UDEvery)) marks().SetDrawEvery(*v);
    };
    SEMarksAngle->OnChange = [this, marks](TObject&) {
        if (!ShowingNumbers()) return;
        if (auto v = UpDownEditValue(*SEMarksAngle, *UDMarksAngle)) marks().SetAngle(*v);
    };
    CBMarkClip->OnClick = [this, marks](TObject&) {
        if (Editing()) marks().SetClip(CBMarkClip->GetChecked());
    };
    CBMultiLine->OnClick = [this, marks](TObject&) {
        if (Editing()) marks().SetMultiLine(CBMultiLine->GetChecked());
    };
    CBFontSeriesColor->OnClick = [this, marks](TObject&) {
        if (Editing()) marks().SetFontSeriesColor(CBFontSeriesColor->GetChecked());
    };
    CBTextAlign->OnChange = [this, marks](TObject&) {
        if (!Editing()) return;
        // Follows the order of the combo's rows, "Left", "Right", "Center". LoadMarks holds the
        // reverse mapping.
        static constexpr TAlignment kAlign[] = {taLeftJustify, taRightJustify, taCenter};
        const int i = CBTextAlign->GetItemIndex();
        if (i >= 0 && i < 3) marks().SetTextAlign(kAlign[i]);
    };
    SEArrowLength->OnChange = [this, marks](TObject&) {
        if (!ShowingNumbers()) return;
        if (auto v = UpDownEditValue(*SEArrowLength, *UDArrowsLength)) marks().SetArrowLength(*v);
    };
    EArrowDist->OnChange = [this, marks](TObject&) {
        if (!ShowingNumbers()) return;
        if (auto v = UpDownEditValue(*EArrowDist, *UDArrowDist)) marks().GetCallout()->SetDistance(*v);
    };
    CBHead->OnChange = [this, marks](TObject&) {
        if (!Editing()) return;
        if (const int i = CBHead->GetItemIndex(); i >= 0)
            marks().GetCallout()->SetArrowHead(static_cast<TArrowHeadStyle>(i));
    };
    Edit1->OnChange = [this, marks](TObject&) {
        if (!ShowingNumbers()) return;
        if (auto v = UpDownEditValue(*Edit1, *UDHeadSize)) marks().GetCallout()->SetArrowHeadSize(*v);
    };
    BCalloutPointer->OnClick = [this, marks](TObject&) {
        if (!CurrentSeries || !context_) return;
        TClassRegistry& reg = context_->Engine.Registry();
        // The pointer editor is found by name in the class registry; if it is not registered, the
        // button does nothing.
        if (!reg.GetClass("TSeriesPointerEditor")) return;
        // The page is passed as owner, but the unique_ptr destroys the form when the handler ends,
        // also when the cast below fails. The dialog is modal, so it is closed by then.
        std::unique_ptr<TObject> obj(reg.CreateInstance("TSeriesPointerEditor", this));
        auto* form = dynamic_cast<TEditorForm*>(obj.get());
        if (!form) return;
        // The callout to edit and the dialog's look are set before ShowModal, which does not
        // return until the dialog closes.
        form->EditedObject = marks().GetCallout();
        form->SetAlign(alNone);
        CenterDialogOnOwner(*form);
        form->SetBorderStyle(bsDialog);
        form->ShowModal();
    };
    PageControlMarks->OnChange = [this](TObject&) {
        // The shape editor does not exist until the first LoadMarks, and this event can come
        // earlier.
        if (MarksShapeEditor) MarksShapeEditor->PC1Change(*PageControlMarks);
    };
}

void TFormPlotSeries::BuildDataSource() {
    PanDataTop = MakeControl<TPanel>(this, TabDataSource, "PanDataTop", 0, 0, 390, 32);
    PanDataTop->SetAlign(alTop);
    PanDataTop->SetBevelOuter(bvNone);
    PanDataTop->SetCaption("");
    // These four rows must stay first and in this order: their indexes are used as dsManual,
    // dsRandom, dsSeries and dsFunction. Registered styles are appended from row 4 by
    // BuildSeriesPage.
    CBDataSourcestyle =
        EditorListCombo(this, PanDataTop, "CBDataSourcestyle", 6, 6, 120, {"Manual", "Random", "Series", "Function"});
    CBDataSourcestyle->DropDownCount = 12;
    NewDataButton = MakeControl<TButton>(this, PanDataTop, "NewDataButton", 140, 4, 70, 25);
    NewDataButton->SetCaption("&New...");
    EditDataButton = MakeControl<TButton>(this, PanDataTop, "EditDataButton", 214, 4, 70, 25);
    EditDataButton->SetCaption("&Edit...");
    DeleteDataButton = MakeControl<TButton>(this, PanDataTop, "DeleteDataButton", 288, 4, 70, 25);
    DeleteDataButton->SetCaption("&Delete");
    for (TButton* b : {NewDataButton, EditDataButton, DeleteDataButton}) b->SetVisible(false);
    // The shared area below the style combo. Grid, random panel, source panel and function editor
    // all live here, and ShowStyle makes visible what belongs to the chosen style.
    PanData = MakeControl<TPanel>(this, TabDataSource, "PanData", 0, 32, 390, 164);
    PanData->SetAlign(alClient);
    PanData->SetBevelOuter(bvNone);
    PanData->SetCaption("");
    ChartGrid1 = CreateSeriesDataGrid(*this, PanData);
    ChartGrid1->SetVisible(false);
    ChartGridNavigator1->SetVisible(false);

    PanRandom = MakeControl<TPanel>(this, PanData, "PanRandom", 0, 0, 390, 100);
    PanRandom->SetAlign(alClient);
    PanRandom->SetBevelOuter(bvNone);
    PanRandom->SetCaption("");
    EditorLabel(this, PanRandom, "LSamples", "&Number of sample values:", 8, 12, 150);
    ESamples = MakeControl<TEdit>(this, PanRandom, "ESamples", 160, 8, 60, 21);
    CBSamplesDefault = EditorCheckBox(this, PanRandom, "CBSamplesDefault", "&Default", 230, 10, 80);
    BApplyRandom = MakeControl<TButton>(this, PanRandom, "BApplyRandom", 8, 40, 75, 25);
    BApplyRandom->SetCaption("&Apply");
    BApplyRandom->SetEnabled(false);
    Button3 = MakeControl<TButton>(this, PanRandom, "Button3", 90, 40, 75, 25);
    Button3->SetCaption("&Clear");
    PanRandom->SetVisible(false);

    PanSource = MakeControl<TPanel>(this, PanData, "PanSource", 0, 0, 390, 100);
    PanSource->SetAlign(alClient);
    PanSource->SetBevelOuter(bvNone);
    PanSource->SetCaption("");
    EditorLabel(this, PanSource, "LSeriesSource", "&Series:", 8, 12, 50);
    CBSeriesSource = MakeControl<TComboFlat>(this, PanSource, "CBSeriesSource", 60, 8, 150, 21);
    CBSeriesSource->SetStyle(csDropDownList);
    BApplySource = MakeControl<TButton>(this, PanSource, "BApplySource", 220, 6, 75, 25);
    BApplySource->SetCaption("&Apply");
    BApplySource->SetEnabled(false);
    BClearSource = MakeControl<TButton>(this, PanSource, "BClearSource", 300, 6, 75, 25);
    BClearSource->SetCaption("&Clear");
    BClearSource->SetEnabled(false);
    PanSource->SetVisible(false);

    Timer1 = new TTimer(this);
    Timer1->SetInterval(1);
    Timer1->SetEnabled(false);
    // A one-shot: it switches itself off first, then brings the data source tab to the front and
    // lays the page out again. ShowStyle starts it after embedding the function editor, so this
    // work happens after the current event has finished.
    Timer1->OnTimer = [this](TObject&) {
        Timer1->SetEnabled(false);
        PageSeries->SetActivePage(TabDataSource);
        Realign();
    };

    CBDataSourcestyle->OnChange = [this](TObject&) { CBDataSourcestyleChange(); };
    ESamples->OnChange = [this](TObject&) {
        if (!ShowingNumbers()) return;
        int64_t n = 0;
        // Text that is no number, and negative numbers, count as 0, which stands for "use the
        // default count". Both "abc" and "-5" therefore store 0.
        if (!TryStrToInt(ESamples->GetText(), n) || n < 0) n = 0;
        CurrentSeries->DefaultSampleCount = static_cast<int>(n);
        const int def = CurrentSeries->SamplePointCount();
        {
            // The box is set to match the typed number. Unguarded, checking it here could run its
            // own handler, which rewrites the text while the user is still typing.
            TValueScope tabLoading(TabLoading, true);
            CBSamplesDefault->SetChecked(n == 0 || n == def);
        }
        BApplyRandom->SetEnabled(true);
    };
    CBSamplesDefault->OnClick = [this](TObject&) {
        // Unchecking the box does nothing by itself; a count other than the default comes from
        // typing one.
        if (!Editing() || !CBSamplesDefault->GetChecked()) return;
        ESamples->SetText(std::to_string(CurrentSeries->SamplePointCount()));
        CBSamplesDefault->SetEnabled(false);
    };
    BApplyRandom->OnClick = [this](TObject&) {
        if (!CurrentSeries || !context_) return;
        // The source is detached before the random points go in, so the series is no longer bound
        // to another source of data.
        CurrentSeries->SetDataSource(nullptr);
        int64_t n = 0;
        if (!TryStrToInt(ESamples->GetText(), n) || n < 0) n = 0;
        CurrentSeries->FillSampleValues(context_->Engine.Random(), static_cast<int>(n));
        BApplyRandom->SetEnabled(false);
    };
    Button3->OnClick = [this](TObject&) {
        if (!CurrentSeries) return;
        CurrentSeries->ClearPoints();
        // An emptied series is shown as "Manual". The style's change routine is called directly
        // after the index is set, as the rest of the switch (dropping the function, showing the
        // grid) happens there.
        CBDataSourcestyle->SetItemIndex(dsManual);
        CBDataSourcestyleChange();
    };
    // Choosing a source just arms "Apply"; the series is not touched until that button is pressed.
    CBSeriesSource->OnChange = [this](TObject&) { BApplySource->SetEnabled(true); };
    BApplySource->OnClick = [this](TObject&) {
        if (!CurrentSeries) return;
        const int i = CBSeriesSource->GetItemIndex();
        // No selection gives a null source, which detaches the series. "Clear" relies on this.
        TComponent* source = i >= 0 ? dynamic_cast<TComponent*>(CBSeriesSource->Items().GetObject(i)) : nullptr;
        CurrentSeries->SetDataSource(source);
        BApplySource->SetEnabled(false);
        BClearSource->SetEnabled(source != nullptr);
    };
    BClearSource->OnClick = [this](TObject&) {
        // "Clear" is "Apply" with no row selected: the other handler then sets a null source and
        // disables both buttons.
        CBSeriesSource->SetItemIndex(-1);
        BApplySource->Click();
    };
}

// ---- the dialog -------------------------------------------------------------------------
void TFormPlotSeries::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    // Connects the page to the dialog. The pointers are kept without ownership, so the dialog, its
    // context and the series list must stay alive while the page uses them. LBSeries must already
    // exist, since it is dereferenced below.
    OwnerDialog = &dialog;
    context_ = &dialog.Context();
    chart_ = chart;
    SeriesList = dialog.LBSeries;
    // The combo's items become the mirror of the series list, which then keeps them in step, for
    // example when a series is removed.
    SeriesList->OtherItems = &CBSeries->Items();
    FillSeriesChoices();
    AllowDataSource = dialog.EditorOptions.Contains(ceDataSource);
    AllowGeneral = !dialog.HiddenTabs.Contains(cetSeriesGeneral);
    AllowMarks = !dialog.HiddenTabs.Contains(cetSeriesMarks);
    AllowPersistent = false;
    SeriesEditorFlags = dialog.SeriesEditorFlags;
    CurrentSeries = SeriesList->SelectedSeries();
}

void TFormPlotSeries::FillSeriesChoices() {
    // The dialog's list takes precedence. Without one the choices come from the chart, each row
    // with its series attached, because later lookups go by object and not by title.
    if (SeriesList) {
        CBSeries->Items().Assign(SeriesList->Items());
    } else if (chart_) {
        CBSeries->Items().Clear();
        for (int i = 0; i < chart_->NumberOfSeries(); ++i)
            CBSeries->Items().AddObject(SeriesTitleOrName(*chart_->SeriesAt(i)), chart_->SeriesAt(i));
    }
}

void TFormPlotSeries::RefreshPage() {
    if (SeriesList) {
        // Compares just the counts. If a series was exchanged and the count stayed the same,
        // ShowSeries finds it missing from the combo and refills it then.
        if (CBSeries->Items().Count() != SeriesList->Count()) FillSeriesChoices();
        CurrentSeries = SeriesList->SelectedSeries();
    }
    ShowSeries();
}

bool TFormPlotSeries::CloseQuery() { return MayChange(); }

// An open data source editor may refuse, for instance to keep the page on unfinished edits.
// Without such an editor there is nothing to hold the change back. Closing and tab switches both
// go through here.
bool TFormPlotSeries::MayChange() { return SourceEditor ? SourceEditor->FormCloseQuery() : true; }

// ---- series change ----------------------------------------------------------------------
void TFormPlotSeries::ShowSeries() {
    // With no series selected the page is emptied and left; CBSeriesChange is not reached.
    if (!CurrentSeries) {
        PageSeries->SetVisible(false);
        ImageSeries->SetVisible(false);
        LabelSeriesClass->SetCaption("");
        return;
    }
    // The combo can lag behind the chart, so a missing series causes one refill and a second
    // search. If it is still missing, the index stays -1 and CBSeriesChange hides the page.
    int i = CBSeries->Items().IndexOfObject(CurrentSeries);
    if (i < 0) {
        FillSeriesChoices();
        i = CBSeries->Items().IndexOfObject(CurrentSeries);
    }
    CBSeries->SetItemIndex(i);
    CBSeriesChange();
}

void TFormPlotSeries::CBSeriesChange() {
    // Edits reach the chosen series afterwards, however the change ends.
    ChangingSeries = false;
    TValueScope changingSeries(ChangingSeries, true);
    TTabSheet* active = PageSeries->GetActivePage();
    // Taken before the page is rebuilt, so the next series opens on the tab with the same caption.
    // Captions are used because tabs that belong to a type's editor are deleted and created anew.
    const std::string remembered = active ? active->GetCaption() : std::string();
    const int i = CBSeries->GetItemIndex();
    TChartSeries* s = i >= 0 ? dynamic_cast<TChartSeries*>(CBSeries->Items().GetObject(i)) : nullptr;
    // With no row selected, CurrentSeries keeps its value; a row whose object is not a series sets
    // it to null.
    if (i >= 0) CurrentSeries = s;
    if (!s) {
        ImageSeries->SetVisible(false);
        LabelSeriesClass->SetCaption("");
        PageSeries->SetVisible(false);
        if (i >= 0) CurrentSeries = nullptr;
    } else {
        // Brings the series list in line when the choice was made in the combo: everything is
        // deselected first, so that exactly the chosen series is selected in the end. A list that
        // already agrees is left alone.
        if (SeriesList && SeriesList->SelectedSeries() != s) {
            for (int k = 0; k < SeriesList->Count(); ++k) SeriesList->SetSelected(k, false);
            SeriesList->SelectSeries(s);
        }
        // Rebuilding destroys and recreates the embedded editors, so it is skipped when the page
        // was last built for this same series.
        if (s != ShownSeries) {
            BuildSeriesPage(remembered);
            ShownSeries = s;
        }
    }
}

void TFormPlotSeries::BuildSeriesPage(const std::string& rememberedTab) {
    // CurrentSeries must be set; CBSeriesChange assigns it just before the call.
    TChartSeries& s = *CurrentSeries;
    ISeriesParentChart* parent = s.ParentChart();
    // Done first, because the style list, axis choices and marks loaded further down depend on
    // chart_. A series without a parent chart ends the subscription, and chart_ then keeps its
    // earlier value.
    ListenTo(parent ? parent->ChartPanel() : nullptr);
    if (auto* c = dynamic_cast<TCustomChart*>(ListenedChart)) chart_ = c;

    // Keep the four built-in styles; registered ones follow when they take
    // the series' chart.
    while (CBDataSourcestyle->Items().Count() > 4) CBDataSourcestyle->Items().Delete(4);
    // The styles are added in registry order, skipping those that do not apply to the chart.
    // DataStyleOfSeries counts in the same way, so its index fits these rows.
    if (context_ && chart_)
        for (const auto& style : context_->Engine.DataSourceStyles())
            if (style->AppliesTo(*chart_)) CBDataSourcestyle->Items().Add(style->Caption());

    if (context_ && context_->Bitmaps) context_->Bitmaps->LoadClassBitmap(s, ImageSeries->Picture().Bitmap());
    PaintBox1->SetVisible(SeriesPageUsesColor(s));
    std::string description = context_ ? context_->Engine.SeriesTypes().SeriesTypeDescription(s) : s.ClassName();
    // A single ampersand in a label marks a shortcut letter and is not drawn. "High & Low" becomes
    // "High && Low" and so shows as intended.
    if (size_t amp = description.find('&'); amp != std::string::npos) description.insert(amp, "&");
    LabelSeriesClass->SetCaption(description + ": " + SeriesTitleOrName(s));

    // Without a callback the series has no special flags.
    const TSeriesEditorFlags flags = SeriesEditorFlags ? SeriesEditorFlags(s) : TSeriesEditorFlags{};
    const bool isTemplate = flags.Contains(sefTemplate);
    ImageSeries->SetVisible(true);
    PageSeries->SetVisible(true);
    TabGeneral->SetTabVisible(AllowGeneral);
    TabMarks->SetTabVisible(AllowMarks);
    // Four conditions can hide this tab: the dialog's option, the template flag, the
    // DataSourceHidden callback, or a combination of them; it is shown when none applies.
    TabDataSource->SetTabVisible(AllowDataSource && !isTemplate && !(DataSourceHidden && DataSourceHidden(s)));

    std::string tab = rememberedTab;
    // With nothing remembered, or when the remembered data source tab is hidden for this series,
    // the search below looks for "Format".
    if (tab.empty() || (tab == TabDataSource->GetCaption() && !TabDataSource->GetTabVisible()))
        tab = TheTabSheet->GetCaption();
    GBHorizAxis->SetVisible(s.UsesAxes());
    GBVertAxis->SetVisible(s.UsesAxes());
    CBPersistent->SetVisible(AllowPersistent && !isTemplate);
    CBPersistent->SetChecked(s.HasOwnPoints);

    // The former type editor is removed before the new one is embedded, since both use the same
    // sheet and may add tabs of their own.
    ResetPage();
    EmbedTypeEditor();

    TTabSheet* target = nullptr;
    // Searched after the type's editor was embedded, because the remembered tab may be one that
    // this editor has just added.
    for (int k = 0; k < PageSeries->PageCount() && !target; ++k)
        if (PageSeries->Pages(k)->GetCaption() == tab) target = PageSeries->Pages(k);
    // Captions can also match a hidden tab, so visibility is tested separately from the search.
    if (!target || !target->GetTabVisible()) target = TheTabSheet;
    // A page without a tab would show under another page's label: the first
    // shown tab is taken instead (General only when no tab shows at all).
    if (!target->GetTabVisible()) target = PageSeries->TabCount() > 0 ? PageSeries->PageOfTab(0) : TabGeneral;
    PageSeries->SetActivePage(target);

    // Forgetting the shown style makes LoadDataSourceState call ShowStyle again. Otherwise, going
    // from one manual series to another would leave the grid on the first one.
    CBDataSourcestyle->SetItemIndex(-1);
    shownStyle_ = -1;
    // Loads the tab now in front and lowers TabLoading.
    PageSeriesChange();
    PaintBox1->Invalidate();
}

void TFormPlotSeries::EmbedTypeEditor() {
    // The series names its editor class and the registry creates it. An unknown name or missing
    // context leaves form null, which hides the "Format" tab.
    const std::string name = CurrentSeries->EditorClassName();
    TClassRegistry* reg = context_ ? &context_->Engine.Registry() : nullptr;
    TEditorForm* form = nullptr;
    if (reg && FindEditorForm(*reg, name)) {
        TObject* obj = reg->CreateInstance(name, this);
        form = dynamic_cast<TEditorForm*>(obj);
        // An instance that is no editor form cannot be embedded, so it is destroyed here and
        // treated as if there were no editor.
        if (!form) delete obj;
    }
    if (!form) {
        ResetPage();
        TheTabSheet->SetTabVisible(false);
        return;
    }
    TheTabSheet->SetTabVisible(true);
    form->SetAlign(alClient);
    ApplyControlHook(context_, *form);
    EmbedEditorFormFor(*form, *TheTabSheet, CurrentSeries);
}

// Removes what belongs to the series shown so far: the contents of "Format", the tabs added by its
// editor and, if it agrees to close, the data source editor.
void TFormPlotSeries::ResetPage() {
    while (TheTabSheet->ControlCount() > 0) delete TheTabSheet->Controls(TheTabSheet->ControlCount() - 1);
    // Every tab besides the page's own four came from a per-type editor.
    for (int i = PageSeries->PageCount() - 1; i >= 0; --i) {
        // The loop runs backwards because deleting a sheet shifts the indexes of those after it.
        TTabSheet* sheet = PageSeries->Pages(i);
        if (sheet == TheTabSheet || sheet == TabGeneral || sheet == TabMarks || sheet == TabDataSource) continue;
        // The first page and sheets already being destroyed are left alone; deleting a sheet twice
        // would be an error.
        if (sheet->GetPageIndex() == 0 || sheet->IsDestroying()) continue;
        delete sheet;
    }
    // An editor that refuses to close stays, along with the record of the shown style.
    if (SourceEditor && SourceEditor->FormCloseQuery()) {
        delete SourceEditor;
        SourceEditor = nullptr;
        shownStyle_ = -1;
    }
}

// ---- tabs -------------------------------------------------------------------------------
bool TFormPlotSeries::PageSeriesChanging(bool fromDialog) {
    const bool answer = MayChange();
    // Raised just for switches made in the page control itself, as those are followed by
    // PageSeriesChange, which lowers it. A veto gives false, so the flag does not stay set without
    // a tab change to clear it.
    if (!fromDialog) TabLoading = answer;
    return answer;
}

void TFormPlotSeries::PageSeriesChange() {
    // Loads the tab now in front and no other, so a tab shows the state of the series at the time
    // it is opened. "Format" and tabs of the type's editor need no loading here.
    TTabSheet* active = PageSeries->GetActivePage();
    if (active == TabGeneral) LoadGeneral();
    else if (active == TabMarks) LoadMarks();
    else if (active == TabDataSource) LoadDataSourceState();
    TabLoading = false;
}

void TFormPlotSeries::ActivateTab(TTabSheet* sheet) {
    // Takes the place of the page control's own events: the flag is raised, the page switched and
    // the load routine called directly.
    TabLoading = true;
    PageSeries->SetActivePage(sheet);
    PageSeriesChange();
}

void TFormPlotSeries::SelectSubTab(TChartEditorTab tab) {
    // Tabs other than General and Marks are ignored.
    if (tab == cetSeriesGeneral) ActivateTab(TabGeneral);
    else if (tab == cetSeriesMarks) ActivateTab(TabMarks);
}

void TFormPlotSeries::FillAxisChoices() {
    for (TComboFlat* box : {CBHorizAxis, CBVertAxis}) {
        // Rows from 3 on come from an earlier call and may point to axes of another chart, so they
        // are removed even when there is no chart now.
        TStrings& items = box->Items();
        while (items.Count() > 3) items.Delete(3);
        if (!chart_) continue;
        const bool horizontal = box == CBHorizAxis;
        TChartCustomAxes& axes = chart_->CustomAxes();
        for (int i = 0; i < axes.Count(); ++i) {
            TChartAxis& axis = axes.GetAxis(i);
            // The label uses the axis' index among all custom axes, not its row. If axis 0 is
            // vertical and axis 1 horizontal, the horizontal combo gets "Custom  1" in row 3. The
            // attached object is what identifies the axis later.
            if (axis.GetHorizontal() == horizontal) items.AddObject("Custom  " + std::to_string(i), &axis);
        }
    }
}

void TFormPlotSeries::LoadGeneral() {
    // Without a series the cursor list is still filled, with the default cursor selected.
    if (!CurrentSeries) {
        FillCursorList(*CBCursor, crDefault);
        return;
    }
    TChartSeries& s = *CurrentSeries;
    // Held to the end of the method, since the assignments below change controls whose handlers
    // write to the series.
    TValueScope tabLoading(TabLoading, true);
    CBShowInLegend->SetChecked(s.GetShowInLegend());
    CBDepth->SetChecked(s.GetDepth() == -1);
    // An automatic depth (-1) lies outside the up-down's range of 0 to 1200, so 0 is shown in its
    // place.
    UDDepth->SetPosition(s.GetDepth() == -1 ? 0 : s.GetDepth());
    CBFormat->Items().Clear();
    AddValueFormatChoices(CBFormat->Items());
    const std::string format = LocalizeNumberSeparators(s.GetValueFormat());
    // A format that is not among the presets is added, so the list can offer it again after
    // another one is chosen.
    if (CBFormat->Items().IndexOf(format) < 0) CBFormat->Items().Add(format);
    CBFormat->SetText(format);
    EPercentFormat->SetText(LocalizeNumberSeparators(s.GetPercentFormat()));
    FillAxisChoices();
    // A custom axis is found by its object, which is why FillAxisChoices has to run before. A
    // standard one uses its enum value as the row.
    if (s.GetHorizAxis() == aCustomHorizAxis)
        CBHorizAxis->SetItemIndex(CBHorizAxis->Items().IndexOfObject(s.GetCustomHorizAxis()));
    else CBHorizAxis->SetItemIndex(static_cast<int>(s.GetHorizAxis()));
    if (s.GetVertAxis() == aCustomVertAxis)
        CBVertAxis->SetItemIndex(CBVertAxis->Items().IndexOfObject(s.GetCustomVertAxis()));
    else CBVertAxis->SetItemIndex(static_cast<int>(s.GetVertAxis()));
    CBXDateTime->SetChecked(s.XValues().GetDateTime());
    CBYDateTime->SetChecked(s.YValues().GetDateTime());
    TChartValueList* z = nullptr;
    if (chart_) {
        z = s.ValueListOfAxis(chart_->DepthAxis());
        if (!z) z = s.ValueListOfAxis(chart_->DepthTopAxis());
    }
    // The box appears just for series that have a value list on one of the chart's two depth axes.
    CBZDateTime->SetVisible(z != nullptr);
    if (z) CBZDateTime->SetChecked(z->GetDateTime());
    const TChartValueList& other = s.YIsMandatory() ? s.XValues() : s.YValues();
    CBSort->SetItemIndex(SeriesPageOrderIndex(s.MandatoryList().GetOrder()));
    CBSort2->SetItemIndex(SeriesPageOrderIndex(other.GetOrder()));
    // Sorting and depth are offered for series with fewer than three value lists, such as plain X
    // and Y ones; a series with three or more hides these controls.
    const bool few = s.AllValueLists().Count() < 3;
    for (TControl* c :
         std::initializer_list<TControl*>{CBSort, LSort, CBSort2, LSort2, LDepth, EDepth, UDDepth, CBDepth})
        c->SetVisible(few);
    FillCursorList(*CBCursor, s.GetCursor());
}

// Takes the row of the style combo, which equals the enum value. With no row selected (-1) nothing
// matches and the answer is false.
bool TFormPlotSeries::StyleAllowsMultiLine(int markStyle) {
    return markStyle == smsLabelPercent || markStyle == smsLabelValue || markStyle == smsPercentTotal ||
        markStyle == smsLabelPercentTotal || markStyle == smsXY;
}

// Checks the box when the marks of every series in the chart are visible. No chart gives
// unchecked, a chart without series gives checked. Callers hold TabLoading, as the box's handler
// would otherwise write to the whole chart.
void TFormPlotSeries::RefreshAllVisible() {
    bool all = chart_ != nullptr;
    if (chart_)
        for (int i = 0; i < chart_->NumberOfSeries(); ++i) all = all && chart_->SeriesAt(i)->Marks().GetVisible();
    CBAllVisible->SetChecked(all);
}

void TFormPlotSeries::LoadMarks() {
    if (!CurrentSeries) return;
    TSeriesMarks& m = CurrentSeries->Marks();
    // The embedded editors are created on the first visit to the tab and kept from then on. For
    // later series they are given the new marks by the refresh calls at the end of the method.
    if (!marksBuilt_) {
        marksBuilt_ = true;
        MarksShapeEditor = InsertShapeEditorPages(*PageControlMarks, &m, context_);
        MarksSymbolEditor = new TFormPlotShape(this, &m.SymbolShape(), context_);
        MarksSymbolEditor->SetAlign(alClient);
        EmbedEditorFormFor(*MarksSymbolEditor, *TabSymbol, &m.SymbolShape());
        TButtonColor* color = MarksSymbolEditor->BBackColor;
        // The symbol page has no use for the colour button, so it is hidden and a "Visible" box
        // takes its exact position and width. The text tab is hidden too.
        color->SetVisible(false);
        MarksSymbolEditor->TabText->SetTabVisible(false);
        CBSymbolVisible = EditorCheckBox(this, color->GetParent(), "CBSymbolVisible", "&Visible", color->GetLeft(),
                                         color->GetTop(), color->GetWidth());
        CBSymbolVisible->OnClick = [this](TObject&) {
            // Goes through CurrentSeries rather than the marks at hand when the box was made,
            // because the box is reused for later series.
            if (Editing()) CurrentSeries->Marks().SymbolShape().SetVisible(CBSymbolVisible->GetChecked());
        };
        MarksMarginsEditor = new TMarginsEditor(this);
        MarksMarginsEditor->SetAlign(alClient);
        EmbedEditorFormFor(*MarksMarginsEditor, *TabMargins, &m.Margins());
    }
    // Starts after the editors were built and covers the rest: setting an up-down also changes its
    // edit text, whose handler would write the value back to the series.
    TValueScope tabLoading(TabLoading, true);
    RGMarkStyle->SetItemIndex(static_cast<int>(m.GetStyle()));
    UDArrowsLength->SetPosition(m.GetArrowLength());
    UDArrowDist->SetPosition(m.GetCallout()->GetDistance());
    UDMarksAngle->SetPosition(m.GetAngle());
    CBMarkClip->SetChecked(m.GetClip());
    UDEvery->SetPosition(m.GetDrawEvery());
    CBMultiLine->SetChecked(m.GetMultiLine());
    CBMarksVisible->SetChecked(m.GetVisible());
    // The button edits the pen it is linked to, so it must be linked again for each series.
    BMarkLinCol->LinkPen(m.GetArrow());
    CBHead->SetItemIndex(static_cast<int>(m.GetCallout()->GetArrowHead()));
    UDHeadSize->SetPosition(m.GetCallout()->GetArrowHeadSize());
    CBTextAlign->SetItemIndex(m.GetTextAlign() == taLeftJustify ? 0 : m.GetTextAlign() == taRightJustify ? 1 : 2);
    CBFontSeriesColor->SetChecked(m.GetFontSeriesColor());
    RefreshAllVisible();
    CBMultiLine->SetEnabled(StyleAllowsMultiLine(RGMarkStyle->GetItemIndex()));
    // Hands the margins, shape and symbol of the current series to the editors, which may still
    // refer to those of the series shown before.
    if (MarksMarginsEditor) MarksMarginsEditor->RefreshMargins(&m.Margins());
    if (MarksShapeEditor) MarksShapeEditor->RefreshShape(&m);
    if (MarksSymbolEditor) MarksSymbolEditor->RefreshShape(&m.SymbolShape());
    if (CBSymbolVisible) CBSymbolVisible->SetChecked(m.SymbolShape().GetVisible());
}

// ---- data source ------------------------------------------------------------------------
int TFormPlotSeries::DataStyleOfSeries() const {
    // Works out the row of the style combo from the state of the series; CurrentSeries must be
    // set. The function is tested first, so a series that has one reports "Function" whatever its
    // data source is.
    const TChartSeries& s = *CurrentSeries;
    if (s.FunctionComponent()) return dsFunction;
    TComponent* source = s.GetDataSource();
    // Without a source the points decide: a series with points and ManualData off counts as
    // random, while an empty one or one marked manual counts as manual.
    if (!source) return s.PointCount() > 0 && !s.ManualData ? dsRandom : dsManual;
    if (dynamic_cast<TChartSeries*>(source)) return dsSeries;
    if (context_ && chart_) {
        // Counts just the styles that apply to the chart, as the combo does. If the first
        // registered style does not apply and the second does, the second is row 4.
        int index = 4;
        for (const auto& style : context_->Engine.DataSourceStyles()) {
            if (!style->AppliesTo(*chart_)) continue;
            if (style->IsSourceOf(s)) return index;
            ++index;
        }
    }
    return dsManual;
}

void TFormPlotSeries::LoadDataSourceState() {
    if (!CurrentSeries) return;
    const int style = DataStyleOfSeries();
    CBDataSourcestyle->SetItemIndex(style);
    // Coming back to this tab with the style unchanged keeps the panel or editor as it stands;
    // rebuilding it would discard what was entered there.
    if (style != shownStyle_) ShowStyle(style);
}

int TFormPlotSeries::DefaultSampleCountOf(const TChartSeries& series) const {
    // A DefaultSampleCount of 0 means none was set, so the number the series itself proposes is
    // used.
    return series.DefaultSampleCount != 0 ? series.DefaultSampleCount : series.SamplePointCount();
}

void TFormPlotSeries::ShowStyle(int style) {
    if (SourceEditor) {
        // Asked before anything is hidden. On a refusal the combo goes back to the style still on
        // display, and the editor stays open.
        if (!SourceEditor->FormCloseQuery()) {
            CBDataSourcestyle->SetItemIndex(shownStyle_);
            return;
        }
        delete SourceEditor;
        SourceEditor = nullptr;
    }
    // Everything is hidden first, so the cases below just show what their style needs.
    for (TControl* c : std::initializer_list<TControl*>{NewDataButton, EditDataButton, DeleteDataButton, ChartGrid1,
                                                        ChartGridNavigator1, PanRandom, PanSource})
        c->SetVisible(false);
    shownStyle_ = style;
    if (!CurrentSeries) return;
    TChartSeries& s = *CurrentSeries;
    switch (style) {
        case dsManual:
            // The grid tells the series of every edited cell.
            ChartGrid1->SetChart(chart_);
            ChartGrid1->SetSeries(&s);
            ChartGrid1->SetVisible(true);
            ChartGridNavigator1->SetVisible(true);
            if (context_) ChartGridNavigator1->LoadGlyphs(context_->Bitmaps);
            break;
        case dsRandom: {
            PanRandom->SetVisible(true);
            {
                // Filling the edit must not count as typing: its handler would store the number as
                // DefaultSampleCount. With 0 stored and 25 proposed, merely opening the panel
                // would turn the default into a fixed 25 and enable "Apply".
                TValueScope tabLoading(TabLoading, true);
                ESamples->SetText(std::to_string(DefaultSampleCountOf(s)));
                const bool isDefault = s.DefaultSampleCount == 0 || s.DefaultSampleCount == s.SamplePointCount();
                CBSamplesDefault->SetChecked(isDefault);
                CBSamplesDefault->SetEnabled(!isDefault);
            }
            break;
        }
        case dsSeries: {
            PanSource->SetVisible(true);
            CBSeriesSource->Items().Clear();
            for (TChartSeries* c : FindSourceCandidates(s)) CBSeriesSource->Items().AddObject(SeriesTitleOrName(*c), c);
            // A source that is not among the candidates, or none at all, leaves the combo without
            // a selection and "Clear" disabled.
            CBSeriesSource->SetItemIndex(CBSeriesSource->Items().IndexOfObject(s.GetDataSource()));
            BClearSource->SetEnabled(CBSeriesSource->GetItemIndex() >= 0);
            BApplySource->SetEnabled(false);
            break;
        }
        case dsFunction: {
            auto* editor = new TPlotFuncEditor(this);
            editor->Context = context_;
            // Recorded as SourceEditor, so that MayChange can ask it, and ResetPage or ShowStyle
            // can delete it.
            SourceEditor = editor;
            EmbedEditorFormFor(*editor, *PanData, &s);
            Timer1->SetEnabled(true);
            break;
        }
        default: break;  // registered styles: none in this system
    }
}

void TFormPlotSeries::CBDataSourcestyleChange() {
    // Runs when another style is chosen and from the "Clear" button of the random panel. "Manual"
    // and "Random" change the series at once; for "Series" and "Function" just the panel is
    // switched here.
    if (!Editing()) return;
    if (SourceEditor) SourceEditor->BApply->SetEnabled(false);
    const int style = CBDataSourcestyle->GetItemIndex();
    TChartSeries& s = *CurrentSeries;
    if (style == dsManual || style == dsRandom) {
        // Concerns a source that belongs to the series itself. A source owned by something else,
        // such as another series of the chart, is neither detached nor deleted here.
        if (auto* own = dynamic_cast<TComponent*>(s.GetDataSource()); own && own->Owner() == &s) {
            // Detached before it is deleted, so the series does not hold a pointer to a destroyed
            // component. The points that came from it are cleared last.
            s.SetDataSource(nullptr);
            delete own;
            s.ClearPoints();
        }
        // Marks existing points as the user's own; without it DataStyleOfSeries would report a
        // series with points as random.
        if (style == dsManual) s.ManualData = true;
        // A function left attached would make DataStyleOfSeries report "Function" the next time
        // the tab is loaded.
        s.AttachFunction(nullptr);
    }
    ShowStyle(style);
}

// ---- chart events -----------------------------------------------------------------------
void TFormPlotSeries::PlotEvent(const TPlotEvent& event) {
    // The chart can still send events while the page is being torn down, when its controls may
    // already be gone.
    if (IsDestroying()) return;
    if (const auto* e = dynamic_cast<const TPlotSeriesEvent*>(&event)) {
        if (e->Code == TChartSeriesEvent::ColorChanged) {
            PaintBox1->Invalidate();
        } else if (e->Code == TChartSeriesEvent::Removed && e->Series == CurrentSeries && CurrentSeries) {
            // The embedded editors work on the removed series, so they go before the pointers to
            // it are cleared.
            ResetPage();
            CurrentSeries = nullptr;
            // A new series could be created at the address of the removed one; without this reset,
            // CBSeriesChange would take the page as already built for it.
            ShownSeries = nullptr;
            // The series list drops the row of its mirror itself.
            const int row = CBSeries->Items().IndexOfObject(e->Series);
            if (row >= 0 && !SeriesList) CBSeries->Items().Delete(row);
            // With no row selected, CBSeriesChange takes its empty branch and hides the page.
            CBSeries->SetItemIndex(-1);
            CBSeriesChange();
        }
    }
    // Passed on for events of any kind, after the page has dealt with its own part, so a receiver
    // sees the page already updated.
    if (OnSeriesEvent) OnSeriesEvent(event);
}

void TFormPlotSeries::PaintSwatch() {
    TCanvas& canvas = PaintBox1->Canvas();
    TRect r = PaintBox1->ClientRect();
    // Trims 4 pixels above and below: in the 26 pixel high box the swatch is 18 pixels high.
    r.Top += 4;
    r.Bottom -= 4;
    canvas.Brush().SetStyle(bsSolid);
    // Paints the box's own background first, so nothing of an earlier symbol remains, also when
    // there is no series to draw.
    canvas.Brush().SetColor(PaintBox1->GetColor());
    canvas.FillRect(r);
    if (CurrentSeries) DrawSeriesSymbolOn(*CurrentSeries, canvas, r, chart_);
}

// Registers the page and the function editors, so they can be found through the class registry. It
// has to run before something asks the registry for them.
void RegisterSeriesPages(TClassRegistry& registry) {
    registry.Register<TFormPlotSeries>();
    RegisterFunctionEditors(registry);
}

}  // namespace qmx

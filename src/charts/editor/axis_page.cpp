/*
 * Builds the chart editor's axis page and keeps its controls in step with one chosen axis, held in
 * axis_. Choosing, adding or deleting an axis ends in PageAxisChange, which links the pen buttons
 * to the axis and loads the active tab through its Refresh method. Edits go the other way:
 * handlers bound once in BindHandlers write to the axis at once, many of them through Write. Since
 * filling a control can run the same handler as a user's edit, loading_ blocks writes during a
 * load. A chart must be set through SetupPage or SetChart before the page is shown, or FormShow
 * does nothing. The title's shape editor and the label font editor are inserted when their tabs
 * are first opened.
 */
#include "charts/editor/axis_page_p.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "charts/canvas/utilities.h"
#include "charts/editor/axis_dialogs_p.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/format_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFormPlotAxis, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

namespace {
// The order matches cases 0 to 5 of AxisAtListIndex. The depth axes stand last so that
// FillAxisList can leave them out by stopping after four names.
constexpr const char* kStandardAxisNames[] = {"Left Axis",   "Right Axis",  "Top Axis",
                                              "Bottom Axis", "Depth Right", "Depth Top"};

TPageControl* Pages(TComponent* owner, TWinControl* parent, const char* name) {
    auto* p = MakeControl<TPageControl>(owner, parent, name, 0, 0, parent->ClientWidth(), parent->ClientHeight());
    p->SetAlign(alClient);
    return p;
}

TLabel* Text(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t, int w = 70) {
    auto* label = MakeControl<TLabel>(owner, parent, name, l, t, w, 13);
    label->SetCaption(caption);
    return label;
}

// An edit with its up-down, a caption before them.
void Spin(TComponent* owner, TWinControl* parent, const char* labelName, const char* caption, const char* editName,
          const char* upDownName, int l, int t, int min, int max, TEdit*& edit, TUpDown*& upDown, int step = 1,
          int labelWidth = 70) {
    if (caption) Text(owner, parent, labelName, caption, l, t + 4, labelWidth);
    // The label's width shifts the edit even when there is no caption, which keeps columns of
    // boxes aligned. With l = 8 and labelWidth = 50 the edit starts at 62 and the up-down at 118,
    // directly where the 56 wide edit ends.
    edit = MakeControl<TEdit>(owner, parent, editName, l + labelWidth + 4, t, 56, 21);
    upDown = MakeControl<TUpDown>(owner, parent, upDownName, l + labelWidth + 60, t, 15, 21);
    upDown->SetMin(min);
    upDown->SetMax(max);
    upDown->Increment = step;
    // A separator would turn 1000 into "1,000", which TryStrToInt in EditValue could not read
    // back.
    upDown->SetThousands(false);
    // Once associated, the up-down writes its position into the edit as text. The Refresh methods
    // rely on this: they set positions only and never the text of these edits.
    upDown->SetAssociate(edit);
    // The arrows step from what the box shows, also after typing.
    upDown->OnChanging = [edit, upDown](TObject&, bool&) {
        // Text that is not a whole number leaves the position alone, so the arrows then step from
        // the last good value. The clamp keeps a very large number from wrapping when it is
        // narrowed to int.
        int64_t v = 0;
        if (TryStrToInt(Trim(edit->GetText()), v))
            upDown->SetPosition(static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    };
}

TButtonPen* PenButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t) {
    auto* b = MakeControl<TButtonPen>(owner, parent, name, l, t, 90, 25);
    b->SetCaption(caption);
    return b;
}

}  // namespace

// The index is a row of the axis list with the depth axes shown. From 6 on it is handed unchanged
// to AxesList, so custom axes must have the same number there as in the list box. A negative index
// would also reach the default case, which is why LBAxesClick tests for it first.
TChartAxis* AxisAtListIndex(const TCustomChart& chart, int index) {
    switch (index) {
        case 0: return &chart.LeftAxis();
        case 1: return &chart.RightAxis();
        case 2: return &chart.TopAxis();
        case 3: return &chart.BottomAxis();
        case 4: return &chart.DepthAxis();
        case 5: return &chart.DepthTopAxis();
        default: return &chart.AxesList().GetAxis(index);
    }
}

// A null chart gives the standard names alone. Without the depth axes the custom ones start at row
// 4, and rows no longer fit AxisAtListIndex; this page passes true at both of its calls for that
// reason.
void FillAxisList(const TCustomChart* chart, TStrings& items, bool withDepthAxes) {
    items.BeginUpdate();
    items.Clear();
    for (int i = 0; i < 6; ++i)
        if (withDepthAxes || i < 4) items.Add(kStandardAxisNames[i]);
    if (chart)
        for (int i = 0; i < chart->CustomAxisCount(); ++i) items.Add("Custom " + std::to_string(i));
    items.EndUpdate();
}

// The axis may be null here; SetChart then picks the chart's left axis.
TFormPlotAxis::TFormPlotAxis(TComponent* owner, TChartAxis* axis) : TChartEditorPage(owner), axis_(axis) {
    SetName("FormPlotAxis");
    SetClientWidth(393);
    SetClientHeight(229);
    SetAlign(alClient);
    // Controls must exist before BindHandlers, which dereferences their pointers. Binding last
    // also means that values set while building, such as the position of UDEvery, reach no
    // handler.
    BuildControls();
    BindHandlers();
    OnShow = [this](TObject&) { FormShow(); };
}

TFormPlotAxis::~TFormPlotAxis() {
    // The editor's tree view may have moved the tabs into a panel of its own.
    if (PageAxis && PageAxis->GetParent() != this) PageAxis->SetParent(this);
}

void TFormPlotAxis::BuildControls() {
    Panel1 = MakeControl<TPanel>(this, this, "Panel1", 0, 0, 112, 229);
    Panel1->SetAlign(alLeft);
    Panel1->SetBevelOuter(bvNone);
    CBShow = EditorCheckBox(this, Panel1, "CBShow", "Visible", 6, 4, 100);
    CBAxisBeh = EditorCheckBox(this, Panel1, "CBAxisBeh", "&Behind", 6, 22, 100);
    LBAxes = MakeControl<TListBox>(this, Panel1, "LBAxes", 4, 42, 104, 150);
    BAdd = MakeControl<TButton>(this, Panel1, "BAdd", 4, 198, 30, 23);
    BAdd->SetCaption("+");
    BDelete = MakeControl<TButton>(this, Panel1, "BDelete", 38, 198, 30, 23);
    BDelete->SetCaption("-");

    // The width of 281 is the form's 393 less the 112 of Panel1; alClient keeps the pages in the
    // remaining space when the form is resized.
    PageAxis = MakeControl<TPageControl>(this, this, "PageAxis", 112, 0, 281, 229);
    PageAxis->SetAlign(alClient);
    TabScales = EditorTabSheet(this, PageAxis, "TabScales", "Scales");
    TabTitle = EditorTabSheet(this, PageAxis, "TabTitle", "Title");
    TabLabels = EditorTabSheet(this, PageAxis, "TabLabels", "Labels");
    TabTicks = EditorTabSheet(this, PageAxis, "TabTicks", "Ticks");
    TabGrid = EditorTabSheet(this, PageAxis, "TabGrid", "Grid");
    TabPosition = EditorTabSheet(this, PageAxis, "TabPosition", "Position");

    // ---- Scales ----
    PageScales = Pages(this, TabScales, "PageScales");
    TabScaleOptions = EditorTabSheet(this, PageScales, "TabScaleOptions", "Options");
    TabMinimum = EditorTabSheet(this, PageScales, "TabMinimum", "Minimum");
    TabMaximum = EditorTabSheet(this, PageScales, "TabMaximum", "Maximum");
    TabIncrement = EditorTabSheet(this, PageScales, "TabIncrement", "Increment");
    CBAutomatic = EditorCheckBox(this, TabScaleOptions, "CBAutomatic", "&Automatic", 8, 8, 120);
    CBVisible = EditorCheckBox(this, TabScaleOptions, "CBVisible", "&Visible", 8, 30, 120);
    CBInverted = EditorCheckBox(this, TabScaleOptions, "CBInverted", "&Inverted", 8, 52, 120);
    CBLogarithmic = EditorCheckBox(this, TabScaleOptions, "CBLogarithmic", "&Logarithmic", 8, 74, 120);
    Text(this, TabScaleOptions, "LLogBase", "L&og Base:", 8, 102, 60);
    ELogBase = MakeControl<TEdit>(this, TabScaleOptions, "ELogBase", 72, 98, 70, 21);
    LogE = EditorCheckBox(this, TabScaleOptions, "LogE", "&e", 150, 100, 40);

    LAxisMin = Text(this, TabMinimum, "LAxisMin", "(min)", 8, 10, 160);
    CBAutoMin = EditorCheckBox(this, TabMinimum, "CBAutoMin", "A&uto", 8, 32, 60);
    BAxisMin = MakeControl<TButton>(this, TabMinimum, "BAxisMin", 80, 28, 75, 25);
    BAxisMin->SetCaption("&Change...");
    Spin(this, TabMinimum, "LMinOff", "&Offset:", "EMinOff", "UDMinOff", 8, 62, -10000, 10000, EMinOff, UDMinOff, 1,
         50);
    CBMinRound = EditorCheckBox(this, TabMinimum, "CBMinRound", "Round", 8, 92, 80);

    LAxisMax = Text(this, TabMaximum, "LAxisMax", "(max)", 8, 10, 160);
    CBAutoMax = EditorCheckBox(this, TabMaximum, "CBAutoMax", "A&uto", 8, 32, 60);
    BAxisMax = MakeControl<TButton>(this, TabMaximum, "BAxisMax", 80, 28, 75, 25);
    BAxisMax->SetCaption("&Change...");
    Spin(this, TabMaximum, "LMaxOff", "&Offset:", "EMaxOff", "UDMaxOff", 8, 62, -10000, 10000, EMaxOff, UDMaxOff, 1,
         50);
    CBMaxRound = EditorCheckBox(this, TabMaximum, "CBMaxRound", "Round", 8, 92, 80);

    Text(this, TabIncrement, "LDesired", "Desired Increment:", 8, 10, 160);
    LAxisIncre = Text(this, TabIncrement, "LAxisIncre", "(increment)", 8, 30, 160);
    BIncre = MakeControl<TButton>(this, TabIncrement, "BIncre", 8, 52, 75, 25);
    BIncre->SetCaption("&Change...");
    CBShowAll = EditorCheckBox(this, TabIncrement, "CBShowAll", "Show &all labels", 8, 88, 150);

    // ---- Title ----
    PageTitle = Pages(this, TabTitle, "PageTitle");
    TabTitleStyle = EditorTabSheet(this, PageTitle, "TabTitleStyle", "Style");
    TabTitleFormat = EditorTabSheet(this, PageTitle, "TabTitleFormat", "Format");
    // Stays without tabs until TitlePageChange inserts the shape editor; that method takes a page
    // count above 0 as the sign that this has been done.
    PageTitleFormat = Pages(this, TabTitleFormat, "PageTitleFormat");
    Text(this, TabTitleStyle, "LTitle", "T&itle:", 8, 12, 40);
    ETitle = MakeControl<TEdit>(this, TabTitleStyle, "ETitle", 52, 8, 180, 21);
    // The step of 90 makes the arrows move in quarter turns, while angles in between can be typed.
    Spin(this, TabTitleStyle, "LTitleAngle", "&Angle:", "SETitleAngle", "UDTitleAngle", 8, 38, 0, 360, SETitleAngle,
         UDTitleAngle, 90, 40);
    Spin(this, TabTitleStyle, "LTitleSize", "Si&ze:", "SETitleSize", "UDTitleSize", 8, 66, 0, 1000, SETitleSize,
         UDTitleSize, 1, 40);
    CBTitleVisible = EditorCheckBox(this, TabTitleStyle, "CBTitleVisible", "&Visible", 8, 96, 120);

    // ---- Labels ----
    PageLabels = Pages(this, TabLabels, "PageLabels");
    TabLabelsStyle = EditorTabSheet(this, PageLabels, "TabLabelsStyle", "Style");
    TabLabelsFormat = EditorTabSheet(this, PageLabels, "TabLabelsFormat", "Format");
    // Left empty here; LabelsPageChange puts the font editor on it at the first visit.
    TabLabelsFont = EditorTabSheet(this, PageLabels, "TabLabelsFont", "Text");
    CBLabels = EditorCheckBox(this, TabLabelsStyle, "CBLabels", "V&isible", 8, 6, 110);
    CBMultiline = EditorCheckBox(this, TabLabelsStyle, "CBMultiline", "Multi-lin&e", 8, 26, 110);
    CBOnAxis = EditorCheckBox(this, TabLabelsStyle, "CBOnAxis", "Label on A&xis", 8, 46, 110);
    CBRoundFirst = EditorCheckBox(this, TabLabelsStyle, "CBRoundFirst", "Ro&und First", 8, 66, 110);
    CBAlternate = EditorCheckBox(this, TabLabelsStyle, "CBAlternate", "&Alternate", 8, 86, 110);
    CBLabelsBehind = EditorCheckBox(this, TabLabelsStyle, "CBLabelsBehind", "Behind Grid", 8, 106, 110);
    Spin(this, TabLabelsStyle, "LLabelsSize", "Si&ze:", "SELabelsSize", "UDLabelsSize", 124, 4, 0, 1000, SELabelsSize,
         UDLabelsSize, 1, 40);
    Spin(this, TabLabelsStyle, "LLabelsAngle", "An&gle:", "SELabelsAngle", "UDLabelsAngle", 124, 30, 0, 360,
         SELabelsAngle, UDLabelsAngle, 90, 40);
    Spin(this, TabLabelsStyle, "LSepar", "Min. Se&paration %:", "SESepar", "UDSepar", 8, 130, 0, 100, SESepar, UDSepar,
         10, 100);
    Text(this, TabLabelsStyle, "LLabelStyle", "&Style:", 124, 62, 40);
    CBLabelStyle = MakeControl<TComboFlat>(this, TabLabelsStyle, "CBLabelStyle", 168, 58, 90, 21);
    CBLabelStyle->SetStyle(csDropDownList);
    // The item index is cast to TAxisLabelStyle and back, so the order here must follow that
    // enumeration.
    for (const char* s : {"Auto", "None", "Value", "Mark", "Text"}) CBLabelStyle->Items().Add(s);

    LabelAxisFormat = Text(this, TabLabelsFormat, "LabelAxisFormat", "Values For&mat:", 8, 10, 120);
    CBFormat = MakeControl<TComboBox>(this, TabLabelsFormat, "CBFormat", 8, 28, 170, 21);
    // This style allows typing, so a format need not be in the list; RefreshLabels adds the axis's
    // own format when it is missing.
    CBFormat->SetStyle(csDropDown);
    Button1 = MakeControl<TButton>(this, TabLabelsFormat, "Button1", 182, 27, 25, 23);
    Button1->SetCaption("...");
    CBExpo = EditorCheckBox(this, TabLabelsFormat, "CBExpo", "&Exponential", 8, 60, 120);
    CBLabelAlign = EditorCheckBox(this, TabLabelsFormat, "CBLabelAlign", "&Default Alignment", 8, 82, 150);

    // ---- Ticks ----
    BAxisPen = PenButton(this, TabTicks, "BAxisPen", "&Axis...", 8, 8);
    BTickPen = PenButton(this, TabTicks, "BTickPen", "T&icks...", 8, 40);
    Spin(this, TabTicks, "LTickLength", "Len:", "SEAxisTickLength", "UDAxisTickLength", 104, 42, -1000, 1000,
         SEAxisTickLength, UDAxisTickLength, 1, 30);
    BTickInner = PenButton(this, TabTicks, "BTickInner", "I&nner...", 8, 72);
    Spin(this, TabTicks, "LInnerLength", "Len:", "SEInnerTicksLength", "UDInnerTicksLength", 104, 74, 0, 1000,
         SEInnerTicksLength, UDInnerTicksLength, 1, 30);
    BTickMinor = PenButton(this, TabTicks, "BTickMinor", "&Minor...", 8, 104);
    Spin(this, TabTicks, "LMinorLength", "Len:", "SEAxisMinorTickLen", "UDAxisMinorTickLen", 104, 106, -1000, 1000,
         SEAxisMinorTickLen, UDAxisMinorTickLen, 1, 30);
    // The minor tick count can be edited here and in SEMinorCount on the Grid tab. The two boxes
    // do not update each other directly; each is loaded from the axis when its tab is refreshed.
    Spin(this, TabTicks, "LMinorC", "&Count:", "Edit3", "UDMinorC", 104, 136, 0, 1000, Edit3, UDMinorC, 1, 40);
    CBTickOnLabels = EditorCheckBox(this, TabTicks, "CBTickOnLabels", "At Labels Onl&y", 8, 168, 140);

    // ---- Grid ----
    BAxisGrid = PenButton(this, TabGrid, "BAxisGrid", "&Grid...", 8, 8);
    BMinorGrid = PenButton(this, TabGrid, "BMinorGrid", "&Minor...", 8, 40);
    Spin(this, TabGrid, "LMinorCount", "&Count:", "SEMinorCount", "UDMinorCount", 104, 42, 0, 1000, SEMinorCount,
         UDMinorCount, 1, 40);
    Spin(this, TabGrid, "LGridZ", "&Z:", "Edit2", "UDGridZ", 8, 76, 0, 100, Edit2, UDGridZ, 1, 70);
    CBGridCentered = EditorCheckBox(this, TabGrid, "CBGridCentered", "C&entered", 8, 106, 120);
    Spin(this, TabGrid, "LEvery", "Draw &every:", "EMarksEvery", "UDEvery", 8, 130, 1, 5000, EMarksEvery, UDEvery, 1,
         70);
    // The up-down's range starts at 1, so the box begins with a valid value. No handler is bound
    // yet, and nothing is written to an axis.
    UDEvery->SetPosition(1);

    // ---- Position ----
    Spin(this, TabPosition, "LPos", "&Position %:", "EPos", "UDPos", 8, 8, -1000, 1000, EPos, UDPos, 1, 70);
    Spin(this, TabPosition, "LStart", "St&art %:", "EStart", "UDStart", 8, 36, 0, 100, EStart, UDStart, 1, 70);
    Spin(this, TabPosition, "LEnd", "&End %:", "EEnd", "UDEnd", 8, 64, 0, 100, EEnd, UDEnd, 1, 70);
    Spin(this, TabPosition, "LZ", "&Z %:", "Edit1", "UDZ", 8, 92, 0, 100, Edit1, UDZ, 1, 70);
    Text(this, TabPosition, "LPosUnits", "&Units:", 8, 124, 70);
    CBPosUnits = MakeControl<TComboFlat>(this, TabPosition, "CBPosUnits", 82, 120, 80, 21);
    CBPosUnits->SetStyle(csDropDownList);
    // Item positions are cast to TPlotUnits, so Percent must stay at 0 and Pixels at 1 unless the
    // enumeration changes as well.
    CBPosUnits->Items().Add("Percent");
    CBPosUnits->Items().Add("Pixels");
    CBOtherSide = EditorCheckBox(this, TabPosition, "CBOtherSide", "&Other side", 170, 10, 100);
    CBHorizAxis = EditorCheckBox(this, TabPosition, "CBHorizAxis", "&Horizontal", 170, 32, 100);
}

// The common gate for plain edits: nothing is written while a Refresh method fills the controls or
// while no axis is chosen. The function runs before Write returns, so a caller may capture its
// local values, and an exception from a setter passes through to the caller.
void TFormPlotAxis::Write(const std::function<void(TChartAxis&)>& fn) {
    if (loading_ || !axis_) return;
    fn(*axis_);
}

// The typed text is preferred to the up-down's position, which can lag behind typing. Empty or
// unreadable text, such as a lone "-" at the start of a negative number, gives that position
// instead of 0. The clamp protects the cast to int; it does not apply the up-down's Min and Max.
int TFormPlotAxis::EditValue(const TEdit& edit, const TUpDown& upDown) const {
    const std::string text = Trim(edit.GetText());
    int64_t v = 0;
    if (text.empty() || !TryStrToInt(text, v)) return upDown.GetPosition();
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void TFormPlotAxis::BindHandlers() {
    // This box and the next act on the chart's whole axes list and not on the chosen axis, so they
    // test chart_ themselves instead of going through Write.
    CBShow->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->AxesList().SetVisible(CBShow->GetChecked());
    };
    CBAxisBeh->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->AxesList().SetBehind(CBAxisBeh->GetChecked());
    };
    LBAxes->OnClick = [this](TObject&) { LBAxesClick(); };
    BAdd->OnClick = [this](TObject&) { BAddClick(); };
    BDelete->OnClick = [this](TObject&) { BDeleteClick(); };
    PageAxis->OnChanging = [this](TObject&, bool&) { PageAxisChanging(); };
    PageAxis->OnChange = [this](TObject&) { PageAxisChange(); };

    // Scales.
    CBAutomatic->OnClick = [this](TObject&) { AutomaticClick(); };
    CBAutoMax->OnClick = [this](TObject&) { AutoEndClick(true); };
    CBAutoMin->OnClick = [this](TObject&) { AutoEndClick(false); };
    CBVisible->OnClick = [this](TObject&) { Write([this](TChartAxis& a) { a.SetVisible(CBVisible->GetChecked()); }); };
    CBInverted->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetInverted(CBInverted->GetChecked()); });
    };
    CBLogarithmic->OnClick = [this](TObject&) { LogarithmicClick(); };
    ELogBase->OnChange = [this](TObject&) { LogBaseChange(); };
    LogE->OnClick = [this](TObject&) { LogEClick(); };
    // Handling the edit's change is enough for the arrows too, because the up-down puts its new
    // position into the edit. The other pairs of edit and up-down work the same way.
    EMinOff->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetMinimumOffset(EditValue(*EMinOff, *UDMinOff)); });
    };
    EMaxOff->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetMaximumOffset(EditValue(*EMaxOff, *UDMaxOff)); });
    };
    CBMinRound->OnClick = [this](TObject&) {
        if (!updatingScales_) Write([this](TChartAxis& a) { a.SetMinimumRound(CBMinRound->GetChecked()); });
    };
    CBMaxRound->OnClick = [this](TObject&) {
        if (!updatingScales_) Write([this](TChartAxis& a) { a.SetMaximumRound(CBMaxRound->GetChecked()); });
    };
    BAxisMin->OnClick = [this](TObject&) { EditAxisLimit("Minimum", false); };
    BAxisMax->OnClick = [this](TObject&) { EditAxisLimit("Maximum", true); };
    BIncre->OnClick = [this](TObject&) { BIncreClick(); };
    CBShowAll->OnClick = [this](TObject&) { ShowAllClick(); };

    // Title.
    ETitle->OnChange = [this](TObject&) { Write([this](TChartAxis& a) { a.Title().SetCaption(ETitle->GetText()); }); };
    SETitleAngle->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.Title().SetAngle(EditValue(*SETitleAngle, *UDTitleAngle)); });
    };
    SETitleSize->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetTitleSize(EditValue(*SETitleSize, *UDTitleSize)); });
    };
    CBTitleVisible->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.Title().SetVisible(CBTitleVisible->GetChecked()); });
    };
    PageTitle->OnChange = [this](TObject&) { TitlePageChange(); };

    // Labels.
    CBLabels->OnClick = [this](TObject&) { Write([this](TChartAxis& a) { a.SetLabels(CBLabels->GetChecked()); }); };
    CBMultiline->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetLabelsMultiLine(CBMultiline->GetChecked()); });
    };
    CBOnAxis->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetLabelsOnAxis(CBOnAxis->GetChecked()); });
    };
    CBRoundFirst->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetRoundFirstLabel(CBRoundFirst->GetChecked()); });
    };
    CBAlternate->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetLabelsAlternate(CBAlternate->GetChecked()); });
    };
    CBLabelsBehind->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetLabelsBehind(CBLabelsBehind->GetChecked()); });
    };
    SELabelsSize->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetLabelsSize(EditValue(*SELabelsSize, *UDLabelsSize)); });
    };
    SELabelsAngle->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetLabelsAngle(EditValue(*SELabelsAngle, *UDLabelsAngle)); });
    };
    SESepar->OnChange = [this](TObject&) { SeparationChange(); };
    // A negative index means no choice and must not be cast to the enumeration, so it is dropped
    // before Write.
    CBLabelStyle->OnChange = [this](TObject&) {
        const int index = CBLabelStyle->GetItemIndex();
        if (index >= 0) Write([index](TChartAxis& a) { a.SetLabelStyle(static_cast<TAxisLabelStyle>(index)); });
    };
    CBFormat->OnChange = [this](TObject&) { FormatChange(); };
    CBExpo->OnClick = [this](TObject&) { Write([this](TChartAxis& a) { a.SetLabelsExponent(CBExpo->GetChecked()); }); };
    CBLabelAlign->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetLabelsAlign(CBLabelAlign->GetChecked() ? alDefault : alOpposite); });
    };
    Button1->OnClick = [this](TObject&) { Button1Click(); };
    PageLabels->OnChange = [this](TObject&) { LabelsPageChange(); };

    // Ticks.
    SEAxisTickLength->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetTickLength(EditValue(*SEAxisTickLength, *UDAxisTickLength)); });
    };
    SEInnerTicksLength->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetTickInnerLength(EditValue(*SEInnerTicksLength, *UDInnerTicksLength)); });
    };
    SEAxisMinorTickLen->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetMinorTickLength(EditValue(*SEAxisMinorTickLen, *UDAxisMinorTickLen)); });
    };
    Edit3->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetMinorTickCount(EditValue(*Edit3, *UDMinorC)); });
    };
    CBTickOnLabels->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetTickOnLabelsOnly(CBTickOnLabels->GetChecked()); });
    };

    // Grid.
    SEMinorCount->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetMinorTickCount(EditValue(*SEMinorCount, *UDMinorCount)); });
    };
    Edit2->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.Grid().SetZPosition(EditValue(*Edit2, *UDGridZ)); });
    };
    CBGridCentered->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetGridCentered(CBGridCentered->GetChecked()); });
    };
    EMarksEvery->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.Grid().SetDrawEvery(EditValue(*EMarksEvery, *UDEvery)); });
    };

    // Position.
    EPos->OnChange = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetPositionPercent(EditValue(*EPos, *UDPos)); });
    };
    EStart->OnChange = [this](TObject&) { StartChange(); };
    EEnd->OnChange = [this](TObject&) { EndChange(); };
    Edit1->OnChange = [this](TObject&) { Write([this](TChartAxis& a) { a.SetZPosition(EditValue(*Edit1, *UDZ)); }); };
    CBPosUnits->OnChange = [this](TObject&) {
        const int index = CBPosUnits->GetItemIndex();
        if (index >= 0) Write([index](TChartAxis& a) { a.SetPositionUnits(static_cast<TPlotUnits>(index)); });
    };
    CBOtherSide->OnClick = [this](TObject&) {
        Write([this](TChartAxis& a) { a.SetOtherSide(CBOtherSide->GetChecked()); });
    };
    CBHorizAxis->OnClick = [this](TObject&) { HorizontalClick(); };
}

// ---- setting up ----------------------------------------------------------------------------

void TFormPlotAxis::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    // The page keeps this pointer and passes it on later, when the shape and font editors are
    // inserted, so the host's context has to outlive the page's use of it.
    context_ = &dialog.Context();
    Dialogs = context_->Dialogs;
    for (TButtonPen* b : {BAxisPen, BTickPen, BTickInner, BTickMinor, BAxisGrid, BMinorGrid}) {
        b->Dialogs = context_->Dialogs;
        b->NTFamily = context_->NTFamily;
    }
    SetChart(chart);
}

// Can also serve without SetupPage: if Dialogs was set directly, it is passed on to the pen
// buttons here. An axis given to the constructor is kept, and only a missing one is replaced by
// the left axis.
void TFormPlotAxis::SetChart(TCustomChart* chart) {
    chart_ = chart;
    if (chart_ && !axis_) axis_ = &chart_->LeftAxis();
    if (Dialogs)
        for (TButtonPen* b : {BAxisPen, BTickPen, BTickInner, BTickMinor, BAxisGrid, BMinorGrid}) b->Dialogs = Dialogs;
}

// The panel decides whether an axis shows dates, so an axis without a panel is treated as numeric.
bool TFormPlotAxis::IsDateTime() const { return axis_ && axis_->Panel() && axis_->Panel()->IsDateTimeAxis(*axis_); }

bool TFormPlotAxis::IsDepth() const { return axis_ && axis_->IsDepth; }

// The first six places in the axes list belong to the standard axes. A negative result for an axis
// that is not in the list also fails the test.
bool TFormPlotAxis::IsCustom() const { return chart_ && axis_ && chart_->AxesList().IndexOf(axis_) >= 6; }

void TFormPlotAxis::FormShow() {
    if (!axis_ || !chart_) return;
    {
        // Without this the two check boxes would write to the chart's axes list while they are
        // being filled. The block ends before PageAxisChange, which handles loading_ itself.
        TValueScope loading(loading_, true);
        FillAxisList(chart_, LBAxes->Items(), true);
        SelectAxisInList();
        CBShow->SetChecked(chart_->AxesList().GetVisible());
        CBAxisBeh->SetChecked(chart_->AxesList().GetBehind());
        PageAxis->SetActivePage(TabScales);
        PageLabels->SetActivePage(TabLabelsStyle);
        PageTitle->SetActivePage(TabTitleStyle);
    }
    PageAxisChange();
}

// The standard axes are looked up through AxisAtListIndex, because their rows follow that mapping
// and need not follow the order of AxesList. Custom axes use their AxesList position as the row.
void TFormPlotAxis::SelectAxisInList() {
    if (!chart_ || !axis_) return;
    for (int i = 0; i < 6; ++i)
        if (AxisAtListIndex(*chart_, i) == axis_) {
            LBAxes->SetItemIndex(i);
            return;
        }
    LBAxes->SetItemIndex(chart_->AxesList().IndexOf(axis_));
}

void TFormPlotAxis::PageAxisChange() {
    if (!axis_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    TValueScope loading(loading_, true);
    // The buttons are linked again whatever tab is active. Otherwise they would go on editing the
    // pens of the axis chosen before, which BDeleteClick may just have removed.
    BAxisGrid->LinkPen(&axis_->Grid());
    BTickMinor->LinkPen(&axis_->MinorTicks());
    BTickInner->LinkPen(&axis_->TicksInner());
    BTickPen->LinkPen(&axis_->Ticks());
    BAxisPen->LinkPen(&axis_->AxisPen());
    BMinorGrid->LinkPen(&axis_->MinorGrid());
    // The active tab alone is loaded in full. The others get their values when the user turns to
    // them, since the page control's OnChange leads back here.
    TTabSheet* page = PageAxis->GetActivePage();
    if (page == TabLabels) RefreshLabels();
    else if (page == TabScales) RefreshScales();
    else if (page == TabTitle) RefreshTitle();
    else if (page == TabTicks) RefreshTicks();
    else if (page == TabGrid) RefreshGrid();
    else if (page == TabPosition) RefreshPosition();
    // Rows 0 to 5 are the standard axes, which cannot be deleted; BDeleteClick tests the same
    // limit again.
    BDelete->SetEnabled(LBAxes->GetItemIndex() > 5);
    const bool custom = IsCustom();
    // Both settings are open to custom axes alone, and HorizontalClick checks this once more
    // before it writes.
    CBOtherSide->SetEnabled(custom);
    CBHorizAxis->SetEnabled(custom);
    CBVisible->SetChecked(axis_->GetVisible());
    CBLabelAlign->SetChecked(axis_->GetLabelsAlign() == alDefault);
    // The choice of alignment is offered for vertical axes that are not depth axes; for others the
    // box shows the state but cannot be changed.
    CBLabelAlign->SetEnabled(!axis_->GetHorizontal() && !IsDepth());
}

// ---- the axis list -------------------------------------------------------------------------

void TFormPlotAxis::LBAxesClick() {
    if (!chart_) return;
    const int index = LBAxes->GetItemIndex();
    if (index < 0) return;
    axis_ = AxisAtListIndex(*chart_, index);
    PageAxisChange();
}

void TFormPlotAxis::BAddClick() {
    if (!chart_) return;
    // axis_ must point to the new axis, and the list must hold its row, before SelectAxisInList
    // looks for it. PageAxisChange comes last and loads the page for the selected row.
    axis_ = &chart_->AddCustomAxis(false);
    FillAxisList(chart_, LBAxes->Items(), true);
    SelectAxisInList();
    PageAxisChange();
}

void TFormPlotAxis::BDeleteClick() {
    const int index = LBAxes->GetItemIndex();
    if (!chart_ || !axis_ || index <= 5 || !IsCustom()) return;
    TChartAxis* axis = axis_;
    // Cleared before the removal, so that a handler running meanwhile finds no axis instead of one
    // that is going away: Write and the Refresh methods return when axis_ is null.
    axis_ = nullptr;
    chart_->RemoveCustomAxis(*axis);
    LBAxes->Items().Delete(index);
    // The deleted row was at least 6, so the row above it exists: deleting row 6 selects row 5,
    // "Depth Top". LBAxesClick is then called directly to set axis_ again and link the pens to it.
    LBAxes->SetItemIndex(index - 1);
    LBAxesClick();
}

// ---- Scales --------------------------------------------------------------------------------

void TFormPlotAxis::RefreshScales() {
    if (!axis_) return;
    const TFormatSettings& fs = Settings();
    const bool dateTime = IsDateTime();
    LAxisIncre->SetCaption(FormatAxisIncrement(dateTime, axis_->GetExactDateTime(), axis_->GetAxisValuesFormat(),
                                               axis_->GetIncrement(), fs));
    // Date-time limits show a date and a time inside the valid range and a time alone outside it,
    // by the same bounds as the limit dialog. Other limits use the axis's own value format.
    auto limit = [&](double v) {
        if (!dateTime) return FormatFloat(axis_->GetAxisValuesFormat(), v, fs);
        if (v > kMinValidDate && v < kMaxValidDate) return DateToStr(v, fs) + " " + TimeToStr(v, fs);
        return TimeToStr(v, fs);
    };
    LAxisMin->SetCaption(limit(axis_->GetMinimum()));
    LAxisMax->SetCaption(limit(axis_->GetMaximum()));
    {
        // The handlers of these boxes change the automatic flags and take a new range from the
        // series, so they have to stay quiet while the boxes are merely showing the axis.
        TValueScope updatingScales(updatingScales_, true);
        TValueScope loading(loading_, true);
        CBAutomatic->SetChecked(axis_->GetAutomatic());
        CBAutoMax->SetChecked(axis_->GetAutomaticMaximum());
        CBAutoMin->SetChecked(axis_->GetAutomaticMinimum());
        UDMaxOff->SetPosition(axis_->GetMaximumOffset());
        UDMinOff->SetPosition(axis_->GetMinimumOffset());
        CBMaxRound->SetChecked(axis_->GetMaximumRound());
        CBMinRound->SetChecked(axis_->GetMinimumRound());
        // Each rounding box is open only while its end of the scale is automatic; AutoEndClick
        // keeps the same pairing.
        CBMaxRound->SetEnabled(axis_->GetAutomaticMaximum());
        CBMinRound->SetEnabled(axis_->GetAutomaticMinimum());
    }
    // From here on loading_ is whatever the caller left it: on when PageAxisChange is loading the
    // page, off when a click handler asked for the refresh.
    CBLogarithmic->SetChecked(axis_->GetLogarithmic());
    CBLogarithmic->SetEnabled(!IsDepth());
    // The stored base is compared with e at a wider precision than it is
    // stored with, so the box never shows checked.
    SetLogEChecked(static_cast<long double>(axis_->GetLogarithmicBase()) == std::numbers::e_v<long double>);
    ELogBase->SetText(FloatToStr(axis_->GetLogarithmicBase(), fs));
    UpdateLogBaseEnabled();
    CBInverted->SetChecked(axis_->GetInverted());
    CBVisible->SetChecked(axis_->GetVisible());
    CBShowAll->SetChecked(axis_->GetLabelsSeparation() == 0);
}

// Testing Enabled as well matters for depth axes, where the logarithmic box is disabled: the base
// and the e box are then closed even if the axis's flag is set.
void TFormPlotAxis::UpdateLogBaseEnabled() {
    const bool enabled = CBLogarithmic->GetChecked() && CBLogarithmic->GetEnabled();
    ELogBase->SetEnabled(enabled);
    LogE->SetEnabled(enabled);
}

// The flag tells a change made by code from a user's click; without it, checking the box here
// would make LogEClick replace the text of the base.
void TFormPlotAxis::SetLogEChecked(bool checked) {
    TValueScope logEBusy(logEBusy_, true);
    LogE->SetChecked(checked);
}

void TFormPlotAxis::AutomaticClick() {
    if (updatingScales_ || loading_ || !axis_) return;
    axis_->SetAutomatic(CBAutomatic->GetChecked());
    if (CBAutomatic->GetChecked()) {
        // Taking the range at once lets the refresh below show the new limits. When automatic is
        // switched off, the flags of both ends are cleared as well, so neither end is left
        // automatic by itself.
        axis_->TakeRangeFromSeries();
    } else {
        axis_->SetAutomaticMaximum(false);
        axis_->SetAutomaticMinimum(false);
    }
    RefreshScales();
}

void TFormPlotAxis::AutoEndClick(bool maximum) {
    if (updatingScales_ || loading_ || !axis_) return;
    if (maximum) {
        axis_->SetAutomaticMaximum(CBAutoMax->GetChecked());
        CBMaxRound->SetEnabled(CBAutoMax->GetChecked());
    } else {
        axis_->SetAutomaticMinimum(CBAutoMin->GetChecked());
        CBMinRound->SetEnabled(CBAutoMin->GetChecked());
    }
    // The flag of the end is written first, since the range is taken with it in force.
    // RefreshScales then rereads the limits and the general Automatic box, which this click may
    // have made out of date.
    axis_->TakeRangeFromSeries();
    RefreshScales();
}

void TFormPlotAxis::LogarithmicClick() {
    if (loading_ || !axis_) return;
    try {
        axis_->SetLogarithmic(CBLogarithmic->GetChecked());
    } catch (const AxisException&) {
        // The axis refused: the flag and the box go back to off, and the
        // message goes on to the error box.
        axis_->SetLogarithmic(false);
        {
            // Keeps the box's own change from entering this handler a second time during the
            // clean-up.
            TValueScope loading(loading_, true);
            CBLogarithmic->SetChecked(false);
        }
        // Has to happen before the rethrow, which skips the same call at the end of the method.
        UpdateLogBaseEnabled();
        throw;
    }
    UpdateLogBaseEnabled();
}

void TFormPlotAxis::LogBaseChange() {
    if (loading_ || !axis_) return;
    // Text that is not a number falls back to the stored base, so a half-typed entry writes back
    // what the axis already has.
    const double base = StrToFloatDef(Trim(ELogBase->GetText()), axis_->GetLogarithmicBase(), Settings());
    // Neither 0 nor 1 can be the base of a logarithm. The test also helps while typing: on the way
    // to "10" the box holds "1" for a moment, which is passed over, and then 10 is written.
    if (base == 1 || base == 0) return;
    axis_->SetLogarithmicBase(base);
    SetLogEChecked(static_cast<long double>(axis_->GetLogarithmicBase()) == std::numbers::e_v<long double>);
    LogE->SetEnabled(!LogE->GetChecked());
}

void TFormPlotAxis::LogEClick() {
    if (logEBusy_ || loading_ || !LogE->GetChecked()) return;
    // Setting the text runs LogBaseChange, which writes the base to the axis, so no direct write
    // is needed here. The guard above has already made sure that loading_ is off, or that handler
    // would return early.
    ELogBase->SetText(FloatToStr(std::numbers::e, Settings()));
    SetLogEChecked(false);
    // Must follow the text change, because LogBaseChange sets the enabled state of this same box.
    LogE->SetEnabled(false);
}

void TFormPlotAxis::ShowAllClick() {
    // Clearing the box always goes to a separation of 10, not to the value before it was checked:
    // an axis at 25 goes to 0 and then to 10.
    Write([this](TChartAxis& a) { a.SetLabelsSeparation(CBShowAll->GetChecked() ? 0 : 10); });
}

void TFormPlotAxis::EditAxisLimit(const std::string& title, bool maximum) {
    if (!axis_ || !chart_) return;
    double value = 0;
    {
        // The inner block frees the dialog before the axis is changed; only the accepted number is
        // carried out of it.
        auto dialog = std::make_unique<TAxisMaxMin>(this);
        dialog->SetCaption(title + " " + chart_->AxisTitleOrName(*axis_));
        dialog->IsDateTime = IsDateTime();
        dialog->Value = maximum ? axis_->GetMaximum() : axis_->GetMinimum();
        dialog->Dialogs = Dialogs;
        dialog->FormatSettings = FormatSettings;
        CenterDialogOnOwner(*dialog);
        if (dialog->ShowModal() != mrOk) return;
        value = dialog->Value;
    }
    if (maximum) {
        // If the automatic box was checked, clearing it runs AutoEndClick, which takes this end of
        // the axis off automatic. The minimum branch works in the same way.
        axis_->SetMaximum(value);
        CBAutoMax->SetChecked(false);
    } else {
        axis_->SetMinimum(value);
        CBAutoMin->SetChecked(false);
    }
    RefreshScales();
}

void TFormPlotAxis::BIncreClick() {
    if (!axis_ || !chart_) return;
    // After Cancel the axis is unchanged, so the captions need no refresh.
    if (EditAxisIncrement(this, *chart_, *axis_, Dialogs, FormatSettings)) RefreshScales();
}

// ---- Title ---------------------------------------------------------------------------------

void TFormPlotAxis::RefreshTitle() {
    if (!axis_) return;
    TValueScope loading(loading_, true);
    ETitle->SetText(axis_->Title().GetCaption());
    UDTitleAngle->SetPosition(axis_->Title().GetAngle());
    UDTitleSize->SetPosition(axis_->GetTitleSize());
    CBTitleVisible->SetChecked(axis_->Title().GetVisible());
    // The shape editor exists only once its tab has been opened. From then on it has to follow the
    // chosen axis, or it would keep editing the title of the former one.
    if (shapeEditor_) shapeEditor_->RefreshShape(&axis_->Title());
}

void TFormPlotAxis::TitlePageChange() {
    // Pages already present mean that the editor was inserted earlier; a second insertion would
    // double the tabs.
    if (!axis_ || PageTitle->GetActivePage() != TabTitleFormat || PageTitleFormat->PageCount() > 0) return;
    shapeEditor_ = InsertShapeEditorPages(*PageTitleFormat, &axis_->Title(), context_);
    PageTitleFormat->OnChange = [this](TObject&) {
        if (shapeEditor_) shapeEditor_->PC1Change(*PageTitleFormat);
    };
}

// ---- Labels --------------------------------------------------------------------------------

void TFormPlotAxis::RefreshLabels() {
    if (!axis_) return;
    const TFormatSettings& fs = Settings();
    TValueScope loading(loading_, true);
    CBLabels->SetChecked(axis_->GetLabels());
    CBMultiline->SetChecked(axis_->GetLabelsMultiLine());
    CBOnAxis->SetChecked(axis_->GetLabelsOnAxis());
    CBRoundFirst->SetChecked(axis_->GetRoundFirstLabel());
    UDLabelsSize->SetPosition(axis_->GetLabelsSize());
    UDLabelsAngle->SetPosition(axis_->GetLabelsAngle());
    UDSepar->SetPosition(axis_->GetLabelsSeparation());
    // This box sits on the Scales tab but shows the same setting as the separation loaded here, so
    // both are brought in line.
    CBShowAll->SetChecked(axis_->GetLabelsSeparation() == 0);
    CBLabelStyle->SetItemIndex(static_cast<int>(axis_->GetLabelStyle()));
    CBAlternate->SetChecked(axis_->GetLabelsAlternate());
    CBLabelsBehind->SetChecked(axis_->GetLabelsBehind());
    CBExpo->SetChecked(axis_->GetLabelsExponent());

    TStrings& items = CBFormat->Items();
    items.BeginUpdate();
    items.Clear();
    std::string current;
    if (IsDateTime()) {
        // The length of the scale in days selects the kind of format. From 1.0 to 3.5 the span is
        // 2.5 and date formats are offered; from 0.25 to 0.75 it is 0.5 and time formats are.
        // Exactly one day still counts as time.
        const double span = axis_->GetMaximum() - axis_->GetMinimum();
        if (span > 1) {
            for (const std::string& f : {fs.ShortDateFormat, fs.LongDateFormat, std::string("yyyy-mm-dd"),
                                         std::string("mm-dd-yyyy"), std::string("dd-mm-yyyy"), std::string("ddd"),
                                         std::string("dddd"), std::string("mmm"), std::string("mmmm")})
                items.Add(f);
        } else {
            for (const std::string& f : {fs.ShortTimeFormat, fs.LongTimeFormat, std::string("hh:nn"),
                                         std::string("hh:nn:ss"), std::string("hh:nn:ss.zzz")})
                items.Add(f);
        }
        LabelAxisFormat->SetCaption("DateTime For&mat:");
        // An empty format on the axis stands for a default that depends on the span; the box shows
        // that default written out.
        current = axis_->GetDateTimeFormat().empty() ? DefaultDateTimeFormat(span, fs) : axis_->GetDateTimeFormat();
    } else {
        AddValueFormatChoices(items);
        LabelAxisFormat->SetCaption("Values For&mat:");
        // The axis holds number formats with neutral separators and the box shows those of the
        // settings; FormatChange converts them back before writing. An empty format is shown as
        // the general one given here.
        current = LocalizeNumberSeparators(
            axis_->GetAxisValuesFormat().empty() ? std::string("#,##0.###") : axis_->GetAxisValuesFormat(), fs);
    }
    // A format the user typed earlier may not be among the choices; adding it gives the drop-down
    // a row to select.
    int index = items.IndexOf(current);
    if (index < 0) index = items.Add(current);
    items.EndUpdate();
    CBFormat->SetItemIndex(index);
    // Set after the index, so that the box ends up with the axis's exact text whatever selecting
    // the row put there.
    CBFormat->SetText(current);
    if (fontEditor_) fontEditor_->SetFont(&axis_->LabelsFont());
}

void TFormPlotAxis::SeparationChange() {
    if (loading_ || !axis_) return;
    const int v = EditValue(*SESepar, *UDSepar);
    axis_->SetLabelsSeparation(v);
    // Changing the box would otherwise run ShowAllClick, which overwrites the value just set:
    // going from 0 to 5 clears the box, and that handler would turn the 5 into 10.
    TValueScope loading(loading_, true);
    CBShowAll->SetChecked(v == 0);
}

void TFormPlotAxis::FormatChange() {
    if (loading_ || !axis_) return;
    const std::string text = CBFormat->GetText();
    // Date-time formats are stored as typed. Number formats first lose the separators of the
    // settings, the reverse of what RefreshLabels does for display.
    if (IsDateTime()) axis_->SetDateTimeFormat(text);
    else axis_->SetAxisValuesFormat(NeutralizeNumberSeparators(text, Settings()));
}

void TFormPlotAxis::Button1Click() {
    if (!axis_) return;
    // A FormatEditor set on the page takes the place of the built-in dialog. Either way the result
    // is the new format text, which goes through the same conversion as a typed one.
    const std::string text = FormatEditor ? FormatEditor(*this, CBFormat->GetText(), IsDateTime())
                                          : EditFormat(this, CBFormat->GetText(), IsDateTime(), Settings());
    CBFormat->SetText(text);
    // Called directly, so that the axis gets the new format without depending on SetText to raise
    // the box's OnChange.
    FormatChange();
}

void TFormPlotAxis::LabelsPageChange() {
    // The editor is built at the first visit and then kept; later changes of axis reach it through
    // RefreshLabels.
    if (!axis_ || PageLabels->GetActivePage() != TabLabelsFont || fontEditor_) return;
    fontEditor_ = InsertFontEditor(*TabLabelsFont, context_);
    fontEditor_->SetFont(&axis_->LabelsFont());
}

// ---- Ticks and grid ------------------------------------------------------------------------

void TFormPlotAxis::RefreshTicks() {
    if (!axis_) return;
    TValueScope loading(loading_, true);
    UDAxisTickLength->SetPosition(axis_->GetTickLength());
    UDInnerTicksLength->SetPosition(axis_->GetTickInnerLength());
    UDAxisMinorTickLen->SetPosition(axis_->GetMinorTickLength());
    UDMinorC->SetPosition(axis_->GetMinorTickCount());
    CBTickOnLabels->SetChecked(axis_->GetTickOnLabelsOnly());
}

void TFormPlotAxis::RefreshGrid() {
    if (!axis_) return;
    TValueScope loading(loading_, true);
    UDMinorCount->SetPosition(axis_->GetMinorTickCount());
    // The box takes whole numbers, so a fractional position is rounded for display, halves away
    // from zero: 12.5 shows as 13. With loading_ on, the 13 is not written back over the 12.5.
    UDGridZ->SetPosition(static_cast<int>(std::lround(axis_->Grid().GetZPosition())));
    CBGridCentered->SetChecked(axis_->GetGridCentered());
    UDEvery->SetPosition(axis_->Grid().GetDrawEvery());
}

// ---- Position ------------------------------------------------------------------------------

void TFormPlotAxis::RefreshPosition() {
    if (!axis_) return;
    TValueScope loading(loading_, true);
    // These four positions are also rounded for display alone; the axis keeps its fractions until
    // the user edits a box.
    UDPos->SetPosition(static_cast<int>(std::lround(axis_->GetPositionPercent())));
    UDStart->SetPosition(static_cast<int>(std::lround(axis_->GetStartPosition())));
    UDEnd->SetPosition(static_cast<int>(std::lround(axis_->GetEndPosition())));
    UDZ->SetPosition(static_cast<int>(std::lround(axis_->GetZPosition())));
    Edit1->SetEnabled(!IsDepth());
    UDZ->SetEnabled(!IsDepth());
    CBPosUnits->SetItemIndex(static_cast<int>(axis_->GetPositionUnits()));
    CBOtherSide->SetChecked(axis_->GetOtherSide());
    CBHorizAxis->SetChecked(axis_->GetHorizontal());
}

void TFormPlotAxis::StartChange() {
    if (loading_ || !axis_) return;
    const int v = EditValue(*EStart, *UDStart);
    // The start must stay strictly below the end: with the end at 50, 49 is written and 50 is not.
    if (v < axis_->GetEndPosition()) {
        axis_->SetStartPosition(v);
    } else {
        // Putting the box back runs this handler again with the old start.
        UDStart->SetPosition(static_cast<int>(std::lround(axis_->GetStartPosition())));
    }
}

void TFormPlotAxis::EndChange() {
    if (loading_ || !axis_) return;
    const int v = EditValue(*EEnd, *UDEnd);
    // Mirrors StartChange: with the start at 20, an end of 21 is written, while 20 is refused and
    // the box goes back to the stored end.
    if (v > axis_->GetStartPosition()) axis_->SetEndPosition(v);
    else UDEnd->SetPosition(static_cast<int>(std::lround(axis_->GetEndPosition())));
}

void TFormPlotAxis::HorizontalClick() {
    if (loading_ || !axis_ || !IsCustom()) return;
    axis_->SetHorizontal(CBHorizAxis->GetChecked());
    // Raised after the axis has changed, so a listener reads the new direction. The callback is
    // optional and may be unset.
    if (OnHorizontalChanged) OnHorizontalChanged(*axis_);
}

void RegisterAxisPages(TClassRegistry& registry) { registry.Register<TFormPlotAxis>(); }

}  // namespace qmx

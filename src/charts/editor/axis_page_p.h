// The editor's "Axis" page: every axis of one chart, the six standard ones
// and any number of custom ones (added and deleted here). For the axis
// picked in the list it edits the scale (automatic or fixed ends, offsets,
// rounding, logarithmic scale, inversion, increment), the title, the labels,
// the ticks, the grid and the position. Each change goes straight into the
// axis, so the chart shows it at once.
#pragma once

#include <functional>
#include <string>

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TChartAxis;
class TFormPlotShape;
class TPlotFontEditor;
class TStrings;

// Index 0 "Left Axis", 1 "Right Axis", 2 "Top Axis", 3 "Bottom Axis", then
// (with depth axes) 4 "Depth Right", 5 "Depth Top", then "Custom 0",
// "Custom 1", ... for the chart's further axes. Without a chart only the
// standard names.
void FillAxisList(const TCustomChart* chart, TStrings& items, bool withDepthAxes);
// The axis at that index of the list: the six standard axes, then the
// chart's axis list at the same index.
TChartAxis* AxisAtListIndex(const TCustomChart& chart, int index);

class TFormPlotAxis : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotAxis)
public:
    // The page on an axis shown first (nullptr: the chart's left axis, once
    // the page has its chart).
    explicit TFormPlotAxis(TComponent* owner, TChartAxis* axis = nullptr);
    ~TFormPlotAxis() override;

    // ---- left panel ----
    TPanel* Panel1 = nullptr;
    TCheckBox* CBShow = nullptr;
    TCheckBox* CBAxisBeh = nullptr;
    TListBox* LBAxes = nullptr;
    TButton* BAdd = nullptr;
    TButton* BDelete = nullptr;
    TPageControl* PageAxis = nullptr;
    TTabSheet* TabScales = nullptr;
    TTabSheet* TabTitle = nullptr;
    TTabSheet* TabLabels = nullptr;
    TTabSheet* TabTicks = nullptr;
    TTabSheet* TabGrid = nullptr;
    TTabSheet* TabPosition = nullptr;
    // ---- Scales ----
    TPageControl* PageScales = nullptr;
    TTabSheet* TabScaleOptions = nullptr;
    TTabSheet* TabMinimum = nullptr;
    TTabSheet* TabMaximum = nullptr;
    TTabSheet* TabIncrement = nullptr;
    TCheckBox* CBAutomatic = nullptr;
    TCheckBox* CBLogarithmic = nullptr;
    TCheckBox* CBVisible = nullptr;
    TCheckBox* CBInverted = nullptr;
    TEdit* ELogBase = nullptr;
    TCheckBox* LogE = nullptr;
    TLabel* LAxisMin = nullptr;
    TCheckBox* CBAutoMin = nullptr;
    TButton* BAxisMin = nullptr;
    TEdit* EMinOff = nullptr;
    TUpDown* UDMinOff = nullptr;
    TCheckBox* CBMinRound = nullptr;
    TLabel* LAxisMax = nullptr;
    TCheckBox* CBAutoMax = nullptr;
    TButton* BAxisMax = nullptr;
    TEdit* EMaxOff = nullptr;
    TUpDown* UDMaxOff = nullptr;
    TCheckBox* CBMaxRound = nullptr;
    TLabel* LAxisIncre = nullptr;
    TButton* BIncre = nullptr;
    TCheckBox* CBShowAll = nullptr;
    // ---- Title ----
    TPageControl* PageTitle = nullptr;
    TTabSheet* TabTitleStyle = nullptr;
    TTabSheet* TabTitleFormat = nullptr;
    TPageControl* PageTitleFormat = nullptr;
    TEdit* ETitle = nullptr;
    TEdit* SETitleAngle = nullptr;
    TUpDown* UDTitleAngle = nullptr;
    TEdit* SETitleSize = nullptr;
    TUpDown* UDTitleSize = nullptr;
    TCheckBox* CBTitleVisible = nullptr;
    // ---- Labels ----
    TPageControl* PageLabels = nullptr;
    TTabSheet* TabLabelsStyle = nullptr;
    TTabSheet* TabLabelsFormat = nullptr;
    TTabSheet* TabLabelsFont = nullptr;
    TCheckBox* CBLabels = nullptr;
    TCheckBox* CBMultiline = nullptr;
    TCheckBox* CBOnAxis = nullptr;
    TCheckBox* CBRoundFirst = nullptr;
    TEdit* SELabelsSize = nullptr;
    TUpDown* UDLabelsSize = nullptr;
    TEdit* SELabelsAngle = nullptr;
    TUpDown* UDLabelsAngle = nullptr;
    TEdit* SESepar = nullptr;
    TUpDown* UDSepar = nullptr;
    TComboFlat* CBLabelStyle = nullptr;
    TCheckBox* CBAlternate = nullptr;
    TCheckBox* CBLabelsBehind = nullptr;
    TLabel* LabelAxisFormat = nullptr;
    TComboBox* CBFormat = nullptr;
    TCheckBox* CBExpo = nullptr;
    TCheckBox* CBLabelAlign = nullptr;
    TButton* Button1 = nullptr;
    // ---- Ticks ----
    TButtonPen* BAxisPen = nullptr;
    TButtonPen* BTickPen = nullptr;
    TEdit* SEAxisTickLength = nullptr;
    TUpDown* UDAxisTickLength = nullptr;
    TButtonPen* BTickInner = nullptr;
    TEdit* SEInnerTicksLength = nullptr;
    TUpDown* UDInnerTicksLength = nullptr;
    TButtonPen* BTickMinor = nullptr;
    TEdit* SEAxisMinorTickLen = nullptr;
    TUpDown* UDAxisMinorTickLen = nullptr;
    TEdit* Edit3 = nullptr;
    TUpDown* UDMinorC = nullptr;
    TCheckBox* CBTickOnLabels = nullptr;
    // ---- Grid ----
    TButtonPen* BAxisGrid = nullptr;
    TButtonPen* BMinorGrid = nullptr;
    TEdit* SEMinorCount = nullptr;
    TUpDown* UDMinorCount = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* UDGridZ = nullptr;
    TCheckBox* CBGridCentered = nullptr;
    TEdit* EMarksEvery = nullptr;
    TUpDown* UDEvery = nullptr;
    // ---- Position ----
    TEdit* EPos = nullptr;
    TUpDown* UDPos = nullptr;
    TEdit* EStart = nullptr;
    TUpDown* UDStart = nullptr;
    TEdit* EEnd = nullptr;
    TUpDown* UDEnd = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDZ = nullptr;
    TComboFlat* CBPosUnits = nullptr;
    TCheckBox* CBOtherSide = nullptr;
    TCheckBox* CBHorizAxis = nullptr;

    // After the Horizontal box changed the axis (the editor refreshes its
    // series page).
    std::function<void(TChartAxis&)> OnHorizontalChanged;
    // Where the dialogs and error boxes go (set from the editor's context).
    IDialogService* Dialogs = nullptr;
    // Number and date formats (nullptr: the locale's).
    const TFormatSettings* FormatSettings = nullptr;
    // The format editor for Button1: (owner, format text, date-time?) ->
    // the text it gives back. None: the format editor dialog.
    std::function<std::string(TComponent&, const std::string&, bool)> FormatEditor;

    TChartAxis* EditedAxis() const { return axis_; }
    // The labels' font editor and the title's shape editor, made on the
    // first visit of their tabs.
    TPlotFontEditor* FontEditor() const { return fontEditor_; }
    TFormPlotShape* ShapeEditor() const { return shapeEditor_; }
    TCustomChart* Chart() const { return chart_; }
    bool Loading() const { return loading_; }

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void RefreshPage() override { PageAxisChange(); }
    // The page on a chart outside the editor.
    void SetChart(TCustomChart* chart);

    void FormShow();
    void PageAxisChange();
    void PageAxisChanging() { loading_ = true; }
    void SelectAxisInList();
    void LBAxesClick();
    void BAddClick();
    void BDeleteClick();
    // The limit dialog for one end ("Maximum" or "Minimum").
    void EditAxisLimit(const std::string& title, bool maximum);
    void BIncreClick();
    void Button1Click();
    void RefreshScales();
    void RefreshTitle();
    void RefreshLabels();
    void RefreshTicks();
    void RefreshGrid();
    void RefreshPosition();
    void UpdateLogBaseEnabled();

private:
    void BuildControls();
    void BindHandlers();
    const TFormatSettings& Settings() const { return FormatSettings ? *FormatSettings : LocaleFormatSettings(); }
    bool IsDateTime() const;
    bool IsDepth() const;
    bool IsCustom() const;
    // Runs fn unless loading or without an axis.
    void Write(const std::function<void(TChartAxis&)>& fn);
    // The integer an up-down's edit holds,
    // else its up-down's position.
    int EditValue(const TEdit& edit, const TUpDown& upDown) const;
    void LogarithmicClick();
    void LogBaseChange();
    void LogEClick();
    void AutomaticClick();
    void AutoEndClick(bool maximum);
    void ShowAllClick();
    void SeparationChange();
    void FormatChange();
    void StartChange();
    void EndChange();
    void HorizontalClick();
    void LabelsPageChange();
    void TitlePageChange();
    void SetLogEChecked(bool checked);

    TChartEditorContext* context_ = nullptr;
    TCustomChart* chart_ = nullptr;
    TChartAxis* axis_ = nullptr;
    TPlotFontEditor* fontEditor_ = nullptr;
    TFormPlotShape* shapeEditor_ = nullptr;
    bool loading_ = true;
    bool updatingScales_ = false;
    bool logEBusy_ = false;
};

// Registers the axis page with the editor pages.
void RegisterAxisPages(TClassRegistry& registry);

}  // namespace qmx

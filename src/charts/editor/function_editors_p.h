// The data-source pages of the series editor for copies and functions: the
// base with its source list, Apply and the question before closing; the
// function page (a copy of one series, or a function over one or several
// series with the function's own options); the two-list chooser of several
// source series; and the option editors of the functions (period, average,
// y = f(x)). Window thread only.
#pragma once

#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_foundation_p.h"
#include "charts/engine/engine_context.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TChartSeries;
class TCustomChart;
class TCustomPlotPanel;
class TPlotFunction;
class TTimer;
struct TChartEditorContext;

// The base of the data-source pages: the source choice and Apply on a top
// panel, the edited series or chart from the edited object.
class TBaseSourceEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TBaseSourceEditor)
public:
    explicit TBaseSourceEditor(TComponent* owner);

    TPanel* Pan = nullptr;
    TLabel* LLabel = nullptr;
    TComboFlat* CBSources = nullptr;
    TButton* BApply = nullptr;

    // Dialogs, registry and gallery (the owner's when it is a page that has
    // them; set before showing).
    TChartEditorContext* Context = nullptr;

    TChartSeries* TheSeries() const { return series_; }
    TCustomChart* TheChart() const { return chart_; }

    virtual void FormShow();
    virtual void BApplyClick() {}
    // "Apply Changes ?" while Apply is enabled: false keeps the page.
    bool FormCloseQuery();

protected:
    TChartSeries* series_ = nullptr;
    TCustomChart* chart_ = nullptr;
};

// Two lists, "available" and "selected", and the buttons that move entries
// between them and order the selected ones.
class TSelectListForm : public TEditorForm {
    QMX_DECLARE_CLASS(TSelectListForm)
public:
    explicit TSelectListForm(TComponent* owner);

    TPanel* Panel2 = nullptr;
    TLabel* LAvailable = nullptr;
    TLabel* LSelected = nullptr;
    TListBox* FromList = nullptr;
    TListBox* ToList = nullptr;
    TSpeedButton* BRightOne = nullptr;
    TSpeedButton* BRightAll = nullptr;
    TSpeedButton* BLeftOne = nullptr;
    TSpeedButton* BLeftAll = nullptr;
    TSpeedButton* BMoveUP = nullptr;
    TSpeedButton* BMoveDown = nullptr;

    // Every move reports here.
    TNotifyEvent OnChange;

    void EnableButtons();
    void BRightOneClick();
    void BRightAllClick();
    void BLeftOneClick();
    void BLeftAllClick();
    void BMoveUpClick();
    void BMoveDownClick();
    void FromListDblClick();
    void ToListDblClick();
    void FormShow();

private:
    void Moved();
    void Swap(int delta);
};

// The data-source page for a copy of a series or a function over series.
class TPlotFuncEditor : public TBaseSourceEditor, public IPanelEventListener {
    QMX_DECLARE_CLASS(TPlotFuncEditor)
public:
    explicit TPlotFuncEditor(TComponent* owner);
    ~TPlotFuncEditor() override;

    TSpeedButton* SpeedButton1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSource = nullptr;
    TTabSheet* TabOptions = nullptr;
    TPanel* PanSingle = nullptr;
    TLabel* LSingle = nullptr;
    TComboFlat* CBSingle = nullptr;
    TLabel* LValues = nullptr;
    TComboFlat* CBValues = nullptr;
    TButton* BNone = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Timer2 = nullptr;

    TSelectListForm* Chooser() const { return chooser_; }
    TEditorForm* FunctionEditor() const { return funcEditor_; }
    // The function class of the CBSources entry (nullptr: "Copy" or none).
    TFunctionClassRef ChosenFunctionClass() const;
    bool Loading() const { return loading_; }

    void FormShow() override;
    void BApplyClick() override;
    void CBSourcesChange();
    void CBSingleChange();
    void BNoneClick();
    void SpeedButton1Click();
    void FillSourceLists();
    void SetFunctionClass(TFunctionClassRef functionClass);
    void ApplySources();
    void PlotEvent(const TPlotEvent& event) override;

private:
    void FillFunctionChoices();
    void CreateOptionsEditor(const std::string& className);
    void SelectValueSource();
    void StopListening();

    TSelectListForm* chooser_ = nullptr;
    TEditorForm* funcEditor_ = nullptr;
    TCustomPlotPanel* listened_ = nullptr;
    std::vector<TFunctionClassRef> functionClasses_;
    bool loading_ = false;
};

// The series that may feed series: every series owned by the series' owner,
// directly or through owned components at any depth, that the chart takes
// as a data source of it.
std::vector<TChartSeries*> FindSourceCandidates(TChartSeries& series);

// The base of the function option editors on the "Options" tab.
class TBaseFunctionEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TBaseFunctionEditor)
public:
    explicit TBaseFunctionEditor(TComponent* owner);

    TPlotFunction* TheFunction() const { return function_; }
    // The page that embeds this editor, nullptr when there is none.
    TPlotFuncEditor* OwnerPage() const;
    TChartSeries* EditedSeries() const;
    // A control changed: the owner's Apply is enabled.
    void Changed();
    void FormShow();
    // Stores the controls into the function (creating and attaching it when
    // the series has none); true: the page may close.
    bool FormCloseQuery();

    virtual void StoreFunction() {}
    virtual void LoadFunction() {}

protected:
    TPlotFunction* function_ = nullptr;
    bool loading_ = false;
};

// Period, its style and alignment: the default editor of every function.
class TPlotFunctionEditor : public TBaseFunctionEditor {
    QMX_DECLARE_CLASS(TPlotFunctionEditor)
public:
    explicit TPlotFunctionEditor(TComponent* owner);

    TLabel* LStyle = nullptr;
    TComboFlat* CBStyle = nullptr;
    TLabel* LNum = nullptr;
    TEdit* ENum = nullptr;
    TButton* BChange = nullptr;
    TLabel* LAlign = nullptr;
    TComboFlat* CBAlign = nullptr;

    void LoadFunction() override;
    void StoreFunction() override;
    void CBStyleChange();
    // The increment dialog on the period; OK puts it into the box.
    void BChangeClick();
};

class TAverageFuncEditor : public TPlotFunctionEditor {
    QMX_DECLARE_CLASS(TAverageFuncEditor)
public:
    explicit TAverageFuncEditor(TComponent* owner);
    TCheckBox* CBNulls = nullptr;
    void LoadFunction() override;
    void StoreFunction() override;
};

// Start, step and number of points of y = f(x).
class TCustomFunctionEditor : public TBaseFunctionEditor {
    QMX_DECLARE_CLASS(TCustomFunctionEditor)
public:
    explicit TCustomFunctionEditor(TComponent* owner);
    TEdit* EStart = nullptr;
    TEdit* EStep = nullptr;
    TEdit* ENum = nullptr;
    void LoadFunction() override;
    // EConvertError for a box that is no number; nothing is stored then.
    void StoreFunction() override;
};

// The data-source page and the function editors, by class name.
void RegisterFunctionEditors(TClassRegistry& registry);

}  // namespace qmx

// The editor's "Tools" and "Animations" pages: the chart's tools (or
// animations) in a list with Add (through the tools gallery), Delete, Clone,
// Active and reordering, and the selected tool's own editor embedded beside
// the list; the galleries that pick the class of a new one.
#pragma once

#include <functional>

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "charts/engine/series.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TFormPlotTools : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotTools)
public:
    explicit TFormPlotTools(TComponent* owner);

    TListBox* LBTools = nullptr;
    TPanel* PanelToolEditor = nullptr;
    TButton* BAdd = nullptr;
    TButton* BDelete = nullptr;
    TSpeedButton* BClone = nullptr;
    TCheckBox* CBActive = nullptr;
    TSpeedButton* BMoveUp = nullptr;
    TSpeedButton* BMoveDown = nullptr;

    TChartTools* EditedTools = nullptr;
    TEvent<void(TObject&, TChartTool&)> OnAddTool;
    TEvent<void(TObject&, TChartTool&)> OnDeleteTool;

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void RefreshPage() override;
    void FillList();
    void SelectTool(int index);
    TChartTool* SelectedTool() const;
    TEditorForm* ToolEditor() const { return editor_; }
    void AddClick();
    void DeleteClick();
    void CloneClick();
    void MoveUp();
    void MoveDown();

protected:
    // The page under its own component name: the Tools and Animations pages
    // share one owner, the dialog.
    TFormPlotTools(TComponent* owner, const char* name);
    // The class registry's tool classes, picked in the gallery; the base name
    // of new ones.
    virtual const TClassInfo* ChooseClass();
    virtual const char* BaseName() const { return "ChartTool"; }
    virtual const TPlotToolTypes& Types() const;
    TChartEditorContext* context_ = nullptr;
    TCustomChart* chart_ = nullptr;

private:
    void UpdateButtons();
    void ShowEditor();
    TEditorForm* editor_ = nullptr;
};

class TFormPlotAnimations : public TFormPlotTools {
    QMX_DECLARE_CLASS(TFormPlotAnimations)
public:
    explicit TFormPlotAnimations(TComponent* owner);
    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;

protected:
    const char* BaseName() const override { return "ChartAnimation"; }
    const TPlotToolTypes& Types() const override;
};

// "Chart Tools Gallery": the registered classes to choose the new tool's from.
class TPlotToolsGallery : public TEditorForm {
    QMX_DECLARE_CLASS(TPlotToolsGallery)
public:
    TPlotToolsGallery(TComponent* owner, const TPlotToolTypes* types = nullptr);
    TListBox* LBTool = nullptr;
    TMemo* MemoDesc = nullptr;
    TButton* BOk = nullptr;
    TButton* BCan = nullptr;
    const TClassInfo* SelectedClass() const;

private:
    const TPlotToolTypes* types_;
    std::vector<const TClassInfo*> classes_;  // in list order
};

// A new tool of the class owned by the chart's owner (the chart when a tool
// of the list is owned by the chart), in the list, named base + the lowest
// free number.
TChartTool* CreateChartTool(const TClassInfo& cls, TChartTools& tools, TComponent* chart, const char* baseName);

}  // namespace qmx

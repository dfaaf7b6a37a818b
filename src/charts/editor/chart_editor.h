// The chart editor: TChartEditor, the component a window holds, whose
// Execute shows TChartEditForm modally for its chart. The dialog is a frame
// of two nested tab controls and a button bar; each tab creates its page
// form on first activation by the class name registered in the engine
// context's class registry, and a tab whose page no registered class
// provides stays hidden. The Series tab's list and commands belong to the
// dialog itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/editor_form.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TCustomChart;
class TChartSeries;
class TEditorTree;
class TSeriesGroup;

class TChartEditForm : public TEditorForm, public TChartEditorHost {
    QMX_DECLARE_CLASS(TChartEditForm)
public:
    // context: dialogs, options and registry (required).
    TChartEditForm(TComponent* owner, TChartEditorContext* context);
    ~TChartEditForm() override;

    // ---- controls ----
    TPageControl* MainPage = nullptr;
    TTabSheet* TabChart = nullptr;
    TTabSheet* TabSeries = nullptr;
    TTabSheet* TabData = nullptr;
    TTabSheet* TabExport = nullptr;
    TTabSheet* TabTools = nullptr;
    TTabSheet* TabAnimations = nullptr;
    TTabSheet* TabPrint = nullptr;
    TPageControl* SubPage = nullptr;
    TTabSheet* TabSeriesList = nullptr;
    TTabSheet* SubTabs[9] = {};  // cetMain .. cet3D
    TSpeedButton* BMoveUP = nullptr;
    TSpeedButton* BMoveDown = nullptr;
    TButton* BAddSeries = nullptr;
    TButton* BDeleteSeries = nullptr;
    TButton* BRenameSeries = nullptr;
    TButton* BCloneSeries = nullptr;
    TButton* BChangeTypeSeries = nullptr;
    TSpeedButton* SpeedSeries = nullptr;
    TPopupMenu* PopupSeries = nullptr;
    TMenuItem* MenuViewNames = nullptr;
    TMenuItem* MenuViewGroups = nullptr;
    TButton* ButtonHelp = nullptr;
    TButton* BClose = nullptr;
    TTreeView* Tree = nullptr;
    TSplitter* TreeSplitter = nullptr;
    // The series groups above the series list (shown with ceGroups).
    TPanel* PanelGroups = nullptr;
    TCheckListBox* Groups = nullptr;
    TSplitter* Splitter1 = nullptr;
    TPanel* PanelGroupButtons = nullptr;
    TButton* BAddGroup = nullptr;
    TButton* BDeleteGroup = nullptr;
    TButton* BRenameGroup = nullptr;
    // The command column beside the series list.
    TPanel* SeriesSidePanel = nullptr;

    // ---- state set by the component ----
    TCustomChart* EditedChart() const { return chart_; }
    void SetChart(TCustomChart* chart);
    TChartSeries* StartSeries = nullptr;
    int DefaultTabIndex = -1;
    bool HighlightActiveTab = false;
    bool RememberPosition = true;
    bool RememberSize = true;
    int GalleryHeight = 0;
    int GalleryWidth = 0;
    std::string HelpFile;
    // The screen the stored position is kept on (the application's).
    int ScreenWidth = 1024;
    int ScreenHeight = 768;
    // What was wrong with the stored options (a malformed editor font, which
    // is ignored); empty when nothing was.
    const std::string& CreationError() const { return creationError_; }

    // ---- behaviour ----
    void FormShow();
    void FormDestroy();
    void RefreshButtons();
    void SelectDefaultTab();
    void SelectFirstSeries();
    void SubPageChange();
    void MainPageChange();
    void OpenSeriesPage();
    // The page form a tab holds, nullptr before it was created.
    TEditorForm* PageOf(TTabSheet* sheet) const;
    // The class name a tab's page is created from (empty: part of the dialog).
    static const char* PageClassOf(TChartEditorTab tab);
    TTabSheet* SheetOf(TChartEditorTab tab) const;

    // ---- series commands ----
    void BAddSeriesClick();
    void BDeleteSeriesClick();
    void BRenameSeriesClick();
    void BCloneSeriesClick();
    void BChangeTypeSeriesClick();
    void BMoveUpClick();
    void BMoveDownClick();
    void ViewNamesClick();
    void ViewGroupsClick();

    // ---- series groups ----
    // The group of the current line (nullptr for "(all)" or none).
    TSeriesGroup* CurrentGroup() const;
    void ShowGroupsPanel();
    void FillGroups();
    void GroupsClick();
    void GroupsClickCheck();
    // Whether the series list's selection may drop at a point of Groups.
    bool GroupsAcceptDrag(TObject& source, int x, int y) const;
    void GroupsDropAt(TObject& source, int line);
    void BAddGroupClick();
    void BRenameGroupClick();
    void BDeleteGroupClick();

    bool TreeShown() const override { return Tree && Tree->GetVisible(); }

    // ---- tree mode (nullptr outside it) ----
    TEditorTree* TreeMode() const { return tree_.get(); }
    void LeaveTreeMode();

private:
    void BuildControls();
    void ReadOptions();
    bool PageRegistered(TChartEditorTab tab) const;
    TEditorForm* CreatePage(TTabSheet* sheet, const char* className);
    void ApplyHiddenTabs();
    void CallPageHooks(TTabSheet* sheet);
    void Highlight(TPageControl& pages);

    TCustomChart* chart_ = nullptr;
    std::string creationError_;
    bool seriesPageCreated_ = false;
    std::unique_ptr<TEditorTree> tree_;
};

class TCustomChartEditor : public TComponent {
    QMX_DECLARE_CLASS(TCustomChartEditor)
public:
    explicit TCustomChartEditor(TComponent* owner);
    ~TCustomChartEditor() override;
    TCustomChart* GetChart() const { return chart_; }
    virtual void SetChart(TCustomChart* chart);
    virtual void Execute() {}
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    TCustomChart* chart_ = nullptr;
};

// Opens the editor on a double-clicked chart only while no measuring
// thread's handed-over call runs on the window thread. A live chart lets the
// window's messages through while such a call draws a point, and a double
// click taken there would run the editor's modal loop inside the call: the
// thread would take no sample until the editor closed, and the machine's
// visits meanwhile would be lost. That click is kept, and Poll (a timer)
// opens the editor once the call has returned.
class TEditorOpening {
public:
    // A handed-over call is running on the window thread.
    std::function<bool()> Busy;
    // Opens the editor on the chart.
    std::function<void(TObject& chart)> Open;
    // Opens at once when not Busy, else keeps the chart (a later click
    // replaces it).
    void Request(TObject& chart);
    // Opens the kept chart once not Busy; true while one is still kept.
    bool Poll();
    bool Pending() const { return pending_ != nullptr; }
    // The chart goes away: it is no longer kept.
    void Forget(const TObject& chart) {
        if (pending_ == &chart) pending_ = nullptr;
    }

private:
    TObject* pending_ = nullptr;
};

class TChartEditor : public TCustomChartEditor {
    QMX_DECLARE_CLASS(TChartEditor)
public:
    explicit TChartEditor(TComponent* owner);

    // Dialogs, options, registry and hooks of the dialog (none: Execute
    // does nothing).
    TChartEditorContext* Context() const { return context_; }
    void SetContext(TChartEditorContext* context) { context_ = context; }

    bool AutoRepaint = true;
    TChartEditorTab DefaultTab = cetMain;
    TChartEditorHiddenTabs HideTabs;
    bool HighLightTabs = false;
    TChartEditorOptions Options = kDefaultEditorOptions;
    int PixelsPerInch = 0;
    bool RememberPosition = false;
    std::string Title;
    bool TreeView = false;
    int GalleryHeight = 0;
    int GalleryWidth = 0;
    int Height = 0;
    int Width = 0;
    TChangeOrderEvent OnChangeSeriesOrder;

    TChartSeries* GetSeries() const { return series_; }
    void SetSeries(TChartSeries* series);
    void SetChart(TCustomChart* chart) override;
    void Execute() override;
    // The dialog while Execute shows it.
    TChartEditForm* Dialog() const { return dialog_; }

    // Opens the editor on a double-clicked chart: at once, or, while
    // OpeningBusy answers true, by a timer once it answers false
    // (TEditorOpening). Open edits the chart (SetChart, Execute).
    void RequestOpening(TCustomChart& chart);
    TEditorOpening Opening;
    // How often a kept chart looks again.
    static constexpr int kOpeningPollMs = 50;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TChartEditorContext* context_ = nullptr;
    TChartSeries* series_ = nullptr;
    TChartEditForm* dialog_ = nullptr;
    TTimer* openingTimer_ = nullptr;
};

// The settings of the main window's editor (ChartEditor1): the tabs the
// program hides and no stored sizes.
void ConfigureProgramChartEditor(TChartEditor& editor);
// A live chart's double click (the chart is the sender): the editor edits
// that chart, named by the chart's title or, for a chart without one, by
// the name of the page it stands on (pageName). Senders that are not charts
// open nothing.
void EditChartOnDoubleClick(TChartEditor& editor, TObject& sender, const std::string& pageName = {});
// The editor's caption for a chart: "Editing " and its title's lines joined
// by blanks, else pageName; empty when both are (the editor then names the
// chart's component, which is no text for the operator).
std::string ProgramChartEditorTitle(const TCustomChart& chart, const std::string& pageName);

}  // namespace qmx

// Tree mode of the chart editor dialog: a tree at the dialog's left instead
// of the two rows of tabs. Every tab, and every element a page edits (the
// series, axes, titles, walls, tools and animations), is a node; selecting
// one moves the matching sheet, or the matching part of a page, into a
// panel beside the tree. Leaving tree mode puts every sheet and inner page
// control back where it came from.
//
// EditorTreeNodes describes the nodes from the dialog's tabs and chart
// without touching any window; TEditorTree shows them and moves the pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TChartEditForm;

enum class TEditorNodeKind : uint8_t {
    MainSheet,  // a sheet of the main page control
    SubSheet,  // a sheet of the chart's sub-pages
    ChartPages,  // the sub-page control itself ("Chart")
    Series,
    Axis,
    Title,
    Wall,
    Tool,
    Animation
};

struct TEditorNodeEntry {
    std::string Text;
    TEditorNodeKind Kind = TEditorNodeKind::MainSheet;
    // What the node stands for: a sheet, the sub-page control, a series,
    // an axis, a title, a wall, a tool or an animation.
    TObject* Object = nullptr;
    // The element's position in its page's list (axes, titles, walls,
    // tools); -1 for sheets and series.
    int Index = -1;
    bool Expanded = false;
    std::vector<TEditorNodeEntry> Children;
};

// The roots in order: "Series" (with the listed series; expanded below 11
// series), "Chart" (the visible sub-tabs with axes, titles and walls), then
// the visible main tabs from Data on (tools and animations under theirs).
// A root whose tab is hidden is left out.
std::vector<TEditorNodeEntry> EditorTreeNodes(const TChartEditForm& dialog);
// The series nodes: one per row of the dialog's series list.
std::vector<TEditorNodeEntry> EditorSeriesNodes(const TChartEditForm& dialog);

class TEditorTree {
public:
    explicit TEditorTree(TChartEditForm& dialog);
    ~TEditorTree();
    TEditorTree(const TEditorTree&) = delete;
    TEditorTree& operator=(const TEditorTree&) = delete;

    // Widens the dialog by the tree, hides the tabs, builds the nodes and
    // selects the series root.
    void Enter();
    // Every sheet and inner control back home, the width before tree mode.
    void Leave();
    bool Active() const { return active_; }

    TPanel* TreePanel = nullptr;
    TTreeNode* SeriesNode = nullptr;
    TTreeNode* ToolsNode = nullptr;
    TTreeNode* AnimationsNode = nullptr;
    int WidthBeforeTree = 0;

    // The node of an object (nullptr when none stands for it).
    TTreeNode* NodeOf(const TObject* object) const;
    const TEditorNodeEntry* EntryOf(const TTreeNode* node) const;
    // Shows what a node stands for (the tree's change handler).
    void NodeSelected(TTreeNode* node);
    // A tab became active by other means: its node is selected.
    void SelectNodeOf(TObject* object);
    void RebuildSeriesNodes();
    void RebuildToolNodes(bool animations);
    // The dialog was resized.
    void DialogResized();

private:
    void AddNodes(TTreeNode* parent, const std::vector<TEditorNodeEntry>& entries);
    TTreeNode* AddNode(TTreeNode* parent, const TEditorNodeEntry& entry);
    void RestoreAll();
    void MoveIntoPanel(TControl& control);
    void ShowSheet(TTabSheet& sheet);
    void ActivateSubSheet(TTabSheet& sheet);
    void ActivateMainSheet(TTabSheet& sheet);

    struct Moved {
        TControl* Control;
        TWinControl* Parent;
        TAlign Align;
        TRect Bounds;
    };
    TChartEditForm& dialog_;
    std::vector<std::unique_ptr<TEditorNodeEntry>> entries_;
    std::vector<TTabSheet*> mainOrder_, subOrder_;
    std::vector<Moved> moved_;
    bool seriesListTabVisible_ = true;
    bool active_ = false;
    bool selecting_ = false;
};

}  // namespace qmx

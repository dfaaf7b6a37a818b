/*
 * Fills and serves the list of series groups next to the series list. Lines are built from the
 * chart's groups, and a line number is turned back into a group when the user selects, checks,
 * drops on or edits a line. An optional first line stands for all series and has no group, so
 * building and reading the lines must use the same ceGroupAll setting. FillGroups rebuilds the
 * list and ends in GroupsClick, which makes the series list's filter and the buttons follow the
 * selected line.
 */
#include "charts/editor/series_groups_panel_p.h"

#include <algorithm>

#include "charts/editor/chart_editor.h"
#include "charts/editor/editor_foundation_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

namespace {
constexpr const char* kAllGroupsText = "(all)";
constexpr const char* kGroupNamePrompt = "Group name:";

TCheckBoxState GroupBoxState(TSeriesGroupActive active) {
    switch (active) {
        case gaYes: return cbChecked;
        case gaNo: return cbUnchecked;
        default: return cbGrayed;
    }
}
}  // namespace

// Lines follow the index order of Groups(), which GroupOfLine relies on. The group pointers are
// borrowed and must not outlive the groups.
std::vector<TGroupLine> GroupLines(const TChartSeriesList& series, bool withAll) {
    std::vector<TGroupLine> lines;
    // This line has two states only: it is unchecked, never grayed, as soon as AllSeriesActive is
    // false.
    if (withAll) lines.push_back({kAllGroupsText, series.AllSeriesActive() ? cbChecked : cbUnchecked, nullptr});
    TSeriesGroups& groups = series.Groups();
    for (int i = 0; i < groups.Count(); ++i) {
        TSeriesGroup& g = groups.GetGroup(i);
        lines.push_back({g.GetName(), GroupBoxState(g.GetActive()), &g});
    }
    return lines;
}

TSeriesGroup* GroupOfLine(const TChartSeriesList& series, bool withAll, int line) {
    const int index = line - (withAll ? 1 : 0);
    if (line < 0 || index < 0 || index >= series.Groups().Count()) return nullptr;
    return &series.Groups().GetGroup(index);
}

void ApplyGroupCheck(TSeriesGroup& group, TCheckBoxState state) {
    group.SetActive(state == cbChecked ? gaYes : state == cbUnchecked ? gaNo : gaSome);
}

// A null target is the "(all)" line, which takes any series. A group refuses a series it already
// holds.
bool GroupLineTakes(const TSeriesGroup* target, const TChartSeries* series) {
    return !target || !series || target->Series().IndexOf(series) < 0;
}

// Moves the series from current to target. A null target only takes it out of current, a null
// current only adds it, and dropping on the current group changes nothing.
void DropSeriesOnGroup(TChartSeries& series, TSeriesGroup* target, TSeriesGroup* current) {
    if (target && target->Series().IndexOf(&series) < 0) target->Add(series);
    if (current && current != target) current->Series().Remove(&series);
}

// An empty name brings the prompt back; only cancelling ends the loop without a name.
std::optional<std::string> AskNewGroupName(IDialogService& dialogs) {
    for (;;) {
        std::optional<std::string> name = dialogs.InputQuery("Add new group", kGroupNamePrompt, "");
        if (!name) return std::nullopt;
        if (!name->empty()) return name;
    }
}

std::optional<std::string> AskGroupName(IDialogService& dialogs, const std::string& current) {
    return dialogs.InputQuery("Change group name", kGroupNamePrompt, current);
}

// ---- the dialog's groups panel ---------------------------------------------------------

TSeriesGroup* TChartEditForm::CurrentGroup() const {
    if (!chart_) return nullptr;
    return GroupOfLine(chart_->SeriesListObject(), EditorOptions.Contains(ceGroupAll), Groups->GetItemIndex());
}

void TChartEditForm::ShowGroupsPanel() {
    const bool shown = EditorOptions.Contains(ceGroups);
    for (TControl* c : std::initializer_list<TControl*>{BAddGroup, BDeleteGroup, BRenameGroup, PanelGroups, Splitter1})
        c->SetVisible(shown);
    PanelGroupButtons->SetVisible(shown);
    if (shown) {
        FillGroups();
        // The View button joins the group buttons above the list.
        SpeedSeries->SetParent(PanelGroupButtons);
        SpeedSeries->SetLeft(0);
    } else {
        SpeedSeries->SetParent(SeriesSidePanel);
        SpeedSeries->SetLeft(8);
        // Without this the series list would stay limited to a group the user can no longer see or
        // change.
        LBSeries->SetGroupFilter(nullptr);
    }
    if (TWinControl* column = LBSeries->GetParent()) column->Realign();
}

void TChartEditForm::FillGroups() {
    if (!chart_) return;
    // The selection is kept by position, not by group; with nothing selected, the first line is
    // taken.
    const int current = std::max(0, Groups->GetItemIndex());
    Groups->Items().BeginUpdate();
    Groups->Items().Clear();
    for (const TGroupLine& line : GroupLines(chart_->SeriesListObject(), EditorOptions.Contains(ceGroupAll))) {
        const int i = Groups->Items().Add(line.Text);
        Groups->SetState(i, line.State);
    }
    Groups->Items().EndUpdate();
    Groups->SetItemIndex(std::min(current, Groups->Count() - 1));
    GroupsClick();
}

void TChartEditForm::GroupsClick() {
    TSeriesGroup* group = CurrentGroup();
    LBSeries->SetGroupFilter(group);
    BDeleteGroup->SetEnabled(group != nullptr);
    BRenameGroup->SetEnabled(group != nullptr);
}

void TChartEditForm::GroupsClickCheck() {
    if (!chart_) return;
    const int line = Groups->GetItemIndex();
    if (line < 0) return;
    TChartSeriesList& series = chart_->SeriesListObject();
    const bool withAll = EditorOptions.Contains(ceGroupAll);
    if (withAll && line == 0) {
        series.SetAllActive(Groups->GetChecked(0));
        FillGroups();
    } else if (TSeriesGroup* group = GroupOfLine(series, withAll, line)) {
        ApplyGroupCheck(*group, Groups->GetState(line));
        if (withAll) Groups->SetChecked(0, series.AllSeriesActive());
    }
    LBSeries->Invalidate();
    RefreshButtons();
}

bool TChartEditForm::GroupsAcceptDrag(TObject& source, int x, int y) const {
    auto* list = dynamic_cast<TChartListBox*>(&source);
    if (!list || !chart_) return false;
    const int line = Groups->ItemAtPos(TPoint{x, y}, true);
    if (line < 0) return false;
    return GroupLineTakes(GroupOfLine(chart_->SeriesListObject(), EditorOptions.Contains(ceGroupAll), line),
                          list->SelectedSeries());
}

void TChartEditForm::GroupsDropAt(TObject& source, int line) {
    auto* list = dynamic_cast<TChartListBox*>(&source);
    if (!list || !chart_ || line < 0) return;
    TChartSeries* series = list->SelectedSeries();
    if (!series) return;
    TSeriesGroup* target = GroupOfLine(chart_->SeriesListObject(), EditorOptions.Contains(ceGroupAll), line);
    DropSeriesOnGroup(*series, target, CurrentGroup());
    FillGroups();
    // FillGroups put the selection back on the earlier line, so the drop line is selected here and
    // GroupsClick has to run again.
    Groups->SetItemIndex(line);
    GroupsClick();
}

void TChartEditForm::BAddGroupClick() {
    if (!chart_ || !context_->Dialogs) return;
    const std::optional<std::string> name = AskNewGroupName(*context_->Dialogs);
    if (!name) return;
    chart_->SeriesListObject().AddGroup(*name);
    FillGroups();
    Groups->SetItemIndex(Groups->Count() - 1);
    GroupsClick();
}

void TChartEditForm::BRenameGroupClick() {
    TSeriesGroup* group = CurrentGroup();
    if (!group || !context_->Dialogs) return;
    // A non-null group implies a valid selected line, so indexing the items is in range.
    const std::optional<std::string> name = AskGroupName(*context_->Dialogs, Groups->Items()[Groups->GetItemIndex()]);
    if (!name) return;
    group->SetName(*name);
    FillGroups();
}

void TChartEditForm::BDeleteGroupClick() {
    TSeriesGroup* group = CurrentGroup();
    if (!group || !context_->Dialogs) return;
    if (!ConfirmDeleteItem(*context_->Dialogs, Groups->Items()[Groups->GetItemIndex()], Groups)) return;
    // The list must not show a freed group.
    LBSeries->SetGroupFilter(nullptr);
    // Nothing else here takes the group out of the chart's groups, so FillGroups relies on the
    // destructor having done it.
    delete group;
    FillGroups();
}

}  // namespace qmx

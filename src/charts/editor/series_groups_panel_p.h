// The series groups of the chart editor's Series tab: the chart's named
// groups in a check list (one box switches a whole group on or off), an
// optional "(all)" line, the group commands and dropping series from the
// series list onto a group. The rules are the functions below, free of
// windows; the dialog's groups panel only calls them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/controls/stdctrls.h"

namespace qmx {

class IDialogService;
class TChartSeries;
class TChartSeriesList;
class TSeriesGroup;

// One line of the groups list.
struct TGroupLine {
    std::string Text;
    TCheckBoxState State = cbUnchecked;
    // nullptr for the "(all)" line.
    TSeriesGroup* Group = nullptr;
    bool operator==(const TGroupLine&) const = default;
};

// "(all)" first when withAll (checked when every series is active), then one
// line per group: checked for gaYes, unchecked for gaNo, greyed for gaSome.
std::vector<TGroupLine> GroupLines(const TChartSeriesList& series, bool withAll);

// The group of a line (nullptr for "(all)", no line or a line beyond them).
TSeriesGroup* GroupOfLine(const TChartSeriesList& series, bool withAll, int line);

// A check box of a group line was clicked: unchecked deactivates every
// member, checked activates them, greyed changes nothing.
void ApplyGroupCheck(TSeriesGroup& group, TCheckBoxState state);

// Whether series dragged from the series list may drop on a line: on
// "(all)" always, on a group only when it does not hold the series yet.
bool GroupLineTakes(const TSeriesGroup* target, const TChartSeries* series);

// A drop of series on a line: it joins target (when not a member yet) and
// leaves current (the group the list shows, nullptr for none), so a drop on
// "(all)" takes it out of its group and one on another group moves it.
void DropSeriesOnGroup(TChartSeries& series, TSeriesGroup* target, TSeriesGroup* current);

// "+": the name of a new group, asked again while OK comes with an empty
// name; nullopt when cancelled.
std::optional<std::string> AskNewGroupName(IDialogService& dialogs);

// "...": the new name of a group (also an empty one); nullopt when cancelled.
std::optional<std::string> AskGroupName(IDialogService& dialogs, const std::string& current);

}  // namespace qmx

// What a value list needs of the series that owns it: the notifications its
// changes send to the series' dependants, the point swap its sort drives, the
// repaint and source re-check of its published settings, and where messages
// shown while reading a stream go. The series implements it; a list without
// an owner stands alone and tells nobody. Window thread only.
#pragma once

namespace qmx {

class IDialogService;

// Codes of the notifications a series sends the series that follow it.
enum class TDependentsNotify : int {
    Cleared = 0,
    PointAdded = 1,
    PointDeleted = 2,  // index -1: a range
    DataReplaced = 3,
    ValueChanged = 4,
};

class IChartValueListOwner {
public:
    // A list changed values in place (always ValueChanged from a list).
    virtual void NotifyDependents(TDependentsNotify code, int index) = 0;
    // Exchanges points a and b in every column of the series, this list's
    // included (the sort of a list moves whole points).
    virtual void SwapValueIndex(int a, int b) = 0;
    // A shown setting of the list changed (DateTime).
    virtual void Repaint() = 0;
    // The list's ValueSource changed.
    virtual void CheckDataSource() = 0;
    // Messages of stream reading; nullptr shows nothing.
    virtual IDialogService* LoadDialogs() = 0;

protected:
    ~IChartValueListOwner() = default;
};

}  // namespace qmx

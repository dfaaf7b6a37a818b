// The positioning table page (page 5) without its window: the cells of its
// three six-column grids (the measured axis and, in a three-axis run, the
// two side axes), the caption and the rule by which a column widens to its
// widest text and never narrows while the page is shown. The tables, on
// screen and printed, list the run's report copy: the cycles the report
// page shows and evaluates.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/collections.h"
#include "core/measurement_mode.h"
#include "core/mode_operations.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

inline constexpr int kPositioningTableColumns = 6;
using TPositioningTableRow = std::array<std::string, kPositioningTableColumns>;
using TPositioningTableCells = std::vector<TPositioningTableRow>;

struct TPositioningTableInput {
    TUnitSettings Units;
    bool Rotary = false;  // the measured axis is an angle
    std::function<std::string(std::string_view key)> Text;
    TFormatSettings Format = LocaleFormatSettings();
    // The backward values were measured (TPositioningReportCopy::
    // BackwardMeasured): when not, Xr and Dr show "--" whatever the lists hold.
    bool BackwardMeasured = true;
};

// The cells of one grid, each made when it is asked for, so that a table of
// a million points holds no text per row. It holds the lists it reads
// (shared with the run's, not copied): it stays valid whatever the report
// copy does later.
class TPositioningTableSource {
public:
    TPositioningTableSource() = default;
    // A copy shares the lists (a grid keeps one for as long as it shows them).
    TPositioningTableSource(const TPositioningTableSource& other) { *this = other; }
    TPositioningTableSource& operator=(const TPositioningTableSource& other);
    TPositioningTableSource(TPositioningTableSource&&) noexcept = default;
    TPositioningTableSource& operator=(TPositioningTableSource&&) noexcept = default;
    // The tables below, row for row.
    static TPositioningTableSource Main(const TPunkt& points, const TPositioningTableInput& in);
    static TPositioningTableSource Side(const TPunkt& sidePoints, const TPunkt* deviations, int mainPoints,
                                        const TPositioningTableInput& in);
    // Rows with the titles' row.
    int Rows() const { return rows_ + 1; }
    // "" outside the table.
    std::string Cell(int col, int row) const;
    TPositioningTableCells AllRows() const;

private:
    TPositioningTableRow titles_;
    TPunkt points_;  // the targets (and, in the main table, the deviations)
    TPunkt deviations_;  // a side table's
    bool side_ = false;
    int rows_ = 0;
    int posUnit_ = 0, devUnit_ = 0;
    bool backwardMeasured_ = true;
    TUnitSettings units_;
    TFormatSettings format_ = LocaleFormatSettings();
};

// Row 0 the titles, then one row per point of the main list: number from 0,
// target, Xa and Xr in the deviation unit, Da and Dr (the same deviations in
// the position unit). Rotary: "InfoKat" heads the target, and the target,
// Da and Dr are in the deviation (angle) unit. A value not measured (1e12)
// shows "--".
TPositioningTableCells PositioningTableMain(const TPunkt& points, const TPositioningTableInput& in);
// A side axis of a three-axis run: number and target from the shown cycle's
// side list (the report copy's, which carries the targets), the deviations
// from the prepared side list (the reference line taken off); linear titles
// and units; as many rows as the main list has points (cells beyond a
// shorter list stay empty).
TPositioningTableCells PositioningTableSide(const TPunkt& sidePoints, const TPunkt* deviations, int mainPoints,
                                            const TPositioningTableInput& in);

// The width of a column that shows a text textWidth wide: a text wider than
// the column makes it the text's width + 2 pixels; columns never narrow.
int WidenedColumn(int columnWidth, int textWidth);

class TMainState;
class TPositioningRun;

// The page's grids and the window's shared steps as the logic uses them.
class IPositioningTablePageView {
public:
    virtual ~IPositioningTablePageView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    virtual void ShowPage() = 0;  // MainNotebook page 5
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void ShowSideTabs(bool visible) = 0;
    // Grid 0 main, 1 "Y", 2 "Z": row count = the source's rows (at least
    // two), every cell the source's.
    virtual void SetCells(int grid, const TPositioningTableSource& cells) = 0;
    virtual void UpdateMenus() = 0;
    virtual void UpdateStatusInfo() = 0;
};

struct TPositioningTableContext {
    TMainState& State;
    TPositioningRun& Run;
    std::function<bool()> ZnrHead;
    std::function<std::string()> FileName;
    std::function<TUnitSettings()> Units;
    TFormatSettings Format = LocaleFormatSettings();
    std::function<void(bool evaluate)> ShowReportPage;
    // The table report form (PrintPositioningTableReport) through the page's
    // report run (button, failure message); false when printing failed.
    std::function<bool(TReportOutput output)> PrintTable;
};

class TPositioningTablePage : public IMeasurementMode {
public:
    TPositioningTablePage(TPositioningTableContext context, IPositioningTablePageView& view)
        : ctx_(std::move(context)), view_(view) {}

    int Page() const override;
    void Enter(bool) override { ShowPositioningTablePage(); }
    void Reapply(bool) override { ShowPositioningTablePage(); }
    void ReportOutput(TReportOutput output) override;
    bool HasData() const override;

    void ShowPositioningTablePage();
    void WrocClick();  // "&Wróć": the report page in browse view
    // The report copy brought up to date for the table report, with the
    // side axes' deviations of a three-axis run; and those freed again.
    void PrepareReportCycles();
    void ReleaseReportCycles();
    TPositioningTableInput Input() const;

private:
    // The run's report copy brought up to date with the run as it stands.
    TPositioningRun& Prepared();

    TPositioningTableContext ctx_;
    IPositioningTablePageView& view_;
};

}  // namespace qmx

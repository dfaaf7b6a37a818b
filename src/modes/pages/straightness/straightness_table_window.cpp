/*
 * Shows the current line's points as a text table of six columns and sends that table to the
 * printer or the preview. Enter has the straightness logic compute the deviations, turns the
 * points into rows of text, title row included, and writes them cell by cell into the grid, after
 * which Layout sets the widths. The window keeps no data of its own: run, method and units are
 * read from the straightness page window on entry, so a change made elsewhere shows after the next
 * Enter.
 */
#include "modes/pages/straightness/straightness_table_window.h"

#include <algorithm>

#include "core/controls/table_cells.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/run/common/page_family.h"
#include "modes/run/straightness/straightness_table.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

constexpr int kColumns = 6;
constexpr int kButtonBarHeightStraightnessTableWindow = 44;

}  // namespace

TStraightnessTableWindow::TStraightnessTableWindow(IPageHost& host, TWinControl& page,
                                                   TStraightnessPageWindow& straightness)
    : host_(host),
      page_(page),
      straightness_(straightness),
      boxes_(std::make_unique<TMessageBoxes>(host.Dialogs(), host.Language())) {
    TComponent& owner = host.ControlOwner();
    ProstoliniowoscTabelaPanel =
        MakeControl<TPanel>(&owner, &page, "ProstoliniowoscTabelaPanel", 0, 0, 800, kButtonBarHeightStraightnessTableWindow);
    ProstoliniowoscTabelaPanel->SetAlign(alBottom);
    ProstoliniowoscTabelaPanel->SetCaption("");
    ProstoliniowoscTabelaPanel->SetBevelOuter(bvNone);
    auto button = [&](const char* name, const char* caption, int left, std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, ProstoliniowoscTabelaPanel, name, left, 6, 100, 32);
        b->SetCaption(caption);
        b->OnClick = [click = std::move(click)](TObject&) { click(); };
        return b;
    };
    ProstoliniowoscTabelaPodgladButton = button("ProstoliniowoscTabelaPodgladButton", "&Podgl\u0105d", 8,
                                                [this] { ReportOutput(TReportOutput::Preview); });
    ProstoliniowoscTabelaDrukujButton =
        button("ProstoliniowoscTabelaDrukujButton", "&Drukuj", 112, [this] { ReportOutput(TReportOutput::Print); });
    ProstoliniowoscTabelaWrocButton = button("ProstoliniowoscTabelaWrocButton", "&Wr\u00F3\u0107", 690,
                                             [this] { straightness_.Logic().ShowStraightnessResults(); });

    ProstoliniowoscTabelaStringGrid =
        MakeControl<TStringGrid>(&owner, &page, "ProstoliniowoscTabelaStringGrid", 0, 0, 800, 400);
    TStringGrid& g = *ProstoliniowoscTabelaStringGrid;
    g.SetAlign(alClient);
    g.SetColCount(kColumns);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    // Title row and first column are drawn as headers. The text is centred by half of the free
    // width: in a cell 133 wide a text of 53 starts 40 from the left edge.
    g.OnDrawCell = [this](TObject&, int col, int row, const TRect& r, TGridDrawState) {
        TStringGrid& grid = *ProstoliniowoscTabelaStringGrid;
        TCanvas& c = grid.Canvas();
        const bool header = row == 0 || col == 0;
        c.Brush().SetColor(header ? kTableHeaderColour : clWhite);
        c.Font().SetColor(clBlack);
        c.Font().SetStyle(header ? TFontStyles{fsBold} : TFontStyles{});
        c.FillRect(r);
        const std::string text = grid.Cells(col, row);
        c.TextOut(r.Left + (r.Right - r.Left - c.TextWidth(text)) / 2, r.Top + 2, text);
    };
}

TStraightnessTableWindow::~TStraightnessTableWindow() = default;

int TStraightnessTableWindow::Page() const { return pgStraightnessTable; }

bool TStraightnessTableWindow::HasData() const { return straightness_.HasData(); }

bool TStraightnessTableWindow::QuerySave() { return straightness_.QuerySave(); }

void TStraightnessTableWindow::Enter(bool startHead) {
    (void)startHead;
    TMainState& state = host_.State();
    const int c = state.Fields.CurrentCycleIndex;
    TStraightnessPage& logic = straightness_.Logic();
    // The deviations go into the run's points, so this must come before the points are read for
    // the rows below.
    logic.ComputeStraightnessDeviations(c);
    host_.SetProgramMode(pgStraightnessTable);
    host_.ShowPageCaption(pgStraightnessTable);
    host_.UpdateMenus();
    host_.UpdateStatusInfo();
    // The units in the page's mode context (pitch/yaw in angle units).
    (void)straightness_.Options();
    const TCykl& lines = logic.Run().StraightnessCycles;
    // Stands in for the line when the index is outside the list, for instance with no line
    // measured. points may refer to it, so it has to live until the rows are made.
    const TPunkt none;
    const TPunkt& points = c >= 0 && c < lines.Count() ? lines[c].Punkt : none;
    const auto rows = StraightnessTableRows(points, straightness_.Method(), straightness_.Units(),
                                            [this](std::string_view k) { return host_.Text(k); });
    TStringGrid& g = *ProstoliniowoscTabelaStringGrid;
    // The titles first; rows beyond the points go with the row count.
    g.SetRowCount(std::max<int>(2, static_cast<int>(rows.size())));
    // Row 0 of the rows is the title row and falls on the grid's fixed row. Every row is read for
    // kColumns cells.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < kColumns; ++k) g.SetCells(k, static_cast<int>(r), rows[r][static_cast<size_t>(k)]);
    // With nothing but titles the grid still keeps one free row below the fixed one, and that row
    // would go on showing the previous line's first point if it were not blanked.
    if (rows.size() < 2)
        for (int k = 0; k < kColumns; ++k) g.SetCells(k, 1, "");
    g.SetRowCount(static_cast<int>(rows.size()) < 2 ? 2 : static_cast<int>(rows.size()));
    // The widths come after the row count, because a scroll bar that appears or goes changes the
    // client width they are worked out from.
    Layout();
}

void TStraightnessTableWindow::ReportOutput(TReportOutput output) {
    TButton* button =
        output == TReportOutput::Print ? ProstoliniowoscTabelaDrukujButton : ProstoliniowoscTabelaPodgladButton;
    TReportOutputSteps steps;
    steps.EnableButton = [button](bool enabled) { button->SetEnabled(enabled); };
    steps.Call = [this](TReportOutput o) { return host_.Reports().PrintStraightnessTableReport(o); };
    steps.MeasuringBarReset = [this] { host_.MeasuringBarReset(); };
    RunReportOutput(output, TReportKind::Table, steps, *boxes_);
}

void TStraightnessTableWindow::Layout() {
    TStringGrid& g = *ProstoliniowoscTabelaStringGrid;
    // Whole-number division: a client width of 800 gives 133 a column and leaves 2 unused. A grid
    // without a usable width gets 64 a column instead of 0.
    const int w = g.ClientWidth() / kColumns;
    for (int k = 0; k < kColumns; ++k) g.SetColWidths(k, w > 0 ? w : 64);
    if (TStatusBar* bar = host_.InfoStatusBar(pgStraightnessTable)) {
        const auto p = StraightnessStatusPanels(bar->ClientWidth());
        // Stops at three panels, or earlier when the bar has fewer, so neither the widths nor the
        // panels are read past their end.
        for (int i = 0; i < 3 && i < bar->Panels().Count(); ++i) bar->Panels()[i]->SetWidth(p[static_cast<size_t>(i)]);
    }
}

}  // namespace qmx

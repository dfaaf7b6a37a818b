/*
 * Shows a table of points on three tabs and passes the operator's clicks on to the page logic.
 * Build makes the controls first; the page object is created after them with this window as its
 * view, and from then on it drives the window through the view methods, most of which go straight
 * to the host. SetCells gives a grid a source instead of texts, so a cell's text is made when the
 * grid asks for it. Both print buttons and the page's own print request meet in Print.
 */
#include "modes/pages/positioning/positioning_table_form.h"

#include <utility>

#include "core/controls/table_cells.h"
#include "core/main_pages.h"
#include "core/mode_reports.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/common/report_button.h"
#include "modes/run/common/page_family.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

constexpr std::string_view kTabNamesPositioningTableForm[3] = {"X", "Y", "Z"};
// Indexed by tab, not by the letter in the name: the grid on tab "Y" (index 1) is the one named
// PozycjonowanieTabelaXStringGrid.
constexpr const char* kGridNamesPositioningTableForm[3] = {"PozycjonowanieTabelaStringGrid", "PozycjonowanieTabelaXStringGrid",
                                       "PozycjonowanieTabelaYStringGrid"};
// A starting width in pixels; drawing a wider text enlarges the column later.
constexpr int kColumnWidth = 110;

}  // namespace

TPositioningTableForm::TPositioningTableForm(IPageHost& host, TWinControl& page, TPositioningTableContext context)
    : host_(host) {
    // The controls must exist before the page object, which receives this window as its view and
    // may call it. The click handlers reach page_ only when a click comes, so they can be set
    // before it is made.
    Build(page);
    // Filled before the context is moved into the page object. No button is behind this request,
    // hence the null.
    context.PrintTable = [this](TReportOutput output) { return Print(output, nullptr); };
    page_ = std::make_unique<TPositioningTablePage>(std::move(context), *this);
}

TPositioningTableForm::~TPositioningTableForm() = default;

void TPositioningTableForm::Build(TWinControl& page) {
    // The controls belong to the host's owner component, not to this object, which keeps plain
    // pointers to them.
    TComponent* owner = &host_.ControlOwner();
    auto* buttons = MakeControl<TPanel>(owner, &page, "PozycjonowanieTabelaButtonPanel", 0, 0, 800, 36);
    buttons->SetAlign(alTop);
    buttons->SetCaption("");
    auto button = [&](const char* name, const char* caption, int slot) {
        // Slots are 114 apart for buttons 110 wide, a gap of 4: slot 2 starts at 4 + 2 * 114 =
        // 232.
        auto* b = MakeControl<TButton>(owner, buttons, name, 4 + slot * 114, 4, 110, 28);
        b->SetCaption(caption);
        return b;
    };
    PreviewButton = button("PozycjonowanieTabelaPodgladButton", "&Podgl\u0105d", 0);
    PrintButton = button("PozycjonowanieTabelaDrukujButton", "&Drukuj", 1);
    BackButton = button("PozycjonowanieTabelaWrocButton", "&Wr\u00F3\u0107", 2);
    PreviewButton->OnClick = [this](TObject&) { Print(TReportOutput::Preview, PreviewButton); };
    PrintButton->OnClick = [this](TObject&) { Print(TReportOutput::Print, PrintButton); };
    BackButton->OnClick = [this](TObject&) { page_->WrocClick(); };

    PageControl = MakeControl<TPageControl>(owner, &page, "PozycjonowanieTabelaRaportPageControl", 0, 36, 800, 500);
    PageControl->SetAlign(alClient);
    for (int t = 0; t < 3; ++t) {
        auto* sheet = new TTabSheet(owner);
        sheet->SetName("PozycjonowanieTabela" + std::string(kTabNamesPositioningTableForm[t]) + "TabSheet");
        sheet->SetPageControl(PageControl);
        sheet->SetCaption(std::string(kTabNamesPositioningTableForm[t]));
        auto* grid = MakeControl<TStringGrid>(owner, sheet, kGridNamesPositioningTableForm[t], 0, 0, 700, 400);
        grid->SetAlign(alClient);
        grid->SetColCount(kPositioningTableColumns);
        grid->SetRowCount(2);
        grid->SetFixedRows(1);
        grid->SetFixedCols(1);
        for (int c = 0; c < kPositioningTableColumns; ++c) grid->SetColWidths(c, kColumnWidth);
        // The handler holds the grid's pointer by value, because the loop variable is gone by the
        // time a cell is drawn.
        grid->OnDrawCell = [grid](TObject&, int col, int row, const TRect& rect, TGridDrawState) {
            TCanvas& c = grid->Canvas();
            // Set before measuring, so that TextWidth counts in the font the text is drawn with.
            c.Font().Assign(grid->Font());
            const std::string text = grid->Cells(col, row);
            const int width = c.TextWidth(text);
            // Wider than its column: the column widens for good.
            const int widened = WidenedColumn(grid->ColWidths(col), width);
            if (widened != grid->ColWidths(col)) grid->SetColWidths(col, widened);
            c.Brush().SetColor(row == 0 || col == 0 ? kTableHeaderColour : clWhite);
            c.FillRect(rect);
            c.Font().SetColor(clBlack);
            // Half of the spare width goes to the left: a text of 50 in a cell of 110 starts 30
            // in. In the paint that widens a column rect is still the old one, so a text of 130
            // starts 10 left of the cell.
            c.TextOut(rect.Left + (rect.Right - rect.Left - width) / 2,
                      rect.Top + (rect.Bottom - rect.Top - c.TextHeight(text)) / 2, text);
        };
        Grids[t] = grid;
    }
}

bool TPositioningTableForm::Print(TReportOutput output, TControl* button) {
    IModeReports& reports = host_.Reports();
    // Both callbacks work on page_, so the cycles a report needs are prepared and released through
    // the same page object whichever way the print was asked for.
    return RunPageReport(
        host_, button, output, TReportKind::Table,
        [&reports](TReportOutput o) { return reports.PrintPositioningTableReport(o); },
        [this] { page_->PrepareReportCycles(); }, [this] { page_->ReleaseReportCycles(); });
}

std::string TPositioningTableForm::Text(std::string_view key) const { return host_.Text(key); }
void TPositioningTableForm::ShowPage() { host_.SetProgramMode(pgPositioningTable); }
void TPositioningTableForm::SetCaption(const std::string& caption) { host_.SetCaption(caption); }
void TPositioningTableForm::ShowSideTabs(bool v) {
    PageControl->Pages(1)->SetTabVisible(v);
    PageControl->Pages(2)->SetTabVisible(v);
    // Back to the first tab on showing as well as on hiding, so a side tab that has just been
    // hidden is not left active.
    PageControl->SetActivePageIndex(0);
}
void TPositioningTableForm::SetCells(int grid, const TPositioningTableSource& cells) {
    TStringGrid& g = *Grids[grid];
    // Every cell the source's, made when it is shown.
    g.ForgetRows(0);
    // The source is captured by value, since the grid calls it long after this call has returned.
    g.SetCellSource([cells](int col, int row) { return cells.Cell(col, row); });
    // One row is fixed and a grid needs a row beyond it. A source of 0 or 1 rows therefore still
    // gets 2, and its Cell must have an answer for row 1.
    g.SetRowCount(std::max(2, cells.Rows()));
}
void TPositioningTableForm::UpdateMenus() { host_.UpdateMenus(); }
void TPositioningTableForm::UpdateStatusInfo() { host_.UpdateStatusInfo(); }

}  // namespace qmx

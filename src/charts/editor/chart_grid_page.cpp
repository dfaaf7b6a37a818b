/*
 * Builds the data page's controls in code and joins them to the series grid. The constructor makes
 * the tool buttons, navigator, grid and popup menu, and their handlers mostly pass the command
 * straight on to ChartGrid1. SetupPage then stores the editor host and the chart and ends in
 * RefreshPage, which binds the grid and sets the buttons from the grid and the first series. Until
 * SetupPage has run, dialog_ and chart_ are null, so the code that uses them tests them first.
 */
#include "charts/editor/chart_grid_page_p.h"

#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/export/series_data_export_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/controls/menus.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartGridPage, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

namespace {

// A tool button that stays down until pressed again.
TSpeedButton* GridPageToggle(TChartGridPage& page, TWinControl* parent, const char* name, int left, int group,
                             const char* hint) {
    // The callers pass group numbers 1 to 5, a different one per button, so that pressing one
    // button does not release another.
    auto* b = MakeControl<TSpeedButton>(&page, parent, name, left, 2, 25, 25);
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    b->SetFlat(true);
    b->SetHint(hint);
    return b;
}

// The page owns the item, so a caller may ignore the returned pointer, as is done for
// MenuSeparator2. A caption of "-" gives a separator line.
TMenuItem* GridPageMenuItem(TChartGridPage& page, TPopupMenu& menu, const char* name, const char* caption) {
    auto* item = new TMenuItem(&page);
    item->SetName(name);
    item->SetCaption(caption);
    menu.Items().Add(item);
    return item;
}

}  // namespace

TChartGridPage::TChartGridPage(TComponent* owner) : TChartEditorPage(owner) {
    SetName("ChartGridPage");
    SetClientWidth(404);
    SetClientHeight(270);
    auto* top = MakeControl<TPanel>(this, this, "PanelGridTools", 0, 0, 404, 30);
    top->SetAlign(alTop);
    top->SetCaption("");
    SBGridText = GridPageToggle(*this, top, "SBGridText", 4, 1, "Show labels");
    SBGridText->SetCaption("T");
    SBGridCol = GridPageToggle(*this, top, "SBGridCol", 30, 2, "Show colors");
    SBGridCol->SetCaption("C");
    SBGrid3D = GridPageToggle(*this, top, "SBGrid3D", 56, 3, "XYZ series");
    SBGrid3D->SetCaption("3D");
    SBGridX = GridPageToggle(*this, top, "SBGridX", 82, 4, "Show X values");
    SBGridX->SetCaption("X");
    SBGridVisuals = GridPageToggle(*this, top, "SBGridVisuals", 108, 5, "Show Visuals");
    SBGridVisuals->SetCaption("V");
    SBCopyData = MakeControl<TSpeedButton>(this, top, "SBCopyData", 140, 2, 50, 25);
    SBCopyData->SetFlat(true);
    SBCopyData->SetCaption("Copy");
    SBCopyData->SetHint("Copy");

    ChartGridNavigator1 = MakeControl<TChartGridNavigator>(this, top, "ChartGridNavigator1", 200, 2, 120, 25);

    ChartGrid1 = MakeControl<TChartGrid>(this, this, "ChartGrid1", 0, 30, 404, 240);
    ChartGrid1->SetAlign(alClient);
    // The navigator is made before the grid because it sits on the tool panel, so the two can be
    // joined only here, once both exist.
    ChartGridNavigator1->SetGrid(ChartGrid1);

    PopupData = new TPopupMenu(this);
    PopupData->SetName("PopupData");
    MenuEditColor = GridPageMenuItem(*this, *PopupData, "MenuEditColor", "&Edit Color...");
    MenuDefaultColor = GridPageMenuItem(*this, *PopupData, "MenuDefaultColor", "Default &Color");
    MenuNullPoint = GridPageMenuItem(*this, *PopupData, "MenuNullPoint", "Make &null point");
    MenuSeparator1 = GridPageMenuItem(*this, *PopupData, "MenuSeparator1", "-");
    MenuAppendRow = GridPageMenuItem(*this, *PopupData, "MenuAppendRow", "&Append row");
    MenuDeleteRow = GridPageMenuItem(*this, *PopupData, "MenuDeleteRow", "&Delete row");
    // No member is kept for this separator because PopupDataPopup does not change its visibility;
    // the row and font commands around it stay shown for every cell.
    GridPageMenuItem(*this, *PopupData, "MenuSeparator2", "-");
    MenuTextFont = GridPageMenuItem(*this, *PopupData, "MenuTextFont", "&Text font...");
    ChartGrid1->SetPopupMenu(PopupData);

    PopupData->OnPopup = [this](TObject&) { PopupDataPopup(); };
    MenuEditColor->OnClick = [this](TObject&) { ChartGrid1->EditPointColor(); };
    MenuDefaultColor->OnClick = [this](TObject&) { ChartGrid1->SetCurrentPointColor(clDefault); };
    // A null point is marked by the stored colour clNone; this command does not write to the
    // point's values.
    MenuNullPoint->OnClick = [this](TObject&) { ChartGrid1->SetCurrentPointColor(clNone); };
    MenuAppendRow->OnClick = [this](TObject&) { ChartGrid1->InsertRow(); };
    MenuDeleteRow->OnClick = [this](TObject&) { ChartGrid1->DeleteRow(); };
    MenuTextFont->OnClick = [this](TObject&) { TextFontClick(); };

    SBGridText->OnClick = [this](TObject&) { ChartGrid1->SetShowLabels(SBGridText->GetDown()); };
    SBGridCol->OnClick = [this](TObject&) { ChartGrid1->SetShowColors(SBGridCol->GetDown()); };
    // The layout is flipped from the grid's own flag, not from the button's state. Labels and
    // colours are then set again from their buttons, so that the new layout shows the columns the
    // buttons promise.
    SBGrid3D->OnClick = [this](TObject&) {
        ChartGrid1->SetXYZ(!ChartGrid1->GetXYZ());
        ChartGrid1->SetShowLabels(SBGridText->GetDown());
        ChartGrid1->SetShowColors(SBGridCol->GetDown());
    };
    SBGridX->OnClick = [this](TObject&) { ChartGrid1->SetShowXValues(SBGridX->GetDown() ? cgsYes : cgsNo); };
    SBGridVisuals->OnClick = [this](TObject&) {
        ChartGrid1->SetShowVisuals(SBGridVisuals->GetDown() ? cgsYes : cgsNo);
    };
    SBCopyData->OnClick = [this](TObject&) { CopyDataClick(); };
    // Alt and the right button switch a 3D series' table layout.
    ChartGrid1->OnMouseDown = [this](TObject&, TMouseButton button, TShiftState shift, int, int) {
        // Only the first series decides whether the layout may switch; a 3D series further down
        // the chart does not count.
        if (button != mbRight || !shift.Contains(ssAlt) || !chart_ || chart_->NumberOfSeries() == 0) return;
        if (dynamic_cast<TCustom3DSeries*>(chart_->SeriesAt(0))) ChartGrid1->SetXYZ(!ChartGrid1->GetXYZ());
    };
}

// Both pointers must be stored before RefreshPage, which reads them. A null chart is accepted and
// leaves the page without a first series.
void TChartGridPage::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    dialog_ = &dialog;
    chart_ = chart;
    ChartGrid1->Dialogs = dialog.Context().Dialogs;
    ChartGrid1->SetEditorMode(true);
    ChartGrid1->SetShowColors(true);
    ChartGridNavigator1->LoadGlyphs(dialog.Context().Bitmaps);
    RefreshPage();
}

void TChartGridPage::RefreshPage() {
    ChartGrid1->SetChart(chart_);
    TChartSeries* first = chart_ && chart_->NumberOfSeries() > 0 ? chart_->SeriesAt(0) : nullptr;
    // Point colours of the first series decide the colour column on each refresh, so an earlier
    // choice made with the button does not outlast it.
    ChartGrid1->SetShowColors(first && SeriesHasPointColors(*first));
    ChartGrid1->RecalcDimensions();
    SBGridCol->SetDown(ChartGrid1->GetShowColors());
    SBGridText->SetDown(ChartGrid1->GetShowLabels());
    SBGrid3D->SetDown(ChartGrid1->GetXYZ());
    // The cast of a null pointer gives null, so the button is also disabled for an empty chart.
    SBGrid3D->SetEnabled(dynamic_cast<TCustom3DSeries*>(first) != nullptr);
    // This button follows what the first series needs, while the visuals button below is down only
    // when the grid's setting is exactly cgsYes.
    SBGridX->SetDown(first && SeriesNeedsXValues(*first));
    SBGridVisuals->SetDown(first && ChartGrid1->GetShowVisuals() == cgsYes);
    // While the editor shows its tree, focus is left alone, so that moving through the tree does
    // not throw the keyboard into the grid.
    if (!(dialog_ && dialog_->TreeShown()) && ChartGrid1->CanFocus()) ChartGrid1->SetFocus();
}

// The header and index are always included, while labels and colours follow the buttons' present
// state. Without a host, clipboard or chart the command does nothing.
void TChartGridPage::CopyDataClick() {
    if (!dialog_ || !dialog_->Context().Clipboard || !chart_) return;
    TSeriesDataText data(chart_, nullptr);
    data.IncludeHeader = true;
    data.IncludeIndex = true;
    data.IncludeLabels = SBGridText->GetDown();
    data.IncludeColors = SBGridCol->GetDown();
    data.CopyToClipboard(*dialog_->Context().Clipboard);
}

// The colour commands need a series under the current column. With a stored clNone, "Default
// Color" is offered and "Make null point" hidden; with clDefault it is the reverse; with an
// ordinary colour both appear. Without a series all of them are hidden, together with their
// separator.
void TChartGridPage::PopupDataPopup() {
    const TChartGridLayout& layout = ChartGrid1->Layout();
    TChartSeries* s = layout.SeriesOfColumn(ChartGrid1->GetCol());
    // Grid row H is point 0 and row H + 3 is point 3; rows above H give a negative index.
    const int index = ChartGrid1->GetRow() - TChartGridLayout::H;
    const TColor stored = s ? s->GetStoredPointColor(index) : clDefault;
    MenuEditColor->SetVisible(s != nullptr);
    MenuSeparator1->SetVisible(s != nullptr);
    MenuDefaultColor->SetVisible(s != nullptr && stored != clDefault);
    MenuNullPoint->SetVisible(s != nullptr && stored != clNone);
}

void TChartGridPage::TextFontClick() {
    if (!dialog_ || !dialog_->Context().Dialogs) return;
    if (!EditFontWithDialog(*dialog_->Context().Dialogs, ChartGrid1->Font())) return;
    // The scratch bitmap supplies a canvas for measuring the new font. A text height of 13 gives
    // rows 15 high.
    TBitmap measure;
    measure.Canvas().Font().Assign(ChartGrid1->Font());
    ChartGrid1->SetDefaultRowHeight(measure.Canvas().TextHeight("W") + 2);
}

void RegisterChartGridPage(TClassRegistry& registry) { registry.Register<TChartGridPage>(); }

}  // namespace qmx

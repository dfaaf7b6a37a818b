/*
 * Lets the user choose how many points a chart page holds, and move through or print the resulting
 * pages. The form keeps no copy of the settings: FormShow reads them from the chart into the
 * controls, and the handlers write each change straight back. The flag loading_ separates the two
 * directions; it starts true, so a form that has not been shown yet ignores edits to its settings.
 * The navigator holds its own link to the same chart, made in Attach, and reports button presses
 * so that the page label follows.
 */
#include "charts/editor/paging_page_p.h"

#include <string>

#include "charts/engine/chart.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartPageNavigator, TCustomPlotNavigator)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TFormPlotPage, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

// ---- TChartPageNavigator --------------------------------------------------------------------

TChartPageNavigator::TChartPageNavigator(TComponent* owner, const TClassBitmapLibrary* glyphs)
    : TCustomPlotNavigator(owner, glyphs) {}

TCustomAxisPanel* TChartPageNavigator::Chart() const { return dynamic_cast<TCustomAxisPanel*>(Panel()); }

void TChartPageNavigator::AttachPanel(TCustomPlotPanel* panel) {
    TCustomPlotNavigator::AttachPanel(dynamic_cast<TCustomAxisPanel*>(panel));
}

// Pages count from 1, so the number of the last page equals the page count. The base gets the
// button after the move, so whatever it notifies sees the new current page.
void TChartPageNavigator::ButtonClicked(TPlotNavigateBtn index) {
    if (TCustomAxisPanel* chart = Chart()) {
        TChartPage& pages = chart->Pages();
        switch (index) {
            case nbFirst: pages.SetCurrent(1); break;
            case nbPrior: pages.PreviousPage(); break;
            case nbNext: pages.NextPage(); break;
            case nbLast: pages.SetCurrent(pages.PageCount()); break;
            default: break;
        }
    }
    TCustomPlotNavigator::ButtonClicked(index);
}

void TChartPageNavigator::UpdateButtonStates() {
    const TCustomAxisPanel* chart = Chart();
    // Without a chart this reads as page 1 of 1, which disables all four buttons. On page 3 of 3
    // First and Prior are enabled, Next and Last are not.
    const int current = chart ? chart->Pages().GetCurrent() : 1;
    const int count = chart ? PageCount() : 1;
    Button(nbFirst)->SetEnabled(current > 1);
    Button(nbPrior)->SetEnabled(current > 1);
    Button(nbNext)->SetEnabled(current < count);
    Button(nbLast)->SetEnabled(current < count);
}

void TChartPageNavigator::ChartEvent(const TPlotEvent& event) {
    if (dynamic_cast<const TChartChangePage*>(&event)) {
        UpdateButtonStates();
    } else if (const auto* e = dynamic_cast<const TPlotSeriesEvent*>(&event);
               e && e->Code == TChartSeriesEvent::DataChanged) {
        // New data can add or remove points and so change the page count, which is the limit for
        // Next and Last.
        UpdateButtonStates();
    }
}

int TChartPageNavigator::PageCount() {
    const TCustomAxisPanel* chart = Chart();
    return chart ? chart->NumPages() : TCustomPlotNavigator::PageCount();
}

void TChartPageNavigator::PrintPages() {
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    const int count = PageCount();
    if (count < 2) {
        chart->PrintPages(1, 1);
        return;
    }
    if (!Dialogs) {
        chart->PrintPages(1, count);
        return;
    }
    TPrintChoice initial;
    initial.Range = TPrintRange::PageNums;
    initial.Flags = PD_PAGENUMS | PD_NOSELECTION;
    initial.FromPage = 1;
    initial.MinPage = 1;
    initial.ToPage = count;
    initial.MaxPage = count;
    // An empty result means the dialog was left without a choice, and nothing prints.
    const std::optional<TPrintChoice> chosen = Dialogs->Print(initial);
    if (!chosen) return;
    // Only a page range uses the two page numbers; any other choice prints from 1 to the count
    // taken before the dialog opened.
    if (chosen->Range == TPrintRange::PageNums) chart->PrintPages(chosen->FromPage, chosen->ToPage);
    else chart->PrintPages(1, count);
}

// ---- TFormPlotPage ---------------------------------------------------------------------------

TFormPlotPage::TFormPlotPage(TComponent* owner) : TChartEditorPage(owner) {
    SetName("FormPlotPage");
    SetBorderStyle(bsNone);
    SetClientWidth(378);
    SetClientHeight(175);
    SetAlign(alClient);
    Label1 = EditorLabel(this, this, "Label1", "P&oints per Page:", 8, 12, 90);
    SEPointsPerPage = MakeControl<TEdit>(this, this, "SEPointsPerPage", 104, 8, 48, 21);
    UDPointsPerPage = EditorUpDownFor(this, this, SEPointsPerPage, "UDPointsPerPage", 0, 32000, 0, 1);
    UDPointsPerPage->SetThousands(false);
    CBNoPages = EditorCheckBox(this, this, "CBNoPages", "&No pages", 180, 10, 120);
    CBScaleLast = EditorCheckBox(this, this, "CBScaleLast", "&Scale Last Page", 8, 40, 160);
    CBPageLegend = EditorCheckBox(this, this, "CBPageLegend", "&Current page Legend", 8, 60, 160);
    CBAutoScale = EditorCheckBox(this, this, "CBAutoScale", "&Auto scale axis", 8, 80, 160);
    LabelPages = EditorLabel(this, this, "LabelPages", "", 8, 108, 160);
    ChartPageNavigator1 = new TChartPageNavigator(this);
    ChartPageNavigator1->SetName("ChartPageNavigator1");
    ChartPageNavigator1->SetParent(this);
    ChartPageNavigator1->SetBounds(8, 128, 241, 25);
    CBPageNum = EditorCheckBox(this, this, "CBPageNum", "Show &Page Number", 180, 40, 140);
    BEditTool = MakeControl<TButton>(this, this, "BEditTool", 180, 60, 75, 25);
    BEditTool->SetCaption("&Edit...");
    // No page-number tool class is registered: its controls stay hidden.
    CBPageNum->SetVisible(false);
    BEditTool->SetVisible(false);

    SEPointsPerPage->OnChange = [this](TObject&) { PointsPerPageChange(); };
    CBNoPages->OnClick = [this](TObject&) { NoPagesClick(); };
    CBScaleLast->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->Pages().SetScaleLastPage(CBScaleLast->GetChecked());
    };
    CBPageLegend->OnClick = [this](TObject&) {
        // The legend is reached through TCustomChart, not through the type of chart_. The cast
        // also yields null when no chart is attached, so one test covers both cases.
        if (auto* chart = dynamic_cast<TCustomChart*>(chart_); !loading_ && chart)
            chart->Legend().SetCurrentPage(CBPageLegend->GetChecked());
    };
    CBAutoScale->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->Pages().SetAutoScale(CBAutoScale->GetChecked());
    };
    ChartPageNavigator1->OnButtonClicked = [this](TObject&, TPlotNavigateBtn) { RefreshPageLabel(); };
    OnShow = [this](TObject&) { FormShow(); };
}

TFormPlotPage* TFormPlotPage::CreateForChart(TComponent* owner, TCustomAxisPanel* chart,
                                             const TChartEditorContext* context) {
    auto* page = new TFormPlotPage(owner);
    page->Attach(chart, context);
    return page;
}

// Only binds the chart; the controls are filled later by FormShow, through OnShow or RefreshPage.
void TFormPlotPage::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) { Attach(chart, &dialog.Context()); }

void TFormPlotPage::Attach(TCustomAxisPanel* chart, const TChartEditorContext* context) {
    chart_ = chart;
    if (context) {
        ChartPageNavigator1->Dialogs = context->Dialogs;
        ChartPageNavigator1->LoadGlyphs(context->Bitmaps);
        ApplyControlHook(context, *this);
    }
    ChartPageNavigator1->AttachPanel(chart);
}

void TFormPlotPage::FormShow() {
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // TValueScope puts the earlier value back at the end, so loading_ has to be cleared first: on
    // the first show it is still true and would be restored to true, leaving later edits ignored.
    TValueScope loading(loading_, true);
    if (chart_) {
        UDPointsPerPage->SetPosition(chart_->Pages().GetMaxPointsPerPage());
        SEPointsPerPage->SetText(std::to_string(chart_->Pages().GetMaxPointsPerPage()));
        CBScaleLast->SetChecked(chart_->Pages().GetScaleLastPage());
        if (auto* chart = dynamic_cast<TCustomChart*>(chart_))
            CBPageLegend->SetChecked(chart->Legend().GetCurrentPage());
        CBAutoScale->SetChecked(chart_->Pages().GetAutoScale());
        CheckNoPages();
        RefreshPageLabel();
        ChartPageNavigator1->UpdateButtonStates();
    }
}

void TFormPlotPage::CheckNoPages() {
    // A maximum of 0 points stands for no paging. The box is then checked and disabled, so paging
    // is turned on again by entering a number, not by clearing the box. The scope keeps
    // NoPagesClick from acting on SetChecked.
    const bool none = chart_ && chart_->Pages().GetMaxPointsPerPage() == 0;
    TValueScope loading(loading_, true);
    CBNoPages->SetChecked(none);
    CBNoPages->SetEnabled(!none);
}

void TFormPlotPage::RefreshPageLabel() {
    if (!chart_) return;
    LabelPages->SetCaption("Page " + std::to_string(chart_->Pages().GetCurrent()) + " of " +
                           std::to_string(chart_->NumPages()));
}

void TFormPlotPage::PointsPerPageChange() {
    if (loading_ || !chart_ || !Showing()) return;
    const std::string text = SEPointsPerPage->GetText();
    // An empty text is no paging; a text that is not a number (yet) changes nothing.
    const int points = text.empty() ? 0 : EditorEditInt(*SEPointsPerPage, -1);
    // Text that is not a number arrives as -1 and is dropped, and so is a number above the
    // maximum: with a maximum of 32000, 40000 is ignored rather than reduced.
    if (points < 0 || points > UDPointsPerPage->GetMax()) return;
    chart_->Pages().SetMaxPointsPerPage(points);
    CheckNoPages();
    RefreshPageLabel();
}

void TFormPlotPage::NoPagesClick() {
    if (loading_ || !CBNoPages->GetChecked()) return;
    // PointsPerPageChange works from the edit's text, so the text has to be 0 before the call; the
    // call then stores 0 and CheckNoPages disables the box.
    UDPointsPerPage->SetPosition(0);
    SEPointsPerPage->SetText("0");
    PointsPerPageChange();
}

}  // namespace qmx

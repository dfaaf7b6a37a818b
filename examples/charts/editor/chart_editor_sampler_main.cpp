// The chart editor on a sample chart, as a window to look at and to drive:
//
//   qmx_chart_editor_sampler [--program-tabs] [--tree] [--test-tool]
//                            [--tab=3d|tools|series|axis|titles|legend|export]
//                            [--gallery] [--axis-tab=N] [--axis-inner=N]
//                            [--axis-dialog=increment|limit] [--datetime]
//                            [--export=picture|metafile|native|data] [--inner=N]
//
// --program-tabs hides the tabs the program's editor hides; --test-tool
// registers a tool class (with an editor form) that only this sampler and
// the tests know, so the Tools tab shows; --tab opens the editor on that
// tab; --gallery opens the series gallery instead of the editor. A double
// click on the chart opens the editor again. With --tab=axis the axis page
// edits the bottom axis on its tab N (and inner tab N), or opens its increment or limit
// dialog; --datetime makes the X values date-times. --export picks the
// Export tab's page (or the metafile format on its Picture page). --inner=N
// selects tab N of the opened page's own page control (the titles or legend page).
//
// --dialog=shadow|emboss|margins|filters|format|cursor opens that property
// dialog on the sample chart's objects instead.
//
// --tab=general|paging opens the General or the Paging page (paging: four
// points a page, so the page navigator has three pages to move through);
// --pictures=FOLDER is where the class pictures and the navigator's glyphs
// are found. --series=format|general|marks|data|function opens the series
// page of the first series on that tab ("function": the bar series made the
// average of "Forward"); --series=pie|circled makes the chart a pie and
// opens its Format tab or its "Circled" tab; --series=fastline|shape adds a
// fast line or a shape to the chart and opens its Format tab.
//
// --groups shows the series groups panel with three groups (one empty, one
// with every member on, one half on); --node=A/B/C selects that tree node
// (with --tree), e.g. --node="Chart/Axis/Bottom Axis".
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/axis_page_p.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/editor_test_tool.h"
#include "charts/editor/editor_tree_p.h"
#include "charts/editor/export/export_dialog.h"
#include "charts/editor/filters_editor_p.h"
#include "charts/editor/format_editor_p.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_gallery.h"
#include "charts/editor/series_page_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/editor/tools_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "charts/series/further_series.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/fonts.h"
#include "platform/rtl/files.h"

namespace qmx {


}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    bool programTabs = false, tree = false, testTool = false, gallery = false;
    std::string tab, axisDialog, exportPage;
    int axisTab = 0, axisInner = -1;
    bool dateTime = false;
    int inner = -1;  // a tab of the opened page's own page control
    std::string dialog, pictures, seriesTab, node;
    bool groups = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--program-tabs")) programTabs = true;
        else if (!std::strcmp(argv[i], "--tree")) tree = true;
        else if (!std::strcmp(argv[i], "--groups")) groups = true;
        else if (!std::strncmp(argv[i], "--node=", 7)) node = argv[i] + 7;
        else if (!std::strcmp(argv[i], "--test-tool")) testTool = true;
        else if (!std::strcmp(argv[i], "--gallery")) gallery = true;
        else if (!std::strncmp(argv[i], "--tab=", 6)) tab = argv[i] + 6;
        else if (!std::strncmp(argv[i], "--axis-tab=", 11)) axisTab = std::atoi(argv[i] + 11);
        else if (!std::strncmp(argv[i], "--axis-inner=", 13)) axisInner = std::atoi(argv[i] + 13);
        else if (!std::strncmp(argv[i], "--axis-dialog=", 14)) axisDialog = argv[i] + 14;
        else if (!std::strcmp(argv[i], "--datetime")) dateTime = true;
        else if (!std::strncmp(argv[i], "--export=", 9)) exportPage = argv[i] + 9;
        else if (!std::strncmp(argv[i], "--inner=", 8)) inner = std::atoi(argv[i] + 8);
        else if (!std::strncmp(argv[i], "--dialog=", 9)) dialog = argv[i] + 9;
        else if (!std::strncmp(argv[i], "--pictures=", 11)) pictures = argv[i] + 11;
        else if (!std::strncmp(argv[i], "--series=", 9)) seriesTab = argv[i] + 9;
    }
    TGuiSession session;
    TQtDialogs dialogs;
    TApplication app(&dialogs);
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    RegisterSeriesUnitTypes(engine);
    RegisterBarSeriesTypes(engine);
    RegisterFurtherSeriesTypes(engine);
    // The series page's function list offers the basic functions too.
    if (!seriesTab.empty()) RegisterBasicFunctionTypes(engine);
    RegisterEditorPages(registry);
    if (testTool) {
        registry.Register<TTestMarkerTool>();
        registry.Register<TTestMarkerToolEditor>();
        engine.ChartToolTypes().push_back(&TTestMarkerTool::StaticClassInfo());
    }
    TChartEditorContext context{engine, &dialogs};
    TClassBitmapLibrary bitmaps;
    if (!pictures.empty()) {
        bitmaps.AddFolder(pictures);
        context.Bitmaps = &bitmaps;
    }
    InstallGalleryHooks(context);
    TTempFolder exportFolder;
    InstallExportServices(context, exportFolder);

    auto* form = app.CreateForm<TForm>();
    form->SetCaption("Chart editor sampler");
    form->SetBounds(40, 40, 520, 380);
    auto* chart = new TChart(form);
    chart->SetName("Chart1");
    chart->SetParent(form);
    chart->SetAlign(alClient);
    chart->SetEngineContext(&engine);
    chart->Title().Text().Add("Positioning: deviation");
    const bool pieChart = seriesTab == "pie" || seriesTab == "circled";
    if (pieChart) {
        auto* pie = new TPieSeries(form);
        pie->SetName("Series1");
        pie->SetTitle("Share of errors");
        chart->AttachSeries(*pie);
        const double shares[] = {34, 21, 17, 12, 9, 7};
        const char* causes[] = {"Pitch", "Backlash", "Thermal", "Straightness", "Yaw", "Other"};
        for (int i = 0; i < 6; ++i) pie->AddY(shares[i], causes[i]);
        pie->SetBevelPercent(20);
    }
    const char* titles[] = {"Forward", "Backward"};
    for (int k = 0; k < 2 && !pieChart; ++k) {
        auto* s = new TLineSeries(form);
        s->SetName("Series" + std::to_string(k + 1));
        s->SetTitle(titles[k]);
        chart->AttachSeries(*s);
        for (int i = 0; i <= 10; ++i) s->AddPointXY(i * 50.0, (k ? -1.0 : 1.0) * (i % 4) * 0.7 + k * 0.3);
        if (dateTime) s->XValues().SetDateTime(true);
    }
    auto* bar = pieChart ? nullptr : new TBarSeries(form);
    if (bar) {
        bar->SetName("Series3");
        bar->SetTitle("Reversal");
        chart->AttachSeries(*bar);
        for (int i = 0; i <= 10; ++i) bar->AddPointXY(i * 50.0, (i % 3) * 0.4);
    }
    if (testTool) CreateChartTool(TTestMarkerTool::StaticClassInfo(), chart->Tools(), chart, "ChartTool");
    // The series the Format tab of --series=fastline or shape opens.
    TChartSeries* formatSeries = nullptr;
    if (seriesTab == "fastline") {
        auto* fast = new TFastLineSeries(form);
        fast->SetTitle("Trend");
        formatSeries = fast;
        for (int i = 0; i <= 10; ++i) fast->AddPointXY(i * 50.0, 0.1 * i - 0.5);
    } else if (seriesTab == "shape") {
        auto* shape = new TChartShape(form);
        shape->SetTitle("Tolerance");
        shape->SetStyle(chasRectangle);
        shape->Text().Add("Tolerance");
        formatSeries = shape;
        shape->SetX0(100);
        shape->SetY0(-1);
        shape->SetX1(300);
        shape->SetY1(1);
    }
    if (formatSeries) {
        formatSeries->SetName("Series4");
        chart->AttachSeries(*formatSeries);
        seriesTab = "format";
    }

    if (groups) {
        TChartSeriesList& list = chart->SeriesListObject();
        TSeriesGroup& measured = list.AddGroup("Measured");
        measured.Add(*chart->SeriesAt(0));
        measured.Add(*chart->SeriesAt(1));
        TSeriesGroup& mixed = list.AddGroup("Reversal and backward");
        mixed.Add(*chart->SeriesAt(1));
        mixed.Add(*chart->SeriesAt(2));
        chart->SeriesAt(2)->SetActive(false);
        list.AddGroup("Spare");
    }

    auto* editor = new TChartEditor(form);
    editor->SetContext(&context);
    editor->TreeView = tree;
    if (groups) editor->Options.Include(ceGroups);
    if (programTabs)
        editor->HideTabs = {cetPaging, cetSeriesGeneral, cetSeriesMarks, cetAllSeries, cetTools, cetAnimations};
    if (tab == "3d") editor->DefaultTab = cet3D;
    else if (tab == "tools") editor->DefaultTab = cetTools;
    else if (tab == "axis") editor->DefaultTab = cetAxis;
    else if (tab == "titles") editor->DefaultTab = cetTitles;
    else if (tab == "legend") editor->DefaultTab = cetLegend;
    else if (tab == "export") editor->DefaultTab = cetExport;
    else if (tab == "general") editor->DefaultTab = cetGeneral;
    else if (tab == "paging") {
        editor->DefaultTab = cetPaging;
        chart->Pages().SetMaxPointsPerPage(4);
    }
    // Once the dialog shows (its pages exist then).
    editor->OnShow = [&app, editor, exportPage](TObject&) {
        app.Dispatcher().Post([editor, exportPage] {
            TChartEditForm* d = editor->Dialog();
            auto* page = d ? dynamic_cast<TPlotExportFormBase*>(d->PageOf(d->TabExport)) : nullptr;
            if (!page || exportPage.empty() || exportPage == "picture") return;
            if (exportPage == "native") page->PageControl1->SelectTabByUser(page->TabNative->TabIndex());
            else if (exportPage == "data") page->PageControl1->SelectTabByUser(page->TabData->TabIndex());
            else if (exportPage == "metafile") {
                page->LBFormat->SetItemIndex(1);
                page->FormatChange();
            }
        });
    };
    context.FontNamesHook = [](std::vector<std::string>& names) {
        for (std::string& n : EmbeddedDisplayFontNames()) names.push_back(std::move(n));
    };
    // Selects the inner tab once the page is up (tried again until it is).
    std::function<void(TChartEditForm*, int)> selectInner = [&app, inner, &selectInner](TChartEditForm* d, int tries) {
        TEditorForm* page = d->PageOf(d->SubPage->GetActivePage());
        bool done = false;
        for (int c = 0; page && c < page->ControlCount(); ++c)
            if (auto* pages = dynamic_cast<TPageControl*>(page->Controls(c)))
                done = pages->SelectTabByUser(inner) || done;
        if (!done && tries > 0)
            app.Dispatcher().Post([&selectInner, d, tries] {
                usleep(5000);
                selectInner(d, tries - 1);
            });
    };
    // The axis page on one of its tabs, or with its increment or limit
    // dialog open.
    if (tab == "axis") {
        editor->OnShow = [&, editor](TObject&) {
            app.Dispatcher().Post([&, editor] {
                TChartEditForm* d = editor->Dialog();
                auto* page = d ? dynamic_cast<TFormPlotAxis*>(d->PageOf(d->SubTabs[cetAxis])) : nullptr;
                if (!page) return;
                page->LBAxes->UserSelect(3);
                page->PageAxis->SelectTabByUser(axisTab);
                if (axisInner >= 0)
                    for (TPageControl* inner : {page->PageScales, page->PageTitle, page->PageLabels})
                        if (page->PageAxis->GetActivePage() == inner->GetParent()) inner->SelectTabByUser(axisInner);
                if (axisDialog == "increment") {
                    page->PageScales->SetActivePage(page->TabIncrement);
                    page->BIncre->UserClick();
                } else if (axisDialog == "limit") {
                    page->PageScales->SetActivePage(page->TabMinimum);
                    page->BAxisMin->UserClick();
                }
            });
        };
    } else if (inner >= 0) {
        editor->OnShow = [&app, &selectInner](TObject& sender) {
            auto* d = dynamic_cast<TChartEditForm*>(&sender);
            if (d) app.Dispatcher().Post([&selectInner, d] { selectInner(d, 400); });
        };
    }
    // The series page as a double click in the list opens it.
    if (!seriesTab.empty()) {
        editor->OnShow = [&app, editor, seriesTab, formatSeries](TObject&) {
            app.Dispatcher().Post([editor, seriesTab, formatSeries] {
                TChartEditForm* d = editor->Dialog();
                if (!d) return;
                const bool function = seriesTab == "function";
                d->LBSeries->SelectSeries(formatSeries ? formatSeries : d->EditedChart()->SeriesAt(function ? 2 : 0));
                d->MainPage->SetActivePage(d->TabSeries);
                d->OpenSeriesPage();
                auto* page = dynamic_cast<TFormPlotSeries*>(d->PageOf(d->TabSeries));
                if (!page) return;
                TTabSheet* sheet = seriesTab == "general" ? page->TabGeneral
                    : seriesTab == "marks"                ? page->TabMarks
                    : seriesTab == "format" || seriesTab == "pie" ? page->TheTabSheet
                    : seriesTab == "circled" ? page->PageSeries->Pages(1)
                                             : page->TabDataSource;
                page->PageSeries->SelectTabByUser(sheet->TabIndex());
                if (!function) return;
                page->CBDataSourcestyle->UserSelect(TFormPlotSeries::dsFunction);
                auto* f = dynamic_cast<TPlotFuncEditor*>(page->SourceEditor);
                if (!f) return;
                f->CBSources->UserSelect(f->CBSources->Items().IndexOf("Average"));
                if (auto* pe = dynamic_cast<TPlotFunctionEditor*>(f->FunctionEditor())) {
                    pe->CBStyle->UserSelect(1);
                    pe->ENum->UserType("3");
                }
                f->Chooser()->FromList->SetItemIndex(f->Chooser()->FromList->Items().IndexOf("Forward"));
                f->Chooser()->FromListDblClick();
                f->BApply->Click();
            });
        };
    }
    // A tree node picked by its path of texts.
    if (!node.empty()) {
        editor->OnShow = [&app, editor, node](TObject&) {
            app.Dispatcher().Post([editor, node] {
                TChartEditForm* d = editor->Dialog();
                if (!d || !d->TreeMode()) return;
                TTreeNode* at = nullptr;
                size_t from = 0;
                while (from <= node.size()) {
                    const size_t to = std::min(node.find('/', from), node.size());
                    const std::string text = node.substr(from, to - from);
                    TTreeNode* next = at ? at->GetFirstChild() : d->Tree->Items().GetFirstNode();
                    while (next && next->GetText() != text) next = next->GetNextSibling();
                    if (!next) return;
                    at = next;
                    from = to + 1;
                }
                if (at->Parent()) at->Parent()->Expand(false);
                d->Tree->SelectByUser(at);
            });
        };
    }
    chart->OnDblClick = [editor, chart](TObject&) {
        editor->SetChart(chart);
        editor->Execute();
    };
    form->Show();
    TFilterItems filters;
    TMargins margins;
    TBitmap picture(160, 120, pf24bit);
    app.Dispatcher().Post([&] {
        if (dialog == "shadow") {
            chart->Shadow().SetVisible(true);
            chart->Shadow().SetHorizSize(4);
            chart->Shadow().SetVertSize(4);
            EditShadow(form, chart->Shadow(), &dialogs);
        } else if (dialog == "emboss") {
            EditEmboss(form, chart->Emboss(), &dialogs);
        } else if (dialog == "margins") {
            auto m = CreateEditorDialog<TMarginsEditor>(form);
            m->EditedObject = &margins;
            m->ShowModal();
        } else if (dialog == "filters") {
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x) picture.SetPixel(x, y, RGB(x * 255 / 160, y * 255 / 120, 128));
            filters.Add<TInvertFilter>();
            filters.Add<TGrayScaleFilter>()->SetEnabled(false);
            EditFilters(form, &picture, filters, &dialogs);
        } else if (dialog == "format") {
            EditFormat(form, "#,##0.00", true);
        } else if (dialog == "cursor") {
            EditMouseCursor(chart->SeriesAt(0), crPlotHand, &dialogs, &app.Screen());
        } else if (gallery) {
            CreateSeriesFromGallery(context, form, chart, nullptr, true, false);
        } else {
            editor->SetChart(chart);
            editor->Execute();
        }
    });
    app.Run();
    return 0;
}

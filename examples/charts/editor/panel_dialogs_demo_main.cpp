// The chart editor's Panel and Walls pages and the gradient, pattern and
// background-image dialogs on a sample chart, driven in turn and
// photographed (tools/x11_shot.py) on the virtual display:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" qmx_chart_panel_dialogs_demo <shot-folder>
//
// The panel gets the "Hot" gradient, the walls size 10, the back wall the
// "Space" gradient and the "Fill 40%" pattern; the last shot is the chart
// after the editor closed.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/panel_page_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/qt_dispatcher.h"

namespace {
using namespace qmx;

// Target folder of the shots, set once at the start of main before any Shot call. It needs no
// trailing slash: "." and "01_panel_color" give "./01_panel_color.png".
std::string g_folder;

// Pumps messages 20 times with 25 ms pauses, about half a second, so that repaints caused by the
// previous step are on screen before the script captures it. The pumping can also run callbacks
// that are already posted, so post a step only after the shots that must precede it. A failed
// capture just prints no line; the run goes on.
void Shot(TApplication& app, const std::string& name) {
    for (int i = 0; i < 20; ++i) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string path = g_folder + "/" + name + ".png";
    const std::string cmd = "/usr/bin/python3 '" QMX_SOURCE_DIR "/tools/x11_shot.py' '" + path + "'";
    if (std::system(cmd.c_str()) == 0) std::cout << "screenshot " << path << "\n";
}

// Call this before the code that opens the dialog, since a modal call does not return until the
// dialog closes; the posted check then runs from inside that dialog's own message loop. Each miss
// waits 1 ms and posts a fresh check instead of looping here, because the dialog can only appear
// once control goes back to the dispatcher. After 5000 retries the process exits with code 1.
template <class F>
void WhenModal(TApplication& app, std::function<void(F&)> fn, int tries = 5000) {
    app.Dispatcher().Post([&app, fn, tries] {
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* f = dynamic_cast<F*>(app.Screen().Forms(i)); f && f->Modal() && f->GetVisible()) {
                // The form may be closed by fn, so it is not touched afterwards.
                fn(*f);
                return;
            }
        if (tries > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            WhenModal<F>(app, fn, tries - 1);
        } else {
            std::cerr << "no modal dialog\n";
            std::exit(1);
        }
    });
}
}  // namespace

// Control nests: app.Run runs the posted opener, Execute blocks there in the editor's modal loop,
// and the posted walk runs inside that loop, opening further dialogs one after another.
int main(int argc, char** argv) {
    g_folder = argc > 1 ? argv[1] : ".";
    TGuiSession session;
    TQtDialogs dialogs;
    TApplication app(&dialogs);
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    RegisterSeriesUnitTypes(engine);
    RegisterBarSeriesTypes(engine);
    RegisterEditorPages(registry);
    TClassBitmapLibrary bitmaps({std::string(QMX_SOURCE_DIR) + "/data/ChartPictures"});
    TChartEditorContext context{engine, &dialogs};
    context.Bitmaps = &bitmaps;

    auto* form = app.CreateForm<TForm>();
    form->SetCaption("Chart panel sampler");
    form->SetBounds(700, 40, 520, 380);
    TChartCanvasLibrary library;
    InstallChartEffects(library);
    auto* chart = new TChart(form, &library);
    chart->SetName("Chart1");
    chart->SetParent(form);
    chart->SetAlign(alClient);
    chart->SetEngineContext(&engine);
    chart->Title().Text().Add("Positioning: deviation");
    for (int k = 0; k < 2; ++k) {
        auto* s = new TLineSeries(form);
        s->SetName("Series" + std::to_string(k + 1));
        s->SetTitle(k ? "Backward" : "Forward");
        chart->AttachSeries(*s);
        // The second series is mirrored and lifted by 0.3: at i = 3, x is 150 and y is 2.1 for
        // "Forward" but -1.8 for "Backward".
        for (int i = 0; i <= 10; ++i) s->AddPointXY(i * 50.0, (k ? -1.0 : 1.0) * (i % 4) * 0.7 + k * 0.3);
    }
    auto* editor = new TChartEditor(form);
    editor->SetContext(&context);
    editor->DefaultTab = cetPanel;

    // Declared apart from its assignment so that the lambda can call itself through the reference
    // it captures. It must outlive every posted retry, which it does as a local of main.
    std::function<void(int)> whenEditor;
    whenEditor = [&](int tries) {
        // The count is copied because the parameter is gone when the posted call runs; the other
        // captures are locals of main.
        app.Dispatcher().Post([&, tries] {
            TChartEditForm* shown = editor->Dialog();
            if (!shown || !shown->Modal()) {
                // Exit codes tell the failing step: 4 for an editor that never became modal, 2 for
                // the panel page, 3 for the walls page, 1 for a dialog WhenModal gave up on.
                if (tries <= 0) std::exit(4);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                whenEditor(tries - 1);
                return;
            }
            TChartEditForm& d = *shown;
            d.SetBounds(20, 40, d.GetWidth(), d.GetHeight());
            auto* panel = dynamic_cast<TFormPlotPanel*>(d.PageOf(d.SubTabs[cetPanel]));
            if (!panel) std::exit(2);
            Shot(app, "01_panel_color");
            panel->PageControl1->SelectTabByUser(panel->TabBorders->TabIndex());
            Shot(app, "02_panel_borders");
            panel->PageControl1->SelectTabByUser(panel->TabMargins->TabIndex());
            Shot(app, "03_panel_margins");
            panel->PageControl1->SelectTabByUser(panel->TabGradient->TabIndex());
            TPlotGradientEditor* g = panel->GradientEditor();
            g->CBVisible->UserClick();
            g->Gallery->UserSelect(g->Gallery->Items().IndexOf("Hot"));
            Shot(app, "04_panel_gradient_hot");
            panel->PageControl1->SelectTabByUser(panel->TabImage->TabIndex());
            Shot(app, "05_panel_image");

            d.SubPage->SelectTabByUser(d.SubTabs[cetWalls]->TabIndex());
            auto* walls = dynamic_cast<TFormPlotWall*>(d.PageOf(d.SubTabs[cetWalls]));
            if (!walls) std::exit(3);
            walls->EAllSize->UserType("10");
            walls->TabSubWalls->SelectTabByUser(3);
            Shot(app, "06_walls_back_size10");

            // The editor's own dialogs belong to the editor window, which the
            // application's screen does not list: the gradient editor is found
            // through its button, the other two are opened over the sample form.
            app.Dispatcher().Post([&] {
                // Nothing pumps messages between this post and the button click below, so this
                // body cannot run before the click. It relies on the editor being open by then, as
                // the pointer is dereferenced unchecked.
                TPlotGradientEditor& e = *walls->BGradient->OpenEditor();
                e.CBVisible->UserClick();
                e.Gallery->UserSelect(e.Gallery->Items().IndexOf("Space"));
                Shot(app, "07_gradient_editor_space");
                e.PageControl1->SelectTabByUser(e.TabOptions->TabIndex());
                Shot(app, "08_gradient_editor_options");
                e.PageControl1->SelectTabByUser(e.TabDirections->TabIndex());
                Shot(app, "09_gradient_editor_directions");
                e.BOk->UserClick();
            });
            walls->BGradient->Click();

            WhenModal<TBrushDialog>(app, [&](TBrushDialog& b) {
                b.LStyle->UserSelect(b.LStyle->Items().IndexOf("Fill 40%"));
                Shot(app, "10_brush_fill40");
                b.PageControl1->SelectTabByUser(b.TabGradient->TabIndex());
                Shot(app, "11_brush_gradient_tab");
                b.Button2->UserClick();
            });
            EditChartBrush(form, chart->BackWall().Brush(), &dialogs, &bitmaps);

            WhenModal<TBackImageEditor>(app, [&](TBackImageEditor& e) {
                Shot(app, "12_wall_back_image");
                e.BOk->UserClick();
            });
            {
                auto e = CreateEditorDialog<TBackImageEditor>(form);
                e->PlacementHidden = true;
                e->PanelButtons->SetVisible(true);
                e->BCancel->SetVisible(false);
                e->RefreshImage(chart->BackWall().GetPicture());
                e->ShowModal();
            }
            Shot(app, "13_editor_after");
            // Closing the editor lets the blocked Execute call return, which leads to the last
            // shot.
            d.BClose->UserClick();
        });
    };
    // Armed before the editor is opened; a check that comes too early finds no dialog and posts
    // itself again.
    whenEditor(5000);
    form->Show();
    app.Dispatcher().Post([&] {
        editor->SetChart(chart);
        editor->Execute();
        Shot(app, "14_chart_after");
        // Ends the process from within the callback, so app.Run does not return and main's locals
        // are not destroyed.
        std::exit(0);
    });
    app.Run();
    return 0;
}

// Renders a sheet of chart panels into a PNG named on the command line:
// margins, square and rounded borders, the three bevels, shadow and emboss,
// a gradient background, a back image stretched, tiled, centred, placed with
// a filter and on a rotated 3D plane, text boxes of every shape and a rubber
// band. For looking at, and for the check that panels draw end to end.
//
// With --window [seconds] it shows a form instead: a rounded, bevelled panel
// with a back image beside a flat combo; dragging with the left button over
// the panel draws a rubber band. It closes after the given time (default 10 s).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "charts/canvas/panel.h"
#include "charts/canvas/panel/plot_panel_p.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/streams.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

// Draws chart panels in two modes chosen in main. In sheet mode RunSheet sets up one TSheetPanel
// per cell, and Sheet::Add renders it to a bitmap and copies it with a caption onto one large
// canvas, which is saved as a PNG at the end. In window mode RunWindow puts a live panel on a
// form, and TBandDragger turns its mouse events into a rubber band. Both modes create the GUI
// session first, then the drawing library with its effects, and only then the panels that point to
// that library.
constexpr int kCellW = 280, kCellH = 180, kGap = 12, kCaption = 22, kColumns = 4;
// Each column takes a cell and its gap, with one more gap at the far edge: 4 * (280 + 12) + 12 =
// 1180 pixels wide. A row also holds the caption: 5 * (180 + 22 + 12) + 12 = 1082 pixels high.
constexpr int kSheetW = kColumns * (kCellW + kGap) + kGap;
constexpr int kRows = 5;
constexpr int kSheetH = kRows * (kCellH + kCaption + kGap) + kGap;

// A picture to place: diagonal colour bands with a dark frame.
std::unique_ptr<TBitmap> MakePicture(int w, int h) {
    auto b = std::make_unique<TBitmap>(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels with the same x + y share a colour, which gives diagonals 8 pixels wide. For
            // x + y = 20 the band is 20 / 8 = 2, so the pixel is light grey; at 24 the cycle
            // starts again with yellow.
            const int band = ((x + y) / 8) % 3;
            TColor c = band == 0 ? RGB(250, 200, 60) : band == 1 ? RGB(60, 140, 230) : RGB(240, 240, 240);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c = RGB(40, 40, 40);
            b->Canvas().SetPixel(x, y, c);
        }
    return b;
}

// A panel whose pass draws the background, a box over the plot rectangle
// (unless told not to) and what the cell adds.
class TSheetPanel : public TCustomPlotPanelExtended {
public:
    TSheetPanel(TComponent* owner, const TChartCanvasLibrary* lib, int w, int h)
        : TCustomPlotPanelExtended(owner, lib) {
        SetBounds(0, 0, w, h);
        SetBevelOuter(bvNone);
        SetColor(RGB(236, 240, 248));
    }
    // Both members are read on each pass of InternalDraw, so they must be set before the panel is
    // rendered. An empty Extra is skipped.
    bool PlotBox = true;
    std::function<void(TSheetPanel&)> Extra;
    void InternalDraw(const TRect& r) override {
        // The background goes first because it would cover the rest. The plot box has a clear
        // brush, so only its dotted outline lies over the background, and Extra comes last, on top
        // of both.
        DrawPanel(r);
        TCanvas3D& c = Canvas3D();
        if (PlotBox) {
            c.Brush().SetStyle(bsClear);
            c.Pen().SetStyle(psDot);
            c.Pen().SetWidth(1);
            c.Pen().SetColor(RGB(200, 0, 0));
            c.RectangleOfRect(PlotRect);
        }
        if (Extra) Extra(*this);
    }
};

// Places the cells from left to right and top to bottom. It holds only references, so the library,
// canvas and font must outlive it.
struct Sheet {
    const TChartCanvasLibrary& lib;
    TPlotCanvas3D& out;
    TPlotFont& font;
    int index = 0;

    // Draws the panel into the next cell with its caption.
    void Add(TSheetPanel& p, const std::string& caption, int span = 1) {
        // Index 5 gives column 1, row 1, so x = 12 + 292 = 304 and y = 12 + 214 = 226, with the
        // panel picture 22 pixels lower at 248. Nothing here checks the sheet's edge: a new cell
        // beyond the 20 places needs a larger kRows.
        const int col = index % kColumns, row = index / kColumns;
        const int x = kGap + col * (kCellW + kGap), y = kGap + row * (kCellH + kCaption + kGap);
        out.Brush().SetStyle(bsClear);
        out.SelectFont(font);
        out.TextOut(x, y, caption);
        auto bmp = p.MakeBitmap(RGB(255, 255, 255), p.GetPanelRect());
        out.Draw(x, y + kCaption, bmp.get());
        // A panel two cells wide passes span 2, so the next one does not land on its right half. A
        // wide panel is not moved to a new row, so it must not start in the last column.
        index += span;
    }
};

// Leaves the brush clear on return, so a caller that wants to fill a shape afterwards must set
// bsSolid again.
void Label(TCanvas3D& c, int x, int y, const std::string& text) {
    c.Brush().SetStyle(bsClear);
    c.TextOut(x, y, text);
}

int RunSheet(const std::string& path) {
    // The session is declared first and therefore destroyed last, after the library, canvas, fonts
    // and panels that are used within it.
    TGuiSession session(true);
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TPlotCanvas3D out(&lib);
    const TRect all = out.InitProjection(nullptr, nullptr, kColorWhite, false, TRect{0, 0, kSheetW, kSheetH});
    out.ResetDrawingState();
    out.Brush().SetColor(kColorWhite);
    out.FillRect(all);
    TPlotFont font({}, &lib);
    font.SetStyle(TFontStyles{fsBold});
    Sheet sheet{lib, out, font};
    const auto picture = MakePicture(64, 48);

    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        sheet.Add(p, "Margins 3, 4, 3, 4 % (dotted: plot rectangle)");
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.Border().SetVisible(true);
        p.Border().SetWidth(4);
        p.Border().SetColor(RGB(0, 0, 128));
        sheet.Add(p, "Border 4 px, square");
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.Border().SetVisible(true);
        p.Border().SetWidth(3);
        p.Border().SetColor(RGB(0, 110, 0));
        p.SetBorderRound(30);
        p.SetBevelOuter(bvRaised);
        p.SetBevelWidth(2);
        sheet.Add(p, "Border rounded 30, raised bevel");
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.SetBevelOuter(bvRaised);
        p.SetBevelInner(bvLowered);
        p.SetBevelWidth(3);
        p.SetBorderWidth(4);
        sheet.Add(p, "Bevels raised + lowered, border 4");
    }
    // The styles and their captions are paired by position, so both arrays must be changed
    // together, along with the loop count. The same holds for the back image modes below.
    const TPanelBevel bevels[] = {bvRaised, bvLowered, bvSpace};
    const char* bevelNames[] = {"Bevel raised, width 4", "Bevel lowered, width 4", "Bevel space, width 4"};
    for (int i = 0; i < 3; ++i) {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.SetColor(RGB(180, 180, 180));
        p.SetBevelOuter(bevels[i]);
        p.SetBevelWidth(4);
        sheet.Add(p, bevelNames[i]);
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.Shadow().SetVisible(true);
        p.Shadow().SetSize(6);
        p.Shadow().SetColor(RGB(90, 90, 90));
        p.Shadow().SetSmooth(false);
        sheet.Add(p, "Shadow 6 px");
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.Emboss().SetVisible(true);
        p.Emboss().SetSize(6);
        p.Emboss().SetColor(RGB(60, 60, 160));
        p.Emboss().SetSmooth(false);
        sheet.Add(p, "Emboss 6 px");
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.GetGradient()->SetVisible(true);
        p.GetGradient()->SetStartColor(RGB(255, 255, 255));
        p.GetGradient()->SetEndColor(RGB(40, 90, 200));
        sheet.Add(p, "Gradient background");
    }
    const TPlotBackImageMode modes[] = {pbmStretch, pbmTile, pbmCenter};
    const char* modeNames[] = {"Back image stretched", "Back image tiled", "Back image centred"};
    for (int i = 0; i < 3; ++i) {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.GetBackImage()->Assign(*picture);
        p.SetBackImageMode(modes[i]);
        sheet.Add(p, modeNames[i]);
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.GetBackImage()->Assign(*picture);
        p.GetBackImage()->SetMode(pbmCustom);
        // The picture is 64 by 48, so from 150, 90 it would reach 214, 138 at its own size, still
        // inside the 280 by 180 cell.
        p.GetBackImage()->SetLeft(150);
        p.GetBackImage()->SetTop(90);
        p.GetBackImage()->GetFilters()->Add<TMosaicFilter>();
        sheet.Add(p, "Back image at 150, 90 with mosaic");
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.PlotBox = false;
        p.GetBackImage()->Assign(*picture);
        p.GetBackImage()->SetInside(true);
        p.View3DOptions().SetOrthogonal(false);
        p.View3DOptions().SetRotationF(330);
        p.View3DOptions().SetElevationF(345);
        p.View3DOptions().SetPerspective(30);
        // Runs from InternalDraw after the background. The projection is worked out before the
        // image is drawn into the plot rectangle, shrunk by 20 pixels at the left and right and by
        // 10 at the top and bottom.
        p.Extra = [](TSheetPanel& q) {
            q.Canvas3D().CalcProjectionCenter(60, q.PassBounds, q.PlotRect);
            q.DrawBackImageIn(
                TRect{q.PlotRect.Left + 20, q.PlotRect.Top + 10, q.PlotRect.Right - 20, q.PlotRect.Bottom - 10}, 40);
        };
        sheet.Add(p, "Back image on a rotated 3D plane");
    }
    {
        TSheetPanel p(nullptr, &lib, kCellW, kCellH);
        p.GetBackImage()->Assign(*picture);
        p.SetBackImageMode(pbmCenter);
        p.Extra = [](TSheetPanel& q) {
            // Sets up the state of a drag without any mouse: the anchor at 60, 40 and the moving
            // corner at 220, 140, a band of 160 by 100. It is drawn once only, because a second
            // inverting draw would wipe it out.
            q.Zoom().Start(60, 40);
            q.Zoom().DragX = 220;
            q.Zoom().DragY = 140;
            q.DrawZoomRectangle();
        };
        sheet.Add(p, "Rubber band (inverting pen)");
    }
    // Text boxes: two cells wide.
    {
        // Two cells and the gap between them: 2 * 280 + 12 = 572 pixels, matching the span of 2
        // passed to Add.
        TSheetPanel p(nullptr, &lib, 2 * kCellW + kGap, kCellH);
        p.PlotBox = false;
        p.SetColor(RGB(250, 245, 230));
        auto pic = MakePicture(32, 24);
        // Captures by reference, which works because Add renders the panel while pic is still in
        // scope.
        p.Extra = [&](TSheetPanel& q) {
            TCanvas3D& c = q.Canvas3D();
            struct Box {
                const char* text;
                TChartObjectShapeStyle style;
                double angle;
                int transparency;
                bool picture;
                TPanelBevel bevel;
            };
            const Box boxes[] = {
                {"Rectangle", fosRectangle, 0, 0, false, bvNone},
                {"Round rect", fosRoundRectangle, 0, 0, false, bvNone},
                {"Ellipse", fosEllipse, 0, 0, false, bvNone},
                {"Rotated 30", fosRectangle, 30, 0, false, bvNone},
                {"50 % see-through", fosRectangle, 0, 50, false, bvNone},
                {"Picture", fosRoundRectangle, 0, 0, true, bvNone},
                {"Raised bevel", fosRectangle, 0, 0, false, bvRaised},
            };
            // A striped ground, so see-through shows.
            for (int x = 10; x < q.GetWidth() - 10; x += 24) {
                c.Brush().SetStyle(bsSolid);
                c.Brush().SetColor(RGB(120, 170, 120));
                c.Pen().SetStyle(psClear);
                c.Rectangle(x, 12, x + 12, 170);
            }
            // The boxes are 100 wide but step by only 76, so they alternate between two rows, at
            // 20 and 95. Neighbours in one row are 152 apart, and the seventh box starts at 14 + 6
            // * 76 = 470 and ends at 570, just inside the panel.
            int x = 14;
            for (int i = 0; i < 7; ++i) {
                const auto& b = boxes[i];
                // A new shape for each box, so that a bevel, picture or transparency does not
                // carry over to the next one.
                TPlotShape s(&q);
                s.SetShapeStyle(b.style);
                s.SetColor(RGB(255, 255, 210));
                s.GetShadow()->SetSize(4);
                s.GetShadow()->SetColor(RGB(100, 100, 100));
                s.GetShadow()->SetSmooth(false);
                s.SetTransparency(static_cast<TPlotTransparency>(b.transparency));
                s.SetBevel(b.bevel);
                s.SetBevelWidth(3);
                if (b.picture) s.GetPicture()->Assign(*pic);
                const int top = i % 2 == 0 ? 20 : 95;
                const TRect r{x, top, x + 100, top + 56};
                s.DrawRect(r, b.angle, 0);
                // Written after the shape so that it lies on top. The angle goes only to DrawRect,
                // so this text stays level in the rotated box as well.
                Label(c, x + 8, top + 20, b.text);
                x += 76;
            }
        };
        sheet.Add(p, "Text boxes: rectangle, round rectangle, ellipse, rotated, 50 %, picture, bevel", 2);
    }

    test::SavePngFile(*out.BufferBitmap(), path);
    return 0;
}

// ---- window mode ----------------------------------------------------------------------------
// Draws the rubber band while the left button drags over the panel.
class TBandDragger : public IPanelEventListener {
public:
    explicit TBandDragger(TCustomPlotPanelExtended& p) : p_(p) {}
    void PlotEvent(const TPlotEvent& e) override {
        const auto* m = dynamic_cast<const TPlotMouseEvent*>(&e);
        TPlotZoom& z = p_.Zoom();
        if (!m) {
            // Leaving the panel during a drag ends it like a release, so no band stays behind.
            // Other events that are not mouse events are ignored.
            if (dynamic_cast<const TMouseLeaveEvent*>(&e) && z.Dragging) Finish();
            return;
        }
        // Kind 0 is handled as the press, 2 as the move and 1 as the release. This class only ever
        // clears Dragging, so the other two branches count on Start having set it. The draw here
        // is the one that the first move erases.
        if (m->Kind == 0 && m->Button == mbLeft) {
            z.Start(m->X, m->Y);
            p_.DrawZoomRectangle();
        } else if (m->Kind == 2 && z.Dragging) {
            // Erases the band at the old corner before the corner changes. If DragX and DragY were
            // updated first, the old outline would stay on the panel and a stray one would appear.
            p_.DrawZoomRectangle();
            z.DragX = m->X;
            z.DragY = m->Y;
            p_.DrawZoomRectangle();
        } else if (m->Kind == 1 && z.Dragging) {
            Finish();
        }
    }

private:
    void Finish() {
        // Erases the last band while its coordinates are still valid, then clears the flag so that
        // later moves draw nothing.
        p_.DrawZoomRectangle();
        p_.Zoom().Dragging = false;
    }
    TCustomPlotPanelExtended& p_;
};

int RunWindow(double seconds) {
    TGuiSession session(false);
    // Declared before the application so that it is destroyed after it, because the panel on the
    // form keeps using the library.
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 720, 360);
    form->SetCaption("Chart panel");
    form->SetColor(RGB(90, 110, 140));
    auto* panel = new TSheetPanel(form, &lib, 440, 300);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 440, 300);
    panel->SetBorderRound(36);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(3);
    const auto picture = MakePicture(64, 48);
    panel->GetBackImage()->Assign(*picture);
    panel->SetBackImageMode(pbmStretch);
    TBandDragger dragger(*panel);
    panel->ListenerList.AddListener(&dragger);
    auto* combo = new TComboFlat(form);
    combo->SetParent(form);
    combo->SetBounds(490, 20, 200, 21);
    for (const char* s : {"Stretch", "Tile", "Centre", "Custom"}) combo->Items().Add(s);
    combo->SetItemIndex(0);
    form->Show();
    panel->SetFocus();
    // The loop looks only at the clock. Events are handled about every 10 ms, and with zero or
    // negative seconds the form closes without a single round.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        test_input::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The dragger is a local declared after the application, so it is destroyed first. Without
    // this call the panel would keep a pointer to a dead listener.
    panel->RemoveListener(&dragger);
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    try {
        // Tested before the argument count, since a lone --window would otherwise be taken as the
        // name of the PNG. atof gives 0 for text that is not a number, which closes the window at
        // once.
        if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
            return qmx::RunWindow(argc >= 3 ? std::atof(argv[2]) : 10.0);
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s output.png | --window [seconds]\n", argv[0]);
            return 2;
        }
        return qmx::RunSheet(argv[1]);
    } catch (const std::exception& e) {
        // Exit code 1 means that rendering failed, while 2 stands for wrong arguments.
        std::fprintf(stderr, "panel sheet failed: %s\n", e.what());
        return 1;
    }
}

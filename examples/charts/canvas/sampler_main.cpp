// Renders a sampler of the chart drawing layer into a PNG named on the
// command line: pen styles, brush hatches, gradient directions, shadow
// kinds, solids, picture filters, rotated, effect and HTML texts, and a cube
// in the orthogonal and the rotated view. For looking at, and for the check
// that the drawing runs end to end.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/controls/gui_session.h"
#include "platform/rtl/streams.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

// Draws one large picture in titled sections and saves it as a PNG. Run prepares a white canvas
// and one shared font, then calls the section functions, each with its own top left corner. They
// all change the pen, brush and font of the same canvas, so each section sets what it needs and
// Title puts the font into a known state. The 3D views are drawn on canvases of their own by
// View3D and copied in as bitmaps.
constexpr int kWidth = 1200;
constexpr int kHeight = 980;

// Writes the heading in bold 10 point, then selects the font again as plain 8 point, which the
// labels of the section rely on. The brush is left clear, so a section that fills shapes must set
// its style first.
void Title(TPlotCanvas3D& c, TPlotFont& font, int x, int y, const std::string& text) {
    c.Brush().SetStyle(bsClear);
    font.SetStyle(TFontStyles{fsBold});
    font.SetSize(10);
    c.SelectFont(font);
    c.TextOut(x, y, text);
    font.SetStyle({});
    font.SetSize(8);
    c.SelectFont(font);
}

// Texts are written over what lies below (no brush behind them).
void Label(TPlotCanvas3D& c, int x, int y, const std::string& text) {
    // The style is put back afterwards, so a label between two shapes does not turn the next fill
    // off.
    const TBrushStyle s = c.Brush().GetStyle();
    c.Brush().SetStyle(bsClear);
    c.TextOut(x, y, text);
    c.Brush().SetStyle(s);
}

void PenStyles(TPlotCanvas3D& c, TPlotFont& font, int x0, int y0) {
    Title(c, font, x0, y0, "Pen styles");
    static const char* names[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                  "psDashDotDot", "psClear", "psInsideFrame"};
    for (int i = 0; i < 7; ++i) {
        TChartPen pen;
        // The index is cast straight to the pen style, so the names must stay in the order of the
        // TPenStyle values.
        pen.SetStyle(static_cast<TPenStyle>(i));
        pen.SetColor(RGB(0, 0, 160));
        c.SelectPen(pen);
        const int y = y0 + 28 + i * 18;
        c.Line(x0 + 90, y + 6, x0 + 260, y + 6);
        Label(c, x0, y, names[i]);
    }
    // Continues below the seven styles as row 7, with the small dots 18 pixels lower as row 8.
    // From y0 = 10 these labels stand at 164 and 182, above the next sections at 210.
    const int y = y0 + 28 + 7 * 18;
    TChartPen wide;
    wide.SetWidth(4);
    wide.SetColor(RGB(200, 0, 0));
    c.SelectPen(wide);
    c.Line(x0 + 90, y + 6, x0 + 260, y + 6);
    Label(c, x0, y, "width 4");
    TChartPen dots;
    dots.SetSmallDots(true);
    c.SelectPen(dots);
    c.Line(x0 + 90, y + 24, x0 + 260, y + 24);
    Label(c, x0, y + 18, "small dots");
}

void BrushHatches(TPlotCanvas3D& c, TPlotFont& font, int x0, int y0) {
    Title(c, font, x0, y0, "Brush styles");
    static const char* names[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                  "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
    TChartPen pen;
    c.SelectPen(pen);
    for (int i = 0; i < 8; ++i) {
        // Four boxes to a row: index 5 falls in column 1 of row 1, at x0 + 72 and y0 + 98.
        const int x = x0 + (i % 4) * 72, y = y0 + 28 + (i / 4) * 70;
        c.Brush().SetColor(RGB(0, 120, 0));
        c.Brush().SetStyle(static_cast<TBrushStyle>(i));
        c.SetBackColor(RGB(230, 255, 230));
        // In opaque mode the gaps between the hatch lines are filled with the pale green back
        // colour. The mode is set back before the label, which would otherwise get a green box
        // behind its text.
        c.SetBackMode(kBackModeOpaque);
        c.Rectangle(x, y, x + 60, y + 44);
        c.SetBackMode(kBackModeTransparent);
        Label(c, x, y + 48, names[i]);
    }
    // The loop ends with the diagonal cross still selected, because Label restores the style it
    // found.
    c.Brush().SetStyle(bsSolid);
}

void Gradients(TPlotCanvas3D& c, TPlotFont& font, int x0, int y0) {
    Title(c, font, x0, y0, "Gradient directions");
    static const char* names[] = {"TopBottom",   "BottomTop",      "LeftRight", "RightLeft",  "FromCenter",
                                  "FromTopLeft", "FromBottomLeft", "Radial",    "DiagonalUp", "DiagonalDown"};
    TChartPen pen;
    c.SelectPen(pen);
    for (int i = 0; i < 12; ++i) {
        const int x = x0 + (i % 6) * 92, y = y0 + 28 + (i / 6) * 78;
        // A new gradient for each tile, so the middle colour of tile 10 does not reach tile 11.
        // Tiles 0 to 9 cast the index to a direction, so their names must follow the order of
        // TGradientDirection.
        TPlotGradient g;
        g.SetVisible(true);
        g.SetStartColor(RGB(255, 255, 255));
        g.SetEndColor(RGB(0, 60, 200));
        std::string name;
        if (i < 10) {
            g.SetDirection(static_cast<TGradientDirection>(i));
            name = names[i];
        } else if (i == 10) {
            g.SetStartColor(RGB(255, 0, 0));
            g.SetMidColor(RGB(0, 255, 0));
            g.SetEndColor(RGB(0, 0, 255));
            name = "3 colours";
        } else {
            g.SetAngle(30);
            name = "Angle 30";
        }
        c.Brush().SetStyle(bsSolid);
        g.Draw(c, TRect{x, y, x + 80, y + 54});
        // Switched off after each tile so that the canvas gradient is not still on for the shapes
        // drawn next. The pointer can be null, hence the test.
        if (ICanvasGradient* cg = c.GetGradient()) cg->SetVisible(false);
        Label(c, x, y + 57, name);
    }
}

void Shadows(TPlotCanvas3D& c, TPlotFont& font, int x0, int y0) {
    Title(c, font, x0, y0, "Shadows and emboss");
    TChartPen pen;
    struct Kind {
        const char* name;
        int shape;  // 0 rect, 1 round rect, 2 ellipse, 3 polygon
        bool smooth;
        bool emboss;
        int transparency;
    };
    const Kind kinds[] = {{"plain", 0, false, false, 0},  {"smooth", 0, true, false, 0},
                          {"round", 1, true, false, 0},   {"ellipse", 2, true, false, 0},
                          {"polygon", 3, true, false, 0}, {"transparent", 0, false, false, 50},
                          {"emboss", 0, false, true, 0}};
    for (int i = 0; i < 7; ++i) {
        const Kind& k = kinds[i];
        const int x = x0 + (i % 4) * 92, y = y0 + 30 + (i / 4) * 84;
        const TRect r{x, y, x + 66, y + 48};
        // Both kinds are handled through one TPlotShadow pointer, which needs TPlotEmboss to
        // derive from it and the base to have a virtual destructor.
        std::unique_ptr<TPlotShadow> s = k.emboss ? std::make_unique<TPlotEmboss>() : std::make_unique<TPlotShadow>();
        s->SetVisible(true);
        s->SetSmooth(k.smooth);
        s->SetColor(k.emboss ? RGB(255, 255, 160) : RGB(80, 80, 80));
        s->SetSize(7);
        s->SetTransparency(static_cast<TPlotTransparency>(k.transparency));
        const TPoint poly[] = {{x + 33, y}, {x + 66, y + 48}, {x, y + 48}};
        // The shadow is drawn before its shape, which then covers all but the offset edge. Each
        // branch must match the one for the shape below, including the corner value 16, or the two
        // outlines would differ.
        if (k.shape == 1) s->DrawShape(c, r, 0, 16, 0);
        else if (k.shape == 2) s->DrawEllipse(c, r, 0);
        else if (k.shape == 3) s->DrawPolygon(c, poly);
        else s->DrawRect(c, r);
        c.SelectPen(pen);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(RGB(250, 200, 60));
        if (k.shape == 1) c.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 16, 16);
        else if (k.shape == 2) c.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
        else if (k.shape == 3) c.Polygon(poly);
        else c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        Label(c, x, y + 58, k.name);
    }
}

std::unique_ptr<TBitmap> SamplePicture() {
    auto b = std::make_unique<TBitmap>(64, 48, pf24bit);
    TCanvas& cv = b->Canvas();
    // The factors keep each channel within a byte: red runs from 0 to 63 * 4 = 252 and green from
    // 255 down to 255 - 47 * 5 = 20. The ellipse and the rectangle sit off centre, so a flip or
    // rotation is easy to see.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) b->SetPixel(x, y, RGB(x * 4, 255 - y * 5, 128));
    cv.Brush().SetColor(RGB(255, 255, 0));
    cv.Pen().SetColor(RGB(0, 0, 0));
    cv.Ellipse(8, 6, 40, 38);
    cv.Brush().SetColor(RGB(0, 0, 200));
    cv.Rectangle(34, 20, 58, 42);
    return b;
}

void Filters(TPlotCanvas3D& c, TPlotFont& font, int x0, int y0) {
    Title(c, font, x0, y0, "Picture filters");
    const auto source = SamplePicture();
    struct Entry {
        const char* name;
        const TClassInfo* cls;
    };
    const Entry entries[] = {{"original", nullptr},
                             {"Blur", &TBlurFilter::StaticClassInfo()},
                             {"Invert", &TInvertFilter::StaticClassInfo()},
                             {"Gray scale", &TGrayScaleFilter::StaticClassInfo()},
                             {"Mosaic", &TMosaicFilter::StaticClassInfo()},
                             {"Emboss", &TEmbossFilter::StaticClassInfo()},
                             {"Sharpen", &TSharpenFilter::StaticClassInfo()},
                             {"Flip", &TFlipFilter::StaticClassInfo()},
                             {"Rotate 30", &TRotateFilter::StaticClassInfo()},
                             {"Bevel", &TBevelFilter::StaticClassInfo()}};
    for (int i = 0; i < 10; ++i) {
        const int x = x0 + (i % 5) * 84, y = y0 + 28 + (i / 5) * 76;
        TBitmap b;
        // The filters change the bitmap in place, so each entry starts from a new copy and the
        // source stays intact for the next one.
        b.Assign(*source);
        if (entries[i].cls) {
            TFilterItems items;
            TPlotFilter* f = items.Add(*entries[i].cls);
            // The cast gives null for the other filter classes, so only blur and rotation get a
            // setting. Both must be made before ApplyToBitmap runs.
            if (auto* blur = dynamic_cast<TBlurFilter*>(f)) blur->SetSteps(3);
            if (auto* rot = dynamic_cast<TRotateFilter*>(f)) rot->SetAngle(30);
            items.ApplyToBitmap(b);
        }
        // The target is fixed at 64 by 48, so a filter that changes the bitmap's size still fits
        // its place in the grid.
        c.StretchDraw(TRect{x, y, x + 64, y + 48}, &b);
        Label(c, x, y + 52, entries[i].name);
    }
}

void Texts(TPlotCanvas3D& c, TPlotFont& font, int x0, int y0) {
    Title(c, font, x0, y0, "Rotated, effect and HTML texts");
    c.Brush().SetStyle(bsClear);
    const int cx = x0 + 80, cy = y0 + 110;
    // Eight texts, from 0 to 315 degrees, start at the same point. The leading spaces keep their
    // first letters from piling up in the centre.
    for (int a = 0; a < 360; a += 45) c.DrawRotatedText(cx, cy, "  angle " + std::to_string(a), a);

    TPlotFont fx;
    fx.SetSize(16);
    fx.SetStyle(TFontStyles{fsBold});
    fx.SetColor(RGB(0, 90, 160));
    fx.GetShadow()->SetSize(2);
    fx.GetShadow()->SetColor(RGB(150, 150, 150));
    c.SelectFont(fx);
    c.TextOut(x0 + 190, y0 + 30, "Shadowed text");

    TPlotFont grad;
    grad.SetSize(18);
    grad.SetStyle(TFontStyles{fsBold});
    grad.GetGradient()->SetVisible(true);
    grad.GetGradient()->SetStartColor(RGB(255, 0, 0));
    grad.GetGradient()->SetEndColor(RGB(0, 0, 255));
    grad.GetOutLine()->SetVisible(true);
    c.SelectFont(grad);
    c.TextOut(x0 + 190, y0 + 62, "Gradient letters");

    TPlotFont outline;
    outline.SetSize(18);
    outline.SetColor(clNone);
    outline.GetOutLine()->SetVisible(true);
    outline.GetOutLine()->SetColor(RGB(0, 128, 0));
    c.SelectFont(outline);
    c.TextOut(x0 + 190, y0 + 98, "Outline only");

    TPlotFont emb;
    emb.SetSize(16);
    emb.SetColor(RGB(120, 120, 120));
    emb.GetEmboss()->SetVisible(true);
    emb.GetEmboss()->SetSize(1);
    emb.GetEmboss()->SetColor(RGB(255, 255, 255));
    c.SelectFont(emb);
    c.TextOut(x0 + 190, y0 + 134, "Embossed text");

    // The shared font is selected again because the canvas still has the embossed one. It returns
    // to 8 points at the end, so the canvas is not left with a font local to this function.
    font.SetSize(10);
    c.SelectFont(font);
    // The text ends in a tag without its closing bracket, so the HTML reader also meets unfinished
    // input.
    c.TextOutFormatted(x0 + 190, y0 + 170,
                       "HTML: <b>bold</b>, <i>italic</i>, <u>under</u>, <font color=#FF0000>red</font>,"
                       " <font size=14>big</font> and a <b",
                       true);
    font.SetSize(8);
    c.SelectFont(font);
}

// One 3D view with the solids or the cube, drawn into its own bitmap.
std::unique_ptr<TBitmap> View3D(const TChartCanvasLibrary& lib, bool orthogonal, bool solids, int w, int h) {
    // A separate canvas keeps this view's projection away from the flat sheet.
    TPlotCanvas3D c(&lib);
    TView3DOptions opt;
    opt.SetOrthogonal(orthogonal);
    if (!orthogonal) {
        opt.SetElevationF(340);
        opt.SetRotationF(325);
        opt.SetPerspective(30);
    }
    const TRect r = c.InitProjection(nullptr, &opt, kColorWhite, true, TRect{0, 0, w, h});
    c.ResetDrawingState();
    c.Brush().SetColor(RGB(245, 245, 250));
    // Without a pen the background gets no frame. The pen is made solid again before the bodies
    // are drawn.
    c.Pen().SetStyle(psClear);
    c.FillRect(r);
    c.Pen().SetStyle(psSolid);
    const int depth = 60;
    c.CalcProjectionCenter(depth, r, TRect{20, 20, w - 20, h - 20});
    TChartPen pen;
    c.SelectPen(pen);
    if (solids) {
        c.Brush().SetColor(RGB(230, 80, 80));
        // DrawCube takes left, right, top, bottom, unlike the calls below, which take left, top,
        // right, bottom. This cube spans x 20 to 70 and y 60 to 140, and its depth from 10 to 50
        // lies within the 60 set above.
        c.DrawCube(20, 70, 60, 140, 10, 50, true);
        c.Brush().SetColor(RGB(80, 170, 80));
        c.DrawCylinder(true, 90, 60, 140, 140, 10, 50, true);
        c.Brush().SetColor(RGB(80, 120, 230));
        c.DrawCone(true, 160, 60, 210, 140, 10, 50, true, 0);
        c.Brush().SetColor(RGB(220, 180, 40));
        c.DrawPyramid(true, 230, 60, 280, 140, 10, 50, true);
        c.Brush().SetColor(RGB(160, 60, 200));
        c.DrawArrow(true, TPoint{300, 140}, TPoint{370, 60}, 24, 22, 30, 50.0);
    } else {
        // Back faces first would hide nothing on a cube: the canvas culls them.
        c.Brush().SetColor(RGB(90, 150, 230));
        // In a view of 360 by 300 this gives x from 120 to 240 and y from 90 to 210, centred, over
        // the full depth.
        c.DrawCube(w / 2 - 60, w / 2 + 60, h / 2 - 60, h / 2 + 60, 0, depth, true);
        TChartPen axis;
        axis.SetColor(RGB(200, 0, 0));
        c.SelectPen(axis);
        c.LineToXYZ(0, 0, 0);
        // The three axes start at the same front corner, 120, 210, 0 in a view of 360 by 300, and
        // run to 270, 210, 0, then 120, 60, 0 and last 120, 210, 120. Each one ends beyond the
        // cube so that it can be seen.
        c.MoveToXYZ(w / 2 - 60, h / 2 + 60, 0);
        c.LineToXYZ(w / 2 + 90, h / 2 + 60, 0);
        c.MoveToXYZ(w / 2 - 60, h / 2 + 60, 0);
        c.LineToXYZ(w / 2 - 60, h / 2 - 90, 0);
        c.MoveToXYZ(w / 2 - 60, h / 2 + 60, 0);
        c.LineToXYZ(w / 2 - 60, h / 2 + 60, depth + 60);
    }
    // The canvas and its buffer end with this function, so the picture is handed over in a bitmap
    // that the caller owns.
    auto out = std::make_unique<TBitmap>();
    out->Assign(*c.BufferBitmap());
    return out;
}

int Run(const std::string& path) {
    TGuiSession session(true);
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TPlotCanvas3D c(&lib);
    const TRect all = c.InitProjection(nullptr, nullptr, kColorWhite, false, TRect{0, 0, kWidth, kHeight});
    c.ResetDrawingState();
    c.Brush().SetColor(kColorWhite);
    c.FillRect(all);
    TPlotFont font({}, &lib);
    c.SelectFont(font);

    // The corners are chosen so that sections do not overlap. The gradients, for example, end at
    // 20 + 5 * 92 + 80 = 560, left of the filters at 600, so a wider tile or another column means
    // moving the neighbour.
    PenStyles(c, font, 20, 10);
    BrushHatches(c, font, 320, 10);
    Shadows(c, font, 640, 10);
    Gradients(c, font, 20, 210);
    Filters(c, font, 600, 210);
    Texts(c, font, 20, 400);

    TPlotFont f2({}, &lib);
    Title(c, f2, 20, 640, "Solids (orthogonal view)");
    // The temporary bitmap lives until the end of the statement, so the raw pointer stays valid
    // during Draw. The three views end at x 420, 800 and 1180, inside the width of 1200.
    c.Draw(20, 665, View3D(lib, true, true, 400, 200).get());
    Title(c, f2, 440, 640, "Cube, orthogonal view");
    c.Draw(440, 665, View3D(lib, true, false, 360, 300).get());
    Title(c, f2, 820, 640, "Cube, rotated view with perspective");
    c.Draw(820, 665, View3D(lib, false, false, 360, 300).get());

    test::SavePngFile(*c.BufferBitmap(), path);
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    return qmx::test::SheetMain(argc, argv, "sampler", [](const std::string& path) { return qmx::Run(path); });
}

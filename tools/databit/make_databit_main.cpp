// Draws the pictures of the program's picture bundle and writes them, with
// the resource list, into a folder; the build turns that into databit.rcc
// beside the program. The pictures are our own plain drawings: the intro
// and logo pictures with the program's name, signal and battery gauges, and
// set-up sketches of the heads and optics (the windows write their words
// in the language in force), and the positioning
// and flatness methods (a small glyph for the configuration dialog's method
// buttons and, for positioning, a large picture of the run).
//
//   make_databit <folder>     writes <name>.bmp for every picture and databit.qrc
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

using namespace qmx;

namespace {

constexpr TColor kNavy = 0x5A2A10;  // BGR
constexpr TColor kSteel = 0xB4A08C;
constexpr TColor kPaper = 0xF4F4F4;
constexpr TColor kRed = 0x2020D0;

void Text(TCanvas& c, int x, int y, int height, TColor colour, const std::string& text, bool bold = false) {
    c.Font().SetName("DejaVu Sans");
    c.Font().SetHeight(-height);
    c.Font().SetColor(colour);
    c.Font().SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
    c.Brush().SetStyle(bsClear);
    c.TextOut(x, y, text);
    c.Brush().SetStyle(bsSolid);
}

void Fill(TCanvas& c, const TRect& r, TColor colour) {
    c.Brush().SetColor(colour);
    c.FillRect(r);
}

// The intro picture: a dark field with the program's name and a beam.
void Intro(TBitmap& b, bool secondLine) {
    b.SetSize(800, 540);
    TCanvas& c = b.Canvas();
    for (int y = 0; y < 540; ++y) {
        const int k = y * 60 / 540;
        c.Pen().SetColor(RGB(16 + k / 2, 32 + k, 64 + k * 2));
        c.MoveTo(0, y);
        c.LineTo(800, y);
    }
    c.Pen().SetColor(kRed);
    c.Pen().SetWidth(3);
    c.MoveTo(60, 300);
    c.LineTo(740, 300);
    c.Pen().SetWidth(1);
    Fill(c, TRect{40, 280, 120, 320}, kSteel);
    Fill(c, TRect{700, 285, 740, 315}, kSteel);
    Text(c, 60, 120, 72, clWhite, "QMX", true);
    // The line under the name is the intro page's, in the language in force.
    (void)secondLine;
}

void Logo(TBitmap& b) {
    b.SetSize(240, 72);
    TCanvas& c = b.Canvas();
    Fill(c, TRect{0, 0, 240, 72}, clWhite);
    Fill(c, TRect{8, 14, 52, 58}, kNavy);
    c.Pen().SetColor(kRed);
    c.Pen().SetWidth(3);
    c.MoveTo(14, 36);
    c.LineTo(46, 36);
    c.Pen().SetWidth(1);
    Text(c, 64, 14, 38, kNavy, "QMX", true);
}

// Signal strength 0..3 as bars.
void Signal(TBitmap& b, int level) {
    b.SetSize(24, 24);
    TCanvas& c = b.Canvas();
    Fill(c, TRect{0, 0, 24, 24}, clWhite);
    for (int i = 0; i < 3; ++i) {
        const int h = 6 + i * 6;
        Fill(c, TRect{3 + i * 7, 22 - h, 8 + i * 7, 22}, i < level ? TColor(0x2E9E44) : TColor(0xC8C8C8));
    }
}

// Battery charge 0..3.
void Battery(TBitmap& b, int level) {
    b.SetSize(24, 24);
    TCanvas& c = b.Canvas();
    Fill(c, TRect{0, 0, 24, 24}, clWhite);
    c.Pen().SetColor(clBlack);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(2, 6, 20, 18);
    c.Brush().SetStyle(bsSolid);
    Fill(c, TRect{20, 9, 23, 15}, clBlack);
    const TColor fill = level <= 1 ? kRed : TColor(0x2E9E44);
    for (int i = 0; i < level; ++i) Fill(c, TRect{4 + i * 5, 8, 8 + i * 5, 16}, fill);
}

// A set-up sketch: head, optics and beam with a caption.
void SetUp(TBitmap& b, const std::string& caption, const std::string& axis) {
    b.SetSize(240, 160);
    TCanvas& c = b.Canvas();
    Fill(c, TRect{0, 0, 240, 160}, kPaper);
    c.Pen().SetColor(0x808080);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, 240, 160);
    c.Brush().SetStyle(bsSolid);
    Fill(c, TRect{16, 70, 76, 100}, kNavy);
    Fill(c, TRect{176, 72, 206, 98}, kSteel);
    c.Pen().SetColor(kRed);
    c.Pen().SetWidth(2);
    c.MoveTo(76, 85);
    c.LineTo(176, 85);
    c.Pen().SetWidth(1);
    if (!caption.empty()) Text(c, 12, 12, 16, kNavy, caption, true);
    if (!axis.empty()) Text(c, 190, 120, 16, kNavy, axis, true);
}


// The stops of one cycle of a positioning run over `points` targets one
// step apart (0 is the start point), with the overrun `d` beyond the ends,
// in the order each method visits them (the route program's moves).
std::vector<double> MethodStops(int method, bool forwardOnly, int points, int cycles, double d) {
    std::vector<double> s{0};
    auto at = [&](double p) { s.push_back(p); };
    switch (method) {
        case 0:  // linear: up through every point, overrun and back, then down
            for (int c = 0; c < cycles; ++c) {
                for (int p = 1; p <= points; ++p) at(p);
                at(points + d);
                at(points);
                if (forwardOnly) at(0);
                else
                    for (int p = points - 1; p >= 0; --p) at(p);
            }
            break;
        case 1:  // pilgrim 1: every point from below and from above, per cycle
            for (int p = 0; p <= points; ++p) {
                if (p > 0) at(p);
                for (int c = 0; c < cycles; ++c) {
                    at(p - d);
                    at(p);
                    at(p + d);
                    at(p);
                }
            }
            break;
        case 2:  // pilgrim 2: the approaches from below first, then from above
            for (int p = 0; p <= points; ++p) {
                if (p > 0) at(p);
                for (int c = 1; c < cycles; ++c) {
                    at(p - d);
                    at(p);
                }
                for (int c = 0; c < cycles; ++c) {
                    at(p + d);
                    at(p);
                }
            }
            break;
        default:  // pilgrim 3: back and forth between neighbouring points
            for (int p = 0; p <= points; ++p) {
                const double back = p == 0 || p == points ? d : 1.0;
                for (int c = 0; c < (p == 0 ? cycles - 1 : cycles); ++c) {
                    at(p - back);
                    at(p);
                }
                if (p < points) at(p + 1);
            }
            break;
    }
    return s;
}

// A run as position over time inside the rectangle: a stop is a short
// level line, a move a slope between stops.
void DrawStops(TCanvas& c, const TRect& area, const std::vector<double>& stops, double lowest, double highest,
               TColor colour, int width) {
    const int n = static_cast<int>(stops.size());
    const double dx = static_cast<double>(area.Width()) / (2 * n - 1);
    auto y = [&](double p) {
        return area.Bottom - static_cast<int>((p - lowest) / (highest - lowest) * area.Height() + 0.5);
    };
    c.Pen().SetColor(colour);
    c.Pen().SetWidth(width);
    c.MoveTo(area.Left, y(stops[0]));
    for (int i = 0; i < n; ++i) {
        const int x0 = area.Left + static_cast<int>(2 * i * dx + 0.5);
        c.LineTo(x0, y(stops[i]));
        c.LineTo(area.Left + static_cast<int>((2 * i + 1) * dx + 0.5), y(stops[i]));
    }
    c.Pen().SetWidth(1);
}

// The background of a glyph: the bottom-left pixel's colour is the one a
// button leaves out.
constexpr TColor kGlyphKey = 0xFF00FF;

void MethodGlyph(TBitmap& b, int method) {
    b.SetSize(40, 20);
    TCanvas& c = b.Canvas();
    Fill(c, TRect{0, 0, 40, 20}, kGlyphKey);
    // Few points and a wide overrun, so that the method's shape shows.
    const std::vector<double> stops = MethodStops(method, false, method == 0 ? 3 : 2, method == 2 ? 2 : 1, 0.5);
    const auto [lo, hi] = std::minmax_element(stops.begin(), stops.end());
    DrawStops(c, TRect{1, 2, 39, 17}, stops, *lo, *hi, kNavy, 1);
}

void MethodPicture(TBitmap& b, int method, bool forwardOnly) {
    b.SetSize(800, 500);
    TCanvas& c = b.Canvas();
    Fill(c, TRect{0, 0, 800, 500}, clWhite);
    const TRect area{70, 40, 770, 450};
    const int points = 5;
    const double d = 0.3;
    const std::vector<double> stops = MethodStops(method, forwardOnly, points, 2, d);
    const double lo = -d - 0.2, hi = points + d + 0.2;
    // Grid lines at the target points.
    c.Pen().SetColor(0xD8D8D8);
    for (int p = 0; p <= points; ++p) {
        const int y = area.Bottom - static_cast<int>((p - lo) / (hi - lo) * area.Height() + 0.5);
        c.MoveTo(area.Left, y);
        c.LineTo(area.Right, y);
        Text(c, 30, y - 9, 16, kNavy, "P" + std::to_string(p));
    }
    c.Pen().SetColor(0x808080);
    c.MoveTo(area.Left, area.Top - 10);
    c.LineTo(area.Left, area.Bottom + 10);
    c.LineTo(area.Right + 10, area.Bottom + 10);
    DrawStops(c, area, stops, lo, hi, kRed, 3);
}

void FlatnessGlyph(TBitmap& b, bool grid) {
    b.SetSize(40, 20);
    TCanvas& c = b.Canvas();
    Fill(c, TRect{0, 0, 40, 20}, kGlyphKey);
    c.Pen().SetColor(kNavy);
    c.Brush().SetStyle(bsClear);
    const TRect r{7, 1, 33, 18};
    c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    c.Brush().SetStyle(bsSolid);
    const int cx = (r.Left + r.Right - 1) / 2, cy = (r.Top + r.Bottom - 1) / 2;
    auto line = [&](int x0, int y0, int x1, int y1) {
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
    };
    if (grid) {
        for (int k = 1; k < 3; ++k) {
            const int x = r.Left + k * (r.Width() - 1) / 3, y = r.Top + k * (r.Height() - 1) / 3;
            line(x, r.Top, x, r.Bottom - 1);
            line(r.Left, y, r.Right - 1, y);
        }
    } else {
        // The envelope: the sides, both diagonals and both centre lines.
        line(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
        line(r.Left, r.Bottom - 1, r.Right - 1, r.Top);
        line(cx, r.Top, cx, r.Bottom - 1);
        line(r.Left, cy, r.Right - 1, cy);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_databit <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    TGuiSession session(true);
    std::vector<std::string> names;
    auto save = [&](const std::string& name, TBitmap& b) {
        b.SaveToFile(folder + "/" + name + ".bmp");
        names.push_back(name);
    };
    {
        TBitmap b(0, 0, pf24bit);
        Intro(b, false);
        save("wstep", b);
    }
    {
        TBitmap b(0, 0, pf24bit);
        Intro(b, true);
        save("wstep_znr", b);
    }
    {
        TBitmap b(0, 0, pf24bit);
        Logo(b);
        save("corvanel_logo", b);
    }
    for (int i = 0; i < 4; ++i) {
        TBitmap s(0, 0, pf24bit), t(0, 0, pf24bit);
        Signal(s, i);
        save("syg" + std::to_string(i), s);
        Battery(t, i);
        save("bat" + std::to_string(i), t);
    }
    const struct {
        const char* name;
        const char* caption;
        const char* axis;
    } setUps[] = {
        // The pages write the captions of the sketches that carry words in
        // the language in force; the optics' name reads alike in both.
        {"liniowe_x", "", "X"},
        {"liniowe_y", "", "Y"},
        {"liniowe_z", "", "Z"},
        {"katowe_x", "", "X"},
        {"katowe_y", "", "Y"},
        {"katowe_z", "", "Z"},
        {"wollaston_x", "Wollaston", "X"},
        {"wollaston_z", "Wollaston", "Z"},
        {"konfig_1", "", ""},
        {"konfig_2", "", ""},
        {"GLOWICA", "", ""},
        {"katowa_przesuniecie", "", ""},
    };
    for (const auto& s : setUps) {
        TBitmap b(0, 0, pf24bit);
        SetUp(b, s.caption, s.axis);
        save(s.name, b);
    }
    const char* smallNames[] = {"liniowe_small", "pielgrzym_1_small", "pielgrzym_2_small", "pielgrzym_3_small"};
    for (int m = 0; m < 4; ++m) {
        TBitmap b(0, 0, pf24bit);
        MethodGlyph(b, m);
        save(smallNames[m], b);
    }
    const struct {
        const char* name;
        int method;
        bool forwardOnly;
    } methods[] = {{"liniowe", 0, false},
                   {"liniowe_jednokierunkowe", 0, true},
                   {"pielgrzym_1", 1, false},
                   {"pielgrzym_2", 2, false},
                   {"pielgrzym_3", 3, false}};
    for (const auto& m : methods) {
        TBitmap b(0, 0, pf24bit);
        MethodPicture(b, m.method, m.forwardOnly);
        save(m.name, b);
    }
    for (const auto& [name, grid] : {std::pair{"koperta_small", false}, std::pair{"siatka_small", true}}) {
        TBitmap b(0, 0, pf24bit);
        FlatnessGlyph(b, grid);
        save(name, b);
    }
    std::ofstream qrc(folder + "/databit.qrc");
    qrc << "<RCC>\n  <qresource prefix=\"/bitmap\">\n";
    for (const std::string& n : names) qrc << "    <file alias=\"" << n << "\">" << n << ".bmp</file>\n";
    qrc << "  </qresource>\n</RCC>\n";
    return qrc ? 0 : 1;
}

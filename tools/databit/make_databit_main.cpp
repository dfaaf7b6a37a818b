// Draws the pictures of the program's picture bundle and writes them, with
// the resource list, into a folder; the build turns that into databit.rcc
// beside the program. The pictures are our own plain drawings: the intro
// and logo pictures with the program's name, signal and battery gauges, and
// labelled set-up sketches of the heads and optics.
//
//   make_databit <folder>     writes <name>.bmp for every picture and databit.qrc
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
    Text(c, 64, 210, 22, kSteel, secondLine ? "Laser measuring system - second head line" : "Laser measuring system");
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
    Text(c, 12, 12, 16, kNavy, caption, true);
    if (!axis.empty()) Text(c, 190, 120, 16, kNavy, axis, true);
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
        {"liniowe_x", "Linear", "X"},
        {"liniowe_y", "Linear", "Y"},
        {"liniowe_z", "Linear", "Z"},
        {"katowe_x", "Angular", "X"},
        {"katowe_y", "Angular", "Y"},
        {"katowe_z", "Angular", "Z"},
        {"wollaston_x", "Wollaston", "X"},
        {"wollaston_z", "Wollaston", "Z"},
        {"konfig_1", "Head, horizontal", ""},
        {"konfig_2", "Head, vertical", ""},
        {"GLOWICA", "Head", ""},
        {"katowa_przesuniecie", "Angular offset", ""},
    };
    for (const auto& s : setUps) {
        TBitmap b(0, 0, pf24bit);
        SetUp(b, s.caption, s.axis);
        save(s.name, b);
    }
    std::ofstream qrc(folder + "/databit.qrc");
    qrc << "<RCC>\n  <qresource prefix=\"/bitmap\">\n";
    for (const std::string& n : names) qrc << "    <file alias=\"" << n << "\">" << n << ".bmp</file>\n";
    qrc << "  </qresource>\n</RCC>\n";
    return qrc ? 0 : 1;
}

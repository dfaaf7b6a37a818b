/*
 * Paints the tool-bar pictures in code and appends them to an image list. A few helpers draw the
 * shapes that recur, and a table of small lambdas combines them, one lambda for each picture. Each
 * lambda runs on a fresh 16 x 16 bitmap, which then joins the list with white as its transparent
 * colour. The table's order becomes the image index, so the preview window's index-to-button array
 * has to change with it.
 */
#include "reports/engine/preview/rp_preview_glyphs_p.h"

#include <functional>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/imglist.h"

namespace qmx {

namespace {

constexpr TColor kInk = 0x404040;
constexpr TColor kBlue = 0xB05010;  // 0xBBGGRR
constexpr TColor kRed = 0x2020D0;

void Page(TCanvas& c, int l, int t, int r, int b) {
    c.Pen().SetColor(kInk);
    // Not clWhite: pure white is the mask colour, so a white sheet would turn transparent.
    c.Brush().SetColor(0xF8F8F8);
    c.Rectangle(l, t, r, b);
}

// x is the left edge and y the middle. Triangle(c, true, 6, 8) has its corners at (6, 3), (11, 8)
// and (6, 13).
void Triangle(TCanvas& c, bool right, int x, int y) {
    c.Pen().SetColor(kBlue);
    c.Brush().SetColor(kBlue);
    const TPoint pts[] = {right ? TPoint{x, y - 5} : TPoint{x + 5, y - 5}, right ? TPoint{x + 5, y} : TPoint{x, y},
                          right ? TPoint{x, y + 5} : TPoint{x + 5, y + 5}};
    c.Polygon(pts);
}

// The top at 3 matches that of a triangle centred on y 8.
void Bar(TCanvas& c, int x) {
    c.Brush().SetColor(kBlue);
    c.Pen().SetColor(kBlue);
    c.Rectangle(x, 3, x + 2, 14);
}

// Painted back to front: the body hides the foot of the upper sheet, and the lower sheet then
// covers the foot of the body.
void Printer(TCanvas& c) {
    Page(c, 4, 1, 12, 7);
    c.Pen().SetColor(kInk);
    c.Brush().SetColor(0xA0A0A0);
    c.Rectangle(1, 6, 15, 12);
    Page(c, 4, 10, 12, 15);
}

}  // namespace

void AddPreviewGlyphs(TImageList& images) {
    images.SetWidth(16);
    images.SetHeight(16);
    const std::vector<std::function<void(TCanvas&)>> glyphs = {
        [](TCanvas& c) {  // fit
            Page(c, 4, 2, 12, 14);
            c.Pen().SetColor(kBlue);
            c.MoveTo(1, 1), c.LineTo(1, 15), c.LineTo(15, 15), c.LineTo(15, 1), c.LineTo(1, 1);
        },
        [](TCanvas& c) {  // 100 %
            c.Font().SetName("DejaVu Sans");
            c.Font().SetSize(6);
            c.Font().SetColor(kInk);
            c.SetBkMode(1);
            c.TextOut(0, 3, "1:1");
        },
        [](TCanvas& c) {  // width
            Page(c, 3, 2, 13, 14);
            Triangle(c, false, 0, 8);
            Triangle(c, true, 11, 8);
        },
        [](TCanvas& c) { Bar(c, 3), Triangle(c, false, 6, 8); },  // first
        [](TCanvas& c) { Triangle(c, false, 5, 8); },  // previous
        [](TCanvas& c) { Triangle(c, true, 6, 8); },  // next
        [](TCanvas& c) { Triangle(c, true, 5, 8), Bar(c, 11); },  // last
        [](TCanvas& c) {  // printer set-up
            Printer(c);
            c.Brush().SetColor(kBlue);
            c.Pen().SetColor(kBlue);
            c.Ellipse(10, 0, 16, 6);
        },
        [](TCanvas& c) { Printer(c); },  // print
        [](TCanvas& c) {  // load: a folder
            c.Pen().SetColor(kInk);
            c.Brush().SetColor(0x40C0E0);
            c.Rectangle(1, 4, 15, 14);
            c.Rectangle(1, 2, 7, 5);
        },
        [](TCanvas& c) {  // save: a disk
            c.Pen().SetColor(kInk);
            c.Brush().SetColor(kBlue);
            c.Rectangle(1, 1, 15, 15);
            c.Brush().SetColor(clWhite);
            c.Rectangle(4, 2, 12, 7);
        },
        [](TCanvas& c) {  // find: a magnifier
            c.Pen().SetColor(kInk);
            c.Pen().SetWidth(2);
            // A filled ellipse would close the lens; with a clear brush the ground stays visible
            // inside it.
            c.Brush().SetStyle(bsClear);
            c.Ellipse(1, 1, 11, 11);
            c.MoveTo(10, 10), c.LineTo(15, 15);
        },
        [](TCanvas& c) {  // go to page
            Page(c, 3, 1, 13, 15);
            c.Pen().SetColor(kBlue);
            c.MoveTo(6, 4), c.LineTo(6, 12), c.MoveTo(9, 4), c.LineTo(9, 12);
            c.MoveTo(4, 6), c.LineTo(12, 6), c.MoveTo(4, 10), c.LineTo(12, 10);
        },
        [](TCanvas& c) {  // cancel
            c.Pen().SetColor(kRed);
            c.Pen().SetWidth(3);
            c.MoveTo(3, 3), c.LineTo(13, 13), c.MoveTo(13, 3), c.LineTo(3, 13);
        },
        [](TCanvas& c) {  // copy: two pages
            Page(c, 1, 1, 10, 12);
            Page(c, 6, 4, 15, 15);
        },
    };
    for (const auto& draw : glyphs) {
        // A new bitmap each time, so a pen width or brush style set by one lambda (the magnifier's
        // clear brush) does not carry over to the next.
        TBitmap b(16, 16, pf24bit);
        TCanvas& c = b.Canvas();
        // The white ground comes first: what a lambda leaves unpainted is what the mask makes
        // transparent.
        c.Brush().SetColor(clWhite);
        c.FillRect(TRect{0, 0, 16, 16});
        draw(c);
        images.AddMasked(&b, clWhite);
    }
}

}  // namespace qmx

// An entity canvas (entity_canvas.h) that also writes down the figure
// operations a series asks for, one text per call with its arguments:
// "Rectangle l t r b", "RoundRect l t r b w h", "Ellipse l t r b",
// "Polygon x,y x,y ...", the depth operations ("RectangleAtDepth l t r b z",
// "EllipseAtDepth l t r b z", "TriangleAtDepth x,y x,y x,y z",
// "PlaneAtDepth x,y x,y x,y x,y z", "Pyramid vertical l t r b z0 z1 dark",
// "Cube l r t b z0 z1 dark"), arrows ("Arrow filled fx,fy tx,ty width
// height z percent") and texts at a depth ("TextAtDepth x y z text").
// Shapes the recorded operations draw through other calls are not written
// twice; lines stay in Lines. Blends made on it are written down with their
// rectangles and the transparency they finish with. A rectangle or an arrow
// can be made to fail.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "entity_canvas.h"

namespace qmx::test {

class TFigureCanvas : public TEntityCanvas {
public:
    explicit TFigureCanvas(bool is3D = false, TView3DOptions* options = nullptr)
        : TEntityCanvas(TRect{0, 0, 800, 600}, is3D, options) {
        lib_.NewBlend = [this](TPlotCanvas&, const TRect& r) -> std::unique_ptr<IPlotBlend> {
            BlendAreas.push_back(r);
            return std::make_unique<TBlend>(*this);
        };
        library_ = &lib_;
    }

    void Rectangle(int l, int t, int r, int b) override {
        if (ThrowOnRectangle) throw std::runtime_error("rectangle failed");
        Add("Rectangle", {l, t, r, b});
        Quiet([&] { TEntityCanvas::Rectangle(l, t, r, b); });
    }
    void RoundRect(int l, int t, int r, int b, int w, int h) override {
        Add("RoundRect", {l, t, r, b, w, h});
        Quiet([&] { TEntityCanvas::RoundRect(l, t, r, b, w, h); });
    }
    void Ellipse(int l, int t, int r, int b) override {
        Add("Ellipse", {l, t, r, b});
        Quiet([&] { TEntityCanvas::Ellipse(l, t, r, b); });
    }
    void Polygon(std::span<const TPoint> pts) override {
        if (quiet_ == 0) {
            std::string s = "Polygon";
            for (const TPoint& p : pts) s += ' ' + P(p);
            Calls.push_back(s);
        }
        Quiet([&] { TEntityCanvas::Polygon(pts); });
    }
    void RectangleAtDepth(const TRect& r, int z) override {
        Add("RectangleAtDepth", {r.Left, r.Top, r.Right, r.Bottom, z});
        Quiet([&] { TEntityCanvas::RectangleAtDepth(r, z); });
    }
    void EllipseAtDepth(int l, int t, int r, int b, int z) override {
        Add("EllipseAtDepth", {l, t, r, b, z});
        Quiet([&] { TEntityCanvas::EllipseAtDepth(l, t, r, b, z); });
    }
    void TriangleAtDepth(const TPoint& a, const TPoint& b, const TPoint& c, int z) override {
        if (quiet_ == 0) Calls.push_back("TriangleAtDepth " + P(a) + ' ' + P(b) + ' ' + P(c) + ' ' + std::to_string(z));
        Quiet([&] { TEntityCanvas::TriangleAtDepth(a, b, c, z); });
    }
    void PlaneAtDepth(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d, int z) override {
        if (quiet_ == 0)
            Calls.push_back("PlaneAtDepth " + P(a) + ' ' + P(b) + ' ' + P(c) + ' ' + P(d) + ' ' + std::to_string(z));
        Quiet([&] { TEntityCanvas::PlaneAtDepth(a, b, c, d, z); });
    }
    void DrawPyramid(bool vertical, int l, int t, int r, int b, int z0, int z1, bool dark) override {
        Add("Pyramid", {vertical, l, t, r, b, z0, z1, dark});
        Quiet([&] { TEntityCanvas::DrawPyramid(vertical, l, t, r, b, z0, z1, dark); });
    }
    void DrawCube(int l, int r, int t, int b, int z0, int z1, bool dark) override {
        Add("Cube", {l, r, t, b, z0, z1, dark});
        Quiet([&] { TEntityCanvas::DrawCube(l, r, t, b, z0, z1, dark); });
    }
    void DrawArrow(bool filled, const TPoint& from, const TPoint& to, int w, int h, int z, double percent) override {
        if (ThrowOnArrow) throw std::runtime_error("arrow failed");
        if (quiet_ == 0)
            Calls.push_back("Arrow " + std::to_string(filled) + ' ' + P(from) + ' ' + P(to) + ' ' + std::to_string(w) +
                            ' ' + std::to_string(h) + ' ' + std::to_string(z) + ' ' +
                            std::to_string(static_cast<int>(percent)));
        Quiet([&] { TEntityCanvas::DrawArrow(filled, from, to, w, h, z, percent); });
    }
    void TextOutAtDepth(int x, int y, int z, std::string_view text) override {
        Calls.push_back("TextAtDepth " + std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(z) + ' ' +
                        std::string(text));
        TEntityCanvas::TextOutAtDepth(x, y, z, text);
    }

    void ClearAll() {
        ClearRecords();
        Calls.clear();
        BlendAreas.clear();
        BlendsFinished.clear();
    }

    std::vector<std::string> Calls;
    // Make the next rectangle or arrow fail.
    bool ThrowOnRectangle = false;
    bool ThrowOnArrow = false;
    std::vector<TRect> BlendAreas;
    // The transparency each blend finished with.
    std::vector<int> BlendsFinished;

private:
    class TBlend : public IPlotBlend {
    public:
        explicit TBlend(TFigureCanvas& c) : c_(c) {}
        void SetRectangle(const TRect&) override {}
        void Finish(int transparency) override { c_.BlendsFinished.push_back(transparency); }

    private:
        TFigureCanvas& c_;
    };

    static std::string P(const TPoint& p) { return std::to_string(p.X) + ',' + std::to_string(p.Y); }
    void Add(const char* name, std::initializer_list<int> v) {
        if (quiet_ != 0) return;
        std::string s = name;
        for (int i : v) s += ' ' + std::to_string(i);
        Calls.push_back(s);
    }
    template <class F>
    void Quiet(F f) {
        ++quiet_;
        struct TBack {
            int& Q;
            ~TBack() { --Q; }
        } back{quiet_};
        f();
    }

    TChartCanvasLibrary lib_;
    int quiet_ = 0;
};

}  // namespace qmx::test

// A chart canvas for drawing tests: a TPlotCanvas3D over a recording device
// (fixed text metrics: 7 x 13 pixels a character) that records the entity
// groups it is given (SupportsEntities on) and, for every line and text that
// reaches the device, the entity path it was drawn in ("Left/Grid"), so a
// test reads "the Grid of the Left axis has lines at y = …". Lines drawn at
// a depth keep their chart coordinates and depths; cubes and cylinders are
// listed as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx::test {

// A line in chart coordinates with its depths when drawn at a depth
// (-1 for a flat line, whose coordinates are the screen's).
struct TEntityLine {
    std::string Entity;
    int X0, Y0, X1, Y1;
    TColor Color;
    int Z0 = -1, Z1 = -1;
};

struct TEntityText {
    std::string Entity;
    int X, Y;
    std::string Text;
    double Angle;  // 0 for plain text
    unsigned Align;  // device text alignment
    int FontSize;
};

class TEntityCanvas : public TPlotCanvas3D {
public:
    // A 2D canvas over r (the 3D box flat) unless is3D.
    explicit TEntityCanvas(const TRect& r = TRect{0, 0, 800, 600}, bool is3D = false, TView3DOptions* options = nullptr)
        : recorder_(r.Right, r.Bottom) {
        SupportsEntities = true;
        SetBufferedDisplay(false);
        InitProjection(&recorder_, options, clWhite, is3D, r);
        ResetDrawingState();
        recorder_.Clear();
    }

    void BeginEntity(std::string_view name, const void*) override {
        path_.emplace_back(name);
        ++Opened;
    }
    void EndEntity() override {
        if (!path_.empty()) path_.pop_back();
        ++Closed;
    }
    // "Axes/Left/Grid"-like path of the entities open now.
    std::string Path() const {
        std::string s;
        for (const std::string& p : path_) s += (s.empty() ? "" : "/") + p;
        return s;
    }

    TPoint ProjectToScreen(int x, int y, int z) override {
        last_ = {x, y, z};
        projected_ = true;
        return TPlotCanvas3D::ProjectToScreen(x, y, z);
    }
    void MoveTo(int x, int y) override {
        from_ = Take(x, y);
        TPlotCanvas3D::MoveTo(x, y);
    }
    void LineTo(int x, int y) override {
        const TPoint3D to = Take(x, y);
        Lines.push_back({Path(), from_.X, from_.Y, to.X, to.Y, ReferenceCanvas()->Pen().GetColor(), from_.Z, to.Z});
        from_ = to;
        TPlotCanvas3D::LineTo(x, y);
    }
    void DrawCube(int l, int r, int t, int b, int z0, int z1, bool darkSides) override {
        Solids.push_back(Path() + " Cube " + std::to_string(l) + ' ' + std::to_string(r) + ' ' + std::to_string(t) +
                         ' ' + std::to_string(b) + ' ' + std::to_string(z0) + ' ' + std::to_string(z1));
        TPlotCanvas3D::DrawCube(l, r, t, b, z0, z1, darkSides);
    }
    void DrawCone(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides,
                  int topRadiusPercent) override {
        Solids.push_back(Path() + " Cylinder " + std::to_string(vertical) + ' ' + std::to_string(l) + ' ' +
                         std::to_string(t) + ' ' + std::to_string(r) + ' ' + std::to_string(b) + ' ' +
                         std::to_string(z0) + ' ' + std::to_string(z1));
        TPlotCanvas3D::DrawCone(vertical, l, t, r, b, z0, z1, darkSides, topRadiusPercent);
    }
    // A cylinder is drawn as a prism of the canvas' CylinderSideCount sides,
    // not through DrawCone: recorded the same way.
    void DrawCylinder(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides) override {
        Solids.push_back(Path() + " Cylinder " + std::to_string(vertical) + ' ' + std::to_string(l) + ' ' +
                         std::to_string(t) + ' ' + std::to_string(r) + ' ' + std::to_string(b) + ' ' +
                         std::to_string(z0) + ' ' + std::to_string(z1));
        TPlotCanvas3D::DrawCylinder(vertical, l, t, r, b, z0, z1, darkSides);
    }
    void TextOut(int x, int y, std::string_view text) override {
        Texts.push_back({Path(), x, y, std::string(text), 0, GetTextAlign(), Font().GetSize()});
        TPlotCanvas3D::TextOut(x, y, text);
    }
    // Texts at a depth are recorded where they land on the screen.
    void TextOutAtDepthFormatted(int x, int y, int z, std::string_view text, bool html) override {
        const TPoint q = ProjectToScreen(x, y, z);
        projected_ = false;
        Texts.push_back({Path(), q.X, q.Y, std::string(text), 0, GetTextAlign(), Font().GetSize()});
        TPlotCanvas3D::TextOutAtDepthFormatted(x, y, z, text, html);
    }
    void DrawRotatedText(int x, int y, std::string_view text, double angle) override {
        Texts.push_back({Path(), x, y, std::string(text), angle, GetTextAlign(), Font().GetSize()});
        TPlotCanvas3D::DrawRotatedText(x, y, text, angle);
    }

    // Lines drawn in an entity path (exactly that path, or below it when
    // prefix).
    std::vector<TEntityLine> LinesIn(std::string_view entity, bool prefix = false) const {
        std::vector<TEntityLine> out;
        for (const TEntityLine& l : Lines)
            if (l.Entity == entity || (prefix && l.Entity.rfind(entity, 0) == 0)) out.push_back(l);
        return out;
    }
    std::vector<TEntityText> TextsIn(std::string_view entity) const {
        std::vector<TEntityText> out;
        for (const TEntityText& t : Texts)
            if (t.Entity == entity) out.push_back(t);
        return out;
    }
    void ClearRecords() {
        Lines.clear();
        Texts.clear();
        Solids.clear();
        recorder_.Clear();
    }
    TRecordingCanvas& Recorder() { return recorder_; }

    std::vector<TEntityLine> Lines;
    std::vector<TEntityText> Texts;
    // Cubes and cylinders: "path Cube l r t b z0 z1", "path Cylinder vertical l t r b z0 z1".
    std::vector<std::string> Solids;
    int Opened = 0;
    int Closed = 0;

private:
    // The chart point of the last projection when the device call comes from
    // one, else the screen point.
    TPoint3D Take(int x, int y) {
        const TPoint3D p = projected_ ? last_ : TPoint3D{x, y, -1};
        projected_ = false;
        return p;
    }
    TRecordingCanvas recorder_;
    std::vector<std::string> path_;
    TPoint3D from_, last_;
    bool projected_ = false;
};

}  // namespace qmx::test

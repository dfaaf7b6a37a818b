// Axis titles in a turned 3D view. The labels and the title are upright
// texts drawn at projected points, so the band between them is foreshortened
// by the turn while the texts keep their size: the title must still stand
// clear of its own axis' labels on the screen. Read back from what the
// recording device was asked to draw (7 x 13 pixels a character).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/recording_canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {
namespace {

// A 3D canvas that notes, for every text the device gets, the axis part
// being drawn ("Bottom/Title", "Depth/Labels", ...).
class TPartCanvas : public TPlotCanvas3D {
public:
    TPartCanvas(const TChartCanvasLibrary* library, const TRecordingCanvas& rec) : TPlotCanvas3D(library), rec_(rec) {
        SupportsEntities = true;
    }
    void BeginEntity(std::string_view name, const void*) override {
        path_.emplace_back(name);
        Mark();
    }
    void EndEntity() override {
        if (!path_.empty()) path_.pop_back();
        Mark();
    }
    // The part that was open at each log line (by index).
    std::string PartAt(size_t line) const {
        std::string part;
        for (const auto& [at, p] : marks_) {
            if (at > line) break;
            part = p;
        }
        return part;
    }
    void Reset() { marks_.clear(); }

private:
    void Mark() {
        std::string p;
        for (const std::string& s : path_) p += (p.empty() ? "" : "/") + s;
        marks_.emplace_back(rec_.Log().size(), p);
    }
    const TRecordingCanvas& rec_;
    std::vector<std::string> path_;
    std::vector<std::pair<size_t, std::string>> marks_;
};

struct TTextBox {
    std::string Part, Text;
    double Left, Top, Right, Bottom;
};

bool Overlap(const TTextBox& a, const TTextBox& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The screen box of every text: the device's alignment at the anchor, the
// font's escapement turning the box about it.
std::vector<TTextBox> TextBoxes(const TRecordingCanvas& rec, const TPartCanvas& parts) {
    std::vector<TTextBox> out;
    unsigned align = 0;
    double escapement = 0;
    const std::vector<std::string>& log = rec.Log();
    for (size_t i = 0; i < log.size(); ++i) {
        const std::string& line = log[i];
        std::istringstream in(line);
        std::string call;
        in >> call;
        if (call == "SetTextAlign") {
            in >> align;
        } else if (call == "SelectFont") {
            const size_t e = line.find(" esc=");
            escapement = e == std::string::npos ? 0 : std::stod(line.substr(e + 5)) / 10;
        } else if (call == "ExtTextOut") {
            int x = 0, y = 0;
            in >> x >> y;
            const size_t q0 = line.find('"'), q1 = line.rfind('"');
            const std::string text = line.substr(q0 + 1, q1 - q0 - 1);
            const double w = TRecordingDevice::kCharWidth * static_cast<double>(text.size());
            const double h = TRecordingDevice::kCharHeight;
            double l = 0, t = 0;
            if ((align & TA_CENTER) == TA_CENTER) l = -w / 2;
            else if (align & TA_RIGHT) l = -w;
            if ((align & TA_BASELINE) == TA_BASELINE) t = -TRecordingDevice::kAscent;
            else if (align & TA_BOTTOM) t = -h;
            // Turned counter-clockwise on the screen (y down).
            const double a = escapement * M_PI / 180, c = std::cos(a), s = std::sin(a);
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (double dx : {l, l + w})
                for (double dy : {t, t + h}) {
                    const double u = x + dx * c + dy * s, v = y - dx * s + dy * c;
                    x0 = std::min(x0, u);
                    x1 = std::max(x1, u);
                    y0 = std::min(y0, v);
                    y1 = std::max(y1, v);
                }
            // The device draws on whole pixels.
            out.push_back({parts.PartAt(i), text, std::round(x0), std::round(y0), std::round(x1), std::round(y1)});
        }
    }
    return out;
}

// The flatness map's chart: a 3D box 75 % deep, the depth axis shown, the
// three axes titled, at a view of the case's rotation and elevation.
struct TurnedAxisTitles : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    TRecordingCanvas rec{1000, 1000};
    std::unique_ptr<TChart> chart;
    TPartCanvas* parts = nullptr;

    void SetUp() override {
        chart = std::make_unique<TChart>(nullptr, &lib);
        auto canvas = std::make_unique<TPartCanvas>(&lib, rec);
        parts = canvas.get();
        chart->ReplaceCanvas(std::move(canvas));
        chart->SetBounds(0, 0, 767, 613);
        chart->SetBufferedDisplay(false);
        chart->Legend().SetVisible(false);
        chart->SetView3D(true);
        chart->SetChart3DPercent(75);
        chart->DepthAxis().SetVisible(true);
        auto* s = new TPoint3DSeries(chart.get());
        chart->AttachSeries(*s);
        s->AppendXYZ(0, 0, 0);
        s->AppendXYZ(792, 22576, 792);
        auto fix = [](TChartAxis& a, double maximum, double step, const char* title) {
            a.SetAutomatic(false);
            a.SetMaximum(maximum);
            a.SetMinimum(0);
            a.SetIncrement(step);
            a.Title().SetCaption(title);
        };
        fix(chart->BottomAxis(), 792, 88, "Distance [mm]");
        fix(chart->DepthAxis(), 792, 88, "Depth [mm]");
        fix(chart->LeftAxis(), 22576, 2508.4, "Error [um]");
    }

    std::vector<TTextBox> Draw(int rotation, int elevation, bool orthogonal = false) {
        TView3DOptions& v = chart->View3DOptions();
        v.SetOrthogonal(orthogonal);
        v.SetPerspective(0);
        v.SetZoom(100);
        v.SetRotation(rotation);
        v.SetElevation(elevation);
        rec.Clear();
        parts->Reset();
        chart->Draw(&rec, chart->GetPanelRect());
        return TextBoxes(rec, *parts);
    }
};

TEST_F(TurnedAxisTitles, EachTitleStandsClearOfItsOwnLabels) {
    // The map's design view and views the mouse can turn it to.
    const struct { int rotation, elevation; } views[] = {{310, 335}, {290, 345}, {330, 320}, {345, 300}, {280, 350}};
    for (const auto& view : views) {
        SCOPED_TRACE("rotation " + std::to_string(view.rotation) + ", elevation " + std::to_string(view.elevation));
        const std::vector<TTextBox> boxes = Draw(view.rotation, view.elevation);
        for (const char* axis : {"Bottom", "Depth", "Left"}) {
            SCOPED_TRACE(axis);
            const std::string title = "Axes/" + std::string(axis) + "/Title",
                              labels = "Axes/" + std::string(axis) + "/Labels";
            int titles = 0, shown = 0;
            for (const TTextBox& t : boxes) {
                if (t.Part != title) continue;
                ++titles;
                for (const TTextBox& l : boxes) {
                    if (l.Part != labels) continue;
                    ++shown;
                    EXPECT_FALSE(Overlap(t, l)) << '"' << t.Text << "\" (" << t.Left << ',' << t.Top << ")-(" << t.Right
                                                << ',' << t.Bottom << ") on label \"" << l.Text << "\" (" << l.Left
                                                << ',' << l.Top << ")-(" << l.Right << ',' << l.Bottom << ')';
                }
            }
            EXPECT_EQ(titles, 1);
            EXPECT_GT(shown, 3);
        }
    }
}

}  // namespace
}  // namespace qmx::test

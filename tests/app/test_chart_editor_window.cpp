// The main window's chart editor: a double click on a live measurement
// chart opens it on that chart, with the program's hidden tabs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/chart_list_box.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "core/collections.h"
#include "modes/pages/velocity/velocity_window.h"
#include "platform/controls/menus.h"
#include "platform/controls/buttons.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

// Drives the chart editor inside a running main window and checks what it shows and what it leaves
// on the charts. Each test sets the editor's OnShow first and then sends a double click to a
// chart. OnShow posts the test's work to the dispatcher, where it runs while the dialog is open
// and ends by setting the modal result, so the double click returns with the results gathered in
// the test's locals. The expectations after the click depend on that order. The picture test also
// decodes the shipped bitmaps itself, to have something independent to compare the painted pixels
// with.
class ChartEditorWindowTest : public test::QuietShellTest {
protected:
    ChartEditorWindowTest() : QuietShellTest("qmx_chart_editor_") {}
};

// A 24-bit bottom-up BMP file's pixels as colours (0x00BBGGRR), read from the
// file's own header without the platform's reader.
struct TBmpPixels {
    int Width = 0, Height = 0;
    std::vector<TColor> Pixels;  // row by row from the top
    // Has no range check: x must be below Width and y below Height. With Width 16, (3, 2) is
    // element 2 * 16 + 3 = 35.
    TColor At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
};

// Returns an empty result (size 0, no pixels) for a file that is missing, too short, without the
// BM mark or not 24-bit; PictureDifference then reports "no picture" instead of a match.
TBmpPixels ReadBmp24(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    // Header numbers are little-endian and may be unaligned, so they are put together byte by
    // byte.
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    TBmpPixels p;
    // 54 bytes are the 14-byte file header plus the 40-byte info header. The size is tested first,
    // so that the later header reads stay inside the buffer.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24) return p;
    p.Width = static_cast<int>(u32(18));
    p.Height = static_cast<int>(u32(22));
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of (15
    // + 3) / 4 * 4 = 16, while 16 pixels take 48 and need no padding.
    const size_t stride = (static_cast<size_t>(p.Width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < p.Height; ++y) {
        // The file keeps the bottom row first, so y = 0 reads the last stored row, counted from
        // the pixel offset in the header.
        const size_t row = u32(10) + stride * static_cast<size_t>(p.Height - 1 - y);
        for (int x = 0; x < p.Width; ++x) {
            const size_t at = row + static_cast<size_t>(x) * 3;
            // The file stores blue, green, red: bytes 10 20 30 (hex) become 0x00302010 read as red
            // 30, green 20, blue 10 only after swapping, that is 0x00102030 as a colour with blue
            // on top.
            p.Pixels.push_back(TColor(b[at + 2] | b[at + 1] << 8 | b[at] << 16));
        }
    }
    return p;
}

// Where `picture` differs from `bitmap` at (left, top): "" when equal.
std::string PictureDifference(const TBmpPixels& picture, const TBitmap& bitmap, int left, int top) {
    // Without this an unreadable file would skip the loops below and count as equal.
    if (picture.Pixels.empty()) return "no picture";
    // Only the picture's own rectangle is compared, and the first differing pixel, row by row, is
    // named in picture coordinates.
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (bitmap.GetPixel(left + x, top + y) != picture.At(x, y))
                return "differs at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST_F(ChartEditorWindowTest, TheEditorShowsTheShippedArrowAndSeriesPictures) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(QMX_SOURCE_DIR) / "data/ChartPictures";
    // Copied before the window is created, so the pictures are already in the program folder when
    // the shell starts.
    fs::copy(shipped, folder_->Program / "ChartPictures");
    TMainForm& f = StartWindow();
    // Page 3 is made on its first visit: asked for first.
    ASSERT_NE(f.PositioningWindow(), nullptr);
    auto* chart = dynamic_cast<TChart*>(f.FindComponent("PozycjonowanieWykresChart"));
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->SeriesList().empty());
    // The class name of the chart's first series also names its icon file, and that series is
    // expected on row 0 of the list.
    const std::string firstClass = chart->SeriesList()[0]->ClassName();
    const TBmpPixels up = ReadBmp24(shipped / "PlotArrowUp.bmp");
    const TBmpPixels down = ReadBmp24(shipped / "PlotArrowDown.bmp");
    const TBmpPixels icon = ReadBmp24(shipped / (firstClass + ".bmp"));

    std::vector<std::string> differences;
    TChartEditor* editor = f.ChartEditor1;
    // Posting lets the handler return first; the checks then run from the event loop with the
    // dialog up.
    editor->OnShow = [&](TObject&) {
        shell_->App().Dispatcher().Post([&] {
            TChartEditForm* dialog = editor->Dialog();
            ASSERT_NE(dialog, nullptr);
            differences.push_back("up: " + PictureDifference(up, dialog->BMoveUP->Glyph(), 0, 0));
            differences.push_back("down: " + PictureDifference(down, dialog->BMoveDown->Glyph(), 0, 0));
            TChartListBox& list = *dialog->LBSeries;
            TBitmap painted;
            painted.SetSize(list.GetWidth(), list.GetHeight());
            list.PaintItemsTo(painted.Canvas());
            // The first line's corner in the client area, inside the frame.
            const TRect row = list.ItemRect(0);
            // ItemRect is in client coordinates but the bitmap covers the whole control, so the
            // frame is added. The difference in width counts both sides: 124 against 120 gives a
            // frame of 2.
            const int frame = (list.GetWidth() - list.ClientWidth()) / 2;
            differences.push_back(firstClass + ": " +
                                  PictureDifference(icon, painted, frame + row.Left, frame + row.Top));
            // Ends the modal dialog, without which the double click below would not return.
            dialog->SetModalResult(mrCancel);
        });
    };
    test_input::SendDoubleClick(*chart, mbLeft, {}, 40, 40);
    // An empty text after each label means equal pixels. An editor that never opened leaves the
    // list empty and fails here too.
    EXPECT_EQ(differences, (std::vector<std::string>{"up: ", "down: ", firstClass + ": "}));
}

TEST_F(ChartEditorWindowTest, ADoubleClickOnALiveChartOpensTheEditorOnIt) {
    TMainForm& f = StartWindow();
    TChartEditor* editor = f.ChartEditor1;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetOwner(), &f);
    EXPECT_EQ(editor->GetChart(), nullptr);
    EXPECT_EQ(
        editor->HideTabs,
        (TChartEditorHiddenTabs{cetPaging, cetSeriesGeneral, cetSeriesMarks, cetAllSeries, cetTools, cetAnimations}));
    EXPECT_EQ(editor->Width, 0);
    EXPECT_EQ(editor->GalleryHeight, 0);

    std::vector<std::string> edited;
    editor->OnShow = [&](TObject&) {
        shell_->App().Dispatcher().Post([&] {
            TChartEditForm* dialog = editor->Dialog();
            ASSERT_NE(dialog, nullptr);
            // The dash keeps a dialog without a chart visible in the final comparison instead of
            // dereferencing null.
            edited.push_back(dialog->EditedChart() ? dialog->EditedChart()->GetName() : "-");
            // Checks that HideTabs reached the dialog's real tab, not just the component's
            // property.
            EXPECT_FALSE(dialog->SubTabs[cetPaging]->GetTabVisible());
            dialog->SetModalResult(mrCancel);
        });
    };
    const std::vector<std::string> charts = {"PozycjonowanieWykresChart", "PozycjonowanieWykresXChart",
                                             "PozycjonowanieWykresYChart", "PredkoscWykresChart"};
    // Page 3 and the velocity page are made on their first visit: asked for first.
    ASSERT_NE(f.PositioningWindow(), nullptr);
    ASSERT_NE(f.VelocityPage(), nullptr);
    for (const std::string& name : charts) {
        auto* chart = dynamic_cast<TChart*>(f.FindComponent(name));
        ASSERT_NE(chart, nullptr) << name;
        test_input::SendDoubleClick(*chart, mbLeft, {}, 40, 40);
        EXPECT_EQ(editor->GetChart(), chart);
    }
    // Comparing the whole list shows that each double click opened the editor once, on the chart
    // clicked, in this order.
    EXPECT_EQ(edited, charts);
}

// On the velocity page the editor, opened by a double click, changes the
// feed rate series' type and then deletes it; after each, X axis › Time
// redraws the run into what the chart holds and live samples follow, with
// no freed series written and the run kept.
TEST_F(ChartEditorWindowTest, TheVelocityPageDrawsIntoWhatTheEditorLeftOnItsChart) {
    TMainForm& f = StartWindow();
    TVelocityPageWindow* w = f.VelocityPage();
    ASSERT_NE(w, nullptr);
    TVelValue values;
    for (double v : {10.0, 12.0, 14.0, 16.0}) values.Add().Value = v;
    w->Run().Load(values);
    w->Logic().ShowResults();
    TChart& chart = *w->PredkoscWykresChart;
    TChartEditor* editor = f.ChartEditor1;
    // The gallery's choice: a point series.
    TChartEditorContext& context = *editor->Context();
    // Kept so that the end of the test can put the editor's own hook back.
    const auto gallery = context.ChangeSeriesGalleryHook;
    // Stands in for the gallery dialog: the new series gets the old one's owner and chart, then
    // ReplaceSeries puts it in the old one's place.
    context.ChangeSeriesGalleryHook = [](TComponent*, TChartSeries*& s) -> TSeriesClassRef {
        TChartSeries& made = CreateNewSeries(s->Owner(), dynamic_cast<TCustomAxisPanel*>(s->ParentChart()),
                                             &TPointSeries::StaticClassInfo());
        ReplaceSeries(s, made);
        return &TPointSeries::StaticClassInfo();
    };
    auto inEditor = [&](std::function<void(TChartEditForm&)> edit) {
        // The handler stays set after inEditor returns, so edit is captured by copy; a reference
        // to the parameter would dangle.
        editor->OnShow = [&, edit](TObject&) {
            shell_->App().Dispatcher().Post([&, edit] {
                TChartEditForm* dialog = editor->Dialog();
                ASSERT_NE(dialog, nullptr);
                TChartListBox& list = *dialog->LBSeries;
                // Clears the whole selection first, so that the button pressed by edit acts on the
                // feed rate series alone.
                for (int i = 0; i < list.Count(); ++i) list.SetSelected(i, false);
                for (TChartSeries* s : chart.SeriesList())
                    if (s->GetName() == "PredkoscPomiarSeries") list.SelectSeries(s);
                edit(*dialog);
                dialog->SetModalResult(mrCancel);
            });
        };
        test_input::SendDoubleClick(chart, mbLeft, {}, 40, 40);
    };
    // Looks the series up by name at every use, because the type change replaces the object and a
    // kept pointer would be stale; null once it is deleted.
    auto measured = [&]() -> TChartSeries* {
        for (TChartSeries* s : chart.SeriesList())
            if (s->GetName() == "PredkoscPomiarSeries") return s;
        return nullptr;
    };
    auto timeAxis = [&] { dynamic_cast<TMenuItem*>(f.FindComponent("PredkoscCzasMenuItem"))->Click(); };

    inEditor([](TChartEditForm& d) { d.BChangeTypeSeries->Click(); });
    ASSERT_NE(measured(), nullptr);
    EXPECT_EQ(measured()->ClassName(), "TPointSeries");
    timeAxis();
    EXPECT_EQ(measured()->PointCount(), 4);
    // The loaded values fill indices 0 to 3, so the next live sample is index 4 and the new series
    // grows from 4 points to 5.
    w->Run().Measurement.StoreVelocitySample(4, 18);
    w->VelocitySampleShown(4);
    EXPECT_EQ(measured()->PointCount(), 5);

    // Queued beforehand, since the question comes up during the button click inside the modal
    // dialog.
    dialogs_.AnswerMessage(mrYes);  // delete the series?
    inEditor([](TChartEditForm& d) { d.BDeleteSeries->Click(); });
    EXPECT_EQ(measured(), nullptr);
    timeAxis();
    // With its series gone the sample has nowhere to be drawn, yet the run must still take it: 4
    // loaded + 2 live = 6 points.
    w->Run().Measurement.StoreVelocitySample(5, 20);
    w->VelocitySampleShown(5);
    EXPECT_TRUE(w->HasData());
    EXPECT_EQ(w->Run().Cycles()[0].Punkt.Count(), 6);
    context.ChangeSeriesGalleryHook = gallery;
    f.State().Fields.DataSaved = true;  // the close asks nothing
}

}  // namespace
}  // namespace qmx

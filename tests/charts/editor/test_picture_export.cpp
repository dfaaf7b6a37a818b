// The bitmap and metafile export formats and their registry: sizes, depths,
// resolution fields, image filters and the metafile's two forms, each file
// read back by an independent reader (Pillow and ImageMagick for BMP,
// emf2svg-conv for EMF, wmf2svg for WMF).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/export/picture_formats_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {

// Counts its applications; leaves the pixels alone.
class TCountingFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TCountingFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap&, const TRect&) override { ++Applied; }
    std::string Description() const override { return "Counting"; }
    // Static, because Filters().Add creates the filter and the tests read the count without
    // holding it. It also outlives a test, so it must be set to 0 before counting.
    static inline int Applied = 0;
};
QMX_BEGIN_CLASS(TCountingFilter, TPlotFilter)
QMX_END_CLASS()

namespace {

// Binary mode keeps the bytes exactly as they are, which the signature checks need. A file that
// can't be opened gives an empty string, so the caller's comparison fails instead.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The contents of the SVG's text elements in document order (the title
// may come a character at a time).
std::string SvgText(const std::string& svg) {
    // Joins the raw text between the tags: "<text>Ex</text><text>port</text>" gives "Export".
    // Entities and nested tags are kept as they stand.
    std::string out;
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const size_t open = svg.find('>', at), close = svg.find("</text>", at);
        // An element without its end stops the scan, and what was collected so far is returned.
        if (open == std::string::npos || close == std::string::npos || close < open) break;
        out += svg.substr(open + 1, close - open - 1);
    }
    return out;
}

// key=value lines of picture_oracle.py.
std::string Oracle(const std::string& args) {
    // Error output is merged in, so a failing script shows its message in the text that Field
    // reports.
    return test::RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/picture_oracle.py " + args + " 2>&1").Out;
}

// Returns what follows the first "key=" up to the end of that line. A missing key gives a text
// that matches no expected value and carries the whole output into the failure message.
std::string Field(const std::string& out, const std::string& key) {
    const size_t at = out.find(key + "=");
    if (at == std::string::npos) return "<no " + key + " in: " + out + ">";
    const size_t start = at + key.size() + 1;
    // On a last line without a newline, find returns npos and the length becomes huge; substr then
    // stops at the end of the string.
    return out.substr(start, out.find('\n', start) - start);
}

struct PictureExport : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    PictureExport() {
        // Set before the chart is built on this library, so that copies land in the memory
        // clipboard, where the tests can read them, and not on the desktop's.
        lib.Clipboard = &clipboard;
        form = new TForm(&app);
        chart = new TChart(form, &lib);
        chart->SetName("Chart1");
        // The 400x250 expected throughout comes from here; changing it means changing the expected
        // headers and sizes too.
        chart->SetBounds(0, 0, 400, 250);
        chart->SetColor(0x00FF0000);  // blue
        chart->Title().Text().Add("Export check");
        auto* line = new TLineSeries(form);
        chart->AttachSeries(*line);
        // The values repeat 0, 2, 4, 1, 3, which gives a line that moves up and down without
        // random data.
        for (int i = 0; i < 10; ++i) line->AddPointXY(i, (i * 7) % 5);
        RegisterPictureExportFormats(context);
    }

    // A new format has no options form yet: a test that sets options calls OptionsForm(true) first
    // and then uses Options().
    std::unique_ptr<TBMPExportFormat> Bitmap() {
        auto f = std::make_unique<TBMPExportFormat>();
        f->Panel = chart;
        return f;
    }
    std::string Save(TPlotExportFormat& f, const std::string& name) {
        // The name is appended directly, so the folder's path has to end in a separator. Saving
        // under the same name again replaces the earlier file.
        const std::string path = temp.Path() + name;
        f.SavePicture(path);
        return path;
    }
    TApplication app;
    TMemoryClipboard clipboard;
    TChartCanvasLibrary lib;
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TChartEditorContext context{engine};
    TForm* form;
    TChart* chart;
    TTempFolder temp;
};

// The resolution fields of a BMP written behind other bytes belong to the
// BMP, not to the start of the stream; the bytes before it stay.
TEST_F(PictureExport, ResolutionFieldsSitInTheBmpWhereverTheStreamStands) {
    struct Case {
        int dpi;
        int ppm;  // round(dpi / 0.0254)
        const char* pillowDpi;
    };
    // 96 / 0.0254 = 3779.5 is rounded up to 3780, and 300 / 0.0254 = 11811.02 down to 11811.
    // Pillow turns them back into the whole dpi typed in; 0 stays 0.
    const Case cases[] = {{0, 0, "0,0"}, {96, 3780, "96,96"}, {300, 11811, "300,300"}, {3000, 118110, "3000,3000"}};
    // Its length must equal the offset 17 handed to the reader below. An odd offset also means
    // that nothing lines up by chance.
    const std::string lead = "seventeen bytes..";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        auto f = Bitmap();
        f->OptionsForm(true);
        f->Options()->EDPI->SetText(std::to_string(c.dpi));
        TMemoryStream stream;
        stream.Write(lead.data(), lead.size());
        f->WriteToStream(stream);
        const std::string bytes = stream.DataString();
        ASSERT_EQ(bytes.substr(0, lead.size()), lead);
        // The stream on the next line is a temporary, closed and flushed at the end of its
        // statement, so the reader sees the complete file.
        const std::string path = temp.Path() + "at17.bin";
        { std::ofstream(path, std::ios::binary) << bytes; }
        const std::string out = Oracle("bmp " + path + " 17");
        EXPECT_EQ(Field(out, "magic"), "BM");
        // The size field counts the BMP alone, without the 17 bytes in front of it.
        EXPECT_EQ(Field(out, "filesize"), std::to_string(bytes.size() - lead.size()));
        EXPECT_EQ(Field(out, "header"), "400x250 bits=32 ppm=" + std::to_string(c.ppm) + "," + std::to_string(c.ppm));
        EXPECT_EQ(Field(out, "dpi"), c.pillowDpi);
    }
}

// Every entry of "&Colors:" and "&Monochrome" as bits per pixel in the file;
// Pillow opens each, ImageMagick agrees on the size.
TEST_F(PictureExport, EveryDepthIsReadByPillowAndImageMagick) {
    struct Case {
        int colors;
        bool mono;
        int bits;
    };
    // Entries 4 and 5 both take 16 bits. The last two rows show that monochrome overrides the
    // colour entry: 6 and 0 would otherwise give 24 and 32.
    const Case cases[] = {{0, false, 32}, {1, false, 1},  {2, false, 4},  {3, false, 8}, {4, false, 16},
                          {5, false, 16}, {6, false, 24}, {7, false, 32}, {6, true, 1},  {0, true, 1}};
    // ImageMagick is optional; without it the Pillow checks still run.
    const bool identify = test::RunCommand("command -v identify >/dev/null 2>&1").ExitCode == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colors) + (c.mono ? " mono" : ""));
        auto f = Bitmap();
        f->OptionsForm(true);
        f->Options()->CBColors->SetItemIndex(c.colors);
        f->Options()->CBMono->SetChecked(c.mono);
        EXPECT_EQ(f->Options()->CBColors->GetEnabled(), !c.mono);
        const std::string path = Save(*f, "depth.bmp");
        const std::string out = Oracle("bmp " + path);
        EXPECT_EQ(Field(out, "header"), "400x250 bits=" + std::to_string(c.bits) + " ppm=0,0");
        EXPECT_EQ(Field(out, "pillow"), "400x250");
        // The panel's blue near the top edge (black in one bit: the
        // nearer of black and white).
        EXPECT_EQ(Field(out, "top"), c.bits == 1 ? "000000" : "0000FF");
        // Guards against an all-black picture, which would also pass the check of the top pixel.
        if (c.bits == 1) EXPECT_EQ(Field(out, "colours"), "2");
        if (identify) EXPECT_EQ(test::RunCommand("identify -format '%w %h' " + path + " 2>&1").Out, "400 250");
    }
}

TEST_F(PictureExport, SizeZeroTakesThePanelsSize) {
    struct Case {
        int w, h;
        const char* expected;
    };
    // Each side falls back on its own: 200 by 0 takes only the height from the panel and gives
    // 200x250.
    const Case cases[] = {{0, 0, "400x250"}, {200, 0, "200x250"}, {0, 90, "400x90"}, {640, 480, "640x480"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto f = Bitmap();
        f->Width = c.w;
        f->Height = c.h;
        EXPECT_EQ(Field(Oracle("bmp " + Save(*f, "size.bmp")), "pillow"), c.expected);
    }
}

// Filters act on what is copied, saved and measured, never on the picture
// the filters editor gets (it shows the filters itself).
TEST_F(PictureExport, FiltersOnCopiedSavedAndMeasuredBitmapsOnly) {
    auto f = Bitmap();
    f->Filters().Add<TCountingFilter>();
    TCountingFilter::Applied = 0;
    f->CopyPicture();
    EXPECT_EQ(TCountingFilter::Applied, 1) << "copied";
    Save(*f, "filtered.bmp");
    EXPECT_EQ(TCountingFilter::Applied, 2) << "saved";
    TMemoryStream measured;
    f->WriteToStream(measured);
    EXPECT_EQ(TCountingFilter::Applied, 3) << "measured";
    // Stays at -1 if the hook is never called, so the check for 3 also proves that it ran.
    int handed = -1;
    // Stands in for the filters editor. It must get the format's own filter list, so that edits
    // stick, and a picture of the panel's size.
    f->Options()->EditFiltersHook = [&](TComponent*, TBitmap& picture, TFilterItems& filters) {
        handed = TCountingFilter::Applied;
        EXPECT_EQ(&filters, &f->Filters());
        EXPECT_EQ(picture.GetWidth(), 400);
        return false;
    };
    f->Options()->BFiltersClick();
    EXPECT_EQ(handed, 3) << "the editor's picture went through the filters";
    // A disabled filter is not applied.
    f->Filters().GetItem(0)->SetEnabled(false);
    // Three applications so far, from copying, saving and writing to a stream; with its only
    // filter disabled, this copy must not add a fourth.
    f->CopyPicture();
    EXPECT_EQ(TCountingFilter::Applied, 3);
}

// What the filters do shows in the file (Pillow inverts the plain one) and
// the chosen depth survives them.
TEST_F(PictureExport, AnInvertFilterShowsInTheFileAtTheChosenDepth) {
    auto plain = Bitmap();
    plain->OptionsForm(true);
    // Entry 6 is 24 bits, where no palette can shift the colours, so the two files can be compared
    // as exact inverses.
    plain->Options()->CBColors->SetItemIndex(6);
    const std::string a = Save(*plain, "plain.bmp");
    auto inverted = Bitmap();
    inverted->OptionsForm(true);
    inverted->Options()->CBColors->SetItemIndex(6);
    inverted->Filters().Add<TInvertFilter>();
    const std::string b = Save(*inverted, "inverted.bmp");
    EXPECT_EQ(Oracle("invert " + a + " " + b), "inverted\n");
    // Only the depth changes here. The filter stays in the list, and the file must still come out
    // at 8 bits.
    inverted->Options()->CBColors->SetItemIndex(3);
    EXPECT_EQ(Field(Oracle("bmp " + Save(*inverted, "inverted8.bmp")), "header"), "400x250 bits=8 ppm=0,0");
    // The copy is the same picture as PNG.
    inverted->CopyPicture();
    TBitmap copy;
    // The copy is read from the clipboard as PNG bytes and decoded again, so the pixel below has
    // gone through the whole copying path.
    const std::vector<uint8_t> bytes = clipboard.GetPicture();
    TMemoryStream png(std::string(bytes.begin(), bytes.end()));
    copy.LoadFromPngStream(png);
    EXPECT_EQ(copy.GetWidth(), 400);
    // Blue near the top edge, inverted: yellow.
    EXPECT_EQ(copy.GetPixel(200, 2), TColor{0x0000FFFF});
}

TEST_F(PictureExport, MetafileFormsAndFilterIndexes) {
    TEMFExportFormat f;
    int counter = 1;
    // The counter holds the last index taken. The format claims the next two, 2 for EMF and 3 for
    // WMF, and leaves the counter at 3 for whichever format comes next.
    f.NumberFilterIndex(counter);
    EXPECT_EQ(f.FilterIndex, 2);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(f.DefaultExtension(), "emf");
    EXPECT_EQ(f.CurrentFilterIndex(), 2);
    // Passing false only asks for an existing form; none has been made, so the result is null and
    // the format stays enhanced.
    EXPECT_EQ(f.OptionsForm(false), nullptr);
    f.OptionsForm(true);
    f.Options()->CBEnhanced->SetChecked(false);
    EXPECT_EQ(f.DefaultExtension(), "wmf");
    EXPECT_EQ(f.CurrentFilterIndex(), 3);
    // Taking a filter entry sets the form to match.
    EXPECT_FALSE(f.AcceptsFilterIndex(1));
    // 1 and 4 lie just outside the format's two entries, 2 and 3, and must be left for other
    // formats to accept.
    EXPECT_FALSE(f.AcceptsFilterIndex(4));
    EXPECT_TRUE(f.AcceptsFilterIndex(2));
    EXPECT_EQ(f.DefaultExtension(), "emf");
    EXPECT_TRUE(f.AcceptsFilterIndex(3));
    EXPECT_EQ(f.DefaultExtension(), "wmf");
    // A fresh one takes the old form only through its second entry.
    TEMFExportFormat fresh;
    fresh.FilterIndex = 5;
    // With 5 as its first entry, 6 is the old form. That choice is kept in the options form's
    // check box, so accepting it has to create the form.
    EXPECT_TRUE(fresh.AcceptsFilterIndex(6));
    ASSERT_NE(fresh.Options(), nullptr);
    EXPECT_FALSE(fresh.Options()->CBEnhanced->GetChecked());
}

TEST_F(PictureExport, EmfAndWmfAreReadByTheirConverters) {
    const bool emf = test::RunCommand("command -v emf2svg-conv >/dev/null 2>&1").ExitCode == 0;
    const bool wmf = test::RunCommand("command -v wmf2svg >/dev/null 2>&1").ExitCode == 0;
    // Skipped only when both converters are missing; with just one of them, its half still runs.
    if (!emf && !wmf) GTEST_SKIP() << "emf2svg-conv and wmf2svg missing";
    TEMFExportFormat f;
    f.Panel = chart;
    if (emf) {
        const std::string path = Save(f, "chart.emf");
        // The EMF header carries its signature at byte 40, after the record type, its size and two
        // rectangles.
        EXPECT_EQ(Slurp(path).substr(40, 4), " EMF");
        const auto r = test::RunCommand("emf2svg-conv -i " + path + " -o " + temp.Path() + "emf.svg 2>&1");
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        EXPECT_NE(Slurp(temp.Path() + "emf.svg").find("Export check"), std::string::npos);
    }
    // Done after the EMF part, because a format without an options form writes the enhanced form.
    f.OptionsForm(true);
    f.Options()->CBEnhanced->SetChecked(false);
    const std::string path = Save(f, "chart.wmf");
    // Checked even without wmf2svg. The explicit length makes the comparison cover exactly four
    // bytes.
    EXPECT_EQ(Slurp(path).substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
    if (wmf) {
        const auto r = test::RunCommand("wmf2svg -o " + temp.Path() + "wmf.svg " + path + " 2>&1");
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        const std::string svg = Slurp(temp.Path() + "wmf.svg");
        EXPECT_NE(SvgText(svg).find("Export check"), std::string::npos) << SvgText(svg);
        EXPECT_NE(svg.find("<svg"), std::string::npos);
    }
    // Copied as a drawing.
    f.CopyPicture();
    // The clipboard's metafile is read as SVG, so the title is collected from its text elements as
    // above.
    EXPECT_NE(SvgText(clipboard.GetMetafile()).find("Export check"), std::string::npos);
}

TEST_F(PictureExport, WithoutPanelCopyingAndSavingFail) {
    TBMPExportFormat b;
    TEMFExportFormat e;
    for (TPlotExportFormat* f : {static_cast<TPlotExportFormat*>(&b), static_cast<TPlotExportFormat*>(&e)}) {
        try {
            f->CopyPicture();
            // Reached only if copying didn't throw; without it a silent success would pass.
            ADD_FAILURE() << "copied";
        } catch (const Exception& ex) {
            EXPECT_STREQ(ex.what(), "Panel property is not set in Export format");
        }
        const std::string path = temp.Path() + "none." + f->DefaultExtension();
        EXPECT_THROW(f->SavePicture(path), Exception);
        // The missing panel must be noticed before the file is created, or an empty file would be
        // left behind.
        EXPECT_FALSE(FileExists(path));
    }
    // Both copies were refused before anything was put on the clipboard.
    EXPECT_EQ(clipboard.Changes(), 0);
}

TEST_F(PictureExport, PictureForExtension) {
    struct Case {
        const char* ext;
        const char* cls;  // nullptr: none
    };
    // Letter case is ignored but the leading dot is required. ".WMF" gives nothing, although the
    // metafile format can write such files.
    const Case cases[] = {{".BMP", "TBitmap"}, {".bmp", "TBitmap"}, {".EMF", "TMetafile"}, {".Emf", "TMetafile"},
                          {".WMF", nullptr},   {"BMP", nullptr},    {".png", nullptr},     {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        std::unique_ptr<TGraphic> g = PictureForExtension(context, c.ext);
        if (!c.cls) {
            EXPECT_EQ(g, nullptr);
            continue;
        }
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->ClassName(), c.cls);
        EXPECT_TRUE(g->Empty());
    }
    // The context belongs to the fixture and each test gets a new one, so removing a format here
    // doesn't affect the other tests.
    UnregisterExportFormat(context, TBMPExportFormat::StaticClassInfo());
    EXPECT_EQ(PictureForExtension(context, ".BMP"), nullptr);
    // An assertion, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(context.ExportFormats.size(), 1u);
    EXPECT_EQ(context.ExportFormats[0], &TEMFExportFormat::StaticClassInfo());
}

}  // namespace
}  // namespace qmx

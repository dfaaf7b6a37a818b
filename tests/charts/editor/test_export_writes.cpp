// Every file the chart export writes (pictures, native chart files, series
// data) over a file that is already there: a write that fails while the
// chart is drawn or streamed passes its error on and leaves the old file
// byte for byte; a write that succeeds leaves the whole new file and no
// temporary file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/editor/editor_context.h"
#include "charts/editor/export/chart_file_p.h"
#include "charts/editor/export/export_dialog.h"
#include "charts/editor/export/picture_formats_p.h"
#include "charts/editor/export/series_data_export_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInjected = "Injected failure";

// A line series that, when told to, fails wherever a writer reads it: in
// drawing, in its point colours and in its component stream.
class TFailingSeries : public TLineSeries {
public:
    using TLineSeries::TLineSeries;
    bool Fail = false;
    void DrawVisiblePoints() override {
        if (Fail) throw Exception(kInjected);
        TLineSeries::DrawVisiblePoints();
    }
    TColor PointColor(int index) const override {
        if (Fail) throw Exception(kInjected);
        return TLineSeries::PointColor(index);
    }
    void DefineProperties(TFiler& filer) override {
        if (Fail) throw Exception(kInjected);
        TLineSeries::DefineProperties(filer);
    }
};

std::string SlurpExportWrites(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct ExportWrite;

// One writer: the file it writes, and the same output written into a
// stream by the writer's own stream form (what a complete file holds).
struct TWriter {
    const char* name;
    const char* file;
    std::function<void(ExportWrite&, const std::string&)> save;
    std::function<std::string(ExportWrite&)> bytes;
};

struct ExportWrite : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    ExportWrite() {
        RegisterEditorPages(registry);
        RegisterPictureExportFormats(context);
        lib.Clipboard = &clipboard;
        dir = fs::path(temp.Path()) / "out";
        fs::create_directories(dir);
        form = new TForm(&app);
        chart = new TChart(form, &lib);
        chart->SetName("Chart1");
        chart->SetBounds(0, 0, 300, 200);
        chart->Title().Text().Add("Export check");
        series = new TFailingSeries(form);
        series->SetName("Series1");
        series->SetTitle("Forward");
        chart->AttachSeries(*series);
        // Own colours, so that the data exports read them.
        for (int i = 0; i < 6; ++i) series->AddPointXY(i * 10.0, (i * 7) % 5 * 0.5, {}, i % 2 ? clRed : clBlue);
    }

    template <class F>
    std::unique_ptr<F> Format() {
        auto f = std::make_unique<F>();
        f->Panel = chart;
        return f;
    }
    // The metafile format switched to its old form (the filter's second entry).
    std::unique_ptr<TEMFExportFormat> OldMetafile() {
        auto f = Format<TEMFExportFormat>();
        int counter = 0;
        f->NumberFilterIndex(counter);
        f->AcceptsFilterIndex(f->FilterIndex + 1);
        return f;
    }
    std::string Written(TPlotExportFormat& f) {
        f.OptionsForm(true);
        f.DefaultSizeFromPanel();
        TMemoryStream m;
        f.WriteToStream(m);
        return m.DataString();
    }
    template <class E>
    std::unique_ptr<E> Data() {
        auto e = std::make_unique<E>(chart, nullptr);
        e->FormatSettings = TFormatSettings::Invariant();
        e->IncludeColors = true;
        e->IncludeIndex = true;
        return e;
    }
    template <class E>
    std::string DataBytes() {
        TMemoryStream m;
        Data<E>()->SaveToStream(m);
        return m.DataString();
    }
    // The dialog on its own, with the base's native file (the panel's
    // plain component stream).
    TPlotExportFormBase& BaseDialog() {
        if (dialog) return *dialog;
        dialog = std::make_unique<TPlotExportFormBase>(nullptr);
        dialog->SetContext(&context);
        dialog->SetPanel(chart);
        dialog->FormShow();
        return *dialog;
    }
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }

    TApplication app;
    TMemoryClipboard clipboard;
    TChartCanvasLibrary lib;
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TScriptedDialogs dialogs;
    TChartEditorContext context{engine, &dialogs};
    TTempFolder temp;
    fs::path dir;
    TForm* form;
    TChart* chart;
    TFailingSeries* series;
    std::unique_ptr<TPlotExportFormBase> dialog;
};

const TWriter kWriters[] = {
    {"Bitmap", "chart.bmp", [](ExportWrite& t, const std::string& p) { t.Format<TBMPExportFormat>()->SavePicture(p); },
     [](ExportWrite& t) { return t.Written(*t.Format<TBMPExportFormat>()); }},
    {"BitmapWithOptionsForm", "chart.bmp",
     [](ExportWrite& t, const std::string& p) {
         auto f = t.Format<TBMPExportFormat>();
         f->SavePicture(p, f->OptionsForm(true));
     },
     [](ExportWrite& t) { return t.Written(*t.Format<TBMPExportFormat>()); }},
    {"EnhancedMetafile", "chart.emf",
     [](ExportWrite& t, const std::string& p) { t.Format<TEMFExportFormat>()->SavePicture(p); },
     [](ExportWrite& t) { return t.Written(*t.Format<TEMFExportFormat>()); }},
    {"Metafile", "chart.wmf", [](ExportWrite& t, const std::string& p) { t.OldMetafile()->SavePicture(p); },
     [](ExportWrite& t) { return t.Written(*t.OldMetafile()); }},
    {"NativeBinary", "chart.chart",
     [](ExportWrite& t, const std::string& p) { StoreChartToFile(*t.chart, p, true, false); },
     [](ExportWrite& t) {
         TMemoryStream m;
         StoreChartToStream(*t.chart, m, true, false);
         return m.DataString();
     }},
    {"NativeText", "chart.txt",
     [](ExportWrite& t, const std::string& p) { StoreChartToFile(*t.chart, p, true, true); },
     [](ExportWrite& t) {
         TMemoryStream m;
         StoreChartToStream(*t.chart, m, true, true);
         return m.DataString();
     }},
    {"NativeXml", "chart.xml",
     [](ExportWrite& t, const std::string& p) { StoreChartToXmlFile(*t.chart, p, true, true); },
     [](ExportWrite& t) {
         TMemoryStream m;
         StoreChartToXmlStream(*t.chart, m, true, true);
         return m.DataString();
     }},
    {"DialogNativePanel", "panel.chart",
     [](ExportWrite& t, const std::string& p) { t.BaseDialog().SaveNativeFile(p, true); },
     [](ExportWrite& t) { return t.BaseDialog().NativeStream()->DataString(); }},
    {"DataText", "data.txt", [](ExportWrite& t, const std::string& p) { t.Data<TSeriesDataText>()->SaveToFile(p); },
     [](ExportWrite& t) { return t.DataBytes<TSeriesDataText>(); }},
    {"DataXml", "data.xml", [](ExportWrite& t, const std::string& p) { t.Data<TSeriesDataXML>()->SaveToFile(p); },
     [](ExportWrite& t) { return t.DataBytes<TSeriesDataXML>(); }},
    {"DataHtml", "data.htm", [](ExportWrite& t, const std::string& p) { t.Data<TSeriesDataHTML>()->SaveToFile(p); },
     [](ExportWrite& t) { return t.DataBytes<TSeriesDataHTML>(); }},
    {"DataExcel", "data.xls", [](ExportWrite& t, const std::string& p) { t.Data<TSeriesDataXLS>()->SaveToFile(p); },
     [](ExportWrite& t) { return t.DataBytes<TSeriesDataXLS>(); }},
};

void PrintTo(const TWriter& writer, std::ostream* os) { *os << writer.name; }

// The file there before: as large as the picture that was lost.
std::string EarlierFile() {
    std::string bytes;
    const std::string piece = "earlier export ";
    while (bytes.size() < 400054) bytes += piece;
    bytes.resize(400054);
    return bytes;
}

struct EveryExportWriter : ExportWrite, ::testing::WithParamInterface<std::tuple<TWriter, bool>> {};

TEST_P(EveryExportWriter, AFailedWriteLeavesTheFileAndAWrittenOneIsWhole) {
    const auto& [writer, fails] = GetParam();
    const fs::path path = dir / writer.file;
    const std::string earlier = EarlierFile();
    std::ofstream(path, std::ios::binary) << earlier;
    // What a whole file holds, taken while the chart still works (this also
    // opens the dialog, which measures the chart as it shows).
    const std::string whole = writer.bytes(*this);
    if (fails) {
        series->Fail = true;
        try {
            writer.save(*this, path.string());
            ADD_FAILURE() << "the failure was not passed on";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), kInjected);
        }
        series->Fail = false;
        EXPECT_EQ(SlurpExportWrites(path), earlier) << "the earlier file was changed";
    } else {
        writer.save(*this, path.string());
        const std::string written = SlurpExportWrites(path);
        EXPECT_NE(written, earlier);
        EXPECT_GT(written.size(), 16u);
        EXPECT_EQ(written, whole);
    }
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{writer.file}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Files, EveryExportWriter,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<EveryExportWriter::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                 (std::get<1>(info.param) ? "_FailingChart" : "_Written");
                         });

// A picture size the bitmap cannot have fails before anything is written
// (the case where a 400,054-byte picture was left empty).
TEST_F(ExportWrite, ABitmapTooLargeLeavesTheFile) {
    const fs::path path = dir / "chart.bmp";
    const std::string earlier = EarlierFile();
    std::ofstream(path, std::ios::binary) << earlier;
    for (bool withOptions : {false, true}) {
        SCOPED_TRACE(withOptions ? "options form" : "no options form");
        auto f = Format<TBMPExportFormat>();
        f->Width = 20000;
        f->Height = 12500;
        try {
            f->SavePicture(path.string(), withOptions ? f->OptionsForm(true) : nullptr);
            ADD_FAILURE() << "a 20000 x 12500 bitmap was written";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Bitmap dimensions out of range");
        }
        EXPECT_EQ(SlurpExportWrites(path), earlier);
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"chart.bmp"});
    }
}

}  // namespace
}  // namespace qmx

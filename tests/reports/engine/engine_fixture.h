// Test helpers of the page printer tests: an engine context of their own on
// PDF printers in a private folder, a test dispatcher, scripted dialogs;
// recorded pages with a text and a frame at known places; the poppler tools'
// view of a printed PDF.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/graphics/metafile.h"
#include "platform/graphics/printers.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "recording_preview.h"
#include "sample_pages.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx::test {

namespace fs = std::filesystem;

// A PDF printer writing into file, with what a driver would declare.
inline TPrinterEntry PdfPrinter(const std::string& name, const std::string& file, double marginMm = 0) {
    TPrinterEntry e;
    e.Name = name;
    e.PdfFile = file;
    e.MarginMm = marginMm;
    return e;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiSession();
        dir_ = fs::temp_directory_path() /
            ("qmx_rp_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        UsePrinters({PdfPrinter("PDF", Path("out.pdf"))});
    }
    void TearDown() override {
        engine_.reset();
        printers_.reset();
        fs::remove_all(dir_);
    }

    // A new engine context on these printers (page printers made before must be gone).
    void UsePrinters(std::vector<TPrinterEntry> entries) {
        engine_.reset();
        printers_ = std::make_unique<TPrinters>(std::move(entries));
        MakeEngine();
    }

    // Layout tests: a new engine (on the same printers) that measures on a
    // TRecordingCanvas at 96 pixels per inch, whose characters are 7 x 13
    // pixels, and records its pages for it.
    void UseRecordingReference() {
        measureDevice_ = [] { return std::make_unique<TRecordingCanvas>(); };
        engine_.reset();
        MakeEngine();
    }

    void MakeEngine() {
        TRpEngineServices services{*printers_, dialogs_, dispatcher_, temp_};
        services.ProcessMessages = [this] {
            ++processCalls_;
            if (onProcess_) onProcess_();
            dispatcher_.ProcessPending();
        };
        services.MeasureDevice = measureDevice_;
        services.Imperial = false;  // the host's locale must not change a layout
        if (configure_) configure_(services);
        engine_ = std::make_unique<TRpEngine>(registry_, std::move(services));
        previews_ = RecordPreviews(*engine_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    TClassRegistry registry_;
    TTestDispatcher dispatcher_;
    TTempFolder temp_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<TPrinters> printers_;
    std::unique_ptr<TRpEngine> engine_;
    // What the engine's previews would have shown.
    std::shared_ptr<TRpPreviewRecord> previews_;
    std::function<std::unique_ptr<TCanvas>()> measureDevice_;
    int processCalls_ = 0;
    std::function<void()> onProcess_;
    // Adjusts the services of every engine MakeEngine makes.
    std::function<void(TRpEngineServices&)> configure_;
};

// The device calls of page played onto a recording canvas of its size (no
// queries logged).
inline std::vector<std::string> PlayedPageLog(const TMetafile& page) {
    TRecordingCanvas canvas(page.GetWidth(), page.GetHeight());
    canvas.Recorder().LogQueries = false;
    page.Draw(canvas, TRect{0, 0, page.GetWidth(), page.GetHeight()});
    return canvas.Log();
}

// The texts of a metafile's wide text-output records, in order.
inline std::vector<std::string> MetafileTexts(const TMetafile& m) {
    std::vector<std::string> texts;
    m.EnumRecords([&](uint32_t type, const uint8_t* rec, size_t size) {
        if (type != 84 || size < 52) return true;
        auto u32 = [rec](size_t at) {
            return uint32_t(rec[at]) | uint32_t(rec[at + 1]) << 8 | uint32_t(rec[at + 2]) << 16 |
                uint32_t(rec[at + 3]) << 24;
        };
        const uint32_t n = u32(44), off = u32(48);
        if (off + 2ull * n > size) return true;
        std::string s;
        for (uint32_t i = 0; i < n; ++i) s += static_cast<char>(rec[off + 2 * i]);
        texts.push_back(s);
        return true;
    });
    return texts;
}

// ---- the poppler tools' view of a PDF ----
inline bool HavePoppler() {
    return std::system(
               "command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1 && "
               "command -v pdftoppm >/dev/null 2>&1") == 0;
}

struct TPdfInfo {
    int Pages = -1;
    std::vector<std::pair<int, int>> Sizes;  // points, rounded
};

inline TPdfInfo PdfInfo(const std::string& pdf) {
    TPdfInfo r;
    const std::string info = RunCommand("pdfinfo -f 1 -l 1000 '" + pdf + "' 2>&1").Out;
    std::smatch m;
    if (std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) r.Pages = std::stoi(m[1]);
    std::regex re(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)");
    for (std::sregex_iterator it(info.begin(), info.end(), re), end; it != end; ++it)
        r.Sizes.emplace_back(static_cast<int>(std::lround(std::stod((*it)[1]))),
                             static_cast<int>(std::lround(std::stod((*it)[2]))));
    return r;
}

inline std::string PdfPageText(const std::string& pdf, int page) {
    return RunCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' - 2>&1")
        .Out;
}

// A grey page image of the PDF (P5 PGM).
struct TGreyPage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    int At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

inline TGreyPage RenderPdfPage(const std::string& pdf, int page, int dpi, const std::string& stem) {
    RunCommand("pdftoppm -r " + std::to_string(dpi) + " -gray -f " + std::to_string(page) + " -l " +
               std::to_string(page) + " -singlefile '" + pdf + "' '" + stem + "'");
    TGreyPage g;
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.Width >> g.Height >> maxval;
    in.get();
    if (magic != "P5" || g.Width <= 0 || g.Height <= 0) return {};
    g.Pixels.resize(static_cast<size_t>(g.Width) * g.Height);
    in.read(reinterpret_cast<char*>(g.Pixels.data()), static_cast<std::streamsize>(g.Pixels.size()));
    return g;
}

// Centre of the dark run nearest to expected along a row (horizontal = true)
// or a column; -1 when none lies within 5 pixels.
inline double DarkLineNear(const TGreyPage& g, bool alongRow, int fixed, double expected) {
    const int n = alongRow ? g.Width : g.Height;
    double sum = 0, weight = 0;
    for (int i = std::max(0, static_cast<int>(expected) - 5); i <= std::min(n - 1, static_cast<int>(expected) + 5);
         ++i) {
        const int v = alongRow ? g.At(i, fixed) : g.At(fixed, i);
        const double dark = 255.0 - v;
        if (dark > 60) {
            sum += dark * i;
            weight += dark;
        }
    }
    return weight > 0 ? sum / weight : -1;
}

}  // namespace qmx::test

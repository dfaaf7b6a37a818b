// The report forms in an engine context of their own, printing to a PDF
// printer in a private folder: the report context as the application fills
// it (language files of the program, units, header, cycles, page files) and
// the poppler tools' view of what was printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/language.h"
#include "core/mode_reports.h"
#include "core/startup_sequence.h"
#include "platform/rtl/encoding.h"
#include "reports/engine/engine_fixture.h"
#include "reports/forms/report_drivers.h"

namespace qmx::test {

class FormsFixture : public EngineFixture {
public:
    void SetUp() override {
        EngineFixture::SetUp();
        language_ = std::make_unique<TLanguage>(std::string(QMX_SOURCE_DIR) + "/data/Languages");
        language_->LanguageId = "en";
        pageFiles_ = std::make_unique<TReportPageFiles>(temp_);
        TReportServices s;
        s.Engine = engine_.get();
        s.Language = language_.get();
        s.Units = [this] { return units_; };
        s.PageFiles = pageFiles_.get();
        s.Header = [this] { return header_; };
        s.VersionText = [] { return "Ver. 5.0.7"; };
        s.ProgramMode = [this] { return units_.ProgramMode; };
        s.Positioning3D = [this] { return threeAxes_; };
        s.FlatnessPageMode = [] { return 3; };
        s.CurrentCycles = [this] { return &cycles_; };
        s.ReportCycles = [this] { return &cycles_; };
        s.StraightnessCycles = [this] { return &straightness_; };
        s.MeasuringBarReset = [this] { ++barResets_; };
        context_ = std::make_unique<TReportContext>(std::move(s));
        drivers_ = std::make_unique<TReportDrivers>(*context_);
        header_ = {"Tokarka TK-40", "SN 1234", "X", "2026-12-13 10:00", "run.pomiar"};
        units_.ProgramMode = 3;
    }
    void TearDown() override {
        drivers_.reset();
        context_.reset();
        EngineFixture::TearDown();
    }
    // The print dialog accepts the PDF printer.
    void AcceptPrint() {
        TPrintChoice c;
        c.Printer = "PDF";
        dialogs_.AnswerPrint(c);
    }
    static std::vector<std::string> ReadLines(const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    // With QMX_KEEP_PDF set, a copy of the PDF under that folder (to look at).
    static void Keep(const std::string& pdf, const std::string& name) {
        if (const char* dir = std::getenv("QMX_KEEP_PDF"))
            fs::copy_file(pdf, fs::path(dir) / name, fs::copy_options::overwrite_existing);
    }
    // One page's text as pdftotext -layout reads it.
    static std::string LayoutText(const std::string& pdf, int page) {
        return RunCommand("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                          "' - 2>&1")
            .Out;
    }
    // A file of the exports' (the ANSI code page) as the dialog's memo holds it.
    static std::vector<std::string> ReadAnsiLines(const std::string& file) {
        std::vector<std::string> lines = ReadLines(file);
        for (auto& l : lines) l = AnsiToUtf8(l);
        return lines;
    }
    // Words of text, whitespace collapsed.
    static std::vector<std::string> Words(const std::string& text) {
        std::istringstream in(text);
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        return w;
    }
    // True when the words of every line appear in the text in order.
    static ::testing::AssertionResult LinesInOrder(const std::string& text, const std::vector<std::string>& lines) {
        const std::vector<std::string> words = Words(text);
        size_t at = 0;
        for (const std::string& line : lines) {
            for (const std::string& w : Words(line)) {
                while (at < words.size() && words[at] != w) ++at;
                if (at == words.size())
                    return ::testing::AssertionFailure() << "missing \"" << w << "\" of \"" << line << "\"";
                ++at;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // JSON texts for the Python checks.
    static std::string Json(const std::string& s) {
        std::string out = "\"";
        for (unsigned char ch : s) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += static_cast<char>(ch);
        }
        return out + "\"";
    }
    static std::string Json(const std::vector<std::string>& v) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + Json(v[i]);
        return out + "]";
    }

    TUnitSettings units_;
    TReportHeader header_;
    bool threeAxes_ = false;
    TCykl cycles_;
    TCykl straightness_;
    int barResets_ = 0;
    std::unique_ptr<TLanguage> language_;
    std::unique_ptr<TReportPageFiles> pageFiles_;
    std::unique_ptr<TReportContext> context_;
    std::unique_ptr<TReportDrivers> drivers_;
};

}  // namespace qmx::test

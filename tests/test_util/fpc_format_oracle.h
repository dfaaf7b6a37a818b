// The foundation's reference formatter: Free Pascal's FormatFloat and Format
// (tests/platform/rtl/fpc/formatoracle.pas), built once into a temporary
// folder. Run feeds it one case per line and gives back its answer lines.
//
//   static inline std::unique_ptr<TFpcFormatOracle> oracle_;   // SetUpTestSuite:
//   oracle_ = std::make_unique<TFpcFormatOracle>(QMX_FPC, QMX_SOURCE_DIR);
//   if (!oracle_->Available()) GTEST_SKIP() << "...";
//   std::vector<std::string> answers = oracle_->Run(lines);
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/files.h"

namespace qmx::test {

class TFpcFormatOracle {
public:
    TFpcFormatOracle(const std::string& fpc, const std::string& sourceDir) {
        if (fpc.empty()) return;
        const std::string src = sourceDir + "/tests/platform/rtl/fpc/formatoracle.pas";
        const std::string cmd = Quote(fpc) + " -O1 " + Quote("-FE" + temp_.Path()) + " " + Quote("-FU" + temp_.Path()) +
            " " + Quote(src) + " > " + Quote(temp_.Path() + "build.log") + " 2>&1";
        if (std::system(cmd.c_str()) == 0 && FileExists(temp_.Path() + "formatoracle"))
            exe_ = temp_.Path() + "formatoracle";
    }

    bool Available() const { return !exe_.empty(); }

    // One line per case in, one answer line per case out; an empty list when
    // the formatter did not run.
    std::vector<std::string> Run(const std::vector<std::string>& lines) const {
        const std::string cases = temp_.Path() + "cases.txt", results = temp_.Path() + "results.txt";
        {
            std::ofstream in(cases, std::ios::binary);
            for (const std::string& l : lines) in << l << '\n';
        }
        const std::string cmd = Quote(exe_) + " < " + Quote(cases) + " > " + Quote(results);
        if (std::system(cmd.c_str()) != 0) return {};
        std::ifstream out(results, std::ios::binary);
        std::vector<std::string> answers;
        for (std::string line; std::getline(out, line);) answers.push_back(line);
        return answers;
    }

private:
    static std::string Quote(const std::string& s) { return "'" + s + "'"; }

    TTempFolder temp_;
    std::string exe_;
};

}  // namespace qmx::test

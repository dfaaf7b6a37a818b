// The Free Pascal runtime's own converters between the binary component
// stream and its object text, built once per test suite from the platform's
// oracle program (tests/platform/components/fpc/objtext.pas). Tests compare
// what our stream writer produces with what an independent reader makes of it.
//
//   static TFpcObjText* fpc;                       // in SetUpTestSuite:
//   fpc = new TFpcObjText(QMX_FPC, QMX_SOURCE_DIR);
//   if (!fpc->Installed()) GTEST_SKIP() << fpc->Why();
//   ASSERT_TRUE(fpc->Available()) << fpc->Why();
//   auto r = fpc->Convert("b2t", binary);          // r.Ok, r.Output
//
// or a fixture over TFpcObjTextSuite<Base>, which does the above and calls
// Base's set-up after it; its tests use fpc_.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/files.h"

namespace qmx::test {

class TFpcObjText {
public:
    struct TResult {
        bool Ok = false;
        std::string Output;  // the converted stream, or the error text
    };

    TFpcObjText(const std::string& fpc, const std::string& sourceDir) : fpc_(fpc) {
        if (fpc_.empty()) return;
        exe_ = temp_.Path() + "objtext";
        const std::string cmd = fpc_ + " -O1 -v0 " + Quote("-FE" + temp_.Path()) + " " +
            Quote(sourceDir + "/tests/platform/components/fpc/objtext.pas") + " > " + Quote(temp_.Path() + "fpc.log") +
            " 2>&1";
        compiled_ = std::system(cmd.c_str()) == 0 && FileExists(exe_);
    }

    bool Installed() const { return !fpc_.empty(); }
    bool Available() const { return compiled_; }
    std::string Why() const {
        return Installed() ? "the oracle did not compile; see " + temp_.Path() + "fpc.log" : "fpc not installed";
    }

    // mode "b2t" (binary to text) or "t2b"; one run converts every input.
    std::vector<TResult> Convert(const std::string& mode, const std::vector<std::string>& inputs) const {
        std::string cmd = Quote(exe_) + " " + mode;
        std::vector<std::string> outs;
        for (size_t i = 0; i < inputs.size(); ++i) {
            const std::string in = temp_.Path() + mode + std::to_string(i) + ".in";
            const std::string out = temp_.Path() + mode + std::to_string(i) + ".out";
            std::remove(out.c_str());
            std::remove((out + ".err").c_str());
            std::ofstream(in, std::ios::binary) << inputs[i];
            cmd += " " + Quote(in) + " " + Quote(out);
            outs.push_back(out);
        }
        std::vector<TResult> results;
        if (std::system(cmd.c_str()) != 0) {
            results.assign(inputs.size(), {false, "the oracle did not run"});
            return results;
        }
        for (const std::string& out : outs) {
            if (FileExists(out)) results.push_back({true, Slurp(out)});
            else results.push_back({false, Slurp(out + ".err")});
        }
        return results;
    }
    TResult Convert(const std::string& mode, const std::string& input) const {
        return Convert(mode, std::vector{input})[0];
    }

    static std::string Quote(const std::string& s) { return "'" + s + "'"; }
    static std::string Slurp(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream out;
        out << f.rdbuf();
        return out.str();
    }

private:
    TTempFolder temp_;
    std::string fpc_;
    std::string exe_;
    bool compiled_ = false;
};

#ifdef QMX_FPC
// The converters built once for a suite of tests over Base; each test is
// skipped where Free Pascal is not installed and fails where the oracle does
// not compile.
template <class Base = ::testing::Test>
class TFpcObjTextSuite : public Base {
protected:
    static void SetUpTestSuite() {
        Base::SetUpTestSuite();
        fpc_ = new TFpcObjText(QMX_FPC, QMX_SOURCE_DIR);
    }
    static void TearDownTestSuite() {
        delete fpc_;
        fpc_ = nullptr;
        Base::TearDownTestSuite();
    }
    void SetUp() override {
        if (!fpc_->Installed()) GTEST_SKIP() << fpc_->Why();
        ASSERT_TRUE(fpc_->Available()) << fpc_->Why();
        Base::SetUp();
    }
    static inline TFpcObjText* fpc_ = nullptr;
};
#endif

}  // namespace qmx::test

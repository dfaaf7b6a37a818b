// Arbitrary bytes read as a series' "Data": the first byte picks the series
// (horizontal, a third column, points refused by OnBeforeAdd), the rest is
// the data. Reading either succeeds or raises the reader's error; either way
// the point update is closed and every per-point list is in step. What was
// read writes out, and those bytes read back and write out unchanged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charts/engine/series.h"
#include "platform/rtl/streams.h"

namespace qmx::fuzz {

class TFuzzSeries : public TChartSeries {
public:
    explicit TFuzzSeries(uint8_t shape) : TChartSeries(nullptr) {
        if (shape & 1) SetHorizontalLayout();
        if (shape & 2) AddValueList("Z");
        if (shape & 4) OnBeforeAdd = [](TChartSeries& s) { return s.PointCount() % 3 != 1; };
        if (shape & 8) XValues().SetOrder(loNone);
    }
    void AppendMarkPosition(const TStoredMarkPosition&) override { ++Positions; }
    int Positions = 0;
};

void CheckConsistent(const TFuzzSeries& s) {
    if (s.UpdateCount() != 0) std::abort();
    const int n = s.PointCount();
    for (int l = 0; l < s.AllValueLists().Count(); ++l)
        if (s.AllValueLists()[l].Count() != n) std::abort();
    if (s.LabelCount() > n) std::abort();
}

std::string Write(TChartSeries& s) {
    TMemoryStream m;
    s.WriteData(m);
    return m.DataString();
}

bool HasNaN(const TChartSeries& s) {
    for (double v : s.XValues().Values())
        if (std::isnan(v)) return true;
    return false;
}

}  // namespace qmx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    using namespace qmx::fuzz;
    if (size == 0) return 0;
    const uint8_t shape = data[0];
    TFuzzSeries s(shape);
    TMemoryStream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        s.ReadData(in);
    } catch (const EReadError&) {}
    CheckConsistent(s);

    const std::string first = Write(s);
    TFuzzSeries again(shape & ~4);
    TMemoryStream m(first);
    try {
        again.ReadData(m);
    } catch (const EReadError&) {
        std::abort();  // what the series wrote always reads
    }
    CheckConsistent(again);
    if (again.PointCount() != s.PointCount() || m.Remaining() != 0) std::abort();
    if (!HasNaN(s) && Write(again) != first) std::abort();
    return 0;
}

/*
 * Checks the binary point data that a chart series writes with WriteData and reads with ReadData,
 * using a Python script as an independent second implementation. Each shape in Cases() fills a
 * TDataSeries, and Json hands its state to the script, one line per series. The writing test
 * compares the script's bytes with the series' own; the reading test feeds the script's bytes to
 * ReadData and lets the script judge the result. Results are matched by position, so the order of
 * the lines matters. The other tests use fixed bytes, round trips, the component stream and
 * malformed data, after which the series must still be consistent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "charts/engine/series.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/streams.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// A series type with a third column, optionally laid out horizontally, that
// keeps mark positions the way the marks will.
class TDataSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TDataSeries)
public:
    explicit TDataSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
    // Has to run before Z() is called, as Z() dereferences the pointer that is set here.
    void AddZ() { z_ = &AddValueList("Z"); }
    void Horizontal() { SetHorizontalLayout(); }
    TChartValueList& Z() const { return *z_; }

    bool HasCustomMarkPositions() const override {
        for (const auto& p : Positions)
            if (p.Custom) return true;
        return false;
    }
    // The list may be shorter than the point count, so asking for a missing index fills it up with
    // default positions: index 2 with two entries makes it three long. Writing a series can thus
    // change it.
    TStoredMarkPosition StoredMarkPosition(int index) override {
        if (index >= static_cast<int>(Positions.size())) Positions.resize(static_cast<size_t>(index) + 1);
        return Positions[static_cast<size_t>(index)];
    }
    void AppendMarkPosition(const TStoredMarkPosition& p) override { Positions.push_back(p); }
    std::vector<TStoredMarkPosition> Positions;

private:
    TChartValueList* z_ = nullptr;
};

// clang-format off
QMX_BEGIN_CLASS(TDataSeries, TChartSeries)
QMX_END_CLASS()
// clang-format on

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The byte has to be unsigned: where char is signed, a value from 0x80 up would shift to a
    // negative index into digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string HexFloat(double v) {
    char buf[64];
    // %a writes the double exactly, 1.5 for instance as 0x1.8p+0, so no rounding can hide or cause
    // a difference. The quotes are needed because JSON has no hexadecimal numbers.
    std::snprintf(buf, sizeof buf, "%a", v);
    return std::string("\"") + buf + "\"";
}

std::string FloatArray(std::span<const double> values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + HexFloat(values[i]);
    return out + "]";
}

// The series as the oracle takes it: its points, colours, labels, further
// columns and mark positions.
std::string Json(const TDataSeries& s) {
    std::ostringstream o;
    o << "{\"x\":" << FloatArray(s.XValues().Values()) << ",\"y\":" << FloatArray(s.YValues().Values());
    o << ",\"colors\":[";
    for (int i = 0; i < s.PointCount(); ++i) o << (i ? "," : "") << s.GetStoredPointColor(i);
    o << "],\"labels\":[";
    // Labels go out as hex digits because their bytes, such as quotes or the non-ASCII ones of the
    // ANSI case, could otherwise break the JSON text.
    for (int i = 0; i < s.PointCount(); ++i) o << (i ? "," : "") << '"' << Hex(s.GetPointLabel(i)) << '"';
    o << "],\"further\":[";
    for (int l = 2; l < s.AllValueLists().Count(); ++l)
        o << (l > 2 ? "," : "") << FloatArray(s.AllValueLists()[l].Values());
    o << "],\"marks\":[";
    for (size_t i = 0; i < s.Positions.size(); ++i) {
        const auto& p = s.Positions[i];
        o << (i ? "," : "") << '[' << p.ArrowStartX << ',' << p.ArrowStartY << ','
          << (p.ArrowStartFixed ? "true" : "false") << ',' << p.ArrowEndX << ',' << p.ArrowEndY << ','
          << (p.Custom ? "true" : "false") << ',' << p.Height << ',' << p.TopLeftX << ',' << p.TopLeftY << ','
          << p.Width << ']';
    }
    o << "],\"horizontal\":" << (s.YIsMandatory() ? "false" : "true") << ",\"series_color\":" << s.GetSeriesColor()
      << ",\"x_matter\":" << (s.XValuesMatter ? "true" : "false") << "}";
    return o.str();
}

std::string Oracle(const std::string& mode) {
    return std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/series_data_oracle.py " + mode;
}

std::string WriteBytes(TChartSeries& s) {
    TMemoryStream m;
    s.WriteData(m);
    return m.DataString();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Series shapes both directions are checked on.
struct TCase {
    const char* Name;
    std::function<void(TDataSeries&)> Fill;
};

// Built once and kept for the whole run, so pointers to its elements stay valid; the reading test
// stores such pointers. The flags test finds cases by name, so a renamed case has to be renamed
// there too.
const std::vector<TCase>& Cases() {
    static const std::vector<TCase> cases = {
        {"values by AddValue",
         [](TDataSeries& s) {
             for (double v : {3.5, -1.0, 2.0}) s.AddValue(v);
         }},
        {"X 0, 5, 10",
         [](TDataSeries& s) {
             for (double x : {0, 5, 10}) s.AddPointXY(x, x * 2);
         }},
        {"one point off its index beyond 10000",
         [](TDataSeries& s) {
             // Only point 15000 differs from its index, so a writer that looked at the first 10000
             // points alone would leave out the X values and lose it.
             for (int i = 0; i < 20000; ++i) s.AddPointXY(i == 15000 ? 15000.5 : i, i % 7);
         }},
        {"label abc",
         [](TDataSeries& s) {
             s.AddValue(1);
             s.AddValue(2, "abc");
         }},
        {"only label beyond 100",
         [](TDataSeries& s) {
             for (int i = 0; i < 200; ++i) s.AddValue(i);
             s.SetPointLabel(150, "late");
         }},
        {"ANSI label", [](TDataSeries& s) { s.AddValue(1, "Żółw ąę €"); }},
        {"colour of the series only",
         [](TDataSeries& s) {
             s.SetSeriesColor(clRed);
             // An explicit colour equal to that of the series counts as no colour of its own,
             // which is why the flags test expects 0 for this case.
             s.AddValue(1, "", clRed);
             s.AddValue(2);
         }},
        {"null point",
         [](TDataSeries& s) {
             s.SetSeriesColor(clRed);
             s.AddValue(1);
             s.AddNullPoint();
         }},
        {"only colour beyond 10000",
         [](TDataSeries& s) {
             for (int i = 0; i < 12000; ++i) s.AddValue(i);
             s.SetStoredPointColor(11000, clBlue);
         }},
        {"horizontal",
         [](TDataSeries& s) {
             s.Horizontal();
             // In a horizontal series X holds the values and Y the positions, so it is 0.5 and 7,
             // both off their indexes 0 and 1, that have to be stored.
             s.AddPointXY(4, 0.5, "a");
             s.AddPointXY(6, 7);
         }},
        {"horizontal by index",
         [](TDataSeries& s) {
             s.Horizontal();
             for (double x : {7, 8, 9}) s.AddValue(x);
         }},
        {"further list with colours and labels",
         [](TDataSeries& s) {
             s.AddZ();
             for (int i = 0; i < 4; ++i) {
                 // AddPointXY takes the Z of the new point from PendingValue, so it has to be set
                 // before each call; the third point gets 2 * 1.25 = 2.5.
                 s.Z().PendingValue = i * 1.25;
                 s.AddPointXY(i * 3, -i, i == 2 ? "z" : "", i == 1 ? clGreen : clDefault);
             }
         }},
        {"X values that do not matter",
         [](TDataSeries& s) {
             s.XValuesMatter = false;
             for (double x : {2, 4}) s.AddPointXY(x, 1);
         }},
        {"custom mark position",
         [](TDataSeries& s) {
             for (int i = 0; i < 3; ++i) s.AddValue(i);
             // Two entries for three points: the third is left to StoredMarkPosition to fill in
             // when it is asked for.
             s.Positions.resize(2);
             s.Positions[1] = {1, -2, true, 3, 4, true, 5, -6, 7, 8};
         }},
        {"empty", [](TDataSeries&) {}},
    };
    return cases;
}

// ---- writing --------------------------------------------------------------------------------
TEST(SeriesData, BytesMatchAnIndependentWriter) {
    std::string input;
    std::vector<std::string> ours;
    for (const TCase& c : Cases()) {
        TDataSeries s;
        c.Fill(s);
        // Json is taken before the writing, which may lengthen Positions; the script thus sees the
        // series as the case filled it.
        input += Json(s) + "\n";
        ours.push_back(Hex(WriteBytes(s)));
    }
    const auto r = test::RunCommandWithInput(Oracle("write"), input);
    ASSERT_EQ(r.ExitCode, 0) << r.Out.substr(0, 3000);
    const auto theirs = Lines(r.Out);
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << Cases()[i].Name;
}

TEST(SeriesData, FlagsAndFirstBytesOfTheDescribedCases) {
    struct Row {
        const char* Name;
        uint8_t Flags;
    };
    const Row rows[] = {
        {"values by AddValue", 0},
        {"X 0, 5, 10", kDataXValues},
        {"one point off its index beyond 10000", kDataXValues},
        {"label abc", kDataLabels},
        {"only label beyond 100", kDataLabels},
        {"colour of the series only", 0},
        {"null point", kDataColors},
        {"only colour beyond 10000", kDataColors},
        {"horizontal", kDataXValues | kDataLabels},
        {"horizontal by index", 0},
        {"X values that do not matter", 0},
        {"custom mark position", kDataMarkPositions},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TDataSeries s;
        // The name has to match one in Cases() exactly, or the series stays empty.
        for (const TCase& c : Cases())
            if (std::string(c.Name) == row.Name) c.Fill(s);
        const std::string bytes = WriteBytes(s);
        ASSERT_GE(bytes.size(), 5u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), row.Flags);
        TMemoryStream m(bytes);
        m.SetPosition(1);
        EXPECT_EQ(m.ReadInt32(), s.PointCount());
    }
    // AddValue points: flags 0, the count and the values alone.
    TDataSeries plain;
    plain.AddValue(1.5);
    // 1.5 is 0x3FF8000000000000, stored with its low byte first, as is the count of 1.
    EXPECT_EQ(Hex(WriteBytes(plain)),
              "0001000000"
              "000000000000f83f");
    // A label in the long form: 255, its byte count, its bytes.
    TDataSeries labelled;
    labelled.AddValue(0, "abc");
    EXPECT_EQ(Hex(WriteBytes(labelled)),
              "0401000000"
              "0000000000000000"
              "ff03000000616263");
}

// ---- reading --------------------------------------------------------------------------------
TEST(SeriesData, ReadsWhatAnIndependentWriterWrote) {
    // The same shapes, written by the oracle in the long label form and in
    // the earlier length-byte form.
    std::string input;
    std::vector<const TCase*> order;
    for (bool oldLabels : {false, true})
        for (const TCase& c : Cases()) {
            TDataSeries s;
            c.Fill(s);
            std::string json = Json(s);
            // The closing brace becomes a comma so that one more member, old_labels, can be
            // appended and the object closed again.
            json.back() = ',';
            input += json + "\"old_labels\":" + (oldLabels ? "true" : "false") + "}\n";
            order.push_back(&c);
        }
    const auto written = test::RunCommandWithInput(Oracle("write"), input);
    ASSERT_EQ(written.ExitCode, 0) << written.Out.substr(0, 3000);
    const auto hexes = Lines(written.Out);
    ASSERT_EQ(hexes.size(), order.size());

    std::string checks;
    for (size_t i = 0; i < hexes.size(); ++i) {
        TDataSeries shape;
        order[i]->Fill(shape);
        TDataSeries s;
        // The layout and the further column are set up before reading, because ReadData fills the
        // columns the series has: the malformed row "third column missing" shows bytes being
        // refused when a Z list finds no values.
        if (!shape.YIsMandatory()) s.Horizontal();
        if (shape.AllValueLists().Count() > 2) s.AddZ();
        s.XValuesMatter = shape.XValuesMatter;
        // Cleared so that the check below shows ReadData setting it.
        s.HasOwnPoints = false;
        const std::string bytes = Unhex(hexes[i]);
        TMemoryStream m(bytes);
        s.ReadData(m);
        EXPECT_EQ(m.Remaining(), 0) << order[i]->Name;
        EXPECT_TRUE(s.HasOwnPoints);
        checks += "{\"hex\":\"" + hexes[i] + "\",\"horizontal\":" + (s.YIsMandatory() ? "false" : "true") +
            ",\"further\":" + std::to_string(s.AllValueLists().Count() - 2) + ",\"got\":" + Json(s) + "}\n";
    }
    const auto r = test::RunCommandWithInput(Oracle("check"), checks);
    EXPECT_EQ(r.ExitCode, 0) << r.Out.substr(0, 3000);
}

TEST(SeriesData, PointsBeyondTheFirstTenThousandSurviveARoundTrip) {
    TDataSeries s;
    for (int i = 0; i < 20000; ++i) s.AddPointXY(i == 15000 ? 15000.5 : i, i);
    s.SetStoredPointColor(15001, clBlue);
    s.SetPointLabel(19999, "last");
    TMemoryStream m;
    s.WriteData(m);
    m.SetPosition(0);
    TDataSeries r;
    r.ReadData(m);
    ASSERT_EQ(r.PointCount(), 20000);
    EXPECT_EQ(r.XValueAt(15000), 15000.5);
    EXPECT_EQ(r.GetStoredPointColor(15001), clBlue);
    EXPECT_EQ(r.GetPointLabel(19999), "last");
}

TEST(SeriesData, RefusedPointsAreSkippedButTheirMarkPositionsKept) {
    TDataSeries s;
    for (int i = 0; i < 3; ++i) s.AddValue(i * 10);
    // One custom entry is enough to have positions stored for all three points, and it belongs to
    // the value 10 that the reader refuses.
    s.Positions = {{}, {0, 0, false, 0, 0, true, 1, 2, 3, 4}, {}};
    TMemoryStream m;
    s.WriteData(m);
    m.SetPosition(0);
    TDataSeries r;
    r.OnBeforeAdd = [](TChartSeries& x) { return x.YValues().PendingValue != 10; };
    r.ReadData(m);
    EXPECT_EQ(r.PointCount(), 2);
    EXPECT_EQ(r.YValueAt(1), 20);
    // The points close up, so 20 moves to index 1, but position 1 is still that of the refused
    // point: after a refusal the two lists no longer run in step.
    ASSERT_EQ(r.Positions.size(), 3u);
    EXPECT_EQ(r.Positions[1], s.Positions[1]);
}

// ---- the component stream -------------------------------------------------------------------
std::string ObjectText(TComponent& c) {
    TMemoryStream m;
    WriteComponentToStream(c, m);
    return ObjectBinaryToText(m.DataString());
}

TEST(SeriesData, RoundTripThroughTheComponentStream) {
    TDataSeries s;
    s.SetName("Series1");
    s.AddZ();
    for (int i = 0; i < 5; ++i) {
        s.Z().PendingValue = -i;
        s.AddPointXY(i * 0.5, i * i, i == 3 ? "Łódź" : "", i == 4 ? clNone : clDefault);
    }
    TMemoryStream m;
    WriteComponentToStream(s, m);
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TDataSeries>();
    TDataSeries r;
    r.AddZ();
    r.AddValue(99);  // replaced by the stored points
    r.HasOwnPoints = false;
    ReadComponentFromStream(m, reg, &r);
    EXPECT_EQ(Json(r), Json(s));
    EXPECT_TRUE(r.HasOwnPoints);

    // Points taken from a source are not stored unless the chart file forces them.
    TDataSeries sourced;
    sourced.SetName("Series2");
    sourced.AddValue(1);
    sourced.HasOwnPoints = false;
    EXPECT_EQ(ObjectText(sourced).find("Data = "), std::string::npos);
    sourced.SaveDataForced = true;
    EXPECT_NE(ObjectText(sourced).find("Data = {"), std::string::npos);
}

// ---- malformed data -------------------------------------------------------------------------
// A dependant that counts how often its source announced replaced data.
class TCopier : public TChartSeries {
public:
    TCopier() : TChartSeries(nullptr) {}
    void CopyAllPointsOf(TChartSeries&) override { ++Copies; }
    int Copies = 0;
};

TEST(SeriesData, MalformedDataIsAReadingErrorAndLeavesTheSeriesConsistent) {
    const std::string point = Unhex("000000000000f03f");  // 1.0
    struct Row {
        const char* Name;
        bool ThirdColumn;
        std::string Bytes;
        int PointsKept;
    };
    // A count the bytes cannot hold keeps no point at all, even when whole values are present:
    // count 3 with two values gives 0. The old label row is the one that keeps something: its
    // first point is complete with the empty label 00, then the length 9 meets just three bytes.
    // ff starts a long label, whose length comes low byte first, so 00000001 means 16777216 bytes
    // and ffffffff means -1.
    const Row rows[] = {
        {"no count", false, Unhex("00"), 0},
        {"negative count", false, Unhex("00ffffffff"), 0},
        {"huge count", false, Unhex("00ffffff7f") + point + point, 0},
        {"count beyond the bytes", false, Unhex("0003000000") + point + point, 0},
        {"third column missing", true, Unhex("0002000000") + point + point + point, 0},
        {"X values cut short", false, Unhex("0102000000") + point + point + point.substr(0, 3), 0},
        {"label length past the end", false, Unhex("0402000000") + point + Unhex("ff00000001") + point, 0},
        {"negative label length", false, Unhex("0401000000") + point + Unhex("ffffffffff") + "abcd", 0},
        {"old label past the end", false, Unhex("0402000000") + point + Unhex("00") + point + Unhex("09") + "abc", 1},
        {"mark position cut short", false, Unhex("0801000000") + point + std::string(33, '\0'), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TDataSeries s;
        if (row.ThirdColumn) s.AddZ();
        // These three points with labels and colours have to be gone after the failed read, not
        // mixed with the new ones.
        for (int i = 0; i < 3; ++i) s.AddValue(i, "p", clRed);
        TCopier follower;
        s.AddLinkedSeries(follower);
        TMemoryStream m(row.Bytes);
        EXPECT_THROW(s.ReadData(m), EReadError);
        // The point update closed and announced the points read so far.
        EXPECT_EQ(s.UpdateCount(), 0);
        EXPECT_EQ(follower.Copies, 1);
        EXPECT_EQ(s.PointCount(), row.PointsKept);
        // A point read halfway must not leave a value in some lists and none in others, since the
        // lists are indexed together.
        for (int l = 0; l < s.AllValueLists().Count(); ++l) EXPECT_EQ(s.AllValueLists()[l].Count(), s.PointCount());
        // The series still takes points.
        const int before = s.PointCount();
        // AddPointXY returns the index of the new point, which equals the earlier count when the
        // lists are in order.
        EXPECT_EQ(s.AddPointXY(5, 5), before);
    }

    // Inside a component stream it is the reader's error for the property.
    TDataSeries good;
    good.SetName("Series1");
    good.AddValue(1);
    TMemoryStream m;
    WriteComponentToStream(good, m);
    std::string bin = m.DataString();
    // The name, vaBinary, the byte length, then the flags and the count.
    const size_t name = bin.find(
        "\x04"
        "Data");
    ASSERT_NE(name, std::string::npos);
    // The steps are 5 for the length byte and the four letters of the name, 1 for the type byte, 4
    // for the byte length and 1 for the flags.
    const size_t count = name + 5 + 1 + 4 + 1;
    ASSERT_EQ(bin.substr(count, 4), std::string("\x01\x00\x00\x00", 4));
    // This is the highest byte, as the count is stored low byte first: 1 turns into 0x40000001.
    bin[count + 3] = '\x40';  // the count now reaches past the property's bytes
    TMemoryStream bad(bin);
    TClassRegistry reg;
    reg.Register<TDataSeries>();
    TDataSeries r;
    try {
        ReadComponentFromStream(bad, reg, &r);
        // Reached only when no exception came; without it a read that accepts the bad count would
        // not be reported here.
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("Series1.Data"), std::string::npos) << e.what();
    }
    EXPECT_EQ(r.UpdateCount(), 0);
    EXPECT_EQ(r.PointCount(), 0);
}

}  // namespace
}  // namespace qmx

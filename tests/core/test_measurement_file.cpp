// Measurement files against reference files written by make_golden.py (Python
// struct, from the documented layouts), plus writer, old-layout and failure
// behaviour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// ---- the data make_golden.py writes (same formulas) ------------------------

TNaglowekPliku GoldenHeader(const std::string& wariant) {
    // The variant is the parameter because the reference files differ in it while sharing the
    // other texts. The Polish letters make these texts depend on the conversion between UTF-8 and
    // the code page of the file.
    TNaglowekPliku h;
    h.Wariant = wariant;
    h.TypMaszyny = "Frezarka FV-580 Łódź";
    h.NumerSeryjny = "SN-2024/0042";
    h.Operator = "Jan Kowalski-Żółć";
    h.Firma = "Zakład Mechaniczny Śląsk";
    h.DataPomiaru = "2024/03/15 14:05:09";
    h.Os = "X";
    h.TemperaturaPowietrza = "20.15 °C";
    h.TemperaturaMaterialu = "19.87 °C";
    h.Wilgotnosc = "45%";
    h.Cisnienie = "1013.2 hPa";
    h.TemperaturaOdniesienia = "20.00 °C";
    // The empty lines between filled ones show that a text keeps its slot and is not moved up.
    h.Informacje = {"Pomiar po wymianie śruby", "", "Linia 3", "", "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"};
    return h;
}

TNaglowekPliku MaxTextsHeader() {
    TNaglowekPliku h;
    h.Wariant = "4";
    // 99 letters and Ż are 101 bytes in UTF-8 but fill the field of 100 exactly, so the limit
    // counts characters of the file's code page. The fields below use different letters, so a text
    // read from a neighbouring field would show.
    h.TypMaszyny = std::string(99, 'M') + "Ż";
    h.NumerSeryjny = std::string(100, 'S');
    h.Operator = std::string(100, 'O');
    h.Firma = std::string(100, 'F');
    h.DataPomiaru = std::string(50, 'D');
    h.Os = std::string(20, 'A');
    h.TemperaturaPowietrza = std::string(20, 'T');
    h.TemperaturaMaterialu = std::string(20, 'U');
    h.Wilgotnosc = std::string(20, 'H');
    h.Cisnienie = std::string(20, 'P');
    h.TemperaturaOdniesienia = std::string(20, 'R');
    for (int i = 0; i < 5; ++i) h.Informacje[i] = std::string(100, static_cast<char>('0' + i));
    return h;
}

// The converted old header: signature, Wariant "0", the old texts.
TNaglowekPliku OldGoldenHeader() {
    // The signature is not set here: a default header already carries it.
    TNaglowekPliku h;
    h.Wariant = "0";
    h.TypMaszyny = "Tokarka TUR-50 nr 17";
    h.NumerSeryjny = "123/88";
    h.Operator = "Nowak";
    h.Firma = "FUM Wołomin";
    h.DataPomiaru = "12.05.1999 10:30";
    h.Os = "X";
    h.TemperaturaPowietrza = "20.1 C";
    h.TemperaturaMaterialu = "19.9 C";
    h.Wilgotnosc = "55%";
    h.Cisnienie = "1010 hPa";
    h.TemperaturaOdniesienia = "20 C";
    h.Informacje = {"Stary plik", "", "", "", "Koniec"};
    return h;
}

TCykl ThreeAxisCycles() {
    TCykl cycles;
    for (int c = 0; c < 2; ++c) {
        TCyklItem& item = cycles.Add();
        for (int i = 0; i < 3; ++i) {
            // The three lists use different formulas so that swapped lists cannot compare equal.
            // For c = 1 and i = 2 this point is 20, 0.006, -0.001.
            item.Punkt.Add() = {10.0 * i, 0.001 * (i + 1) * (c + 1), -0.0005 * i};
            item.Punkt_X.Add() = {10.0 * i, 0.002 * (i + 1), 0.25 * c};
            // The marker for a missing value sits in the last list, where the reader has to bring
            // it back unchanged.
            item.Punkt_Y.Add() = {10.0 * i, -0.003 * (i + 1), kNoValue};
        }
    }
    return cycles;
}

TCykl OneAxisCycles() {
    TCykl cycles;
    for (int c = 0; c < 3; ++c) {
        TCyklItem& item = cycles.Add();
        // Only Punkt is filled; the side lists stay empty, which is how the flatness page reads
        // such a file.
        for (int i = 0; i < 4; ++i) item.Punkt.Add() = {25.0 * i, 0.0125 * c - 0.001 * i, 0.0375 * c + 0.002 * i};
    }
    return cycles;
}

// One-axis cycles as a three-axis page reads them: the side lists are copies.
TCykl WithSideCopies(TCykl cycles) {
    // The cycles were passed by value, so the caller's data stays without side lists.
    for (auto& c : cycles) {
        c.Punkt_X.Assign(c.Punkt);
        c.Punkt_Y.Assign(c.Punkt);
    }
    return cycles;
}

TPunkt StraightnessPoints() {
    TPunkt pts;
    for (int i = 0; i < 5; ++i) pts.Add() = {100.0 * i, 0.0001 * i * i, -0.0002 * i};
    // A point in the middle that has a position but no deviations.
    pts[2] = {200.0, kNoValue, kNoValue};
    return pts;
}

TVelValue VelocityValues(int n = 7) {
    TVelValue v;
    // Steps of 0.5 from 0.125 are exact in binary, so values can be compared for equality. The
    // count is a parameter because one old file holds 100 values.
    for (int i = 0; i < n; ++i) v.Add().Value = 0.5 * i + 0.125;
    return v;
}

TPunkt OldPoints() {
    TPunkt pts;
    pts.Add() = {1.5, 2.5, 3.5};
    pts.Add() = {-4.25, 5.75, kNoValue};
    return pts;
}

TCykl FlatnessCycles() {
    TCykl cycles;
    for (int k = 0; k < 8; ++k) {
        TCyklItem& item = cycles.Add();
        // The eight cycles hold 1, 2, 3, 1, 2, 3, 1 and 2 points, so a reader that assumed equal
        // lengths would fail. Eight is the sum of the 3 and 5 lines that the old flatness file
        // gives.
        for (int i = 0; i < k % 3 + 1; ++i) item.Punkt.Add() = {50.0 * i, 0.001 * (k + i), 0.0};
    }
    return cycles;
}

const std::string kTrailer = "methode: 0; axis number (h/v): 3 / 5";
const std::string kTrailerType = "methode: 2; axis number (h/v): 4 / 6; meas_type: 1";

// ---- fixture -----------------------------------------------------------------

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "qmx-mf-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of a
        // non-const string. A constructor has no return value, so a failure is thrown.
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The program state a reader or writer sees; records every header applied.
struct Context {
    TNaglowekPliku current;
    bool positioning3D = false;
    // The readers give 0, 1 or 2, so -1 shows that the unit was left alone.
    int angleUnit = -1;
    std::vector<TNaglowekPliku> applied;
    // The context refers to the members above: tests set them before a call and read the results
    // from them afterwards. A Context therefore has to stay where it was built; a copy would still
    // refer to the first object, as would the callback below, which captures this.
    TMeasurementFileContext ctx{current, positioning3D, angleUnit, 0, false, {}, nullptr};

    explicit Context(int programMode = 3, bool rotary = false) {
        ctx.ProgramMode = programMode;
        ctx.RotaryMode = rotary;
        // Stores a copy per call, so the size of applied tells whether and how often a header was
        // applied.
        ctx.ApplyHeader = [this](const TNaglowekPliku& h) { applied.push_back(h); };
    }
};

class MeasurementFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs once before the first test of the suite, so the Python script writes its files a
        // single time and the tests share them. Tests must not write into this folder; out_ is
        // there for that.
        golden_ = new TempDir();
        const std::string cmd =
            std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/make_golden.py " + golden_->path().string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static void TearDownTestSuite() {
        // Deleting the object removes the folder. A plain static object would keep it until the
        // program ends.
        delete golden_;
        golden_ = nullptr;
    }
    static std::string Golden(const std::string& name) { return (*golden_) / name; }
    static std::string GoldenBytes(const std::string& name) { return ReadFileBytes(Golden(name)); }

    // GoogleTest builds a new fixture object for each test, so a test starts with an empty folder.
    // The count of leftover files in the failed-write test depends on this.
    TempDir out_;

private:
    static TempDir* golden_;
};

TempDir* MeasurementFileTest::golden_ = nullptr;

// ---- reading the current layouts ------------------------------------------------

TEST_F(MeasurementFileTest, ThreeAxisCyclesFileSetsPositioning3DAndReadsThreeListsPerCycle) {
    Context c(3);
    // Set to the opposite of what the file should give, so that the change is visible. The stale
    // trailer below serves the same purpose: this file has no trailer, and the reader must clear
    // the string.
    c.positioning3D = false;
    TCykl cycles;
    std::string trailer = "stale";
    ASSERT_TRUE(WczytajCykle(cycles, Golden("cycles_3axis.dat"), true, trailer, c.ctx));
    EXPECT_TRUE(c.positioning3D);
    EXPECT_EQ(cycles, ThreeAxisCycles());
    EXPECT_EQ(cycles[1].Punkt_Y[2].Xr, kNoValue);
    EXPECT_EQ(trailer, "");
    ASSERT_EQ(c.applied.size(), 1u);
    EXPECT_EQ(c.applied[0], GoldenHeader("1"));
}

TEST_F(MeasurementFileTest, OneAxisCyclesFileClearsPositioning3DAndCopiesSideListsOnThreeAxisPages) {
    // On these pages a one-axis file fills the side lists with copies of Punkt. The flag starts as
    // true here, so the reader must actively clear it.
    for (int mode : {3, 4, 5, 14}) {
        Context c(mode);
        c.positioning3D = true;
        TCykl cycles;
        std::string trailer;
        ASSERT_TRUE(WczytajCykle(cycles, Golden("cycles_1axis_trailer.dat"), false, trailer, c.ctx)) << mode;
        EXPECT_FALSE(c.positioning3D);
        EXPECT_EQ(cycles, WithSideCopies(OneAxisCycles())) << mode;
        EXPECT_EQ(trailer, kTrailer);
        EXPECT_TRUE(c.applied.empty()) << "applied without the apply flag";
    }
    // The flatness page (10) leaves the side lists empty.
    Context c(10);
    TCykl cycles;
    std::string trailer;
    ASSERT_TRUE(WczytajCykle(cycles, Golden("cycles_1axis_trailer.dat"), false, trailer, c.ctx));
    EXPECT_EQ(cycles, OneAxisCycles());
}

TEST_F(MeasurementFileTest, TrailerTakesAtMostHundredCharactersAndIsEmptyWithoutFullTail) {
    struct Case {
        const char* file;
        std::string trailer;
    };
    const Case cases[] = {
        {"cycles_1axis.dat", ""},
        {"cycles_1axis_trailer.dat", kTrailer},
        {"cycles_trailer_type.dat", kTrailerType},  // spare bytes not zero
        {"cycles_long_trailer.dat",
         [] {
             std::string s;
             // The alphabet repeated up to 100 characters, ending in "v", since 99 % 26 is 21. The
             // limit applies to reading; the writer stores up to 255 characters.
             for (int i = 0; i < 100; ++i) s += static_cast<char>('a' + i % 26);
             return s;
         }()},
        {"cycles_short_tail.dat", ""},  // 100 bytes after the stream
    };
    for (const auto& tc : cases) {
        // Page 10 leaves the side lists empty, so the result can be compared with OneAxisCycles
        // directly.
        Context c(10);
        TCykl cycles;
        std::string trailer = "stale";
        ASSERT_TRUE(WczytajCykle(cycles, Golden(tc.file), false, trailer, c.ctx)) << tc.file;
        EXPECT_EQ(trailer, tc.trailer) << tc.file;
        EXPECT_EQ(cycles, OneAxisCycles()) << tc.file;
    }
}

TEST_F(MeasurementFileTest, RotaryVariantSetsAngleUnitAndKeepsPositioning3D) {
    // "11" is neither "0" nor "1": Positioning3D stays as the page set it.
    for (bool p3d : {false, true}) {
        Context c(10, /*rotary=*/true);
        c.positioning3D = p3d;
        TCykl cycles;
        std::string trailer;
        ASSERT_TRUE(WczytajCykle(cycles, Golden("rotary_11.dat"), false, trailer, c.ctx));
        EXPECT_EQ(c.positioning3D, p3d);
        EXPECT_EQ(c.angleUnit, 1);
        EXPECT_EQ(cycles, OneAxisCycles());
    }
}

TEST_F(MeasurementFileTest, AngleUnitFollowsSecondCharacterOfVariantOnlyInRotaryMode) {
    struct Case {
        const char* wariant;
        int angleUnit;
    };
    // The second character "0" gives 0 and "1" gives 1. Another character, as in "19", or none, as
    // in "1" and the empty variant, gives 2.
    for (const Case& tc :
         {Case{"10", 0}, Case{"11", 1}, Case{"12", 2}, Case{"19", 2}, Case{"1", 2}, Case{"", 2}, Case{"0", 2}}) {
        Context w(10);
        w.current = GoldenHeader(tc.wariant);
        const std::string file = out_ / "rotary.dt11";
        ASSERT_TRUE(ZapiszCykle(OneAxisCycles(), file, "", w.ctx));
        Context r(10, true);
        TCykl cycles;
        std::string trailer;
        ASSERT_TRUE(WczytajCykle(cycles, file, false, trailer, r.ctx)) << tc.wariant;
        EXPECT_EQ(r.angleUnit, tc.angleUnit) << tc.wariant;
        // The same file read outside rotary mode, where the unit must keep its -1.
        Context notRotary(10, false);
        ASSERT_TRUE(WczytajCykle(cycles, file, false, trailer, notRotary.ctx));
        EXPECT_EQ(notRotary.angleUnit, -1) << "changed outside rotary mode";
    }
}

TEST_F(MeasurementFileTest, PointsFileCopiesVariantIntoCurrentHeaderAndAppliesOnlyOnRequest) {
    for (bool apply : {false, true}) {
        Context c(7);
        // Two fields differ from the file: the variant, which the reader copies even without the
        // apply flag, and the operator, which must survive in both turns.
        c.current = GoldenHeader("1");
        c.current.Operator = "someone else";
        TPunkt points;
        points.Add();  // cleared by the reader
        ASSERT_TRUE(WczytajPunkty(points, Golden("points.dat"), apply, c.ctx));
        EXPECT_EQ(points, StraightnessPoints());
        EXPECT_EQ(c.current.Wariant, "3");
        EXPECT_EQ(c.current.Operator, "someone else");  // applying is the callback's job
        ASSERT_EQ(c.applied.size(), apply ? 1u : 0u);
        if (apply) {
            EXPECT_EQ(c.applied[0], GoldenHeader("3"));
        }
    }
}

TEST_F(MeasurementFileTest, HeaderFieldsAtMaximumLengthAndSpareBytesWithContent) {
    Context c(7);
    TPunkt points;
    ASSERT_TRUE(WczytajPunkty(points, Golden("points_max_texts.dat"), true, c.ctx));
    ASSERT_EQ(c.applied.size(), 1u);
    EXPECT_EQ(c.applied[0], MaxTextsHeader());

    // Spare and reserved bytes carry no meaning.
    Context g(7);
    ASSERT_TRUE(WczytajPunkty(points, Golden("points_garbage_spare.dat"), true, g.ctx));
    // points still held the previous file's points, so this also shows that the reader replaces
    // the list instead of appending to it.
    EXPECT_EQ(points, StraightnessPoints());
    ASSERT_EQ(g.applied.size(), 1u);
    EXPECT_EQ(g.applied[0], GoldenHeader("3"));
}

TEST_F(MeasurementFileTest, VelocityFileAlwaysAppliesHeader) {
    Context c(11);
    TVelValue values;
    // This reader has no apply flag, so opening a velocity file passes its header on in any case.
    ASSERT_TRUE(WczytajPredkosci(values, Golden("velocity.dat"), c.ctx));
    EXPECT_EQ(values, VelocityValues());
    ASSERT_EQ(c.applied.size(), 1u);
    EXPECT_EQ(c.applied[0], GoldenHeader("0"));
}

TEST_F(MeasurementFileTest, CountOfZeroOrLessReadsNothingMore) {
    Context c(7);
    TPunkt points;
    points.Add();
    // A count below zero is a valid empty file and not damage: the call succeeds and the point
    // added above is gone.
    ASSERT_TRUE(WczytajPunkty(points, Golden("points_negative_count.dat"), false, c.ctx));
    EXPECT_EQ(points.Count(), 0);
}

// ---- writing the current layouts -------------------------------------------------

TEST_F(MeasurementFileTest, WriterReproducesReferenceFilesByteForByte) {
    {
        Context c(3);
        c.current = GoldenHeader("1");
        c.positioning3D = true;
        ASSERT_TRUE(ZapiszCykle(ThreeAxisCycles(), out_ / "a.dt2", "", c.ctx));
        // Comparing bytes, not values read back, catches a mistake that the writer and reader
        // share, since the reference comes from separate Python code.
        EXPECT_EQ(ReadFileBytes(out_ / "a.dt2"), GoldenBytes("cycles_3axis.dat"));
    }
    {
        Context c(10);
        c.current = GoldenHeader("0");
        ASSERT_TRUE(ZapiszCykle(OneAxisCycles(), out_ / "b.dt5", kTrailer, c.ctx));
        EXPECT_EQ(ReadFileBytes(out_ / "b.dt5"), GoldenBytes("cycles_1axis_trailer.dat"));
        // Without a trailer text the file ends right after the stream.
        ASSERT_TRUE(ZapiszCykle(OneAxisCycles(), out_ / "c.dt5", "", c.ctx));
        EXPECT_EQ(ReadFileBytes(out_ / "c.dt5"), GoldenBytes("cycles_1axis.dat"));
    }
    {
        Context c(3);
        c.current = GoldenHeader("0");
        c.positioning3D = false;
        // Side lists with content are not written for a one-axis run.
        ASSERT_TRUE(ZapiszCykle(ThreeAxisCycles(), out_ / "d.dt2", "", c.ctx));
        // No reference file covers this case, so the expected bytes are put together from the
        // header and the one-axis stream.
        TMemoryStream expected;
        const auto h = GoldenHeader("0").ToBytes();
        expected.WriteBuffer(h.data(), h.size());
        ThreeAxisCycles().SaveToStream(expected, false, 3);
        EXPECT_EQ(ReadFileBytes(out_ / "d.dt2"), expected.DataString());
    }
    {
        Context c(7);
        c.current = GoldenHeader("3");
        ASSERT_TRUE(ZapiszPunkty(StraightnessPoints(), out_ / "p.dt4", c.ctx));
        EXPECT_EQ(ReadFileBytes(out_ / "p.dt4"), GoldenBytes("points.dat"));
        // The texts at full length go through the writer here; the reading test covers the other
        // direction.
        c.current = MaxTextsHeader();
        ASSERT_TRUE(ZapiszPunkty(StraightnessPoints(), out_ / "m.dt4", c.ctx));
        EXPECT_EQ(ReadFileBytes(out_ / "m.dt4"), GoldenBytes("points_max_texts.dat"));
    }
    {
        Context c(11);
        c.current = GoldenHeader("0");
        ASSERT_TRUE(ZapiszPredkosci(VelocityValues(), out_ / "v.dt3", c.ctx));
        EXPECT_EQ(ReadFileBytes(out_ / "v.dt3"), GoldenBytes("velocity.dat"));
    }
}

TEST_F(MeasurementFileTest, WriterCutsOverlongTextsAndTrailerAndZeroesSpareBytes) {
    Context c(10);
    c.current = GoldenHeader("0");
    c.current.Os = std::string(30, 'Z');  // field of 20
    c.current.Wariant = "0123456789AB";  // field of 9
    c.current.TypMaszyny = "日本";  // not in the code page
    const std::string longTrailer(300, 't');
    ASSERT_TRUE(ZapiszCykle(OneAxisCycles(), out_ / "x.dt5", longTrailer, c.ctx));
    const std::string bytes = ReadFileBytes(out_ / "x.dt5");
    TMemoryStream stream;
    OneAxisCycles().SaveToStream(stream, false, 10);
    // The size is checked first, as the offsets below rely on the three parts following one
    // another without gaps.
    ASSERT_EQ(bytes.size(), kHeaderSize + stream.GetSize() + kTrailerSize);
    // A text field is a length byte followed by its characters. 30 letters were given, so the
    // length byte must be 20, the size of the field, and not 30.
    EXPECT_EQ(static_cast<uint8_t>(bytes[556]), 20);
    EXPECT_EQ(bytes.substr(557, 20), std::string(20, 'Z'));
    EXPECT_EQ(static_cast<uint8_t>(bytes[91]), 9);
    // Twelve characters are cut to the nine that fit: "0123456789AB" keeps "012345678".
    EXPECT_EQ(bytes.substr(92, 9), "012345678");
    // Two characters that the code page lacks become two question marks, one per character and not
    // one per UTF-8 byte, so the length byte is 2.
    EXPECT_EQ(bytes.substr(101, 3), std::string("\x02??", 3));
    // The rest of the field: 100 places less the two used. Zeroes here keep leftover memory out of
    // the file.
    EXPECT_EQ(bytes.substr(104, 98), std::string(98, '\0'));
    // The signature's length byte and 24 characters end at offset 24, and the variant's length
    // byte is at 91, which leaves 66 spare bytes between them.
    EXPECT_EQ(bytes.substr(25, 66), std::string(66, '\0'));
    const size_t t = kHeaderSize + static_cast<size_t>(stream.GetSize());
    // The length of the trailer is held in one byte, so 300 characters are cut to 255.
    EXPECT_EQ(static_cast<uint8_t>(bytes[t]), 255);
    EXPECT_EQ(bytes.substr(t + 1, 255), std::string(255, 't'));
}

TEST_F(MeasurementFileTest, FailedWriteKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    Context c(7);
    c.current = GoldenHeader("3");
    const std::string file = out_ / "keep.dt4";
    // A complete file has to exist first, so that the failed write has something to destroy.
    ASSERT_TRUE(ZapiszPunkty(StraightnessPoints(), file, c.ctx));
    const std::string before = ReadFileBytes(file);

    // A long list reports progress; a failure in the middle of the write.
    struct Failing : IProgress {
        int steps = 0;
        void Step() override {
            // Throws at the fiftieth step and not at once, so the failure comes while the write is
            // under way.
            if (++steps == 50) throw EWriteError("disk full");
        }
    } failing;
    c.ctx.Progress = &failing;
    TPunkt many;
    // Long enough for progress to reach fifty steps; with fewer steps the write would succeed and
    // the next check would fail.
    for (int i = 0; i < 30000; ++i) many.Add() = {double(i), 0, 0};
    // The exception must not reach the caller; the writer turns it into a false result.
    EXPECT_FALSE(ZapiszPunkty(many, file, c.ctx));
    EXPECT_EQ(ReadFileBytes(file), before);
    int entries = 0;
    for (const auto& e : fs::directory_iterator(out_.path())) {
        (void)e;
        ++entries;
    }
    // The one entry is keep.dt4. A second one would be a partial file that the writer did not
    // remove.
    EXPECT_EQ(entries, 1) << "temporary file left behind";

    // A target that is a folder, or in a folder that does not exist.
    c.ctx.Progress = nullptr;
    fs::create_directory(out_ / "folder.dt4");
    EXPECT_FALSE(ZapiszPunkty(StraightnessPoints(), out_ / "folder.dt4", c.ctx));
    // Replacing a target must not remove a folder that happens to have the same name.
    EXPECT_TRUE(fs::is_directory(out_ / "folder.dt4"));
    EXPECT_FALSE(ZapiszPredkosci(VelocityValues(), out_ / "missing/v.dt3", c.ctx));
    EXPECT_FALSE(ZapiszCykle(OneAxisCycles(), out_ / "missing/c.dt2", "x", c.ctx));
}

TEST_F(MeasurementFileTest, RoundTripThroughMemoryStreams) {
    Context c(14);
    c.current = GoldenHeader("1");
    c.positioning3D = true;
    TMemoryStream s;
    ASSERT_TRUE(ZapiszCykle(ThreeAxisCycles(), s, kTrailerType, c.ctx));
    // Writing leaves the position at the end, and the reader starts where the stream stands.
    s.SetPosition(0);
    // A fresh context, so that the flag checked below comes from the file and not from the
    // writer's state.
    Context r(14);
    TCykl cycles;
    std::string trailer;
    ASSERT_TRUE(WczytajCykle(cycles, s, true, trailer, r.ctx));
    EXPECT_TRUE(r.positioning3D);
    EXPECT_EQ(cycles, ThreeAxisCycles());
    EXPECT_EQ(trailer, kTrailerType);
    EXPECT_EQ(r.applied.at(0), GoldenHeader("1"));

    // The stream forms start at the stream's position.
    TMemoryStream v;
    v.WriteBytes("prefix");
    ASSERT_TRUE(ZapiszPredkosci(VelocityValues(3), v, c.ctx));
    // Skips the six bytes of the prefix. If writer or reader went back to the start of the stream,
    // the header would not be found here.
    v.SetPosition(6);
    TVelValue values;
    ASSERT_TRUE(WczytajPredkosci(values, v, r.ctx));
    EXPECT_EQ(values, VelocityValues(3));
}

// ---- old layouts ----------------------------------------------------------------

TEST_F(MeasurementFileTest, OldPointsFileOf700BytesIsConvertedAndGivesVariantZero) {
    Context c(7);
    // Starts with another variant so that the "0" of a converted header can be seen to arrive.
    c.current.Wariant = "3";
    TPunkt points;
    ASSERT_TRUE(WczytajPunkty(points, Golden("old_points.dat"), true, c.ctx));
    EXPECT_EQ(points, OldPoints());
    EXPECT_EQ(c.current.Wariant, "0");
    ASSERT_EQ(c.applied.size(), 1u);
    EXPECT_EQ(c.applied[0], OldGoldenHeader());
}

TEST_F(MeasurementFileTest, OldCyclesAndVelocityFilesAreRead) {
    {
        Context c(3);
        c.positioning3D = true;
        TCykl cycles;
        std::string trailer;
        ASSERT_TRUE(WczytajCykle(cycles, Golden("old_cycles.dat"), true, trailer, c.ctx));
        EXPECT_FALSE(c.positioning3D);  // converted Wariant "0"
        // Once converted, an old file is treated like a current one-axis file, including the
        // copied side lists on page 3.
        EXPECT_EQ(cycles, WithSideCopies(OneAxisCycles()));
        EXPECT_EQ(c.applied.at(0), OldGoldenHeader());
    }
    for (const auto& [file, n] : {std::pair{"old_velocity.dat", 7}, std::pair{"old_velocity_long.dat", 100}}) {
        Context c(11);
        TVelValue values;
        ASSERT_TRUE(WczytajPredkosci(values, Golden(file), c.ctx)) << file;
        EXPECT_EQ(values, VelocityValues(n)) << file;
        EXPECT_EQ(c.applied.at(0), OldGoldenHeader()) << file;
    }
}

TEST_F(MeasurementFileTest, OldHeaderLengthByteBeyondItsSlotIsClampedToTheSlot) {
    Context c(7);
    TPunkt points;
    ASSERT_TRUE(WczytajPunkty(points, Golden("old_points_long_axis.dat"), true, c.ctx));
    EXPECT_EQ(points, OldPoints());
    // The slot holds "X" and two spare zero bytes.
    EXPECT_EQ(c.applied.at(0).Os, std::string("X\0\0", 3));
    // The next field is still read from its own place, so the oversized length byte did not shift
    // it.
    EXPECT_EQ(c.applied.at(0).TemperaturaPowietrza, "20.1 C");
}

TEST_F(MeasurementFileTest, OldFlatnessFileGivesMethodLineCountsAndCycles) {
    Context c(10);
    TCykl cycles;
    // A leftover cycle that the reader has to clear.
    cycles.Add();
    int method = -1, h = -1, v = -1;
    ASSERT_TRUE(ReadOldFlatnessFile(cycles, Golden("old_flatness.dat"), method, h, v, c.ctx));
    EXPECT_EQ(method, 1);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(cycles, FlatnessCycles());
    ASSERT_EQ(c.applied.size(), 1u);
    EXPECT_EQ(c.applied[0], OldGoldenHeader());

    // The method byte is unsigned; on a positioning page Positioning3D is cleared.
    Context p(3);
    p.positioning3D = true;
    ASSERT_TRUE(ReadOldFlatnessFile(cycles, Golden("old_flatness_method200.dat"), method, h, v, p.ctx));
    EXPECT_FALSE(p.positioning3D);
    // Taken as a signed byte, 200 would come out as -56.
    EXPECT_EQ(method, 200);
    EXPECT_EQ(h, 0);
    // The line counts are passed on as stored, including a negative one.
    EXPECT_EQ(v, -1);
    EXPECT_EQ(cycles.Count(), 0);
}

// ---- failures ------------------------------------------------------------------

TEST_F(MeasurementFileTest, ShortTruncatedAndDamagedFilesReadAsFalse) {
    enum Kind { Cycles, Points, Velocity, OldFlatness };
    struct Case {
        const char* file;
        Kind kind;
    };
    const Case cases[] = {
        {"header_only.dat", Cycles},
        {"header_only.dat", Points},
        {"header_only.dat", Velocity},
        {"old_header_only.dat", Cycles},
        {"old_header_only.dat", Points},
        {"old_header_only.dat", Velocity},
        {"old_header_only.dat", OldFlatness},
        {"short_600.dat", Points},
        {"short_600.dat", OldFlatness},
        {"points_truncated.dat", Points},
        {"cycles_truncated.dat", Cycles},
        {"velocity_truncated.dat", Velocity},
        {"old_flatness_truncated.dat", OldFlatness},
        {"points_huge_count.dat", Points},
        {"cycles_huge_count.dat", Cycles},
        {"velocity_huge_count.dat", Velocity},
        {"no_such_file.dat", Cycles},
        {"no_such_file.dat", Points},
        {"no_such_file.dat", Velocity},
        {"no_such_file.dat", OldFlatness},
    };
    for (const auto& tc : cases) {
        Context c(3);
        c.positioning3D = true;  // the three-axis reading of cycles_truncated
        TCykl cycles;
        TPunkt points;
        TVelValue values;
        std::string trailer = "stale";
        int m = 0, h = 0, v = 0;
        // Starts as true, so a case that the switch did not handle would fail the check below.
        bool ok = true;
        switch (tc.kind) {
            case Cycles: ok = WczytajCykle(cycles, Golden(tc.file), true, trailer, c.ctx); break;
            case Points: ok = WczytajPunkty(points, Golden(tc.file), true, c.ctx); break;
            case Velocity: ok = WczytajPredkosci(values, Golden(tc.file), c.ctx); break;
            case OldFlatness: ok = ReadOldFlatnessFile(cycles, Golden(tc.file), m, h, v, c.ctx); break;
        }
        EXPECT_FALSE(ok) << tc.file << " kind " << tc.kind;
        EXPECT_TRUE(c.applied.empty()) << tc.file << " applied a header of a failed read";
        // The cycles reader empties the trailer before it can fail, even for a missing file. The
        // other readers do not take the string, so it keeps its old text.
        EXPECT_EQ(trailer, tc.kind == Cycles ? "" : "stale") << tc.file;
    }
}

// Bytes that are no measurement file: without the signature every reader
// would take them for a file of the older generation.
struct DamagedFile {
    std::string Name;
    std::string Bytes;
    // A current file cut short goes to its own reader only (read by
    // another, its rest may well be a file of that kind: the extension
    // tells the kinds apart); other bytes to every reader.
    int OnlyReader = -1;
};

std::vector<DamagedFile> DamagedFiles(const std::string& validCycles, const std::string& validPoints,
                                      const std::string& validVelocity, const std::string& oldPoints) {
    std::vector<DamagedFile> files;
    // The fixed seed gives the same bytes in every run, so a failure can be repeated by its name.
    std::mt19937 random(60);
    for (const size_t size : {1u, 100u, 646u, 650u, 700u, 1187u, 1300u, 4096u, 20000u})
        for (int seed = 0; seed < 8; ++seed) {
            std::string bytes(size, '\0');
            for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
            files.push_back({"random " + std::to_string(size) + "/" + std::to_string(seed), bytes});
        }
    files.push_back({"zero length", ""});
    // The two lines are 32 bytes, so 94 repeats give a text of 3008 bytes.
    std::string text;
    while (text.size() < 3000) text += "Position;Deviation\r\n12.5;0.003\r\n";
    files.push_back({"text", text});
    files.push_back({"short text", "QMX measurement\n"});
    // Current files cut anywhere, also inside the header, where the rest
    // once read as an old header over zero counts.
    int reader = 0;
    // reader counts 0, 1, 2 along this list and must match the order of Cycles, Points and
    // Velocity in the Kind enum of the test below. A change to one order needs the same change in
    // the other.
    for (const auto& [kind, valid] : {std::pair{"cycles", &validCycles}, std::pair{"points", &validPoints},
                                      std::pair{"velocity", &validVelocity}}) {
        // The last three lengths end just before the header is complete, three bytes into the
        // stream, and one byte before the end of the file.
        for (size_t cut : {size_t{30}, size_t{646}, size_t{650}, size_t{700}, kHeaderSize - 1, kHeaderSize + 3,
                           valid->size() - 1})
            files.push_back({std::string(kind) + " cut at " + std::to_string(cut), valid->substr(0, cut), reader});
        ++reader;
    }
    // Old files whose stream does not fill the file, or holds values no head
    // measures.
    files.push_back({"old points with a tail", oldPoints + std::string(40, '\x11')});
    for (const auto& [label, bad] : {std::pair{"NaN", std::numeric_limits<double>::quiet_NaN()},
                                     std::pair{"infinity", std::numeric_limits<double>::infinity()},
                                     std::pair{"1e300", 1e300}}) {
        std::string bytes = oldPoints;
        // Behind the old header come a count of four bytes and the first number of the point in
        // eight. memcpy is used because this offset need not be aligned for a double.
        std::memcpy(bytes.data() + kOldHeaderSize + 4 + 8, &bad, sizeof bad);  // first point's Xa
        files.push_back({std::string("old points holding ") + label, bytes});
    }
    return files;
}

TEST_F(MeasurementFileTest, DamagedFilesAreRefusedAndChangeNothing) {
    // Valid files of our writers, to cut.
    Context w(3);
    w.current = GoldenHeader("0");
    ASSERT_TRUE(ZapiszCykle(OneAxisCycles(), out_ / "valid.dt2", "", w.ctx));
    ASSERT_TRUE(ZapiszPunkty(StraightnessPoints(), out_ / "valid.dt4", w.ctx));
    ASSERT_TRUE(ZapiszPredkosci(VelocityValues(), out_ / "valid.dt3", w.ctx));
    std::string oldPoints = GoldenBytes("old_points.dat");
    // Without the padding the stream fills the file exactly. The files derived from it are then
    // refused for the tail or the bad number added to them, and not for these two bytes.
    oldPoints.resize(oldPoints.size() - 2);  // without its padding

    // The first three values double as the numbers in DamagedFile::OnlyReader, so their order is
    // fixed by DamagedFiles.
    enum Kind { Cycles, Points, Velocity, OldFlatness };
    for (const DamagedFile& file : DamagedFiles(ReadFileBytes(out_ / "valid.dt2"), ReadFileBytes(out_ / "valid.dt4"),
                                                ReadFileBytes(out_ / "valid.dt3"), oldPoints)) {
        const std::string name = out_ / "damaged.dat";
        {
            // The inner block closes the file, which flushes it before a reader opens the same
            // name. Truncating matters because the next damaged file may be shorter than the last.
            std::ofstream f(name, std::ios::binary | std::ios::trunc);
            f.write(file.Bytes.data(), static_cast<std::streamsize>(file.Bytes.size()));
        }
        for (const Kind kind : {Cycles, Points, Velocity, OldFlatness})
            for (const int mode : {3, 10}) {
                // A cut current file goes to one reader on both pages; other files go through four
                // readers on two pages, eight reads.
                if (file.OnlyReader >= 0 && file.OnlyReader != kind) continue;
                SCOPED_TRACE(file.Name + ", reader " + std::to_string(kind) + ", page " + std::to_string(mode));
                // Rotary mode is on for page 3, so there a reader that touched the angle unit too
                // early would be noticed.
                Context c(mode, /*rotary=*/mode == 3);
                // The state is filled with recognisable values before the read. A reader has to
                // check the whole file before it changes the header, the flags, the lists or the
                // counts.
                c.current = GoldenHeader("41");
                c.positioning3D = true;
                c.angleUnit = 1;
                TCykl cycles;
                TPunkt points;
                TVelValue values;
                std::string trailer = "stale";
                int m = 7, h = 7, v = 7;
                bool ok = true;
                switch (kind) {
                    case Cycles: ok = WczytajCykle(cycles, name, true, trailer, c.ctx); break;
                    case Points: ok = WczytajPunkty(points, name, true, c.ctx); break;
                    case Velocity: ok = WczytajPredkosci(values, name, c.ctx); break;
                    case OldFlatness: ok = ReadOldFlatnessFile(cycles, name, m, h, v, c.ctx); break;
                }
                EXPECT_FALSE(ok);
                EXPECT_TRUE(c.applied.empty());
                EXPECT_EQ(c.current, GoldenHeader("41"));
                EXPECT_TRUE(c.positioning3D);
                EXPECT_EQ(c.angleUnit, 1);
                // Counts are not negative, so a sum of zero means that the three lists are empty.
                EXPECT_EQ(cycles.Count() + points.Count() + values.Count(), 0);
                EXPECT_EQ(std::tie(m, h, v), std::make_tuple(7, 7, 7));
            }
    }
}

TEST_F(MeasurementFileTest, MissingFileLeavesTheCollectionAsItWas) {
    Context c(7);
    TPunkt points = StraightnessPoints();
    EXPECT_FALSE(WczytajPunkty(points, out_ / "none.dt4", true, c.ctx));
    // Reading clears the list, so this shows that a file that cannot be opened is noticed before
    // the clearing.
    EXPECT_EQ(points, StraightnessPoints());
}

// ---- header ---------------------------------------------------------------------

TEST(MeasurementHeader, SignatureCheckNeedsLengthByteAndText) {
    auto bytes = GoldenHeader("0").ToBytes();
    EXPECT_TRUE(TNaglowekPliku::HasSignature(bytes.data()));
    // The signature has 24 characters; with 23 in the length byte the text is still intact, so
    // this tests the length alone.
    bytes[0] = 23;
    EXPECT_FALSE(TNaglowekPliku::HasSignature(bytes.data()));
    // The correct length is put back, so the next check depends on the text alone; index 24 is its
    // last character.
    bytes[0] = 24;
    bytes[24] = 'n';
    EXPECT_FALSE(TNaglowekPliku::HasSignature(bytes.data()));
    // A default header carries the signature, so what is written is recognised.
    EXPECT_TRUE(TNaglowekPliku::HasSignature(TNaglowekPliku{}.ToBytes().data()));
}

TEST_F(MeasurementFileTest, FileIsWrittenWithTheSignatureEvenWhenTheRecordLacksIt) {
    Context c(7);
    c.current = GoldenHeader("3");
    // The reader tells current files from old ones by the signature. If this text reached the
    // disk, the file would be taken for the old layout when it is next opened.
    c.current.Sygnatura = "damaged";
    ASSERT_TRUE(ZapiszPunkty(StraightnessPoints(), out_ / "s.dt4", c.ctx));
    EXPECT_EQ(ReadFileBytes(out_ / "s.dt4"), GoldenBytes("points.dat"));
    Context r(7);
    TPunkt points;
    ASSERT_TRUE(WczytajPunkty(points, out_ / "s.dt4", false, r.ctx));
    EXPECT_EQ(r.current.Wariant, "3");  // not read as an old header
    EXPECT_EQ(points, StraightnessPoints());
}

TEST(MeasurementHeader, BytesRoundTripKeepsPolishTexts) {
    const TNaglowekPliku h = GoldenHeader("12");
    // The temporary array lives until the end of the full expression, so the pointer stays valid
    // while FromBytes reads it.
    EXPECT_EQ(TNaglowekPliku::FromBytes(h.ToBytes().data()), h);
    const TNaglowekPliku m = MaxTextsHeader();
    // The fields at full length show that no character is lost at the limit in either direction.
    EXPECT_EQ(TNaglowekPliku::FromBytes(m.ToBytes().data()), m);
}

}  // namespace
}  // namespace qmx

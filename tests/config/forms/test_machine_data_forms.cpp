// The machine-data dialog over the current measurement header and the
// base-length dialog, offscreen: what each shows, what "&Zastosuj" stores
// (the texts as the file holds them, read back by an independent Python
// struct reader), "&Anuluj" storing nothing, the value labels' places in
// English and Polish, the base length in both unit systems.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/forms/machine_dialogs.h"
#include "core/collections.h"
#include "core/controls/real_spin_edit.h"
#include "core/measurement_file.h"
#include "platform/controls/stdctrls.h"
#include "forms_fixture.h"

namespace qmx {
namespace {

// Drives the machine-data dialog and the base-length dialog against state held by the shared
// fixture. A test first puts values into heldRun_.Header, units_ or baseLength_, then creates the
// form, acts as the operator through UserType and UserClick, and reads the same state back. The
// seeding has to come first, because the controls are filled when the form is created. Some tests
// also write the resulting header to a file, to compare its bytes or have Python parse them. Forms
// are either built directly through Form() or opened modally through TMachineDataDialogs, where a
// callback has to close them.
class MachineDataFormTest : public test::MachineDialogsTest {
protected:
    ~MachineDataFormTest() override { form_.reset(); }

    TNaglowekPliku Header() {
        TNaglowekPliku h;
        h.TypMaszyny = "FV-580";
        h.NumerSeryjny = "SN 123";
        h.Os = "X";
        h.Operator = "Jan";
        h.Firma = "Firma S.A.";
        h.DataPomiaru = "15/03/2024 14:05:09";
        h.Wilgotnosc = "45%";
        h.Cisnienie = "1013.3 hPa";
        h.TemperaturaPowietrza = "21.46 \u00B0C";
        h.TemperaturaMaterialu = "19.50 \u00B0C";
        h.Informacje = {"pierwsza", "", "trzecia", "", ""};
        return h;
    }
    // Creates the form on first use and then returns that same one. After changing the header,
    // language or units, a test must call form_.reset() first, or it gets the earlier form with
    // its old contents.
    TDaneMaszynaForm& Form() {
        if (!form_) {
            // Assigning context_ frees the previous context, so this happens only while no form
            // built on it exists.
            context_ = std::make_unique<TMachineDialogContext>(Context());
            form_.reset(new TDaneMaszynaForm(&app_, *context_));
            form_->DoCreate();
        }
        return *form_;
    }
    std::unique_ptr<TMachineDialogContext> context_;
    // Declared after context_ so that it is destroyed before the context it was built with.
    std::unique_ptr<TDaneMaszynaForm> form_;
};

// FormCreate puts every header text into its control and the non-empty
// notes into the memo, in order.
TEST_F(MachineDataFormTest, ShowsTheHeader) {
    heldRun_.Header = Header();
    TDaneMaszynaForm& f = Form();
    EXPECT_EQ(f.TypMaszynyEdit->GetText(), "FV-580");
    EXPECT_EQ(f.NumerSeryjnyEdit->GetText(), "SN 123");
    EXPECT_EQ(f.OsEdit->GetText(), "X");
    EXPECT_EQ(f.OperatorEdit->GetText(), "Jan");
    EXPECT_EQ(f.FirmaEdit->GetText(), "Firma S.A.");
    EXPECT_EQ(f.InformacjeMemo->Lines().Count(), 2);
    EXPECT_EQ(f.InformacjeMemo->Lines().Get(0), "pierwsza");
    EXPECT_EQ(f.InformacjeMemo->Lines().Get(1), "trzecia");
    EXPECT_EQ(f.DataPamiaruValueLabel->GetCaption(), "15/03/2024 14:05:09");
    EXPECT_EQ(f.WilgotnoscValueLabel->GetCaption(), "45%");
    EXPECT_EQ(f.CisnienieValueLabel->GetCaption(), "1013.3 hPa");
    EXPECT_EQ(f.TemperaturaPowietrzaValueLabel->GetCaption(), "21.46 \u00B0C");
    EXPECT_EQ(f.TemperaturaMaterialuValueLabel->GetCaption(), "19.50 \u00B0C");
    EXPECT_EQ(f.GetCaption(), "Machine data");
}

// "&Zastosuj" stores each text as the file will hold it.
TEST_F(MachineDataFormTest, ApplyStoresTheTextsAsTheFileHoldsThem) {
    // The stored columns differ from the typed ones where the file format limits the text: 30
    // characters of axis are cut to 20, and a character with no place in the code page becomes
    // "?".
    const struct {
        const char* name;
        std::string memo;
        std::string axis;
        std::string machine;
        std::vector<std::string> notes;
        std::string storedAxis;
        std::string storedMachine;
    } cases[] = {
        {"seven lines keep five", "1\n2\n3\n4\n5\n6\n7", "X", "A", {"1", "2", "3", "4", "5"}, "X", "A"},
        {"two lines and three empty", "a\nb", "Y", "B", {"a", "b", "", "", ""}, "Y", "B"},
        {"30 characters of axis", "", std::string(30, 'z'), "C", {"", "", "", "", ""}, std::string(20, 'z'), "C"},
        {"Polish letters kept", "", "Z", "\u0141\u00F3d\u017A", {"", "", "", "", ""}, "Z", "\u0141\u00F3d\u017A"},
        {"unmappable character", "", "X", "Tokarka \u4E2D", {"", "", "", "", ""}, "X", "Tokarka ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, Form() would return the previous case's dialog, still showing what
        // was typed there.
        form_.reset();
        heldRun_.Header = Header();
        TDaneMaszynaForm& f = Form();
        // Typing replaces the whole text: with an empty memo text, the sample notes must all be
        // gone from the stored header.
        f.InformacjeMemo->UserType(c.memo);
        f.OsEdit->UserType(c.axis);
        f.TypMaszynyEdit->UserType(c.machine);
        f.ZastosujButton->UserClick();
        EXPECT_EQ(f.GetModalResult(), mrOk);
        const TNaglowekPliku& h = heldRun_.Header;
        EXPECT_EQ(h.Os, c.storedAxis);
        EXPECT_EQ(h.TypMaszyny, c.storedMachine);
        // All five slots are compared, so a short memo must also blank the rest: "a\nb" has to
        // clear the "trzecia" that stood in slot 2.
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(h.Informacje[i], c.notes[i]) << i;
        // The read-only values are written back unchanged.
        EXPECT_EQ(h.DataPomiaru, "15/03/2024 14:05:09");
        EXPECT_EQ(h.Wilgotnosc, "45%");
    }
}

// "&Zastosuj" with nothing typed leaves the header, and so the file written
// from it, as it was: notes with empty lines between them, texts filling
// their fields, under every length unit (the dialog shows no length).
TEST_F(MachineDataFormTest, ApplyWithNothingTypedKeepsTheHeaderByteForByte) {
    const struct {
        const char* name;
        std::vector<std::string> notes;
        std::string machine;
    } cases[] = {
        {"notes with gaps", {"pierwsza", "", "trzecia", "", ""}, "FV-580"},
        {"only the last note", {"", "", "", "", "pi\u0105ta"}, "FV-580"},
        {"full notes and machine", {"1", "2", "3", "4", "5"}, std::string(100, 'm')},
    };
    // Returns the complete bytes of a file written from a copy of the given header. The point list
    // is empty and the other two context values are fixed, so two results can differ only through
    // the header. Each call overwrites the same header.dt3.
    const auto written = [this](const TNaglowekPliku& header) {
        TNaglowekPliku h = header;
        bool positioning3D = false;
        int angleUnit = 0;
        TMeasurementFileContext ctx{h, positioning3D, angleUnit};
        TPunkt points;
        const auto file = dir_ / "header.dt3";
        EXPECT_TRUE(ZapiszPunkty(points, file.string(), ctx));
        // Binary mode keeps the bytes as they are on disk, with no line-end translation.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& c : cases) {
        for (const int unit : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", distance unit " + std::to_string(unit));
            units_.DistanceUnit = unit;
            TNaglowekPliku stored = Header();
            for (size_t i = 0; i < stored.Informacje.size(); ++i) stored.Informacje[i] = c.notes[i];
            stored.TypMaszyny = c.machine;
            heldRun_.Header = stored;
            // Taken before the dialog exists, so it cannot contain anything the dialog did.
            const std::string before = written(stored);
            form_.reset();
            TDaneMaszynaForm& f = Form();
            f.ZastosujButton->UserClick();
            EXPECT_EQ(f.GetModalResult(), mrOk);
            for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(heldRun_.Header.Informacje[i], c.notes[i]) << i;
            EXPECT_TRUE(heldRun_.Header == stored);
            // Compared inside EXPECT_TRUE, so a failure does not print two binary files.
            EXPECT_TRUE(written(heldRun_.Header) == before);
        }
    }
}

// A file written after "&Zastosuj", read by Python's struct module from the
// header layout, holds the texts the dialog stored.
TEST_F(MachineDataFormTest, WrittenFileHoldsTheStoredTexts) {
    heldRun_.Header = Header();
    TDaneMaszynaForm& f = Form();
    f.TypMaszynyEdit->UserType("Frezarka \u0141\u00F3d\u017A \u4E2D");
    // Twenty characters more than the field holds, so the stored operator must be cut to 100.
    f.OperatorEdit->UserType(std::string(120, 'o'));
    f.OsEdit->UserType("Y");
    f.InformacjeMemo->UserType("uwaga \u015Bruba\ndruga");
    f.ZastosujButton->UserClick();

    bool positioning3D = false;
    int angleUnit = 0;
    TMeasurementFileContext ctx{heldRun_.Header, positioning3D, angleUnit};
    TPunkt points;
    const std::string file = (dir_ / "header.dt3").string();
    ASSERT_TRUE(ZapiszPunkty(points, file, ctx));
    // Each text is one length byte followed by a fixed-size area, so a 100-byte field takes 101
    // bytes: TypMaszyny at 101 is followed by NumerSeryjny at 202. The last note starts at 682 + 4
    // * 101 = 1086 and ends at 1187, the number of bytes read. The length is capped at the field
    // size, and the text is decoded as cp1250.
    const std::string out = Python(R"(import struct, sys
data = open(sys.argv[1], "rb").read()[:1187]
fields = [("Sygnatura", 0, 24), ("TypMaszyny", 101, 100), ("NumerSeryjny", 202, 100), ("Operator", 303, 100),
          ("Firma", 404, 100), ("DataPomiaru", 505, 50), ("Os", 556, 20)] + \
         [("Informacje%d" % i, 682 + 101 * i, 100) for i in range(5)]
for name, off, size in fields:
    (n,) = struct.unpack_from("B", data, off)
    (raw,) = struct.unpack_from("%ds" % min(n, size), data, off + 1)
    print(name, raw.decode("cp1250"))
)",
                                   file);
    const TNaglowekPliku& h = heldRun_.Header;
    // Built from the header in memory, not from the typed texts, so the comparison shows that
    // memory and file agree. The literal checks after it pin what those texts must be. An empty
    // note still gives its name and a space, as Python's print does.
    std::string expected = "Sygnatura MACHINE_DATA_NEW_VERSION\nTypMaszyny " + h.TypMaszyny + "\nNumerSeryjny " +
        h.NumerSeryjny + "\nOperator " + h.Operator + "\nFirma " + h.Firma + "\nDataPomiaru " + h.DataPomiaru +
        "\nOs " + h.Os + "\n";
    for (size_t i = 0; i < 5; ++i) expected += "Informacje" + std::to_string(i) + " " + h.Informacje[i] + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(h.TypMaszyny, "Frezarka \u0141\u00F3d\u017A ?");
    EXPECT_EQ(h.Operator, std::string(100, 'o'));
    EXPECT_EQ(h.Informacje[0], "uwaga \u015Bruba");
}

// "&Anuluj" writes nothing back; the dialog still answers true and resets
// the measuring bar.
TEST_F(MachineDataFormTest, CancelWritesNothing) {
    heldRun_.Header = Header();
    TMachineDataDialogs dialogs(Context());
    // Registered before the dialog is opened, because the modal call returns only once the
    // callback has closed the form.
    WhenModal<TDaneMaszynaForm>([](TDaneMaszynaForm& f) {
        f.TypMaszynyEdit->UserType("zmieniona");
        f.InformacjeMemo->UserType("");
        f.AnulujButton->UserClick();
    });
    EXPECT_TRUE(dialogs.ShowMachineDataDialog());
    EXPECT_EQ(heldRun_.Header, Header());
    EXPECT_TRUE(fields_.MeasuringBarReset);
}

// FormShow puts each value 5 pixels right of its caption's designed right
// edge (the date, humidity and pressure values in one column, the two
// temperatures in another), in both shipped languages; every caption fits
// its designed width.
TEST_F(MachineDataFormTest, ValueLabelsSitBesideTheirCaptionsInBothLanguages) {
    for (const char* id : {"en", "pl"}) {
        SCOPED_TRACE(id);
        // Set before the form is created, so that its captions are made in this language.
        language_.LanguageId = id;
        form_.reset();
        heldRun_.Header = Header();
        TDaneMaszynaForm& f = Form();
        // The design: captions at 10 (118 wide) and 268 (176 wide).
        const struct {
            TLabel* caption;
            TLabel* value;
            // Left plus width in the design: 10 + 118 = 128 puts the value at 133, and 268 + 176 =
            // 444 puts it at 449.
            int designedRight;
        } rows[] = {{f.DataPomiaruLabel, f.DataPamiaruValueLabel, 10 + 118},
                    {f.WilgotnoscLabel, f.WilgotnoscValueLabel, 10 + 118},
                    {f.CisnienieLabel, f.CisnienieValueLabel, 10 + 118},
                    {f.TemperaturaPowietrzaLabel, f.TemperaturaPowietrzaValueLabel, 268 + 176},
                    {f.TemperaturaMaterialuLabel, f.TemperaturaMaterialuValueLabel, 268 + 176}};
        // The labels are placed in FormShow, so creating the form is not enough.
        f.Show();
        for (const auto& r : rows) {
            SCOPED_TRACE(r.caption->GetName());
            EXPECT_EQ(r.value->GetLeft(), r.designedRight + 5);
            EXPECT_LE(r.caption->GetLeft() + r.caption->GetWidth(), r.designedRight);
            // Keeps the fit check above from passing merely because a caption is empty.
            EXPECT_GT(r.caption->GetWidth(), 0);
        }
        EXPECT_EQ(f.DataPomiaruLabel->GetCaption(), std::string(id) == "en" ? "Measurement date" : "Data pomiaru");
        f.Hide();
    }
}

// ---- base length ------------------------------------------------------------------

class BaseLengthFormTest : public test::MachineDialogsTest {};

// Inches are shown rounded to whole numbers: 100 mm is 3.94 inches, shown as "4". Storing that
// display back would give 101.6 mm, so an unchanged edit must leave 100 alone, while a typed "5"
// gives 5 * 25.4 = 127.
TEST_F(BaseLengthFormTest, ShownInTheDisplayUnitAndStoredInMillimetres) {
    const struct {
        const char* name;
        int distanceUnit;
        double stored;
        const char* typed;  // nullptr: accepted unchanged
        bool accept;
        const char* shown;
        const char* unit;
        double result;
    } cases[] = {
        {"metric unchanged", 0, 100, nullptr, true, "100", "mm", 100},
        {"metric typed", 1, 100, "250", true, "100", "mm", 250},
        // A whole-inch display left as shown keeps the stored millimetres.
        {"inch unchanged", 2, 100, nullptr, true, "4", "inch", 100},
        {"inch 150 unchanged", 2, 150, nullptr, true, "6", "inch", 150},
        {"inch odd millimetres unchanged", 3, 123.456, nullptr, true, "5", "inch", 123.456},
        {"inch typed", 3, 100, "10", true, "4", "inch", 254},
        {"inch typed next to the shown", 2, 100, "5", true, "4", "inch", 127},
        {"metric odd millimetres unchanged", 0, 123.456, nullptr, true, "123", "mm", 123.456},
        {"cancel keeps", 0, 100, "250", false, "100", "mm", 100},
    };
    // One object serves all cases, so the unit and length set inside the loop must reach it
    // through the context.
    TMachineDataDialogs dialogs(Context());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        units_.DistanceUnit = c.distanceUnit;
        baseLength_ = c.stored;
        std::string shown, unit, caption;
        double minValue = 0, maxValue = 0;
        // The values are copied out while the dialog is open and checked after it has closed.
        WhenModal<TDlugoscPodstawkaForm>([&](TDlugoscPodstawkaForm& f) {
            shown = f.WartoscRealSpinEdit->GetText();
            unit = f.JednostkaLabel->GetCaption();
            caption = f.GetCaption();
            minValue = f.WartoscRealSpinEdit->GetMinValue();
            maxValue = f.WartoscRealSpinEdit->GetMaxValue();
            if (c.typed) f.WartoscRealSpinEdit->SetText(c.typed);
            (c.accept ? f.ZastosujButton : f.AnulujButton)->UserClick();
        });
        EXPECT_TRUE(dialogs.ShowDlugoscPodstawkaForm());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(caption, "Enter the base length");
        EXPECT_DOUBLE_EQ(baseLength_, c.result);
        // 10 to 500 mm, in inches in the inch system.
        const double scale = c.distanceUnit >= 2 ? 1 / 25.4 : 1;
        EXPECT_NEAR(minValue, 10 * scale, 1e-9);
        EXPECT_NEAR(maxValue, 500 * scale, 1e-9);
        EXPECT_TRUE(fields_.MeasuringBarReset);
        // Cleared so that the next case must see its own reset, not this one's.
        fields_.MeasuringBarReset = false;
    }
}

}  // namespace
}  // namespace qmx

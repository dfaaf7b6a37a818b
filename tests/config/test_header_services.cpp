// Header services: conversion of the old 646-byte header, taking over a read
// header, and stamping date, time and meteo values.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "config/header_services.h"
#include "core/collections.h"
#include "core/measurement_file.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// Invariant settings come back by value, so a test can change separators and patterns in its own
// copy without touching another test's.
TFormatSettings Dot() { return TFormatSettings::Invariant(); }

// An old header built from its documented slots (offset, slot size).
class OldHeader {
public:
    // Zero bytes make every slot start as an empty text: its length byte is 0 until Text() writes
    // it. The expectation that note 1 converts to "" rests on this.
    OldHeader() { bytes_.fill(0); }
    // Writes a length byte at offset and the characters right after it. The slot size counts the
    // length byte, so a slot of 21 takes 20 characters. A negative lengthByte stores the true
    // length; another value is stored as given, which lets a test claim more characters than were
    // written. Bytes behind the new text are not cleared, so a shorter text written over a longer
    // one leaves the old tail in the slot.
    OldHeader& Text(size_t offset, size_t slot, std::string_view cp1250, int lengthByte = -1) {
        EXPECT_LE(cp1250.size() + 1, slot);
        bytes_[offset] = static_cast<uint8_t>(lengthByte < 0 ? cp1250.size() : lengthByte);
        std::memcpy(bytes_.data() + offset + 1, cp1250.data(), cp1250.size());
        return *this;
    }
    const uint8_t* data() const { return bytes_.data(); }
    std::string str() const { return std::string(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()); }

private:
    // The slots fill the array exactly: the short texts end at 141, and five notes of 101 bytes
    // bring it to 141 + 505 = 646.
    std::array<uint8_t, 646> bytes_;
};

// Each slot starts where the one before it ends, e.g. 84 + 18 = 102. Notes 1 to 3 are left unset,
// and the last note, at 545, takes all its 100 characters, so its text reaches the final byte,
// 645.
OldHeader SampleOldHeader() {
    OldHeader h;
    // The literal is split because a hex escape takes in every hex digit that follows it; joined,
    // the letter d would become part of \xF3.
    h.Text(0, 21,
           "Tokarka \xA3\xF3"
           "d\x9F")  // "Tokarka Łódź" in CP1250
        .Text(21, 21, "123/88")
        .Text(42, 21, "Nowak")
        .Text(63, 21, "FUM")
        .Text(84, 18, "12.05.1999 10:30")
        .Text(102, 4, "X")
        .Text(106, 8, "20.1 C")
        .Text(114, 8, "19.9 C")
        .Text(122, 5, "55%")
        .Text(127, 9, "1010 hPa")
        .Text(136, 5, "20 C")
        .Text(141, 101, "Uwaga 1")
        .Text(141 + 4 * 101, 101, std::string(100, 'n'));
    return h;
}

TEST(HeaderServices, OldHeaderConversionFillsEveryFieldAndVariantZero) {
    TNaglowekPliku h;
    h.Sygnatura.clear();
    // The signature, variant and operator start with wrong contents, so the expected values can
    // only come from the conversion overwriting them.
    h.Wariant = "12";
    h.Operator = "stale";
    ConvertOldFileHeader(h, SampleOldHeader().data());
    EXPECT_EQ(h.Sygnatura, "MACHINE_DATA_NEW_VERSION");
    EXPECT_EQ(h.Wariant, "0");
    EXPECT_EQ(h.TypMaszyny, "Tokarka Łódź");
    EXPECT_EQ(h.NumerSeryjny, "123/88");
    EXPECT_EQ(h.Operator, "Nowak");
    EXPECT_EQ(h.Firma, "FUM");
    EXPECT_EQ(h.DataPomiaru, "12.05.1999 10:30");
    EXPECT_EQ(h.Os, "X");
    EXPECT_EQ(h.TemperaturaPowietrza, "20.1 C");
    EXPECT_EQ(h.TemperaturaMaterialu, "19.9 C");
    EXPECT_EQ(h.Wilgotnosc, "55%");
    EXPECT_EQ(h.Cisnienie, "1010 hPa");
    EXPECT_EQ(h.TemperaturaOdniesienia, "20 C");
    EXPECT_EQ(h.Informacje[0], "Uwaga 1");
    EXPECT_EQ(h.Informacje[1], "");
    EXPECT_EQ(h.Informacje[4], std::string(100, 'n'));
    // The converted header is written in the current layout.
    EXPECT_TRUE(TNaglowekPliku::HasSignature(h.ToBytes().data()));
}

TEST(HeaderServices, DamagedOldLengthBytesStayWithinTheirSlots) {
    OldHeader h = SampleOldHeader();
    h.Text(102, 4, "Y", 200);  // axis slot holds 3 characters
    h.Text(136, 5, "20 C", 255);  // the last short slot before the notes
    h.Text(545, 101, "end", 255);  // the last note ends the header
    TNaglowekPliku n;
    ConvertOldFileHeader(n, h.data());
    // The claimed 200 is cut to the 3 characters the slot can hold: the Y and the two zero bytes
    // behind it. The explicit length 3 is needed because a plain literal would end at the first
    // zero.
    EXPECT_EQ(n.Os, std::string("Y\0\0", 3));
    EXPECT_EQ(n.TemperaturaOdniesienia, "20 C");
    // "end" replaces just the first three of the hundred n's of the sample, so the remaining 97
    // still follow it. The claimed 255 is cut to 100; reading further would leave the 646 bytes.
    EXPECT_EQ(n.Informacje[4].substr(0, 3), "end");
    EXPECT_EQ(n.Informacje[4].size(), 100u);
    EXPECT_EQ(n.TemperaturaPowietrza, "20.1 C");
}

// Every text but notes 1 and 3 is filled, and the signature keeps its default. Tests use it both
// as the file's header and as the current one that must be overwritten.
TNaglowekPliku FullHeader() {
    TNaglowekPliku h;
    h.Wariant = "1";
    h.TypMaszyny = "FV-580";
    h.NumerSeryjny = "42";
    h.Operator = "Jan";
    h.Firma = "Zakład";
    h.DataPomiaru = "2024/03/15 14:05:09";
    h.Os = "Z";
    h.TemperaturaPowietrza = "20.15 °C";
    h.TemperaturaMaterialu = "19.87 °C";
    h.Wilgotnosc = "45%";
    h.Cisnienie = "1013.2 hPa";
    h.TemperaturaOdniesienia = "20.00 °C";
    h.Informacje = {"a", "", "c", "", "e"};
    return h;
}

TEST(HeaderServices, ApplyCopiesTextsButKeepsVariant) {
    TNaglowekPliku current;
    // The cleared signature must come back: the expected header below has the default one.
    current.Sygnatura.clear();
    current.Wariant = "3";
    TNaglowekPliku file = FullHeader();
    // 150 characters are cut to the field's 100 while the header is taken over, not just when it
    // is written.
    file.TypMaszyny = std::string(150, 'M');  // longer than its field
    ApplyFileHeader(current, file);
    TNaglowekPliku expected = FullHeader();
    expected.Wariant = "3";
    expected.TypMaszyny = std::string(100, 'M');
    EXPECT_EQ(current, expected);
}

// A file saved again keeps the header it was read with: every text is
// taken as the file holds it, an empty one too (no "--", no reference
// temperature put in), over a current header that held other texts.
TEST(HeaderServices, ApplyKeepsEveryTextAsTheFileHoldsItSoTheHeaderIsWrittenBackByteForByte) {
    // Takes pointers to members, so a case names the fields to blank and all others keep their
    // FullHeader() values.
    const auto emptied = [](std::initializer_list<std::string TNaglowekPliku::*> fields) {
        TNaglowekPliku h = FullHeader();
        for (auto field : fields) h.*field = "";
        return h;
    };
    using H = TNaglowekPliku;
    const struct {
        const char* Name;
        TNaglowekPliku File;
    } cases[] = {
        {"every text empty",
         [] {
             TNaglowekPliku h;
             h.Wariant = "1";
             return h;
         }()},
        {"machine data empty", emptied({&H::TypMaszyny, &H::NumerSeryjny, &H::Operator, &H::Firma, &H::Os})},
        {"meteo and date empty",
         emptied({&H::DataPomiaru, &H::TemperaturaPowietrza, &H::TemperaturaMaterialu, &H::Wilgotnosc, &H::Cisnienie,
                  &H::TemperaturaOdniesienia})},
        {"dashes typed",
         [] {
             TNaglowekPliku h = FullHeader();
             h.TypMaszyny = "--";
             h.Os = "";
             return h;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The file header goes through bytes and back, is applied over a filled header and written
        // out again. Comparing the bytes as well as the fields shows a text that was put in or
        // dropped anywhere on that way.
        const auto bytes = c.File.ToBytes();
        const TNaglowekPliku read = TNaglowekPliku::FromBytes(bytes.data());
        TNaglowekPliku current = FullHeader();
        // FullHeader() has two empty notes; with all five filled, an empty note of the file has to
        // clear one that was there.
        current.Informacje = {"x", "y", "z", "v", "w"};
        current.Wariant = read.Wariant;  // the run's own, as the reader sets it
        ApplyFileHeader(current, read);
        EXPECT_EQ(current, read);
        EXPECT_TRUE(current.ToBytes() == bytes);
    }
}

TEST(HeaderServices, ReadingAnOldFileWithApplyFillsTheCurrentHeader) {
    TMemoryStream file(SampleOldHeader().str());
    // The points must follow the 646 header bytes, as in an old file, so writing starts at the end
    // of the stream.
    file.Seek(0, TSeekOrigin::soEnd);
    TPunkt points;
    points.Add() = {1, 2, kNoValue};
    points.SaveToStream(file);
    // The reader has to meet the header first, so the stream goes back to its start.
    file.SetPosition(0);

    TNaglowekPliku current = FullHeader();
    bool p3d = true;
    int angle = 0;
    TMeasurementFileContext ctx{current, p3d, angle, 7, false, {}, nullptr};
    // The reader hands the converted header to this callback, so the test covers conversion and
    // takeover in one pass.
    ctx.ApplyHeader = [&](const TNaglowekPliku& h) { ApplyFileHeader(current, h); };
    TPunkt read;
    ASSERT_TRUE(WczytajPunkty(read, file, true, ctx));
    EXPECT_EQ(read, points);
    // The current header began with variant "1" and ApplyFileHeader leaves the variant alone, so
    // this "0" is set by the reader itself.
    EXPECT_EQ(current.Wariant, "0");
    EXPECT_EQ(current.TypMaszyny, "Tokarka Łódź");
    EXPECT_EQ(current.Os, "X");
    EXPECT_EQ(current.Informacje[0], "Uwaga 1");
}

// A date and a time of day add up to one TDateTime: 15 March 2024, 14:05:09.
TDateTime SampleTime() { return EncodeDate(2024, 3, 15) + EncodeTime(14, 5, 9, 0); }

TEST(HeaderServices, StampWritesDateWithSlashesAndMeteoTextsLeavingTheFormatAlone) {
    TFormatSettings fs = Dot();
    // A slash or colon in a format stands for the separator set here. Formatted plainly, the date
    // would read 15.03.2024 14.05.09, so the slashes and colons expected below show that the stamp
    // uses its own separators.
    fs.DateSeparator = '.';
    fs.TimeSeparator = '.';
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongTimeFormat = "hh:nn:ss";
    TNaglowekPliku h = FullHeader();
    h.Sygnatura.clear();
    THeaderMeteoValues meteo;
    meteo.AirTemperature = 21.456;
    meteo.MaterialTemperature = 19.5;
    meteo.ReferenceTemperature = 20;
    meteo.AirHumidity = 45.4;
    meteo.AirPressure = 1013.25;
    // Temperature unit 0 gives degrees Celsius and pressure unit 1 gives mmHg: 1013.25 hPa becomes
    // 760.00. Values are rounded to the shown digits, so 21.456 becomes 21.46 and 45.4 becomes 45.
    StampMeasurementHeader(h, meteo, 0, 1, SampleTime(), fs);
    // The program's format settings keep their separators.
    EXPECT_EQ(fs.DateSeparator, '.');
    EXPECT_EQ(fs.TimeSeparator, '.');
    EXPECT_EQ(h.Sygnatura, "MACHINE_DATA_NEW_VERSION");
    EXPECT_EQ(h.DataPomiaru, "15/03/2024 14:05:09");
    EXPECT_EQ(h.TemperaturaPowietrza, "21.46 \u00B0C");
    EXPECT_EQ(h.TemperaturaMaterialu, "19.50 \u00B0C");
    EXPECT_EQ(h.TemperaturaOdniesienia, "20.00 \u00B0C");
    EXPECT_EQ(h.Wilgotnosc, "45%");
    EXPECT_EQ(h.Cisnienie, "760.00 mmHg");
    // Machine and operator texts are left alone.
    EXPECT_EQ(h.TypMaszyny, "FV-580");
    EXPECT_EQ(h.Operator, "Jan");
    EXPECT_EQ(h.Wariant, "1");
    // Later dates of the program keep their own separators.
    EXPECT_EQ(FormatDateTime("dd/mm hh:nn", SampleTime(), fs), "15.03 14.05");
}

TEST(HeaderServices, StampInOtherUnitsAndCutToTheFields) {
    TFormatSettings fs = Dot();
    // The quoted run of x is literal text that makes the date too long. "2024/03/15 " takes 11
    // characters, so 39 of the 60 x's fit into the field's 50 and the time is cut off entirely.
    fs.ShortDateFormat = "yyyy/mm/dd '" + std::string(60, 'x') + "'";
    TNaglowekPliku h;
    THeaderMeteoValues meteo;  // the initial values in force
    StampMeasurementHeader(h, meteo, 1, 2, SampleTime(), fs);
    EXPECT_EQ(h.DataPomiaru, "2024/03/15 " + std::string(39, 'x'));
    EXPECT_EQ(Utf8Length(h.DataPomiaru), 50u);
    EXPECT_EQ(h.TemperaturaPowietrza, "68.00 \u00B0F");
    EXPECT_EQ(h.Wilgotnosc, "50%");
    EXPECT_EQ(h.Cisnienie, "29.920 inHg");
    // An unknown unit gives "--".
    StampMeasurementHeader(h, meteo, 5, 7, SampleTime(), fs);
    EXPECT_EQ(h.TemperaturaPowietrza, "--");
    EXPECT_EQ(h.Cisnienie, "--");
}

// What the machine-data dialog stores: the texts the file will hold.
TEST(HeaderServices, StoredHeaderTextIsWhatTheFileHolds) {
    struct TCase {
        const char* name;
        std::string text;
        // The limit counts bytes in the code page, not in UTF-8. In the last case the text has 23
        // bytes in UTF-8 but 21 in CP1250, so exactly one of its two final letters is dropped and
        // none is split.
        size_t max;
        std::string stored;
    } cases[] = {
        {"fits", "FV-580", 100, "FV-580"},
        {"Polish letters are in the code page", "\u0141\u00F3d\u017A", 20, "\u0141\u00F3d\u017A"},
        {"unmappable character", "Pi\u4E2D", 20, "Pi?"},
        {"cut in bytes", std::string(30, 'A'), 20, std::string(20, 'A')},
        {"cut after conversion", std::string(19, 'a') + "\u017A\u017A", 20, std::string(19, 'a') + "\u017A"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = StoredHeaderText(c.text, c.max);
        EXPECT_EQ(stored, c.stored);
        // Writing and reading a field gives the stored text back unchanged.
        std::vector<uint8_t> field(c.max + 1);
        WriteShortString(field.data(), c.max, stored);
        EXPECT_EQ(ReadShortString(field.data(), c.max), stored);
    }
}

}  // namespace
}  // namespace qmx

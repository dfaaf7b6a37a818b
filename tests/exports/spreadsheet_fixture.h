// A readout page for the spreadsheet tests: every value a field.
#pragma once

#include <map>
#include <string>

#include "exports/spreadsheet_export.h"

namespace qmx::test {

// Answers the readout interface from plain fields: a test sets a field, and the export under test
// reads it back through the overriding method without conversion or rounding. Labels is indexed by
// the enumerator's numeric value, so its initial texts must stay in enumerator order. FakeLanguage
// and FixtureTime supply the other inputs, the texts and a fixed moment; a test has to assign that
// moment to Time itself, which starts at 0.
struct TFakeReadout : IReadoutSource {
    int Kind = 0;
    double Value = 12.34567;
    int Precision = 4;
    std::string Unit = "mm", Pressure = "hPa", Temperature = "°C";
    std::string Labels[kReadoutLabelCount] = {"45.3 %",    "1013.25 hPa", "20.15 °C", "20.40 °C",
                                              "-10.00 °C", "--",          "19.95 °C"};
    bool Znr = false;
    TDateTime Time = 0;

    int MeasurementKind() const override { return Kind; }
    double DisplayValue() const override { return Value; }
    int DisplayPrecision() const override { return Precision; }
    std::string ReadingUnitSuffix() const override { return Unit; }
    std::string PressureUnitSuffix() const override { return Pressure; }
    std::string TemperatureUnitSuffix() const override { return Temperature; }
    std::string LabelText(TReadoutLabel l) const override { return Labels[static_cast<int>(l)]; }
    bool ZnrHead() const override { return Znr; }
    TDateTime Now() const override { return Time; }
};

// Language texts: a few real ones, every other key as itself.
inline TLanguageLookup FakeLanguage(std::map<std::string, std::string> texts = {}) {
    // The map is captured by copy, so the lookup outlives the caller's map.
    return [texts](std::string_view key) {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? std::string(key) : it->second;
    };
}

// 2026-12-13 09:05:07 as a day count.
inline TDateTime FixtureTime() {
    // Date and time add up to one value: 9:05:07 is 32707 of 86400 seconds, about 0.3786 of a day.
    TDateTime d = 0, t = 0;
    TryEncodeDate(2026, 12, 13, d);
    TryEncodeTime(9, 5, 7, 0, t);
    return d + t;
}

}  // namespace qmx::test

/*
 * Fills the texts of a measurement header, either from the header of a file or from the clock and
 * the meteo values, and shows what a text becomes once stored. Both ways write the program's own
 * signature and cut each text to the limit of its field. The header passed in is changed in place,
 * so fields a function does not name keep their values.
 */
#include "config/header_services.h"

#include <bitset>

#include "core/program_date.h"
#include "link/meteo_format.h"
#include "platform/rtl/encoding.h"

namespace qmx {

namespace {

using H = TNaglowekPliku;

void CopyCut(std::string& target, const std::string& source, size_t maxLen) { target = Utf8Left(source, maxLen); }

}  // namespace

void ApplyFileHeader(TNaglowekPliku& current, const TNaglowekPliku& fromFile) {
    current.Sygnatura = std::string(kHeaderSignature);
    CopyCut(current.TypMaszyny, fromFile.TypMaszyny, H::kTextMax);
    CopyCut(current.NumerSeryjny, fromFile.NumerSeryjny, H::kTextMax);
    CopyCut(current.Operator, fromFile.Operator, H::kTextMax);
    CopyCut(current.Firma, fromFile.Firma, H::kTextMax);
    CopyCut(current.Os, fromFile.Os, H::kShortTextMax);
    CopyCut(current.DataPomiaru, fromFile.DataPomiaru, H::kDataPomiaruMax);
    CopyCut(current.TemperaturaPowietrza, fromFile.TemperaturaPowietrza, H::kShortTextMax);
    CopyCut(current.TemperaturaMaterialu, fromFile.TemperaturaMaterialu, H::kShortTextMax);
    CopyCut(current.Wilgotnosc, fromFile.Wilgotnosc, H::kShortTextMax);
    CopyCut(current.Cisnienie, fromFile.Cisnienie, H::kShortTextMax);
    CopyCut(current.TemperaturaOdniesienia, fromFile.TemperaturaOdniesienia, H::kShortTextMax);
    for (size_t i = 0; i < H::kInformacjeCount; ++i)
        CopyCut(current.Informacje[i], fromFile.Informacje[i], H::kTextMax);
}

// Works on a copy of the run's header, so the parts ApplyFileHeader leaves alone reach ReadFile
// with the run's own values.
void ReadFileIntoHeldRun(THeldRunFacts& run, THeldRunKind kind, const TNaglowekPliku& fromFile) {
    TNaglowekPliku header = run.Header;
    ApplyFileHeader(header, fromFile);
    run.ReadFile(kind, &header);
}

void StampMeasurementHeader(TNaglowekPliku& current, const THeaderMeteoValues& meteo, int temperatureUnit,
                            int pressureUnit, TDateTime now, const TFormatSettings& fs) {
    current.Sygnatura = std::string(kHeaderSignature);
    current.DataPomiaru = Utf8Left(ProgramDateTimeText(now, fs), H::kDataPomiaruMax);
    current.Wilgotnosc = Utf8Left(FormatHumidity(meteo.AirHumidity, fs), H::kShortTextMax);
    current.Cisnienie = Utf8Left(FormatPressure(pressureUnit, meteo.AirPressure, fs), H::kShortTextMax);
    current.TemperaturaPowietrza =
        Utf8Left(FormatTemperature(temperatureUnit, meteo.AirTemperature, fs), H::kShortTextMax);
    current.TemperaturaMaterialu =
        Utf8Left(FormatTemperature(temperatureUnit, meteo.MaterialTemperature, fs), H::kShortTextMax);
    current.TemperaturaOdniesienia =
        Utf8Left(FormatTemperature(temperatureUnit, meteo.ReferenceTemperature, fs), H::kShortTextMax);
}

std::string StoredHeaderText(std::string_view text, size_t maxBytes, std::string_view codePage) {
    std::string ansi = Utf8ToAnsi(text, codePage);
    // The limit counts bytes of the code page, not of UTF-8: a Polish letter takes two bytes in
    // UTF-8 but one in a single-byte page.
    if (ansi.size() > maxBytes) {
        ansi.resize(maxBytes);
        // Never half a double-byte character.
        const std::bitset<256> lead = LeadBytes(codePage);
        if (lead.any()) {
            // Walks from the start because a trail byte can have the value of a lead byte, so the
            // last byte alone proves nothing. For a cut to 3 bytes holding lead, trail, lead, i
            // goes 0, 2, 4; 4 is past the end and the lone lead byte is dropped.
            size_t i = 0;
            while (i < ansi.size()) i += lead[static_cast<uint8_t>(ansi[i])] ? 2 : 1;
            if (i > ansi.size()) ansi.pop_back();
        }
    }
    return AnsiToUtf8(ansi, codePage);
}

}  // namespace qmx

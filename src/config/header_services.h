// The services that fill the current measurement header: taking over the
// header of a file just read, and stamping date, time and meteo values when a
// measurement ends. (The old-header conversion, ConvertOldFileHeader, lives
// with the file readers in core/measurement_file.h.)
#pragma once

#include <string>
#include <string_view>

#include "core/held_run.h"
#include "core/measurement_file.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// Takes the texts of a header read from a file into the current header (not
// Wariant, not the reserved bytes), each as the file holds it, an empty one
// included: the file saved again keeps the header it was read with.
void ApplyFileHeader(TNaglowekPliku& current, const TNaglowekPliku& fromFile);

// A file read into the held run: its header taken over the run's as
// ApplyFileHeader does, and the run of the kind given.
void ReadFileIntoHeldRun(THeldRunFacts& run, THeldRunKind kind, const TNaglowekPliku& fromFile);

// The meteo values in force when a measurement ends.
struct THeaderMeteoValues {
    double AirTemperature = 20.0;  // °C
    double MaterialTemperature = 20.0;  // °C
    double ReferenceTemperature = 20.0;  // °C ("Temperature_Ref")
    double AirHumidity = 50.0;  // %
    double AirPressure = 1013.2;  // hPa
};

// Sets the signature, the date and time of `now` in the program's one date
// format (core/program_date.h) and the meteo texts of the current header.
// The machine and operator texts are left as they are.
void StampMeasurementHeader(TNaglowekPliku& current, const THeaderMeteoValues& meteo, int temperatureUnit,
                            int pressureUnit, TDateTime now, const TFormatSettings& fs);

// The text as a header field of maxBytes holds it: converted to the ANSI code
// page (a character it lacks becomes "?"), cut to maxBytes bytes, and back.
// What a dialog shows after storing then agrees with the written file.
std::string StoredHeaderText(std::string_view text, size_t maxBytes, std::string_view codePage = kDefaultAnsiCodePage);

}  // namespace qmx

// The services that fill the current measurement header: taking over the
// header of a file just read, and stamping date, time and meteo values when a
// measurement ends. (The old-header conversion, ConvertOldFileHeader, lives
// with the file readers in core/measurement_file.h.)
#pragma once

#include "core/measurement_file.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// Takes the texts of a header read from a file into the current header (not
// Wariant, not the reserved bytes). Empty texts become "--", an empty
// reference temperature 20 °C in the temperature unit; empty notes stay empty.
void ApplyFileHeader(TNaglowekPliku& current, const TNaglowekPliku& fromFile, int temperatureUnit,
                     const TFormatSettings& fs = LocaleFormatSettings());

// The meteo values in force when a measurement ends.
struct THeaderMeteoValues {
    double AirTemperature = 20.0;        // °C
    double MaterialTemperature = 20.0;   // °C
    double ReferenceTemperature = 20.0;  // °C ("Temperature_Ref")
    double AirHumidity = 50.0;           // %
    double AirPressure = 1013.2;         // hPa
};

// Sets the date separator "/" and the time separator ":" in fs (the
// application's settings, so later dates use them too), then the signature,
// the date and time of `now` and the meteo texts of the current header. The
// machine and operator texts are left as they are.
void StampMeasurementHeader(TNaglowekPliku& current, const THeaderMeteoValues& meteo,
                            int temperatureUnit, int pressureUnit, TDateTime now, TFormatSettings& fs);

}  // namespace qmx

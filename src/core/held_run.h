// The run held in memory owns the facts that decide how it is read,
// written, evaluated and asked for. They are written when a run starts,
// when a file is read and when a fresh run replaces the held one (the
// calls below, one for each moment), and read from here by every writer,
// export, print, evaluation, chart and question. The settings
// (TSettingsValues, the configuration) and the link's switches
// (TModeGlobals::RotaryMode/MeasurementKind, which the signal thread reads
// for the next reading) are the next run's: they reach these facts only at
// those moments. The page lists that change a fact of a held run ask its
// save question first. The record is the base of the window's mode
// switches (TModeGlobals); TMainState::HeldRun() names it. Window thread
// only.
//
// Not copied here, one source each: the run's data and saved flag are its
// run object's (evaluation/*_run.h; TMainFields::DataSaved for the sampled
// pages), and so are the sampled pages' rate and parameters (TFFTRun,
// the dynamic run's rate).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/measurement_file.h"

namespace qmx {

// The axis kind a run is measured with. Its measured quantity is no fact
// of its own: the page, the axis kind and the line optics (a straightness
// or flatness run's method) decide it, and the link's MeasurementKind is
// the next reading's.
struct THeldRunKind {
    bool Rotary = false;
    bool operator==(const THeldRunKind&) const = default;
};

struct THeldRunFacts {
    // Three axes: the distance and the two side axes of the beam.
    bool Positioning3D = false;
    uint8_t PositioningMethod = 0;  // 0 linear, 1..3 pilgrim step
    uint8_t StraightnessMethod = 0;  // 0 angular, 1 Wollaston, 2 3D, 3 pitch/yaw
    uint8_t StraightnessReference = 0;  // 0 end points, 1 least squares, 2 none
    uint8_t FlatnessMethod = 0;  // 0 envelope, 1 grid
    // The positioning page measures one axis of a multi-axis (MPS) run.
    bool MPSMode = false;
    // A rotary-table run (angles, the rotary file variants and reports).
    bool RotaryRun = false;
    // Date, conditions, machine and operator: what its files and prints
    // name. The finish of a run this session measured stamps its date and
    // conditions; the machine data dialog edits it.
    TNaglowekPliku Header{};

    bool operator==(const THeldRunFacts&) const = default;

    // A run starts with the axis kind in force on the link.
    void StartRun(THeldRunKind kind) { TakeKind(kind); }
    // A page empties its run for the next one (entered afresh, its run
    // cleared after the save question).
    void FreshRun(THeldRunKind kind) { TakeKind(kind); }
    // A file was read into the run: its kind, and its header as the file
    // reader merged it (the header services' ApplyFileHeader); a file
    // without one (the older layout) leaves the header as it was.
    void ReadFile(THeldRunKind kind, const TNaglowekPliku* header = nullptr) {
        TakeKind(kind);
        if (header) Header = *header;
    }

private:
    void TakeKind(THeldRunKind kind) { RotaryRun = kind.Rotary; }
};

// Why File › Compensation table gives no table of the held run (the
// message key), empty when it gives one: none with no run held, none of a
// rotary run (the controller formats take millimetres and micrometres, not
// angles). rotaryRun is the run's record's (RotaryRun), never the link's
// switch, which is the next reading's. The menu greys the item and the
// command refuses by this one answer.
inline std::string_view CompensationTableRefusal(bool runHeld, bool rotaryRun) {
    if (!runHeld) return "ErrTabKompBrakCyklu";
    if (rotaryRun) return "ErrTabKompObrot";
    return {};
}

}  // namespace qmx

// The window's side of the run flag (core/run_flag.h) and the header stamp
// that goes with it. Window thread.
#pragma once

namespace qmx {

class TMainState;
struct TMainFields;

// Starts or ends a run. Starting also marks the run in memory as measured in
// this session (TMainFields::RunMeasured), which a file read into it clears.
void SetMeasurementRunning(TMainState& state, bool running);

// The header stamp's rule: date, time and meteo go into the current header
// only when this session measured into the run; a run read from a file
// keeps its file's header.
bool HeaderStampDue(const TMainFields& fields);

}  // namespace qmx

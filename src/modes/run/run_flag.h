// The run flag has two copies: the window's (TModeGlobals, read by the
// menus and pages) and the acquisition threads' (TAcquisitionState, read by
// the signal thread's dispatch). Both are set together here; the signal
// thread's device check clears only its own and tells the window
// (TSignalDisplay::RunStopped), whose copy then follows. Window thread.
#pragma once

namespace qmx {

struct TModeGlobals;
class TAcquisitionState;

struct TMainFields;

// Starting a run also marks the run in memory as measured in this session
// (TMainFields::RunMeasured), which a file read into it clears.
void SetMeasurementRunning(TModeGlobals& modes, TAcquisitionState& acquisition, bool running, TMainFields* fields);
inline void SetMeasurementRunning(TModeGlobals& modes, TAcquisitionState& acquisition, bool running) {
    SetMeasurementRunning(modes, acquisition, running, nullptr);
}

// The header stamp's rule: date, time and meteo go into the current header
// only when this session measured into the run; a run read from a file
// keeps its file's header.
bool HeaderStampDue(const TMainFields& fields);

// The device check has ended the run: the window's copy follows the
// acquisition's (cleared there).
void FollowAcquisitionRunFlag(TModeGlobals& modes, const TAcquisitionState& acquisition);

}  // namespace qmx

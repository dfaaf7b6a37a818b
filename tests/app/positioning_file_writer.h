// A positioning run written to a file by the program's own writer, as the
// tests that read files back (prints, tables, the evaluation's direction)
// prepare them, under a header with a machine type.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/language.h"
#include "core/main_state.h"
#include "evaluation/positioning_run.h"
#include "modes/run/positioning/positioning_files.h"
#include "platform/rtl/dialogs.h"

namespace qmx::test {

inline void WritePositioningRunFile(const std::string& name, TPositioningRun& run, const TLanguage& language,
                                    bool threeAxes = false, bool rotary = false) {
    TMainState state;
    // A file with machine data, as a run measured for a machine is saved:
    // its print asks for none once it is read.
    state.HeldRun().Header.TypMaszyny = "TX";
    state.Modes.Positioning3D = threeAxes;
    state.Modes.RotaryMode.Set(rotary);
    state.HeldRun().StartRun(state.Modes.KindInForce());
    TUnitSettings units;
    TScriptedDialogs dialogs;
    TPositioningFiles writer(
        TPositioningFileEnv{run, state.Modes, units, state.HeldRun().Header, dialogs, language});
    EXPECT_TRUE(writer.WritePositioningFile(name, false)) << name;
}

}  // namespace qmx::test

// The positioning run's measurement files (".dt2" linear, ".dt11" rotary)
// and their tab-separated text export. The writer stores the run's cycles
// with the main axis deviations in thousandths of the base unit and the
// header's variant text (three-axis flag, in rotary mode the angle unit);
// the reader takes them back, replacing the run or appending its cycles.
// A file is read whole into a scratch run first: only a file that reads and
// fits changes the run, its three-axis flag, the angle unit and the header.
// Window-free: messages go through the dialog service, the window's parts
// (recent files, start point, header services, the report page) through
// hooks. Window thread only; the operations report their own failures and
// never throw.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/delayed_progress.h"
#include "core/measurement_file.h"
#include "core/recent_files.h"
#include "core/units.h"
#include "modes/run/positioning/positioning_export.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;
class TPositioningRun;
struct TModeGlobals;

// What the files reach besides the run. The hooks may be left unset.
struct TPositioningFileEnv {
    TPositioningRun& Run;
    // The held run's record (Positioning3D, RotaryRun) and the link's
    // switches: a file read must be of the page's kind (RotaryMode).
    TModeGlobals& Modes;
    // The units in force: AngleUnit follows a rotary file; the export formats
    // with the position and deviation units.
    TUnitSettings& Units;
    TNaglowekPliku& CurrentHeader;  // the held run's (Modes.Header)
    IDialogService& Dialogs;
    const TLanguage& Language;

    // The header of a file that replaces the run (ApplyFileHeader bound to
    // the temperature unit); unset: taken as it is.
    std::function<void(const TNaglowekPliku&)> ApplyHeader;
    // The name to the top of a recent-file list.
    std::function<void(TRecentList list, const std::string& fileName)> AddRecentFile;
    // The start point (mm) a replacing read sets to its first target.
    std::function<void(double startPoint)> SetStartPoint;
    // Every read and every write that wrote ends on the report page's browse
    // view, first cycle.
    std::function<void()> ShowReportFirstCycle;
    // The page's 1D/3D list shows "3D".
    std::function<bool()> List3DShown;
    // StraightnessReference: 0 end points, 1 least squares, 2 none.
    std::function<int()> StraightnessReference;

    std::string CodePage{kDefaultAnsiCodePage};
    // The bar of a long write (the shared progress window).
    IProgress* Progress = nullptr;
    // What the window shows of a long read of the named file; null: nothing.
    std::function<IDelayedProgressView*(const std::string& fileName)> ReadProgressView;
    // A steady clock (ms) for the delay before either shows; unset: neither.
    std::function<int64_t()> NowMs;
    // Draws the window at once: a long open's page is drawn while its
    // notice still shows.
    std::function<void()> DrawWindow;
    TFormatSettings Format = LocaleFormatSettings();
};

// The variant text the writer stores: "1" three-axis, else "0"; in rotary
// mode followed by the angle unit's digit ("0" asec, "1" µrad, "2" deg).
std::string PositioningFileVariant(bool positioning3D, bool rotaryMode, int angleUnit);

class TPositioningFiles {
public:
    explicit TPositioningFiles(TPositioningFileEnv env);

    // asText false: the measurement file; true: the text export to fileName.
    bool WritePositioningFile(const std::string& fileName, bool asText);
    // append false replaces the run by the file's; true adds its cycles.
    bool ReadPositioningFile(const std::string& fileName, bool append);

private:
    bool WriteBinary(const std::string& fileName);
    bool WriteText(const std::string& fileName);
    bool Read(const std::string& fileName, bool append, TDelayedProgress* progress);
    void ShowError(std::string_view key) const;
    static TRecentList RecentList(bool rotary);

    TPositioningFileEnv env_;
};

}  // namespace qmx

// The rules of the target points dialog without its window: the set-up of
// its spin edits per display unit, the generation of an evenly spaced list
// from a start point and a step or a number of points, the edit of one
// table cell, and the points text file. The list's values are in the base
// unit (mm, arc seconds in rotary mode); the dialog's edits in the display
// unit. Window-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// At most this many generated points.
inline constexpr int kMaxGeneratedTargets = 1024;

// Decimals, increment and range of a spin edit for a display unit.
struct TTargetSpinSetup {
    int Precision = 6;
    double Increment = 1;
    double MinValue = -50000;
    double MaxValue = 50000;
};

// The start, distance and step edits of the target points dialog.
TTargetSpinSetup TargetPointsSpinSetup(int unitIndex);

// What "O&blicz" reads, all in the display unit.
struct TTargetGenerationInput {
    bool ByStep = true;  // "Odstęp"; false: "Liczba punktów"
    bool ByDistance = true;  // "Dystans"; false: "Punkt koncowy"
    double Start = 0;
    double Distance = 0;
    double Step = 0;
    double End = 0;
    int Count = 5;
};

// The outcome: an error key (nothing else changes), or the values (display
// unit) with what the edits show afterwards.
struct TTargetGeneration {
    std::string ErrorKey;
    std::vector<double> Values;
    double Distance = 0;  // the distance edit
    double Step = 0;  // the step edit
    int Count = 0;  // the number-of-points edit
};

// The step path counts floor(D / P) + 1 points (a quotient within a relative
// 1e-9 of a whole number counts as that number) up to kMaxGeneratedTargets,
// S + i·P upward when S < E, else S − i·P. The count path gives exactly N
// points S + i·P with P = D / (N − 1) (or (E − S) / (N − 1)).
TTargetGeneration GenerateTargets(const TTargetGenerationInput& in);

// value inserted into a list ordered ascending or descending (a list whose
// last value lies below its first descends); an equal value is not inserted
// again. Returns whether it was inserted.
bool InsertSortedTarget(TPunkt& points, double value);
// The same with the list's direction given (descending true).
bool InsertSortedTarget(TPunkt& points, double value, bool descending);
bool ListDescends(const TPunkt& points);

// The edit of table row `row` (row 1 shows point 0; the row after the last
// point adds one) to `text` in the display unit `unitIndex`. A text that is
// not a number gives false and leaves the list. Otherwise the row's point is
// deleted and the value inserted in the list's own direction.
bool EditTargetCell(TPunkt& points, int row, std::string_view text, int unitIndex,
                    const TFormatSettings& fs = LocaleFormatSettings());

// Points file: ".txt" exactly is one value per line (the locale's decimal
// separator); any other extension a binary point stream. The list changes
// only when the whole file was read; false on any error.
bool LoadPointsFile(TPunkt& points, const std::string& fileName, const TFormatSettings& fs = LocaleFormatSettings());
bool SavePointsFile(const TPunkt& points, const std::string& fileName,
                    const TFormatSettings& fs = LocaleFormatSettings());

// The points file dialogs: they start in the last file's folder; saving
// proposes its name, or defaultName when there is none yet.
std::string PointsFileFolder(const std::string& lastFile);
std::string PointsFileProposedName(const std::string& lastFile, const std::string& defaultName);

}  // namespace qmx

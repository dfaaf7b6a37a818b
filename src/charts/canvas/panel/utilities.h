// Small shared routines of the chart library: hit tests, standard date-time
// steps, a quick sort over callbacks, unique component names, fields of
// separated text, number separators, the series colour palette, class
// pictures and the panel unit's start-up state.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TBitmap;
class TCanvas;
class TComponent;
class TControl;
class TObject;
class TScreen;

// ---- hit tests (integer pixels) ----------------------------------------------
// True on either end point or within tolerance + 1 of the segment.
bool IsPointNearLine(TPoint p, int x0, int y0, int x1, int y1, int tolerance);
bool IsPointNearSegment(TPoint p, TPoint a, TPoint b, int tolerance);
bool IsPointOnLineXY(TPoint p, int x0, int y0, int x1, int y1);
bool IsPointOnLine(TPoint p, TPoint a, TPoint b);
// Even-odd rule over points[0..highIndex]; false when highIndex < 0.
bool IsPointInPolygon(TPoint p, std::span<const TPoint> points, int highIndex);
inline bool IsPointInPolygon(TPoint p, std::span<const TPoint> points) {
    return IsPointInPolygon(p, points, static_cast<int>(points.size()) - 1);
}
bool IsPointInTrianglePoints(TPoint p, TPoint p1, TPoint p2, TPoint p3);
// Base from (x0, y0) to (x1, y0), apex in the middle at y1.
bool IsPointInVertTriangle(TPoint p, int x0, int x1, int y0, int y1);
// Base from (x0, y0) to (x0, y1), apex at x1 half way.
bool IsPointInHorizTriangle(TPoint p, int y0, int y1, int x0, int x1);
// Inside the ellipse inscribed in the rectangle; a flat ellipse holds nothing.
bool IsPointInEllipseXY(TPoint p, int left, int top, int right, int bottom);
bool IsPointInEllipse(TPoint p, const TRect& r);

// ---- date-time steps ------------------------------------------------------------
inline constexpr int kDateTimeStepCount = 27;
// No standard step matches.
inline constexpr int kNoDateTimeStep = 27;
// Indexes of the calendar steps.
enum TDateTimeStep {
    dtOneMicroSecond,
    dtOneMillisecond,
    dtOneSecond,
    dtFiveSeconds,
    dtTenSeconds,
    dtFifteenSeconds,
    dtThirtySeconds,
    dtOneMinute,
    dtFiveMinutes,
    dtTenMinutes,
    dtFifteenMinutes,
    dtThirtyMinutes,
    dtOneHour,
    dtTwoHours,
    dtSixHours,
    dtTwelveHours,
    dtOneDay,
    dtTwoDays,
    dtThreeDays,
    dtOneWeek,
    dtHalfMonth,
    dtOneMonth,
    dtTwoMonths,
    dtThreeMonths,
    dtFourMonths,
    dtSixMonths,
    dtOneYear
};
// The step of an index 0..26, in days.
double DateTimeStep(int index);
// The short date format for steps above a day, else the short time format.
std::string DefaultDateTimeFormat(double step, const TFormatSettings& fs = LocaleFormatSettings());
double NextLargerDateTimeStep(double x);
// The highest index whose step is within a microsecond of x; 27 when none.
int DateTimeStepIndex(double x);
TDateTime RoundDateToStep(int stepIndex, TDateTime x);
// Moves value by one step. With calendar stepping, month, half-month and
// year steps land on calendar boundaries (time of day dropped).
void IncDecDateTimeStep(bool calendar, bool forward, TDateTime& value, int stepIndex, double step);

// ---- sorting ------------------------------------------------------------------------
// compare(a, b) < 0 when item a sorts before item b; swap(a, b) exchanges the
// items in the caller's storage (the pivot is named by its current index).
using TSortCompare = std::function<int(int a, int b)>;
using TSortSwap = std::function<void(int a, int b)>;
void SortWithCallbacks(int first, int last, const TSortCompare& compare, const TSortSwap& swap);

// ---- names and text --------------------------------------------------------------------
// base + the lowest number from 1 not used by a component of the owner.
std::string MakeUniqueComponentName(const TComponent* owner, std::string_view base);
int CountFieldsSep(std::string_view text, std::string_view separator);
// 1-based; empty for an empty text or index <= 0; past the end the last field.
std::string GetFieldSep(std::string_view text, int index, std::string_view separator);
// "," → thousand separator, "." → decimal separator, when the two differ.
std::string LocalizeNumberSeparators(std::string_view text, const TFormatSettings& fs = LocaleFormatSettings());
std::string NeutralizeNumberSeparators(std::string_view text, const TFormatSettings& fs = LocaleFormatSettings());
// Every ch becomes replacement; a replacement of '\0' deletes them. Equal
// characters leave the text as it is.
std::string ReplaceChar(std::string_view text, char ch, char replacement);
std::string FormatInteger(int64_t n);
// 1-based position of sub in text, 0 when absent.
int FindSubText(std::string_view sub, std::string_view text);

// ---- palette --------------------------------------------------------------------------
// The built-in 20 series colours.
std::span<const TColor> BuiltInPalette();

// ---- platform-facing ------------------------------------------------------------------
// A 13 x 13 check box (or radio button) at (x, y), ticked or not.
void DrawCheckBoxFrame(int x, int y, TCanvas& canvas, bool ticked, bool isCheckBox);
// Sets Enabled of every non-null control.
void EnableControlArray(bool enabled, std::span<TControl* const> controls);

// Folders searched, in order, for class pictures "<name>.bmp" (then ".png").
// Stands in for the program's resources.
class TClassBitmapLibrary {
public:
    TClassBitmapLibrary() = default;
    explicit TClassBitmapLibrary(std::vector<std::string> folders) : folders_(std::move(folders)) {}
    void AddFolder(std::string folder) { folders_.push_back(std::move(folder)); }
    const std::vector<std::string>& Folders() const { return folders_; }
    // The picture of the object's class, else of its parent class; false and
    // the bitmap untouched when neither exists.
    bool LoadClassBitmap(const TObject& object, TBitmap& bitmap) const;
    // The same with explicit names. Names that are not plain identifiers of
    // at most 255 characters are never looked up.
    bool LoadBitmapForClassNames(TBitmap& bitmap, std::string_view name, std::string_view secondName) const;

private:
    std::vector<std::string> folders_;
};

// Opens a web address (at most 255 characters) in the browser. Files and
// programs are not started. False when nothing was opened.
bool ShellOpen(std::string_view text);

// ---- the panel unit -----------------------------------------------------------------
inline constexpr int crChartHand = 2020;

// What the panel unit keeps between calls: the current palette, the field
// separator, the hand cursor and the two optional hooks. Made at start-up
// (palette = the built-in table) by the library context, which owns it.
class TChartPanelUnit {
public:
    TChartPanelUnit();
    ~TChartPanelUnit();
    TChartPanelUnit(const TChartPanelUnit&) = delete;
    TChartPanelUnit& operator=(const TChartPanelUnit&) = delete;

    // ---- palette ----
    // Entry index mod count of the current palette (index >= 0).
    TColor PaletteColor(int index) const;
    void SetDefaultPalette();
    // A copy of the colours; a single colour (or none) installs the built-in table.
    void SetPaletteColors(std::span<const TColor> colors);
    const std::vector<TColor>& Palette() const { return palette_; }

    // ---- fields ----
    const std::string& FieldSeparator() const { return fieldSeparator_; }
    void SetFieldSeparator(std::string separator) { fieldSeparator_ = std::move(separator); }
    int CountFields(std::string_view text) const { return CountFieldsSep(text, fieldSeparator_); }
    std::string GetField(std::string_view text, int index) const { return GetFieldSep(text, index, fieldSeparator_); }

    // ---- hand cursor ----
    // Registers the hand cursor picture as cursor 2020 of the screen; it is
    // removed again when the unit goes.
    void RegisterHandCursor(TScreen& screen, const std::string& cursorFile);

    // ---- hooks (none installed by default) ----
    std::function<void(TComponent&)> ControlHook;
    std::function<std::string(std::string_view)> StringHook;
    void ApplyControlHook(TComponent& formOrControl) const {
        if (ControlHook) ControlHook(formOrControl);
    }
    std::string CallStringHook(std::string_view text) const {
        return StringHook ? StringHook(text) : std::string(text);
    }

private:
    std::vector<TColor> palette_;
    std::string fieldSeparator_ = ";";
    TScreen* cursorScreen_ = nullptr;
};

}  // namespace qmx

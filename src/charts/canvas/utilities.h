// The chart library's shared routines and application-wide objects: hit
// tests, standard date-time steps, a quick sort over callbacks, unique
// component names, fields of separated text, number separators, the series
// colour palette, class pictures, the panel unit's start-up state, the text
// catalogue and the chart editor's remembered options.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// ---- the panel unit -----------------------------------------------------------------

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

// ---- the text catalogue ---------------------------------------------------------------
// Every message, caption, type name, gallery page, palette name and file
// filter the chart library shows. One object, owned by the library context,
// filled once at start-up and read wherever a text is shown; the initial
// texts live in two immutable tables.

// What a text is for. Keys are unique within a group only ("Edit" is both a
// toolbar caption and a menu entry).
enum class TChartTextGroup : uint8_t {
    // main table
    Messages,
    UnraisedMessages,
    Questions,
    Formats,
    SeriesTypes,
    Functions,
    GalleryPages,
    SampleLabels,
    ValueLists,
    SubTypes,
    ChartParts,
    Filters,
    Palettes,
    ExportFormats,
    Captions,
    // further table
    FurtherMessages,
    FurtherSeriesTypes,
    FurtherFunctions,
    FurtherGalleryPages,
    FurtherValueLists,
    FurtherSubTypes,
    FurtherLabels,
    Tools,
    ToolDescriptions,
    Maps,
    FurtherExportFormats,
    ToolbarCaptions
};

class TChartTexts {
public:
    TChartTexts() = default;
    TChartTexts(const TChartTexts&) = delete;
    TChartTexts& operator=(const TChartTexts&) = delete;

    // Fills the main table (and composes the three file messages from the
    // extension); then the further table. Each runs once at start-up; a
    // second call sets the initial texts again.
    void AssignChartTexts();
    void AssignProChartTexts();
    // Shut-down: every text and the extension are released.
    void Release();

    // The current text of a key; the key itself when the catalogue does not
    // hold it (the keys are the English texts), so that showing a text never
    // fails. Composed messages are keyed by kTextWrongFileFormat and its kin.
    std::string Text(TChartTextGroup group, std::string_view key) const;
    bool Contains(TChartTextGroup group, std::string_view key) const;
    // The texts of one group in catalogue order (duplicates kept).
    std::vector<std::string> GroupTexts(TChartTextGroup group) const;

    // The chart file extension without a dot ("chart").
    const std::string& Extension() const { return extension_; }

    // Number of texts held in each table.
    int MainCount() const { return mainCount_; }
    int FurtherCount() const { return furtherCount_; }

private:
    struct Entry {
        TChartTextGroup group;
        std::string key;
        std::string text;
    };
    void AddTable(bool further);

    std::string extension_ = "chart";
    std::vector<Entry> entries_;
    // First entry of each (group, key).
    std::map<std::pair<TChartTextGroup, std::string>, size_t, std::less<>> index_;
    int mainCount_ = 0;
    int furtherCount_ = 0;
};

// ---- the chart editor's remembered options -------------------------------------------------
// Window sizes, gallery mode, the default palette of new charts, kept per
// user in a settings file in the user's configuration folder. The values
// live in one section named after the editor's key; every call reads or
// writes the file anew.

// Value names in use.
inline constexpr std::string_view kOptDefaultPalette = "DefaultPalette";  // Integer, default 13
inline constexpr std::string_view kOptGalleryMode = "GalleryMode";
inline constexpr std::string_view kOptSmoothGallery = "SmoothGallery";
inline constexpr std::string_view kOptRememberGallerySize = "RememberGallerySize";
inline constexpr std::string_view kOptTreeMode = "TreeMode";
inline constexpr std::string_view kOptRememberSize = "RememberSize";
inline constexpr std::string_view kOptRememberPosition = "RememberPosition";
inline constexpr std::string_view kOptSeriesGroups = "SeriesGroups";
inline constexpr std::string_view kOptTreeWidth = "TreeWidth";
inline constexpr std::string_view kOptExportWidth = "ExportWidth";
inline constexpr std::string_view kOptExportHeight = "ExportHeight";
inline constexpr std::string_view kOptDefaultEditorFont = "DefaultEditorFont";
inline constexpr int kDefaultPaletteOption = 13;

class TEditorOptions {
public:
    // fileName: the settings file (DefaultFileName() in the program).
    explicit TEditorOptions(std::string fileName) : fileName_(std::move(fileName)) {}
    // $XDG_CONFIG_HOME/qmx/chart_editor.ini, else ~/.config/qmx/chart_editor.ini;
    // empty when neither folder is known.
    static std::string DefaultFileName();

    const std::string& FileName() const { return fileName_; }

    // The stored value, or def when the file, the section or the value is
    // missing or the stored text is not of the kind asked for.
    bool ReadEditorBool(std::string_view name, bool def) const;
    int ReadEditorInteger(std::string_view name, int def) const;
    std::string ReadEditorString(std::string_view name, std::string_view def) const;

    // Writes the value (creating folder and file); when the file cannot be
    // written nothing is stored and nothing is reported.
    void SaveEditorBool(std::string_view name, bool value) const;
    void SaveEditorInteger(std::string_view name, int value) const;

private:
    std::string fileName_;
};

}  // namespace qmx

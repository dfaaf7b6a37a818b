/*
 * Supplies the chart library's free helpers and the state that the panel keeps between calls. The
 * hit tests funnel into three cores, a distance to a segment, an even-odd edge count and an
 * ellipse equation; the others prepare arguments for them. The date-time helpers share one
 * ascending table of steps, and an index into it selects the rounding or stepping rule. The
 * sorting, text and drawing helpers hold no state of their own, while TChartPanelUnit holds a
 * palette and the screen carrying its cursor, which it clears on destruction.
 */
#include "charts/canvas/utilities.h"
#include "charts/canvas/panel/utilities_p.h"

#include <array>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/components/component.h"
#include "platform/controls/controls.h"
#include "platform/rtl/files.h"
#include "platform/controls/forms.h"
#include "platform/controls/shell_open.h"
#include "platform/rtl/streams.h"

namespace qmx {

// ---- hit tests ------------------------------------------------------------------------

bool IsPointNearLine(TPoint p, int x0, int y0, int x1, int y1, int tolerance) {
    // An end point is a hit whatever the tolerance, even one so negative that the distance test
    // below could not succeed.
    if ((p.X == x0 && p.Y == y0) || (p.X == x1 && p.Y == y1)) return true;
    const double px = p.X, py = p.Y;
    // One operand is widened before the subtraction, so coordinates far apart cannot overflow int.
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    double distance;
    // A segment of zero length has no direction and would divide by zero below, so it is treated
    // as a single point.
    if (dx == 0 && dy == 0) {
        distance = std::hypot(px - x0, py - y0);
    } else {
        // t is where p projects onto the segment, 0 at the first end and 1 at the second; outside
        // that range the nearer end gives the distance. For p (5,3) and a segment from (0,0) to
        // (10,0), t is 50 / 100 = 0.5, the nearest point is (5,0) and the distance is 3, a hit
        // from tolerance 2 up.
        const double t = ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy);
        if (t < 0) distance = std::hypot(px - x0, py - y0);
        else if (t > 1) distance = std::hypot(px - x1, py - y1);
        else distance = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
    }
    // The extra pixel lets the tests that pass tolerance 0 still hit a slanted line whose true
    // path runs between whole pixels.
    return distance <= static_cast<double>(tolerance) + 1.0;
}

bool IsPointNearSegment(TPoint p, TPoint a, TPoint b, int tolerance) {
    return IsPointNearLine(p, a.X, a.Y, b.X, b.Y, tolerance);
}

bool IsPointOnLineXY(TPoint p, int x0, int y0, int x1, int y1) { return IsPointNearLine(p, x0, y0, x1, y1, 0); }

bool IsPointOnLine(TPoint p, TPoint a, TPoint b) { return IsPointNearLine(p, a.X, a.Y, b.X, b.Y, 0); }

// Counts the edges crossed by a ray going right from p; an odd number means inside. For p (5,5) in
// the square (0,0), (10,0), (10,10), (0,10), the right edge lies at x = 10 and counts, the left
// one at x = 0 does not, so the result is true. A point on that square's left edge is inside, one
// on its right edge outside.
bool IsPointInPolygon(TPoint p, std::span<const TPoint> points, int highIndex) {
    // A high index past the points given is cut to the last point.
    const int last = std::min(highIndex, static_cast<int>(points.size()) - 1);
    if (last < 0) return false;
    bool inside = false;
    // j trails i by one point and starts at the last, so the first edge tested is the one that
    // closes the polygon.
    int j = last;
    for (int i = 0; i <= last; j = i++) {
        const TPoint& pi = points[static_cast<size_t>(i)];
        const TPoint& pj = points[static_cast<size_t>(j)];
        // An edge includes its smaller Y and leaves out its larger one, so a ray through a vertex
        // where the outline continues downward counts once, not twice. A horizontal edge meets
        // neither condition, which also keeps the divisor below from being zero.
        if ((p.Y >= pi.Y && p.Y < pj.Y) || (p.Y >= pj.Y && p.Y < pi.Y)) {
            const double x = (static_cast<double>(pj.X) - pi.X) * (static_cast<double>(p.Y) - pi.Y) /
                    (static_cast<double>(pj.Y) - pi.Y) +
                pi.X;
            if (p.X < x) inside = !inside;
        }
    }
    return inside;
}

bool IsPointInTrianglePoints(TPoint p, TPoint p1, TPoint p2, TPoint p3) {
    const std::array<TPoint, 3> pts{p1, p2, p3};
    return IsPointInPolygon(p, pts, 2);
}

namespace {
// The sum is made in 64 bits so that two large coordinates do not overflow. The half is cut toward
// zero: 0 and 5 give 2.
int Half(int a, int b) { return static_cast<int>((static_cast<int64_t>(a) + b) / 2); }
}  // namespace

bool IsPointInVertTriangle(TPoint p, int x0, int x1, int y0, int y1) {
    return IsPointInTrianglePoints(p, {x0, y0}, {Half(x0, x1), y1}, {x1, y0});
}

bool IsPointInHorizTriangle(TPoint p, int y0, int y1, int x0, int x1) {
    return IsPointInTrianglePoints(p, {x0, y0}, {x1, Half(y0, y1)}, {x0, y1});
}

// Divides the squared offsets from the centre by the squared half-axes and accepts a sum up to 1,
// so the outline itself is inside. For the box 0, 0, 10, 10 the centre is (5,5) with half-axes of
// 5, and p (8,9) gives 9/25 + 16/25 = 1, a hit.
bool IsPointInEllipseXY(TPoint p, int left, int top, int right, int bottom) {
    const int64_t cx = (static_cast<int64_t>(left) + right) / 2;
    const int64_t cy = (static_cast<int64_t>(top) + bottom) / 2;
    const double a2 = static_cast<double>(cx - left) * static_cast<double>(cx - left);
    const double b2 = static_cast<double>(cy - top) * static_cast<double>(cy - top);
    // Either value is a divisor below. A box from 0 to 1 already has a zero half-axis, as its
    // centre is cut to 0.
    if (a2 == 0 || b2 == 0) return false;
    const double ex = static_cast<double>(p.X - cx);
    const double ey = static_cast<double>(p.Y - cy);
    return ex * ex / a2 + ey * ey / b2 <= 1.0;
}

bool IsPointInEllipse(TPoint p, const TRect& r) { return IsPointInEllipseXY(p, r.Left, r.Top, r.Right, r.Bottom); }

// ---- date-time steps ------------------------------------------------------------------

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kHour = 1.0 / 24.0;

// Lengths in days, indexed by TDateTimeStep, so entries and enumerators must keep the same order.
// They must also ascend, because NextLargerDateTimeStep takes the entry after a match as the
// larger one. The month and year entries are nominal lengths; calendar stepping works on real
// dates instead.
constexpr std::array<double, kDateTimeStepCount> kSteps{1.0 / 86400000000.0,
                                                        1.0 / 86400000.0,
                                                        kSecond,
                                                        5 * kSecond,
                                                        10 * kSecond,
                                                        15 * kSecond,
                                                        30 * kSecond,
                                                        kMinute,
                                                        5 * kMinute,
                                                        10 * kMinute,
                                                        15 * kMinute,
                                                        30 * kMinute,
                                                        kHour,
                                                        2 * kHour,
                                                        6 * kHour,
                                                        12 * kHour,
                                                        1,
                                                        2,
                                                        3,
                                                        7,
                                                        15,
                                                        30,
                                                        60,
                                                        90,
                                                        120,
                                                        182,
                                                        365};

// Day counts of 1 January 0001 and of the day after 31 December 9999.
constexpr double kFirstDate = -693593.0;
constexpr double kEndDate = 2958466.0;

// The end is exclusive so that times during 31 December 9999 still pass. NaN and infinities fail,
// which keeps them away from DecodeDate.
bool InDateRange(double x) { return std::isfinite(x) && x >= kFirstDate && x < kEndDate; }

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Carries over one year boundary at most, so n must not exceed 12. Forward 3 from month 11 gives
// 14, hence month 2 of the next year; back 3 from month 2 gives 12 - 1 = 11 of the year before,
// and back 4 from month 4 gives month 12.
void MoveMonths(int& year, int& month, int n, bool forward) {
    if (forward) {
        month += n;
        if (month > 12) {
            month -= 12;
            ++year;
        }
    } else if (n < month) {
        month -= n;
    } else {
        month = 12 - (n - month);
        --year;
    }
}

}  // namespace

// The access is bounds-checked: an index outside the table, kNoDateTimeStep included, throws
// std::out_of_range, so test for a failed lookup first.
double DateTimeStep(int index) { return kSteps.at(static_cast<size_t>(index)); }

std::string DefaultDateTimeFormat(double step, const TFormatSettings& fs) {
    return step > 1 ? fs.ShortDateFormat : fs.ShortTimeFormat;
}

// Scans down for the first step that does not exceed x and returns its successor: 20 minutes stops
// at fifteen and returns thirty. Starting at six months guarantees that a successor exists, so
// from 182 days up the answer is 365.
double NextLargerDateTimeStep(double x) {
    for (int t = dtSixMonths; t >= 0; --t)
        if (kSteps[static_cast<size_t>(t)] <= x) return kSteps[static_cast<size_t>(t) + 1];
    return kSteps[dtOneYear];
}

// Steps reached by arithmetic rarely equal the table's fractions bit for bit, hence the margin.
// The comparison is strict, so x = 0 does not match even the smallest step.
int DateTimeStepIndex(double x) {
    for (int t = dtOneYear; t >= 0; --t)
        if (std::fabs(kSteps[static_cast<size_t>(t)] - x) < kSteps[0]) return t;
    return kNoDateTimeStep;
}

// Steps of one day to a week round to the nearest multiple, half-month and longer steps go back to
// a fixed day, and shorter steps leave x as it is. A half-month step turns 20 May into 15 May and
// 14 May into 1 May; month steps keep the month and only set day 1.
TDateTime RoundDateToStep(int stepIndex, TDateTime x) {
    // Zero stays zero; the week rule below would turn it into 2.
    if (x == 0) return x;
    switch (stepIndex) {
        // Halves follow the current rounding mode, by default to even, so 2.5 becomes 2 and 3.5
        // becomes 4. For weeks, day 10 gives 8 / 7, which rounds to 1 and lands on day 9.
        case dtOneDay: return std::nearbyint(x);
        case dtTwoDays: return std::nearbyint(x / 2) * 2;
        case dtThreeDays: return std::nearbyint(x / 3) * 3;
        // Weeks start on day 2, a Monday.
        case dtOneWeek: return std::nearbyint((x - 2) / 7) * 7 + 2;
        default: break;
    }
    if (stepIndex < dtHalfMonth || !InDateRange(x)) return x;
    int year, month, day;
    DecodeDate(x, year, month, day);
    if (stepIndex == dtHalfMonth) day = day < 15 ? 1 : 15;
    else if (stepIndex <= dtSixMonths) day = 1;
    else if (stepIndex == dtOneYear) day = month = 1;
    TDateTime out;
    // Only year, month and day are encoded again, so the time of day is dropped.
    return TryEncodeDate(year, month, day, out) ? out : x;
}

// Plain stepping adds or subtracts step. Calendar stepping chooses the date by stepIndex and needs
// step only for the year search and as the fallback when a date cannot be encoded. A one-month
// step takes 20 May forward to 1 June and back to 1 April.
void IncDecDateTimeStep(bool calendar, bool forward, TDateTime& value, int stepIndex, double step) {
    const TDateTime target = forward ? value + step : value - step;
    // Steps shorter than half a month have a fixed length and need no calendar. kNoDateTimeStep
    // lies above dtOneYear and so takes this path too.
    if (!calendar || stepIndex < dtHalfMonth || stepIndex > dtOneYear || !InDateRange(value)) {
        value = target;
        return;
    }
    int year, month, day;
    DecodeDate(value, year, month, day);
    TDateTime out = target;
    switch (stepIndex) {
        // From 20 May this goes forward to 1 June or back to 15 May; from 1 May it goes back to 15
        // April.
        case dtHalfMonth:
            if (forward) {
                // The next boundary: the 15th, else the 1st of the next month.
                if (day < 15) {
                    day = 15;
                } else {
                    day = 1;
                    MoveMonths(year, month, 1, true);
                }
            } else if (day > 15) {
                day = 15;
            } else if (day > 1) {
                day = 1;
            } else {
                day = 15;
                MoveMonths(year, month, 1, false);
            }
            if (!TryEncodeDate(year, month, day, out)) out = target;
            break;
        case dtOneYear: {
            // A 29 February becomes the 28th in other years.
            const int keptDay = day;
            // Moves by whole years until the plain target is reached, so 730 days from midnight on
            // 15 June 2021 take two turns to 15 June 2023. Each turn starts from keptDay, so
            // passing a short February does not lose the 29th.
            for (int guard = 0; guard < 10000; ++guard) {
                year += forward ? 1 : -1;
                if (year < 1 || year > 9999) {
                    out = target;
                    break;
                }
                if (!TryEncodeDate(year, month, std::min(keptDay, DaysInMonth(year, month)), out)) {
                    out = target;
                    break;
                }
                if (forward ? out >= target : out <= target) break;
            }
            break;
        }
        default: {
            // Months per step in enumerator order from dtOneMonth to dtSixMonths. The year has its
            // own case, so the index stays within 0 to 4.
            static constexpr int kMonths[] = {1, 2, 3, 4, 6};
            day = 1;
            MoveMonths(year, month, kMonths[stepIndex - dtOneMonth], forward);
            if (!TryEncodeDate(year, month, day, out)) out = target;
            break;
        }
    }
    value = out;
}

// ---- sorting ------------------------------------------------------------------------------

void SortWithCallbacks(int first, int last, const TSortCompare& compare, const TSortSwap& swap) {
    // The ranges still to sort, taken last-in first-out: the left part of a
    // range is finished before its right part, as in the recursive form
    // (the two parts may share an item), without its stack depth.
    std::vector<std::pair<int, int>> pending;
    // With fewer than two items neither callback is called.
    if (first < last) pending.emplace_back(first, last);
    while (!pending.empty()) {
        const auto [l, r] = pending.back();
        pending.pop_back();
        int i = l;
        int j = r;
        // The pivot is known only by its index, since the items live with the caller. The unsigned
        // sum keeps two large non-negative indexes from overflowing.
        int m = static_cast<int>((static_cast<unsigned>(l) + static_cast<unsigned>(r)) >> 1);
        while (i < j) {
            // The bounds only matter for a compare that contradicts itself.
            while (i < r && compare(i, m) < 0) ++i;
            while (j > l && compare(m, j) < 0) --j;
            if (i < j) {
                swap(i, j);
                // The swap may have moved the pivot itself; m follows it, or later compares would
                // measure against another item.
                if (i == m) m = j;
                else if (j == m) m = i;
            }
            // Both indexes move on even after equal items, so the loop ends. Equal items can
            // change places, so the sort is not stable.
            if (i <= j) {
                ++i;
                --j;
            }
        }
        // The right part is pushed first so that the left one is popped first. Three items whose
        // outer pair was swapped leave i = j = 1 and give the parts 1..2 and 0..1.
        if (i < r) pending.emplace_back(i, r);
        if (l < j) pending.emplace_back(l, j);
    }
}

// ---- names and text -----------------------------------------------------------------------

std::string MakeUniqueComponentName(const TComponent* owner, std::string_view base) {
    const std::string b(base);
    if (!owner) return b + "1";
    for (int64_t n = 1;; ++n) {
        std::string name = b + std::to_string(n);
        if (!owner->FindComponent(name)) return name;
    }
}

// Counts separators plus one, so empty fields count too: "a;;b;" has four fields with ";". The
// search resumes after a whole separator, so matches do not overlap.
int CountFieldsSep(std::string_view text, std::string_view separator) {
    if (text.empty()) return 0;
    if (separator.empty()) return 1;
    int count = 1;
    for (size_t p = text.find(separator); p != std::string_view::npos; p = text.find(separator, p + separator.size()))
        ++count;
    return count;
}

std::string GetFieldSep(std::string_view text, int index, std::string_view separator) {
    if (text.empty() || index <= 0) return {};
    if (separator.empty()) return std::string(text);
    // start moves past index - 1 separators. For "a;b;c" and index 2 it stops at 2, the next
    // separator is at 3 and the field is "b".
    size_t start = 0;
    for (int field = 1; field < index; ++field) {
        const size_t p = text.find(separator, start);
        if (p == std::string_view::npos) break;  // fewer fields: the last one
        start = p + separator.size();
    }
    const size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string LocalizeNumberSeparators(std::string_view text, const TFormatSettings& fs) {
    std::string out(text);
    if (fs.ThousandSeparator == fs.DecimalSeparator) return out;
    // A single pass maps each character once, so exchanged separators do not collide: with '.' for
    // thousands and ',' for decimals, "1,234.5" becomes "1.234,5".
    for (char& c : out) {
        if (c == ',') c = fs.ThousandSeparator;
        else if (c == '.') c = fs.DecimalSeparator;
    }
    return out;
}

std::string NeutralizeNumberSeparators(std::string_view text, const TFormatSettings& fs) {
    std::string out(text);
    // With equal separators a character could have either role, so the text stays unchanged.
    if (fs.ThousandSeparator == fs.DecimalSeparator) return out;
    for (char& c : out) {
        if (c == fs.ThousandSeparator) c = ',';
        else if (c == fs.DecimalSeparator) c = '.';
    }
    return out;
}

std::string ReplaceChar(std::string_view text, char ch, char replacement) {
    std::string out;
    // When both are '\0' this return keeps those characters; the loop would delete them.
    if (ch == replacement) return std::string(text);
    out.reserve(text.size());
    for (char c : text) {
        if (c != ch) out += c;
        else if (replacement != '\0') out += replacement;
    }
    return out;
}

std::string FormatInteger(int64_t n) { return std::to_string(n); }

// An empty sub is found at the start and gives 1, even in an empty text.
int FindSubText(std::string_view sub, std::string_view text) {
    const size_t p = text.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// ---- palette ---------------------------------------------------------------------------

std::span<const TColor> BuiltInPalette() {
    // Static storage keeps the returned span valid after the call.
    static constexpr std::array<TColor, 20> kPalette{
        0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0xFF00FF, 0x808000, 0x800000, 0x000080,
        0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00, 0x000000, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    return kPalette;
}

// ---- platform-facing --------------------------------------------------------------------

void DrawCheckBoxFrame(int x, int y, TCanvas& canvas, bool ticked, bool isCheckBox) {
    constexpr int kSize = 13;
    const TRect box{x, y, x + kSize, y + kSize};
    // The canvas keeps the pen and brush settings made here, so a caller that draws on must set
    // its own.
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWindow);
    if (isCheckBox) {
        canvas.Rectangle(box);
        if (ticked) {
            // A three-pixel-thick tick.
            canvas.Pen().SetColor(clWindowText);
            for (int k = 0; k < 3; ++k) {
                const std::array<TPoint, 3> tick{TPoint{x + 3, y + 5 + k}, TPoint{x + 5, y + 7 + k},
                                                 TPoint{x + 10, y + 2 + k}};
                canvas.Polyline(tick);
            }
        }
    } else {
        canvas.Ellipse(box);
        if (ticked) {
            canvas.Pen().SetColor(clWindowText);
            canvas.Brush().SetColor(clWindowText);
            // Inset by 4 on each side of the 13-pixel frame, the dot spans x + 4 to x + 9.
            canvas.Ellipse(x + 4, y + 4, x + kSize - 4, y + kSize - 4);
        }
    }
}

void EnableControlArray(bool enabled, std::span<TControl* const> controls) {
    for (TControl* c : controls)
        if (c) c->SetEnabled(enabled);
}

namespace {

// Letters, digits and underscores leave no room for a dot or a path separator, so a name cannot
// lead out of the folder it is joined to.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

// Folder order outranks name order: both names are tried in one folder, ".bmp" before ".png",
// before the next folder is searched.
bool TClassBitmapLibrary::LoadBitmapForClassNames(TBitmap& bitmap, std::string_view name,
                                                  std::string_view secondName) const {
    const bool firstOk = IsPlainName(name);
    const bool secondOk = IsPlainName(secondName);
    for (const std::string& folder : folders_) {
        const std::string dir = IncludeTrailingPathDelimiter(folder);
        for (int k = 0; k < 2; ++k) {
            if (!(k == 0 ? firstOk : secondOk)) continue;
            const std::string base = dir + std::string(k == 0 ? name : secondName);
            for (const char* ext : {".bmp", ".png"}) {
                const std::string path = base + ext;
                if (!FileExists(path)) continue;
                try {
                    // Loading goes into a temporary, so a picture that fails halfway leaves the
                    // caller's bitmap as it was and the search continues.
                    TBitmap loaded;
                    if (ext[1] == 'b') {
                        loaded.LoadFromFile(path);
                    } else {
                        TFileStream s(path, TFileMode::fmOpenRead);
                        loaded.LoadFromPngStream(s);
                    }
                    bitmap.Assign(loaded);
                    return true;
                } catch (const std::exception&) {
                    // A picture that does not load counts as absent here.
                }
            }
        }
    }
    return false;
}

// A class without a parent passes an empty second name, which IsPlainName rejects, so only its own
// name is searched.
bool TClassBitmapLibrary::LoadClassBitmap(const TObject& object, TBitmap& bitmap) const {
    const TClassInfo* parent = object.ClassInfo().Parent();
    return LoadBitmapForClassNames(bitmap, object.ClassName(), parent ? std::string_view(parent->Name()) : "");
}

bool ShellOpen(std::string_view text) {
    if (text.size() > 255) return false;
    return OpenWebAddress(std::string(text));
}

// ---- the panel unit ------------------------------------------------------------------------

TChartPanelUnit::TChartPanelUnit() { SetDefaultPalette(); }

// The screen is held by plain pointer and used here, so it must outlive this unit once a cursor
// has been registered.
TChartPanelUnit::~TChartPanelUnit() {
    if (cursorScreen_) cursorScreen_->SetCursorFile(crChartHand, {});
}

// Indexes wrap around: with 20 colours, index 23 gives entry 3. A negative index gives the first
// built-in colour, whatever palette is set.
TColor TChartPanelUnit::PaletteColor(int index) const {
    if (palette_.empty() || index < 0) return BuiltInPalette()[0];
    return palette_[static_cast<size_t>(index) % palette_.size()];
}

void TChartPanelUnit::SetDefaultPalette() {
    const auto p = BuiltInPalette();
    palette_.assign(p.begin(), p.end());
}

void TChartPanelUnit::SetPaletteColors(std::span<const TColor> colors) {
    if (colors.size() <= 1) SetDefaultPalette();
    else palette_.assign(colors.begin(), colors.end());
}

void TChartPanelUnit::RegisterHandCursor(TScreen& screen, const std::string& cursorFile) {
    // A cursor registered on another screen is removed first, because only one screen is
    // remembered for the destructor to clear.
    if (cursorScreen_ && cursorScreen_ != &screen) cursorScreen_->SetCursorFile(crChartHand, {});
    screen.SetCursorFile(crChartHand, cursorFile);
    cursorScreen_ = &screen;
}

}  // namespace qmx

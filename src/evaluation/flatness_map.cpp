/*
 * Builds the flatness map of a plate from its straightness lines, either as an envelope of eight
 * fixed lines or as a grid of horizontal and vertical ones. Both computations spread a copy of the
 * lines over the common extents, resample them into run_.FlatnessCycles, make edges and crossings
 * agree in height, set the lowest point to zero and fill View for drawing. The order matters, as
 * each step reads heights the step before has settled. StageDone marks the stages, between which
 * another redraw may be asked for; RedrawFlatnessMap keeps such a request until the current one
 * has ended.
 */
#include "evaluation/flatness_map.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/language.h"
#include "evaluation/flatness_run.h"
#include "evaluation/point_statistics.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Accepts any index, also one past the lines that exist. After a true result the first and last
// point of the line may be read.
bool HasPoints(const TCykl& lines, int i) { return i >= 0 && i < lines.Count() && lines[i].Punkt.Count() > 0; }

double HeightAt(const TPunkt& line, double position) { return InterpolateAtPosition(line, false, position).Value; }

// A ramp needs two points to have a slope; a shorter line keeps its heights.
void Ramp(TPunkt& line, double first, double last) {
    if (line.Count() >= 2) AddLinearRamp(line, false, first, last);
}

// Bends the whole line so that its height at position becomes target.
void Tie(TPunkt& line, int startIndex, double position, double target) {
    // The range handed over runs from startIndex to the last point; the test for an empty line
    // keeps that last index from becoming −1.
    if (line.Count() > 0) TieLineAtPosition(line, false, startIndex, position, target, line.Count() - 1);
}

// Expects positions in rising order and returns Count() when all lie before the given one: for 0,
// 10, 20, position 10 gives 1 and position 25 gives 3.
int FirstAtOrAfter(const TPunkt& line, double position) {
    int i = 0;
    while (i < line.Count() && line[i].Dystans < position) ++i;
    return i;
}

// Smallest first and largest last position over the given lines that hold
// points; 0..1 when none does.
void Extent(const TCykl& lines, const std::vector<int>& which, double& from, double& to) {
    // Only the two ends of a line are looked at, so its positions must rise. Lines over 0 … 900
    // and 5 … 1000 together give 0 … 1000.
    double lo = kNoValue, hi = -kNoValue;
    for (int i : which) {
        if (!HasPoints(lines, i)) continue;
        const TPunkt& p = lines[i].Punkt;
        lo = std::min(lo, p[0].Dystans);
        hi = std::max(hi, p[p.Count() - 1].Dystans);
    }
    if (lo >= kNoValue || hi <= -kNoValue) {
        // A length of 1 instead of 0 keeps the plate from collapsing when the lines of one
        // direction are missing.
        from = 0;
        to = 1;
    } else {
        from = lo;
        to = hi;
    }
}

// Spreads the positions of a line over start..start + span (then divided by
// divisor), keeping its relative spacing; a line without length has only its
// first point moved.
void Respread(TPunkt& line, double start, double span, double divisor = 1.0) {
    const int n = line.Count();
    if (n == 0) return;
    // First position and length are taken before anything is written, because the loop measures
    // each point from the old start. Positions 10, 20, 40 spread over start 0 and span 60 become
    // 0, 20, 60.
    const double d0 = line[0].Dystans;
    const double length = line[n - 1].Dystans - d0;
    // Without length there is no spacing to scale, and the division in the loop would be by zero.
    if (length == 0) {
        line[0].Dystans = start / divisor;
        return;
    }
    line[0].Dystans = start / divisor;
    for (int k = 1; k < n; ++k) line[k].Dystans = (start + (line[k].Dystans - d0) * span / length) / divisor;
}

}  // namespace

// Copies each point of the line and adds one interpolated point for a window that holds none, so
// long gaps are filled while measured points are never dropped. Positions 0, 10, 100 in 10 windows
// gain fillers at 15, 25, … 85 and end as 11 points. The result is appended to map, so the caller
// passes an empty line; positions must rise.
void ResampleFlatnessLine(const TPunkt& line, int windows, TPunkt& map) {
    const int n = line.Count();
    if (n == 0) return;
    // At least one window is needed, as the count is a divisor below.
    windows = std::max(windows, 1);
    const double d0 = line[0].Dystans;
    const double dn = line[n - 1].Dystans;
    const double length = dn - d0;
    // Window borders from the window's index (no drift from summing steps);
    // the last window ends exactly at the last point.
    auto start = [&](int k) { return k <= 0 ? d0 : d0 + length * k / windows; };
    auto end = [&](int k) { return k + 1 >= windows ? dn : d0 + length * (k + 1) / windows; };
    // Fillers are remembered by their index in map and get their height once the next measured
    // point is reached. The last window accepts any point, so one always follows and no filler is
    // left without a height.
    std::vector<int> pending;
    int k = 0;
    int i = 0;
    while (i < n) {
        const TPunktItem& p = line[i];
        const double P = start(k);
        const double E = end(k);
        // Each turn of the loop advances either the point or the window, which is what ends it. In
        // the last window this test is false, so a remaining point is copied even if rounding puts
        // it past the border.
        if (p.Dystans > E && k + 1 < windows) {
            // The window holds no measured point: a filler in its middle.
            TPunktItem filler = p;
            // The filler starts as a copy of the next measured point; its position is replaced
            // here and its height Xa later.
            filler.Dystans = (P + E) / 2;
            pending.push_back(map.Count());
            map.Add() = filler;
        } else {
            map.Add() = p;
            // The height is read from the source line, not from map, which is still being built.
            for (int f : pending) map[f].Xa = HeightAt(line, map[f].Dystans);
            pending.clear();
            ++i;
        }
        // Moves on by one window only. If the next point lies several windows ahead, the following
        // turns add a filler for each window passed.
        if (i < n && line[i].Dystans > E && k + 1 < windows) ++k;
    }
}

void TFlatnessMap::ClearStraightnessCycle(int index) {
    // An index of 0 or more empties that line in place, so the other lines keep their numbers.
    // Each list is checked for itself because their lengths may differ, and an index beyond a list
    // is ignored there.
    if (index >= 0) {
        if (index < run_.Lines.CurrentCycles.Count()) run_.Lines.CurrentCycles[index].Punkt.Clear();
        if (index < run_.Lines.StraightnessCycles.Count()) run_.Lines.StraightnessCycles[index].Punkt.Clear();
        return;
    }
    // A negative index resets both lists to the full number of empty lines, so that a line can be
    // addressed by its number right away.
    for (TCykl* c : {&run_.Lines.CurrentCycles, &run_.Lines.StraightnessCycles}) {
        c->Clear();
        for (int i = 0; i < kFlatnessLineCount; ++i) c->Add();
    }
}

bool TFlatnessMap::FlatnessHasData() const {
    // The measured lines are asked, not the computed map, so the answer can be true before any map
    // has been drawn.
    for (const TCyklItem& c : run_.Lines.CurrentCycles)
        if (c.Punkt.Count() > 0) return true;
    return false;
}

void TFlatnessMap::SetFlatnessAxisTitles(const TLanguage& language) {
    View.LeftAxisTitle =
        language.GetLanguageText("InfoBlad") + " [ " + UnitNameAt(IndeksJednostki(units_, true)) + " ]";
    View.BottomAxisTitle =
        language.GetLanguageText("InfoDyst") + " [ " + UnitNameAt(IndeksJednostki(units_, false)) + " ]";
    // Bottom and depth both run along the plate and share the length unit; only the left axis
    // shows heights.
    View.DepthAxisTitle = View.BottomAxisTitle;
    StageDone();
}

void TFlatnessMap::RedrawFlatnessMap(int highlightLine, const TFlatnessOptions& options, const TLanguage& language) {
    if (running_) {
        // Asked for from the messages run between the stages: the latest
        // request runs once this redraw has ended.
        pending_ = TRequest{highlightLine, options};
        return;
    }
    // From here on a nested call takes the branch above; without the mark it would start a second
    // computation on the same map and View.
    TValueScope running(running_, true);
    TRequest request{highlightLine, options};
    for (;;) {
        Run(request, language);
        if (!pending_) break;
        // The request is copied and cleared before the next run. Clearing it after the run would
        // lose a request that came in meanwhile.
        request = *pending_;
        pending_.reset();
    }
}

void TFlatnessMap::Run(const TRequest& request, const TLanguage& language) {
    // Any method other than the envelope is computed as a grid.
    if (request.Options.Method != fmEnvelope) ComputeGridFlatnessMap(request.HighlightLine, request.Options, language);
    else ComputeEnvelopeFlatnessMap(request.HighlightLine, request.Options, language);
}

// Empties what the charts read before a new computation, so a computation that ends early leaves
// no series or ranges of the last one. The lines in run_.FlatnessCycles are not touched here; they
// stay until the map is cleared later on.
void TFlatnessMap::BeginComputation(const TLanguage& language) {
    ++View.Redraws;
    View.Highlight.clear();
    for (auto& line : View.Lines) line.clear();
    View.BottomRange = View.LeftRange = View.DepthRange = {};
    View.BottomAxis = View.LeftAxis = View.DepthAxis = {};
    SetFlatnessAxisTitles(language);
}

void TFlatnessMap::Lower() {
    double lowest = kNoValue;
    for (const TCyklItem& c : run_.FlatnessCycles)
        for (const TPunktItem& p : c.Punkt) lowest = std::min(lowest, p.Xa);
    // Without a single point the start value is still in place, and there is nothing to shift.
    if (lowest >= kNoValue) return;
    // The second pass needs the minimum over all lines, since one common shift keeps their heights
    // relative to each other: −3, 1, 4 becomes 0, 4, 7.
    for (TCyklItem& c : run_.FlatnessCycles)
        for (TPunktItem& p : c.Punkt) p.Xa -= lowest;
}

// Converts one map line into chart points. place turns the position along the line into plate
// coordinates in stored units, and the conversion to display units comes after it. minHeight and
// maxHeight are carried from line to line by the caller and end as the range of the height axis.
void TFlatnessMap::DrawLine(int line, int highlightLine,
                            const std::function<void(double d, double& x, double& y)>& place, double& minHeight,
                            double& maxHeight) {
    // The map may hold fewer lines than the pattern asks for, and View.Lines has room for a fixed
    // number, so both limits are checked.
    if (line >= run_.FlatnessCycles.Count() || line >= kFlatnessLineCount) return;
    const int lengthUnit = IndeksJednostki(units_, false);
    const int heightUnit = IndeksJednostki(units_, true);
    // The highlighted line goes only into its own series; its entry in View.Lines stays empty, so
    // it is not drawn twice.
    std::vector<TFlatness3DPoint>& series =
        line == highlightLine ? View.Highlight : View.Lines[static_cast<size_t>(line)];
    for (const TPunktItem& p : run_.FlatnessCycles[line].Punkt) {
        double x = 0, y = 0;
        place(p.Dystans, x, y);
        const double h = ToDisplayUnit(heightUnit, p.Xa);
        // The range is taken from the height before WholeNumber is applied to the drawn point.
        minHeight = std::min(minHeight, h);
        maxHeight = std::max(maxHeight, h);
        // The height is the second of the three coordinates; the plate's y goes third, to the
        // depth axis.
        series.push_back(
            {WholeNumber(ToDisplayUnit(lengthUnit, x)), WholeNumber(h), WholeNumber(ToDisplayUnit(lengthUnit, y))});
    }
}

void TFlatnessMap::FinishAxes(const TFlatnessOptions& options, double minHeight, double maxHeight) {
    const int lengthUnit = IndeksJednostki(units_, false);
    // The left range uses entries 2 and 3 and the depth range entries 4 and 5; the bottom range
    // does not depend on these options.
    const auto& a = options.AxisAuto;
    View.BottomRange = {true, true, true, ToDisplayUnit(lengthUnit, extents_.X0),
                        ToDisplayUnit(lengthUnit, extents_.X1)};
    // If no point was drawn, minHeight still holds its start value, and the left range stays as
    // BeginComputation emptied it.
    if (minHeight < kNoValue) View.LeftRange = {true, a[2], a[3], minHeight, maxHeight};
    View.DepthRange = {true, a[4], a[5], ToDisplayUnit(lengthUnit, extents_.Y0),
                       ToDisplayUnit(lengthUnit, extents_.Y1)};
    bool any = false;
    for (const TCyklItem& c : run_.FlatnessCycles) any = any || c.Punkt.Count() > 0;
    using K = TFlatnessAxisFormat::TKind;
    // An empty map has no range to derive a format from and gets a fixed increment of 1.
    const TFlatnessAxisFormat format =
        any ? TFlatnessAxisFormat{K::FromOwnRange, 0} : TFlatnessAxisFormat{K::Increment, 1};
    View.BottomAxis = View.LeftAxis = View.DepthAxis = format;
    View.BarSkipMoves = 3;
    StageDone();
}

// Works on eight lines by number: 0 bottom, 4 top, 2 left, 5 right, 6 and 7 the horizontal and
// vertical centre lines, 1 and 3 the diagonals. Heights are settled from the outside in: the
// diagonals fix the corners, the corners the edges, the edges the ends of the centre lines, and
// last all four lines through the centre are brought to one height there.
void TFlatnessMap::ComputeEnvelopeFlatnessMap(int highlightLine, const TFlatnessOptions& options,
                                              const TLanguage& language) {
    BeginComputation(language);
    StageDone();
    TCykl& map = run_.FlatnessCycles;
    try {
        // The plate: horizontal lines and diagonals give X, vertical lines
        // and diagonals give Y.
        TFlatnessExtents& e = extents_;
        // The extents are a member because FinishAxes reads them as well; the reference e also
        // serves the placing functions below.
        e = {};
        Extent(run_.Lines.StraightnessCycles, {0, 1, 3, 4, 6}, e.X0, e.X1);
        Extent(run_.Lines.StraightnessCycles, {1, 2, 3, 5, 7}, e.Y0, e.Y1);
        const double W = e.W(), H = e.H();
        // phi is the slope of the diagonal. A plate of 800 by 600 gives a cosine of 0.8 and a sine
        // of 0.6.
        const double phi = W != 0 ? std::atan(H / W) : 0.0;
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);

        TCykl work;
        // Spreading changes positions, so it is done on a copy and the straightness lines stay as
        // measured for the next redraw.
        work.Assign(run_.Lines.StraightnessCycles);
        for (int i = 0; i < work.Count() && i < 8; ++i) {
            TPunkt& line = work[i].Punkt;
            switch (i) {
                case 0:
                case 4:
                case 6: Respread(line, e.X0, W); break;
                case 2:
                case 5:
                case 7: Respread(line, e.Y0, H); break;
                default: Respread(line, e.X0, W, cosPhi); break;  // diagonals
            }
        }
        StageDone();

        // Lines outside the pattern take part in nothing.
        map.Clear();
        for (int i = 0; i < work.Count(); ++i) {
            // A map line is added for each work line, even one outside the pattern, so that line
            // numbers mean the same in both lists.
            TPunkt& out = map.Add().Punkt;
            if (i < 8) ResampleFlatnessLine(work[i].Punkt, kEnvelopeWindows, out);
        }
        StageDone();

        // Edges tied to the corners the diagonals give.
        if (HasPoints(map, 1) && HasPoints(map, 3)) {
            // The first digit of a corner stands for x and the second for y. Diagonal 1 rises from
            // 00 to 11, diagonal 3 falls from 01 to 10, and two edges that meet get the same
            // corner height. If one diagonal is missing, the edges keep their own heights.
            const TPunkt& d1 = map[1].Punkt;
            const TPunkt& d3 = map[3].Punkt;
            const double c00 = d1[0].Xa, c11 = d1[d1.Count() - 1].Xa;
            const double c01 = d3[0].Xa, c10 = d3[d3.Count() - 1].Xa;
            if (HasPoints(map, 0)) Ramp(map[0].Punkt, c00, c10);
            if (HasPoints(map, 2)) Ramp(map[2].Punkt, c00, c01);
            if (HasPoints(map, 4)) Ramp(map[4].Punkt, c01, c11);
            if (HasPoints(map, 5)) Ramp(map[5].Punkt, c10, c11);
        }
        StageDone();

        // Centre lines tied to the midpoints of the edges they join.
        if (HasPoints(map, 2) && HasPoints(map, 5) && HasPoints(map, 6)) {
            const double y = e.Y0 + H / 2;
            Ramp(map[6].Punkt, HeightAt(map[2].Punkt, y), HeightAt(map[5].Punkt, y));
        }
        if (HasPoints(map, 0) && HasPoints(map, 4) && HasPoints(map, 7)) {
            const double x = e.X0 + W / 2;
            Ramp(map[7].Punkt, HeightAt(map[0].Punkt, x), HeightAt(map[4].Punkt, x));
        }
        StageDone();

        // The lines through the centre meet at their mean height there.
        const std::array<std::pair<int, double>, 4> centres = {std::pair{1, (e.X0 + W / 2) / cosPhi},
                                                               std::pair{3, (e.X0 + W / 2) / cosPhi},
                                                               std::pair{6, e.X0 + W / 2}, std::pair{7, e.Y0 + H / 2}};
        // Only lines that hold points count towards the mean, and the sum is divided by their
        // number: heights 2, 4 and 9 give 5. On a diagonal the centre lies at half the width
        // divided by the cosine, 400 / 0.8 = 500 for a plate 800 wide.
        double sum = 0;
        int count = 0;
        for (const auto& [line, at] : centres)
            if (HasPoints(map, line)) {
                sum += HeightAt(map[line].Punkt, at);
                ++count;
            }
        if (count > 0) {
            const double m = sum / count;
            // The lines are bent only after the mean is complete, since each has to reach the same
            // height m.
            for (const auto& [line, at] : centres)
                if (HasPoints(map, line)) Tie(map[line].Punkt, 0, at, m);
        }
        StageDone();

        // Has to follow the last tie, which may still change which point is the lowest.
        Lower();
        StageDone();

        double minHeight = kNoValue, maxHeight = -kNoValue;
        for (int line = 0; line < 8; ++line) {
            // The functions capture by reference; DrawLine uses each one within the same turn of
            // the loop, while all they refer to still exists.
            std::function<void(double, double&, double&)> place;
            switch (line) {
                case 0:
                    place = [&](double d, double& x, double& y) {
                        x = d;
                        y = e.Y0;
                    };
                    break;
                case 4:
                    place = [&](double d, double& x, double& y) {
                        x = d;
                        y = e.Y0 + H;
                    };
                    break;
                case 6:
                    place = [&](double d, double& x, double& y) {
                        x = d;
                        y = e.Y0 + H / 2;
                    };
                    break;
                case 2:
                    place = [&](double d, double& x, double& y) {
                        x = e.X0;
                        y = d;
                    };
                    break;
                case 5:
                    place = [&](double d, double& x, double& y) {
                        x = e.X0 + W;
                        y = d;
                    };
                    break;
                case 7:
                    place = [&](double d, double& x, double& y) {
                        x = e.X0 + W / 2;
                        y = d;
                    };
                    break;
                case 1:
                    place = [&](double d, double& x, double& y) {
                        x = d * cosPhi;
                        y = d * sinPhi;
                    };
                    break;
                default:
                    place = [&](double d, double& x, double& y) {
                        x = d * cosPhi;
                        // Diagonal 3 starts at the top left and falls: on a plate of 800 by 600
                        // from the origin, d = 0 gives (0, 600) and d = 1000 gives (800, 0).
                        y = H - d * sinPhi;
                    };
                    break;
            }
            DrawLine(line, highlightLine, place, minHeight, maxHeight);
        }
        // Reached only when no step threw, so after an error the ranges stay empty.
        FinishAxes(options, minHeight, maxHeight);
    } catch (const std::exception&) {
        // A list error ends the computation; the map keeps what it reached.
    }
}

void TFlatnessMap::ComputeGridFlatnessMap(int highlightLine, const TFlatnessOptions& options,
                                          const TLanguage& language) {
    BeginComputation(language);
    StageDone();
    TCykl& map = run_.FlatnessCycles;
    try {
        // At least three lines in each direction leave one between the edges and keep the divisors
        // nH − 1 and nV − 1 from being zero.
        const int nH = std::clamp(options.HorizontalLines, 3, 8);
        const int nV = std::clamp(options.VerticalLines, 3, 8);
        const int lines = nH + nV;
        std::vector<int> horizontal, vertical;
        for (int i = 0; i < nH; ++i) horizontal.push_back(i);
        for (int j = 0; j < nV; ++j) vertical.push_back(nH + j);

        TFlatnessExtents& e = extents_;
        e = {};
        Extent(run_.Lines.StraightnessCycles, horizontal, e.X0, e.X1);
        Extent(run_.Lines.StraightnessCycles, vertical, e.Y0, e.Y1);
        const double W = e.W(), H = e.H();
        // Nominal positions of the lines, evenly spaced from edge to edge: five vertical lines on
        // a width of 800 from 0 stand at 0, 200, 400, 600 and 800.
        auto xOf = [&](int j) { return e.X0 + j * W / (nV - 1); };
        auto yOf = [&](int i) { return e.Y0 + i * H / (nH - 1); };

        TCykl work;
        work.Assign(run_.Lines.StraightnessCycles);
        for (int i = 0; i < work.Count() && i < lines; ++i) {
            // Unlike the envelope, the grid has no diagonals, so every line is spread over the
            // plain width or height.
            if (i < nH) Respread(work[i].Punkt, e.X0, W);
            else Respread(work[i].Punkt, e.Y0, H);
        }
        StageDone();

        map.Clear();
        for (int i = 0; i < work.Count(); ++i) {
            TPunkt& out = map.Add().Punkt;
            if (i < lines) ResampleFlatnessLine(work[i].Punkt, i < nH ? 3 * nH + 1 : 3 * nV + 1, out);
        }
        StageDone();

        // Horizontal lines tied to the left and right edges, then the
        // vertical lines to the bottom and top edges as now tied.
        const int left = nH, right = nH + nV - 1, bottom = 0, top = nH - 1;
        if (HasPoints(map, left) && HasPoints(map, right))
            for (int i = 0; i < nH; ++i)
                if (HasPoints(map, i))
                    Ramp(map[i].Punkt, HeightAt(map[left].Punkt, yOf(i)), HeightAt(map[right].Punkt, yOf(i)));
        // The bottom and top lines are read after the loop above has ramped them. In the reverse
        // order the horizontal ramps would move them afterwards, and the vertical lines would no
        // longer end on them.
        if (HasPoints(map, bottom) && HasPoints(map, top))
            for (int j = 0; j < nV; ++j)
                if (HasPoints(map, nH + j))
                    Ramp(map[nH + j].Punkt, HeightAt(map[bottom].Punkt, xOf(j)), HeightAt(map[top].Punkt, xOf(j)));
        StageDone();

        // Interior crossings meet at the mean of both lines' heights there.
        TCykl snapshot;
        // Both loops below take their means from this copy. With heights 4 and 8 at a crossing,
        // both lines must go to 6; reading the map again after the first tie would give the second
        // line the mean of 6 and 8, which is 7.
        snapshot.Assign(map);
        for (int i = 1; i <= nH - 2; ++i) {
            // s starts at 0 for each line, and the crossings are visited in rising position.
            int s = 0;
            for (int j = 1; j <= nV - 2; ++j) {
                if (!HasPoints(map, i) || !HasPoints(map, nH + j)) continue;
                const double m = (HeightAt(snapshot[i].Punkt, xOf(j)) + HeightAt(snapshot[nH + j].Punkt, yOf(i))) / 2;
                Tie(map[i].Punkt, s, xOf(j), m);
                // The next tie is given only the points from the crossing just tied onwards.
                s = FirstAtOrAfter(map[i].Punkt, xOf(j));
            }
        }
        // The same crossings once more for the vertical lines. The formula for m must stay
        // identical to the one above, or the two lines would no longer meet.
        for (int j = 1; j <= nV - 2; ++j) {
            int s = 0;
            for (int i = 1; i <= nH - 2; ++i) {
                if (!HasPoints(map, i) || !HasPoints(map, nH + j)) continue;
                const double m = (HeightAt(snapshot[i].Punkt, xOf(j)) + HeightAt(snapshot[nH + j].Punkt, yOf(i))) / 2;
                Tie(map[nH + j].Punkt, s, yOf(i), m);
                s = FirstAtOrAfter(map[nH + j].Punkt, yOf(i));
            }
        }
        StageDone();

        Lower();
        StageDone();

        double minHeight = kNoValue, maxHeight = -kNoValue;
        // A horizontal line lies at its nominal y, and the position along it is x; the vertical
        // lines below swap the two.
        for (int i = 0; i < nH; ++i)
            DrawLine(
                i, highlightLine,
                [&](double d, double& x, double& y) {
                    x = d;
                    y = yOf(i);
                },
                minHeight, maxHeight);
        for (int j = 0; j < nV; ++j)
            DrawLine(
                nH + j, highlightLine,
                [&](double d, double& x, double& y) {
                    x = xOf(j);
                    y = d;
                },
                minHeight, maxHeight);
        FinishAxes(options, minHeight, maxHeight);
    } catch (const std::exception&) {
        // A list error ends the computation; the map keeps what it reached.
    }
}

std::string TFlatnessMap::FlatnessValueText(const TLanguage& language, const TFormatSettings& fs) const {
    // One unit index serves both the number and the name behind it, so they cannot disagree. The
    // value comes from the run's data, not from the rounded points in View.
    const int unit = IndeksJednostki(units_, true);
    return language.GetLanguageText("InfoElew") + ": " + FormatInUnit(units_, unit, ComputeFlatnessSpan(run_), fs) +
        " " + UnitNameAt(unit);
}

}  // namespace qmx

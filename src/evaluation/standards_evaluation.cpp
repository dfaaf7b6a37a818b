#include "evaluation/standards_evaluation.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "evaluation/machine_limits.h"
#include "evaluation/point_statistics.h"
#include "evaluation/result_rows.h"

namespace qmx {

namespace {

// ---- report series -------------------------------------------------------

TReportSeriesSet SeriesOf(bool fwdMean, bool fwdBand, bool bwdMean, bool bwdBand, bool biMean, bool biBand, bool vdi,
                          bool reversal) {
    return {fwdMean, fwdBand, bwdMean, bwdBand, biMean, biBand, vdi, reversal};
}

// ---- figures of one axis -------------------------------------------------

// Every figure a standard reads, in one record.
struct TPositioningFigures {
    TAccuracyFigures Accuracy;
    TDeviationFigures Deviation;
    TRepeatabilityFigures Repeatability;
    TReversalFigures Reversal;
    double PointSpread = 0;
};

TPositioningFigures ComputeFigures(const TPunkt& mean, const TPunkt& sigma, const TCykl& cycles, int axis) {
    TPositioningFigures f;
    f.Accuracy = ComputeAccuracyFigures(mean, sigma);
    f.Deviation = ComputePositionDeviationFigures(mean);
    f.Repeatability = ComputeRepeatabilityFigures(mean, sigma);
    f.Reversal = ComputeMeanAndMaxReversal(mean);
    f.PointSpread = axis == 1 ? ComputeMaxPointSpreadX(cycles)
        : axis == 2           ? ComputeMaxPointSpreadY(cycles)
                              : ComputeMaxPointSpread(cycles);
    return f;
}

// ---- lines of each standard ---------------------------------------------

enum class TLineKind : uint8_t { Header, Row, Empty };

// Reads one figure.
using TFigure = double (*)(const TPositioningFigures&);

struct TLineRule {
    TLineKind Kind;
    const char* Name;  // language key, or the literal name when Literal
    bool Literal;
    const char* Suffix;  // appended to the key's text
    TFigure Figure;
    double Factor;  // the value shown is Factor · figure
    const char* Field;  // limit field; for the ISO layout the part after the prefix
    bool KeepWhenMissing;  // stays when backward values are missing
};

// The figures by name, as the standards' tables use them.
struct F {
    static double AccuracyForward(const TPositioningFigures& f) { return f.Accuracy.AccuracyForward; }
    static double AccuracyBackward(const TPositioningFigures& f) { return f.Accuracy.AccuracyBackward; }
    static double AccuracyPooled(const TPositioningFigures& f) { return f.Accuracy.AccuracyPooled; }
    static double AccuracyBidirectional(const TPositioningFigures& f) { return f.Accuracy.AccuracyBidirectional; }
    static double MeanSpan(const TPositioningFigures& f) { return f.Accuracy.MeanSpan; }
    static double PositionalUncertainty(const TPositioningFigures& f) { return f.Accuracy.PositionalUncertainty; }
    static double DeviationForward(const TPositioningFigures& f) { return f.Deviation.DeviationForward; }
    static double DeviationBackward(const TPositioningFigures& f) { return f.Deviation.DeviationBackward; }
    static double DeviationBidirectional(const TPositioningFigures& f) { return f.Deviation.DeviationBidirectional; }
    static double RepeatabilityForward(const TPositioningFigures& f) { return f.Repeatability.RepeatabilityForward; }
    static double RepeatabilityBackward(const TPositioningFigures& f) { return f.Repeatability.RepeatabilityBackward; }
    static double RepeatabilityPooled(const TPositioningFigures& f) { return f.Repeatability.RepeatabilityPooled; }
    static double RepeatabilityBidirectional(const TPositioningFigures& f) {
        return f.Repeatability.RepeatabilityBidirectional;
    }
    static double ScatterMax(const TPositioningFigures& f) { return f.Repeatability.ScatterMax; }
    static double ScatterMean(const TPositioningFigures& f) { return f.Repeatability.ScatterMean; }
    static double ScatterPlusReversalMax(const TPositioningFigures& f) {
        return f.Repeatability.ScatterPlusReversalMax;
    }
    static double PointSpread(const TPositioningFigures& f) { return f.PointSpread; }
    static double ReversalMean(const TPositioningFigures& f) { return f.Reversal.ReversalMean; }
    static double ReversalMax(const TPositioningFigures& f) { return f.Reversal.ReversalMax; }
};

constexpr TLineRule H(const char* key, bool keep) { return {TLineKind::Header, key, false, "", nullptr, 1, "", keep}; }
constexpr TLineRule E(bool keep) { return {TLineKind::Empty, "", false, "", nullptr, 1, "", keep}; }
constexpr TLineRule R(const char* key, const char* suffix, TFigure f, const char* field, bool keep, double factor = 1) {
    return {TLineKind::Row, key, false, suffix, f, factor, field, keep};
}
constexpr TLineRule N(const char* name, TFigure f, const char* field, bool keep) {
    return {TLineKind::Row, name, true, "", f, 1, field, keep};
}

constexpr TLineRule kNmtba[] = {
    H("InfoDoklad", true),
    R("InfoWPrzod", "", &F::AccuracyForward, "Ntba_dok_p", true),
    R("InfoWTyl", "", &F::AccuracyBackward, "Ntba_dok_t", false),
    R("InfoDwukier", "", &F::AccuracyPooled, "Ntba_dok_d", false),
    E(true),
    H("InfoPowt", true),
    R("InfoWPrzod", "", &F::RepeatabilityForward, "Ntba_pow_p", true, 0.5),
    R("InfoWTyl", "", &F::RepeatabilityBackward, "Ntba_pow_t", false, 0.5),
    R("InfoDwukier", "", &F::RepeatabilityPooled, "Ntba_pow_d", false, 0.5),
    E(false),
    H("InfoLuzZwrot", false),
    R("InfoSredni", "", &F::ReversalMean, "Ntba_lzs", false),
    R("InfoMax", "", &F::ReversalMax, "Ntba_lzm", false),
};

// ISO 230-2 and the standards laid out like it; fields follow a prefix.
constexpr TLineRule kIsoLayout[] = {
    H("InfoDoklad", true),
    R("InfoWPrzod", "", &F::AccuracyForward, "_dok_p", true),
    R("InfoWTyl", "", &F::AccuracyBackward, "_dok_t", false),
    R("InfoCalk", " A", &F::AccuracyBidirectional, "_dok_d", false),
    E(true),
    H("InfoPowt", true),
    R("InfoWPrzod", " R", &F::RepeatabilityForward, "_pow_p", true),
    R("InfoWTyl", " R", &F::RepeatabilityBackward, "_pow_t", false),
    R("InfoDwukier", " R", &F::RepeatabilityBidirectional, "_pow_d", false),
    E(false),
    H("InfoBlabPow", false),
    R("InfoSredni", "", &F::ReversalMean, "_lzs", false),
    R("InfoMax", "", &F::ReversalMax, "_lzm", false),
    E(true),
    H("InfoOdchPoz", true),
    R("InfoWPrzod", " E", &F::DeviationForward, "_blad_poz_p", true),
    R("InfoWTyl", " E", &F::DeviationBackward, "_blad_poz_t", false),
    R("InfoSredni", " E", &F::DeviationBidirectional, "_blad_poz_sr", false),
};

constexpr TLineRule kVdi[] = {
    H("InfoDoklad", true),
    R("InfoWPrzod", "", &F::AccuracyForward, "Vdi_dok_p", true),
    R("InfoWTyl", "", &F::AccuracyBackward, "Vdi_dok_t", false),
    N("Pa", &F::MeanSpan, "Vdi_pa", false),
    N("P", &F::PositionalUncertainty, "Vdi_p", false),
    E(true),
    H("InfoPowt", true),
    R("InfoWPrzod", "", &F::RepeatabilityForward, "Vdi_pow_p", true),
    R("InfoWTyl", "", &F::RepeatabilityBackward, "Vdi_pow_t", false),
    N("Ps max", &F::ScatterMax, "Vdi_ps", false),
    N("Ps mean", &F::ScatterMean, "Vdi_ps", false),
    N("Ps + U", &F::ScatterPlusReversalMax, "Vdi_ps+u", false),
    E(false),
    H("InfoBlabPow", false),
    R("InfoSredni", "", &F::ReversalMean, "Vdi_lzs", false),
    R("InfoMax", " U", &F::ReversalMax, "Vdi_lzm", false),
};

constexpr TLineRule kBsi[] = {
    H("InfoDoklad", true),
    R("InfoWPrzod", "", &F::AccuracyForward, "Bsi_pow_p", true),
    R("InfoWTyl", "", &F::AccuracyBackward, "Bsi_pow_t", false),
    R("InfoCalk", " A", &F::AccuracyBidirectional, "Bsi_pow_d", false),
    N("D", &F::MeanSpan, "Bsi_d", false),
    E(true),
    H("InfoPowt", true),
    N("RU+", &F::RepeatabilityForward, "Bsi_ru+", true),
    N("RU-", &F::RepeatabilityBackward, "Bsi_ru-", false),
    N("RB", &F::RepeatabilityBidirectional, "Bsi_rb", false),
    E(false),
    H("InfoBlabPow", false),
    R("InfoSredni", " B", &F::ReversalMean, "Bsi_lzs", false),
    R("InfoMax", "", &F::ReversalMax, "Bsi_lzm", false),
};

// Nothing of it stays when backward values are missing.
constexpr TLineRule kPn[] = {
    H("InfoDoklad", false),
    N("Mar", &F::AccuracyBidirectional, "Pn_mar", false),
    E(false),
    H("InfoPowt", false),
    N("Rpmax", &F::RepeatabilityBidirectional, "Pn_rpmax", false),
    E(false),
    H("InfoBlabPow", false),
    N("Nmax", &F::ReversalMax, "Pn_nmax", false),
};

constexpr TLineRule kJis1980[] = {
    H("InfoDoklad", true),
    R("InfoWPrzod", "", &F::DeviationForward, "JIS_Aca", true),
    R("InfoWTyl", "", &F::DeviationBackward, "JIS_ACR", false),
    E(true),
    H("InfoPowt", true),
    R("InfoMax", "", &F::PointSpread, "JIS_Rep", true),
    E(false),
    H("InfoBlabPow", false),
    R("InfoMax", "", &F::ReversalMax, "JIS_LM", false),
};

struct TStandardLayout {
    std::span<const TLineRule> Lines;
    const char* FieldPrefix;
};

TStandardLayout LayoutOf(int standard) {
    switch (standard) {
        case pnNMTBA: return {kNmtba, ""};
        case pnISO230_2: return {kIsoLayout, "Iso"};
        case pnVDI3441: return {kVdi, ""};
        case pnBSI4656: return {kBsi, ""};
        case pnPN81: return {kPn, ""};
        case pnJIS6330: return {kJis1980, ""};
        case pnJIS6192: return {kIsoLayout, "JIS2"};
        case pnASMEB554: return {kIsoLayout, "ASME"};
        case pnGB1721: return {kIsoLayout, "GB"};
        case pnCorvanel: return {kIsoLayout, "Iso"};
        default: return {{}, ""};
    }
}

const TPunkt& MeanOf(const TPositioningRun& d, int axis) {
    return axis == 1 ? d.MeanPointsX : axis == 2 ? d.MeanPointsY : d.MeanPoints;
}
const TPunkt& SigmaOf(const TPositioningRun& d, int axis) {
    return axis == 1 ? d.SigmaPointsX : axis == 2 ? d.SigmaPointsY : d.SigmaPoints;
}

}  // namespace

// ---- preparation -----------------------------------------------------------

namespace {

// The side lists of a cycle that hold the main list's store (a one-axis
// run read from a file) take the main list's result rather than each a
// changed copy of their own.
struct TSidesSharingMain {
    bool X, Y;
    explicit TSidesSharingMain(const TCyklItem& c)
        : X(c.Punkt_X.SharesWith(c.Punkt)), Y(c.Punkt_Y.SharesWith(c.Punkt)) {}
};

// The list without the points at the given ascending indexes (those beyond
// its end drop nothing), made in one pass.
void DropPoints(TPunkt& list, const std::vector<int>& dropped) {
    if (dropped.empty() || dropped.front() >= list.Count()) return;
    const TPunkt& from = list;
    TPunkt kept;
    kept.Reserve(list.Count());
    size_t d = 0;
    for (int i = 0; i < from.Count(); ++i) {
        if (d < dropped.size() && dropped[d] == i) ++d;
        else kept.Add() = from[i];
    }
    list = std::move(kept);
}

// The list cut to its first n points (a shorter list stays as it is).
void KeepLeading(TPunkt& list, int n) {
    if (n >= list.Count()) return;
    const TPunkt& from = list;
    TPunkt kept;
    kept.Reserve(n);
    for (int i = 0; i < n; ++i) kept.Add() = from[i];
    list = std::move(kept);
}

// The list holds exactly n points, with the targets of the other's first n.
bool SameTargets(const TPunkt& list, const TPunkt& other, int n) {
    if (list.Count() != n || other.Count() < n) return false;
    for (int i = 0; i < n; ++i)
        if (list[i].Dystans != other[i].Dystans) return false;
    return true;
}

// The cycles as a stopped pilgrim-step pass leaves them: each holds the last
// cycle's targets first, and at most one target more.
bool FitsPilgrimTrim(const TCykl& cycles) {
    const TPunkt& last = cycles[cycles.Count() - 1].Punkt;
    const int n = last.Count();
    for (const TCyklItem& cycle : cycles) {
        const TPunkt& main = cycle.Punkt;
        if (main.Count() < n || main.Count() > n + 1) return false;
        for (int i = 0; i < n; ++i)
            if (main[i].Dystans != last[i].Dystans) return false;
    }
    return true;
}

// source: null, or one entry per cycle that follows the cycles deleted.
void PrepareCycles(TCykl& cycles, uint8_t method, bool forwardOnly, std::vector<int>* source) {
    // A cycle begun but not measured (the axis moved off, then Stop) holds
    // nothing to evaluate: it would dilute the means and, on a pilgrim run,
    // trim the cycles before it.
    while (cycles.Count() > 1 && cycles[cycles.Count() - 1].Punkt.Count() == 0) {
        cycles.Delete(cycles.Count() - 1);
        if (source) source->pop_back();
    }
    const bool oneWay = OneWayCopy(method, forwardOnly);
    if (oneWay) {
        // Measured forward only: the backward values are 0 for the report's
        // reversal rows. A cycle stopped early still lacks its last targets
        // and is left out below, as on a two-way run.
        auto noBackward = [](TPunktItem p) {
            p.Xr = 0;
            return p;
        };
        for (TCyklItem& cycle : cycles) {
            const TSidesSharingMain sharing(cycle);
            cycle.Punkt.Transform(noBackward);
            if (sharing.X) cycle.Punkt_X.Share(cycle.Punkt);
            else cycle.Punkt_X.Transform(noBackward);
            if (sharing.Y) cycle.Punkt_Y.Share(cycle.Punkt);
            else cycle.Punkt_Y.Transform(noBackward);
        }
    }
    std::vector<int> dropped;
    for (TCyklItem& cycle : cycles) {
        if (oneWay) break;  // every point holds its backward value now
        // Read without asking for a change (a shared list stays shared).
        const TPunkt& main = cycle.Punkt;
        dropped.clear();
        for (int i = 0; i < main.Count(); ++i)
            if (main[i].Xr == kNoValue) dropped.push_back(i);
        if (dropped.empty()) continue;
        const TSidesSharingMain sharing(cycle);
        // The side lists of a one-axis run may be shorter or empty.
        DropPoints(cycle.Punkt, dropped);
        if (sharing.X) cycle.Punkt_X.Share(cycle.Punkt);
        else DropPoints(cycle.Punkt_X, dropped);
        if (sharing.Y) cycle.Punkt_Y.Share(cycle.Punkt);
        else DropPoints(cycle.Punkt_Y, dropped);
    }
    if (cycles.Count() == 0) return;
    // Pilgrim step: every target is visited by all cycles in one pass, so a
    // pass stopped part way leaves the earlier cycles one target longer. They
    // are shortened to the last cycle's targets, but only where their leading
    // targets are the last cycle's: cycles of another pattern (a linear run
    // evaluated under a pilgrim-step method) are taken as linear, so that no
    // reading is ever counted as another target's.
    if (method != 0 && FitsPilgrimTrim(cycles)) {
        const TCyklItem& last = cycles[cycles.Count() - 1];
        const int counts[3] = {last.Punkt.Count(), last.Punkt_X.Count(), last.Punkt_Y.Count()};
        for (int c = cycles.Count() - 2; c >= 0; --c) {
            TCyklItem& cycle = cycles[c];
            if (cycle.Punkt.Count() <= counts[0]) continue;
            const TSidesSharingMain sharing(cycle);
            const bool shares[3] = {false, sharing.X, sharing.Y};
            TPunkt* lists[3] = {&cycle.Punkt, &cycle.Punkt_X, &cycle.Punkt_Y};
            for (int k = 0; k < 3; ++k) {
                // A side list holding the main list's points, trimmed at the
                // same place, stays one list with it.
                if (shares[k] && counts[k] == counts[0]) lists[k]->Share(cycle.Punkt);
                else KeepLeading(*lists[k], counts[k]);
            }
        }
        return;
    }
    // Linear: a complete cycle holds every target of the list: those of the
    // cycle holding the most points. A cycle stopped short, the first one too
    // when the run went on with Next, is left out; when none is complete, the
    // longest stopped one stays.
    int longest = 0;
    for (int c = 1; c < cycles.Count(); ++c)
        if (cycles[c].Punkt.Count() > cycles[longest].Punkt.Count()) longest = c;
    const TPunkt complete = cycles[longest].Punkt;
    for (int c = cycles.Count() - 1; c >= 0; --c)
        if (!SameTargets(cycles[c].Punkt, complete, complete.Count())) {
            cycles.Delete(c);
            if (source) source->erase(source->begin() + c);
        }
}

}  // namespace

bool OneWayCopy(uint8_t method, bool forwardOnly) { return method == 0 && forwardOnly; }

void PreparePositioningCyclesForReport(TCykl& cycles, uint8_t method, bool forwardOnly) {
    PrepareCycles(cycles, method, forwardOnly, nullptr);
}

TReportCycleCopy PositioningCyclesForReport(const TCykl& cycles, uint8_t method, bool forwardOnly) {
    // Every list shared with the run: only the lists the preparation changes
    // get points of their own.
    TReportCycleCopy copy;
    copy.Source.resize(static_cast<size_t>(cycles.Count()));
    for (int c = 0; c < cycles.Count(); ++c) {
        const TCyklItem& from = cycles[c];
        TCyklItem& to = copy.Cycles.Add();
        to.Punkt.Share(from.Punkt);
        to.Punkt_X.Share(from.Punkt_X);
        to.Punkt_Y.Share(from.Punkt_Y);
        copy.Source[static_cast<size_t>(c)] = c;
    }
    PrepareCycles(copy.Cycles, method, forwardOnly, &copy.Source);
    return copy;
}

bool PositioningCanEvaluate(const TCykl& cycles) { return cycles.Count() >= 2 && cycles[0].Punkt.Count() > 4; }

// ---- report series ----------------------------------------------------------

void SetReportSeriesForStandard(TReportSeriesSet& series, TPositioningNorm index) {
    // The measured runs stay as the operator chose them.
    const bool runsForward = series.RunsForward, runsBackward = series.RunsBackward;
    struct TKeepRuns {
        TReportSeriesSet& Series;
        bool Forward, Backward;
        ~TKeepRuns() {
            Series.RunsForward = Forward;
            Series.RunsBackward = Backward;
        }
    } keep{series, runsForward, runsBackward};
    switch (index) {
        case pnNMTBA: series = SeriesOf(false, false, false, false, true, true, false, false); break;
        case pnVDI3441: series = SeriesOf(false, false, false, false, false, false, true, false); break;
        case pnJIS6330: series = SeriesOf(true, false, true, false, false, false, false, false); break;
        case pnISO230_2:
        case pnBSI4656:
        case pnPN81:
        case pnJIS6192:
        case pnASMEB554:
        case pnGB1721:
        case pnCorvanel: series = SeriesOf(true, true, true, true, false, false, false, true); break;
        default: break;
    }
}

void SetReportSeriesForStandard(TMainFields& fields, TPositioningNorm index) {
    SetReportSeriesForStandard(fields.ReportSeries[0], index);
}
void SetReportSeriesForStandardY(TMainFields& fields, TPositioningNorm index) {
    SetReportSeriesForStandard(fields.ReportSeries[1], index);
}
void SetReportSeriesForStandardZ(TMainFields& fields, TPositioningNorm index) {
    SetReportSeriesForStandard(fields.ReportSeries[2], index);
}

// ---- evaluation of one axis ---------------------------------------------------

void OcenaWgNormy(TEvaluationEnvironment& env, const TPositioningRun& data, IResultsList& list, int& standardIndex,
                  int axis) {
    if (axis < 0 || axis > 2) return;
    auto text = [&](const char* key) { return env.Text ? env.Text(key) : std::string(key); };
    auto add = [&](const std::string& line, bool exceeded) {
        list.Add(line, exceeded);
        if (env.TextSink) env.TextSink(line);
    };
    // The list holds this run's figures or says that there are none: never
    // those of the run judged before.
    list.Clear();
    const TPunkt& mean = MeanOf(data, axis);
    const TPunkt& sigma = SigmaOf(data, axis);
    // The side lists of a run without them would give figures of nothing.
    if (data.CurrentCycles.Count() == 0 || data.MeanPoints.Count() == 0 || data.SigmaPoints.Count() == 0 ||
        mean.Count() == 0 || sigma.Count() < mean.Count()) {
        add(text(kNothingToEvaluateKey), false);
        return;
    }

    // With the machine list disabled every axis reads the measured axis's
    // table at its current record.
    int table = 0;
    if (env.MachineChoiceEnabled) {
        table = axis;
        if (env.Limits) env.Limits->LocateMachine(table, env.MachineNames[static_cast<size_t>(axis)]);
    }

    const TPositioningFigures figures = ComputeFigures(mean, sigma, data.CurrentCycles, axis);

    // A one-way copy's backward zeros are no measurement: every line made
    // of them goes, as for a point without its backward value, and the
    // list says first that the run is judged forward only.
    const bool oneWay = data.BackwardNotMeasured;
    const bool missing = oneWay || AnyPointInvalid(data.CurrentCycles[0].Punkt);
    if (standardIndex < 0) standardIndex = 0;
    const TStandardLayout layout = LayoutOf(standardIndex);
    if (oneWay && !layout.Lines.empty()) add(text(kForwardOnlyKey), false);

    for (const TLineRule& rule : layout.Lines) {
        if (missing && !rule.KeepWhenMissing) continue;
        std::string line;
        switch (rule.Kind) {
            case TLineKind::Empty: add("", false); break;
            case TLineKind::Header:
                FormatResultHeader(env.Units, text(rule.Name), line);
                add(line, false);
                break;
            case TLineKind::Row: {
                const std::string name = rule.Literal ? std::string(rule.Name) : text(rule.Name) + rule.Suffix;
                const double value = rule.Factor * rule.Figure(figures);
                const double limit =
                    env.Limits ? env.Limits->Limit(table, std::string(layout.FieldPrefix) + rule.Field) : 0.0;
                FormatResultRow(env.Units, name, line, value, limit, env.Format);
                // Judged on the value the row shows.
                add(line, ExceedsLimit(value, limit));
                break;
            }
        }
    }
}

void EvaluatePreparedRun(TEvaluationEnvironment& env, const TPositioningRun& prepared, IResultsList& list,
                         int& standardIndex, int axis) {
    // The copy's lists held, not copied; the statistics written beside them.
    TPositioningRun judged;
    judged.BackwardNotMeasured = prepared.BackwardNotMeasured;
    for (const TCyklItem& from : prepared.CurrentCycles) {
        TCyklItem& to = judged.CurrentCycles.Add();
        to.Punkt.Share(from.Punkt);
        to.Punkt_X.Share(from.Punkt_X);
        to.Punkt_Y.Share(from.Punkt_Y);
    }
    ComputeMeanCycle(judged.CurrentCycles, judged);
    ComputeCycleStatistics(judged);
    OcenaWgNormy(env, judged, list, standardIndex, axis);
}

}  // namespace qmx

/*
 * Turns FFT and dynamic runs into points files and text exports, and reads the points files back.
 * A read goes into a local points object and a scratch header. Once the variant text shows the
 * file to be of the right kind, the header is applied, the run cleared and the points moved into
 * its first cycle, so a refusal on the way leaves run and current header untouched. Both kinds
 * share one layout and are told apart by the variant. The exports build their lines in memory and
 * save them in one go at the end.
 */
#include "modes/run/common/sampled_run_files.h"

#include <optional>

#include "core/ansi_text_file.h"
#include "evaluation/dynamic_measurement.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {

// A file context writing the given header and, on reading, collecting the
// file's header into `read` instead of applying it.
struct TScratchContext {
    // The lambda keeps this object's address, so a copy of the scratch context would still collect
    // the header into the original. Build it in place and use it there, as the functions below do.
    explicit TScratchContext(const TNaglowekPliku& header, const std::string& codePage) : Header(header) {
        Ctx.CodePage = codePage;
        Ctx.ApplyHeader = [this](const TNaglowekPliku& h) { Read = h; };
    }
    TNaglowekPliku Header;
    bool Positioning3D = false;
    int AngleUnit = 0;
    std::optional<TNaglowekPliku> Read;
    // Has to stay last: members are initialised in the order of declaration, and this one is built
    // from the three before it.
    TMeasurementFileContext Ctx{Header, Positioning3D, AngleUnit};
};

// A run without cycles gives a shared empty set, so the callers need no case of their own; an
// export then holds the header lines and the column line alone. The result refers into the run and
// must not be used after its cycles change.
const TPunkt& FirstPoints(const TCykl& cycles) {
    static const TPunkt kEmpty;
    return cycles.Count() > 0 ? cycles[0].Punkt : kEmpty;
}

// Fails too when the reader reports success but never handed over a header; `header` is set on
// success alone.
bool ReadPoints(TPunkt& points, std::optional<TNaglowekPliku>& header, const std::string& fileName,
                const TSampledFileContext& ctx) {
    TScratchContext scratch(ctx.CurrentHeader, ctx.CodePage);
    if (!WczytajPunkty(points, fileName, true, scratch.Ctx) || !scratch.Read) return false;
    header = scratch.Read;
    // The variant comes from the scratch header, not from the header the callback collected. It is
    // what both callers judge the file by.
    header->Wariant = scratch.Header.Wariant;
    return true;
}

void Apply(const TNaglowekPliku& header, TSampledFileContext& ctx) {
    if (ctx.ApplyHeader) ctx.ApplyHeader(header);
    // Set after the callback, so the file's variant stands whatever the callback left there, and
    // also when there is no callback.
    ctx.CurrentHeader.Wariant = header.Wariant;
}

bool SaveText(const std::string& fileName, const std::vector<std::string>& lines, const std::string& codePage) {
    return SaveAnsiTextFile(fileName, lines, codePage);
}

std::string TimeColumn(const TSampledExportContext& ctx) { return ctx.Text("InfoCzas") + " [s]"; }

}  // namespace

bool WriteFFTFile(const TFFTRun& run, const std::string& fileName, TSampledFileContext& ctx) {
    TScratchContext scratch(ctx.CurrentHeader, ctx.CodePage);
    // Earlier versions left the variant of the file read last: a dynamic
    // run's or a straightness method's would make the file pass for theirs.
    scratch.Header.Wariant = kFFTFileVariant;
    // CurrentHeader keeps its own variant here, whereas WriteDynamicFile copies the written one
    // back.
    return ZapiszPunkty(FirstPoints(run.Cycles), fileName, scratch.Ctx);
}

bool IsFFTFileVariant(std::string_view variant) {
    // A dynamic run and a straightness run (other than the angular method,
    // whose "1" earlier FFT files carry after a three-axis positioning run)
    // are points files of the same layout, told apart only by this.
    if (ParseDynamicVariant(variant)) return false;
    for (const std::string_view straightness : {"2", "3", "4", "40", "41"})
        if (variant == straightness) return false;
    // Whatever is not named above passes, so a new kind of points file must be excluded here or it
    // would open as an FFT run.
    return true;
}

bool ReadFFTFile(TFFTRun& run, const std::string& fileName, TSampledFileContext& ctx) {
    TPunkt points;
    std::optional<TNaglowekPliku> header;
    if (!ReadPoints(points, header, fileName, ctx)) return false;
    if (!IsFFTFileVariant(header->Wariant)) return false;
    Apply(*header, ctx);
    run.Clear();
    run.Cycles[0].Punkt = std::move(points);
    return true;
}

bool WriteDynamicFile(const TDynamicRun& run, const std::string& fileName, TSampledFileContext& ctx) {
    TScratchContext scratch(ctx.CurrentHeader, ctx.CodePage);
    scratch.Header.Wariant = DynamicVariantText(run.DynamicSampleRate, run.DynamicFastMode);
    if (!ZapiszPunkty(FirstPoints(run.Cycles), fileName, scratch.Ctx)) return false;
    // Done after the write, so a failed one leaves the current header's variant alone.
    ctx.CurrentHeader.Wariant = scratch.Header.Wariant;
    return true;
}

bool ReadDynamicFile(TDynamicRun& run, const std::string& fileName, TSampledFileContext& ctx) {
    TPunkt points;
    std::optional<TNaglowekPliku> header;
    if (!ReadPoints(points, header, fileName, ctx)) return false;
    const std::optional<TDynamicVariant> variant = ParseDynamicVariant(header->Wariant);
    if (!variant) return false;
    Apply(*header, ctx);
    // Past this point nothing refuses the file any more, so the run may change. Rate and mode are
    // decoded from the variant text that WriteDynamicFile composes from the same two fields.
    run.DynamicFastMode = variant->FastMode;
    run.DynamicSampleRate = variant->Rate;
    run.DynamicSecondLine.reset();
    run.Clear();
    run.Cycles[0].Punkt = std::move(points);
    return true;
}

bool WriteFFTExport(const TFFTRun& run, const std::string& fileName, const TSampledExportContext& ctx) {
    try {
        std::vector<std::string> lines = ctx.HeaderLines;
        // A unit index outside the table makes at() throw, a negative one as well because the cast
        // turns it into a huge number. The export then ends in false with no file written.
        const std::string distanceUnit(kUnitNames.at(static_cast<size_t>(ctx.DistanceUnit)));
        std::string titles =
            ctx.Text("InfoNr") + "\t" + TimeColumn(ctx) + "\t" + ctx.Text("InfoDyst") + " [" + distanceUnit + "]\t";
        // Circularity has four columns, the other case five; the same branch in the loop below
        // must keep to this order.
        if (ctx.Circularity) titles += ctx.Text("InfoDystPowrot") + " [" + distanceUnit + "]";
        else
            titles += ctx.Text("InfoPred") + " [" +
                std::string(kVelocityUnitNames.at(static_cast<size_t>(ctx.VelocityUnit))) + "]\t" +
                ctx.Text("InfoPrzysp") + " [m/s^2]";
        lines.push_back(titles);
        const TPunkt& points = FirstPoints(run.Cycles);
        // The record's own time base: a second-line head's window on USB
        // is sampled at 100 kHz.
        const double rate = run.RecordRate();
        for (int i = 0; i < points.Count(); ++i) {
            const TPunktItem& p = points[i];
            // Two decimals are coarse for fast records: at 100 kHz sample 400 lies at 0.004 s and
            // prints as zero, so the row number is what tells neighbouring samples apart.
            std::string line = std::to_string(i) + ".\t" + FormatTwoDecimals(i / rate, ctx.Format) + "\t" +
                FormatMeasuredInUnit(ctx.Units, ctx.DistanceUnit, p.Dystans, ctx.Format) + "\t";
            if (ctx.Circularity) {
                line += FormatMeasuredInUnit(ctx.Units, ctx.DistanceUnit, p.Xa, ctx.Format);
            } else {
                line += MeasuredText(p.Xa, [&](double v) { return FormatInVelocityUnit(ctx.VelocityUnit, v, ctx.Format); }) +
                    "\t" + MeasuredText(p.Xr, [&](double v) { return FormatAccelerationValue(v, ctx.Format); });
            }
            lines.push_back(line);
        }
        return SaveText(fileName, lines, ctx.CodePage);
    } catch (...) {
        return false;
    }
}

bool WriteDynamicExport(const TDynamicRun& run, const std::string& fileName, const TSampledExportContext& ctx) {
    try {
        // The rate is the divisor of the time column, so a run without a positive one is refused
        // before any line is built.
        if (run.DynamicSampleRate <= 0) return false;
        const TSampleScalingContext& scaling = ctx.DynamicScaling;
        std::vector<std::string> lines = ctx.HeaderLines;
        lines.push_back(ctx.Text("InfoNr") + "\t" + TimeColumn(ctx) + "\t" + ctx.Text("InfoDyst") + " [" +
                        std::string(kUnitNames.at(static_cast<size_t>(scaling.Units.DistanceUnit))) + "]\t" +
                        ctx.Text("InfoPrzy"));
        const TPunkt& points = FirstPoints(run.Cycles);
        const std::vector<double> distances = DynamicDistances(points, scaling);
        for (int i = 0; i < points.Count(); ++i) {
            // Relies on DynamicDistances giving one value per point, in the order of the points.
            const std::string d = MeasuredText(distances[static_cast<size_t>(i)], [&](double v) {
                return FloatToStrF(v, TFloatFormat::ffFixed, 20, 12, ctx.Format);
            });
            // The cast keeps the fraction even if the rate is an integer: sample 250 at a rate of
            // 1000 gives 0.25, not 0.
            lines.push_back(std::to_string(i) + ".\t" +
                            FormatTwoDecimals(static_cast<double>(i) / run.DynamicSampleRate, ctx.Format) + "\t" + d +
                            "\t");
        }
        return SaveText(fileName, lines, ctx.CodePage);
    } catch (...) {
        return false;
    }
}

}  // namespace qmx

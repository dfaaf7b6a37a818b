// Arbitrary bytes as a measurement file, through every reader (from memory).
// A file that reads must also write and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "platform/rtl/streams.h"

namespace {

using namespace qmx;

// The context is built over the members declared before it, so a flag the reader changes through
// ctx shows up in positioning3D. Progress points into this object too; a copied State would still
// report to the original.
struct State {
    TNaglowekPliku current;
    bool positioning3D = false;
    int angleUnit = 0;
    TProgressState progress;
    TMeasurementFileContext ctx{current, positioning3D, angleUnit, 0, false, {}, nullptr};

    State(int mode, bool p3d, bool rotary) {
        positioning3D = p3d;
        ctx.ProgramMode = mode;
        ctx.RotaryMode = rotary;
        ctx.Progress = &progress;
        ctx.ApplyHeader = [this](const TNaglowekPliku& h) {
            // Re-encoding every text must fit its field.
            const auto bytes = h.ToBytes();
            // Runs only when a reader hands over a header, and aborts if the re-encoded bytes have
            // lost the signature.
            if (!TNaglowekPliku::HasSignature(bytes.data())) std::abort();
        };
    }
};

// Unlike assert, this still aborts when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Runs the writer on an empty stream and aborts if it returns false: data that was read may not be
// refused on writing.
template <typename Write>
std::string Written(Write&& write) {
    TMemoryStream s;
    Check(write(s));
    return s.DataString();
}

// A refused file ends the run quietly; after a successful read every later step must succeed.
void Cycles(std::string_view data, int mode, bool p3d, bool rotary) {
    State st(mode, p3d, rotary);
    TMemoryStream in(data);
    TCykl cycles;
    std::string trailer;
    if (!WczytajCykle(cycles, in, true, trailer, st.ctx)) return;
    Check(trailer.size() <= 4 * 100);  // at most 100 characters of UTF-8
    Check(!st.progress.Visible());
    // What was read writes and reads back unchanged (with the flag the read set).
    st.current.Wariant = st.positioning3D ? "1" : "0";
    const std::string first = Written([&](TStream& s) { return ZapiszCykle(cycles, s, trailer, st.ctx); });
    TMemoryStream again(first);
    TCykl back;
    std::string trailer2;
    // Starts from the flag the first read left, not from p3d. Rotary mode starts off even when the
    // first state had it on, so the bytes must agree across that difference as well.
    State st2(mode, st.positioning3D, false);
    // Copied after Wariant is set, so the second pass starts from the same header as the first
    // write.
    st2.current = st.current;
    Check(WczytajCykle(back, again, false, trailer2, st2.ctx));
    const std::string second = Written([&](TStream& s) { return ZapiszCykle(back, s, trailer2, st2.ctx); });
    Check(first == second);
}

void Points(std::string_view data) {
    State st(7, false, false);
    TMemoryStream in(data);
    TPunkt points;
    if (!WczytajPunkty(points, in, true, st.ctx)) return;
    const std::string first = Written([&](TStream& s) { return ZapiszPunkty(points, s, st.ctx); });
    TMemoryStream again(first);
    TPunkt back;
    // The same state serves both reads, so this one starts with whatever the first left there.
    Check(WczytajPunkty(back, again, false, st.ctx));
    Check(back.Count() == points.Count());
    Check(Written([&](TStream& s) { return ZapiszPunkty(back, s, st.ctx); }) == first);
}

// With no count to compare, the written bytes alone show whether a value was lost or altered.
void Velocity(std::string_view data) {
    State st(11, false, false);
    TMemoryStream in(data);
    TVelValue values;
    if (!WczytajPredkosci(values, in, st.ctx)) return;
    const std::string first = Written([&](TStream& s) { return ZapiszPredkosci(values, s, st.ctx); });
    TMemoryStream again(first);
    TVelValue back;
    Check(WczytajPredkosci(back, again, st.ctx));
    Check(Written([&](TStream& s) { return ZapiszPredkosci(back, s, st.ctx); }) == first);
}

void OldFlatness(std::string_view data, int mode) {
    State st(mode, true, false);
    TMemoryStream in(data);
    TCykl cycles;
    // Starting at -1 makes the range check below fail if a successful read never sets method.
    int method = -1, h = 0, v = 0;
    if (!ReadOldFlatnessFile(cycles, in, method, h, v, st.ctx)) return;
    Check(method >= 0 && method <= 255);
    // The state began with this flag true, so the reader itself must have cleared it. Mode 4
    // reaches this check, mode 10 skips it.
    if (mode >= 3 && mode <= 5) Check(!st.positioning3D);
}

}  // namespace

// Each call builds its own state and stream, so one reader's refusal does not keep the same bytes
// from the others.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Cycles(bytes, 3, false, false);
    Cycles(bytes, 14, true, false);
    Cycles(bytes, 10, true, true);
    Points(bytes);
    Velocity(bytes);
    OldFlatness(bytes, 10);
    OldFlatness(bytes, 4);
    return 0;
}

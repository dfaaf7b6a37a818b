#include "core/measurement_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/collections.h"
#include "core/main_pages.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Offsets of the short-string fields of the 1187-byte header.
constexpr size_t kOffSygnatura = 0;
constexpr size_t kOffWariant = 91;
constexpr size_t kOffTypMaszyny = 101;
constexpr size_t kOffNumerSeryjny = 202;
constexpr size_t kOffOperator = 303;
constexpr size_t kOffFirma = 404;
constexpr size_t kOffDataPomiaru = 505;
constexpr size_t kOffOs = 556;
constexpr size_t kOffTemperaturaPowietrza = 577;
constexpr size_t kOffTemperaturaMaterialu = 598;
constexpr size_t kOffWilgotnosc = 619;
constexpr size_t kOffCisnienie = 640;
constexpr size_t kOffTemperaturaOdniesienia = 661;
constexpr size_t kOffInformacje = 682;
constexpr size_t kInformacjeStride = 101;

using H = TNaglowekPliku;

// The text fields in file order, with their offsets and maximum lengths.
struct TextField {
    size_t offset;
    size_t maxLen;
    std::string H::*member;
};

constexpr TextField kTextFields[] = {
    {kOffSygnatura, H::kSygnaturaMax, &H::Sygnatura},
    {kOffWariant, H::kWariantMax, &H::Wariant},
    {kOffTypMaszyny, H::kTextMax, &H::TypMaszyny},
    {kOffNumerSeryjny, H::kTextMax, &H::NumerSeryjny},
    {kOffOperator, H::kTextMax, &H::Operator},
    {kOffFirma, H::kTextMax, &H::Firma},
    {kOffDataPomiaru, H::kDataPomiaruMax, &H::DataPomiaru},
    {kOffOs, H::kShortTextMax, &H::Os},
    {kOffTemperaturaPowietrza, H::kShortTextMax, &H::TemperaturaPowietrza},
    {kOffTemperaturaMaterialu, H::kShortTextMax, &H::TemperaturaMaterialu},
    {kOffWilgotnosc, H::kShortTextMax, &H::Wilgotnosc},
    {kOffCisnienie, H::kShortTextMax, &H::Cisnienie},
    {kOffTemperaturaOdniesienia, H::kShortTextMax, &H::TemperaturaOdniesienia},
};

// The old header's text slots (length byte included) and the new fields they
// become.
struct OldField {
    size_t offset;
    size_t slot;
    size_t newMax;
    std::string H::*member;
};

constexpr OldField kOldFields[] = {
    {0, 21, H::kTextMax, &H::TypMaszyny},
    {21, 21, H::kTextMax, &H::NumerSeryjny},
    {42, 21, H::kTextMax, &H::Operator},
    {63, 21, H::kTextMax, &H::Firma},
    {84, 18, H::kDataPomiaruMax, &H::DataPomiaru},
    {102, 4, H::kShortTextMax, &H::Os},
    {106, 8, H::kShortTextMax, &H::TemperaturaPowietrza},
    {114, 8, H::kShortTextMax, &H::TemperaturaMaterialu},
    {122, 5, H::kShortTextMax, &H::Wilgotnosc},
    {127, 9, H::kShortTextMax, &H::Cisnienie},
    {136, 5, H::kShortTextMax, &H::TemperaturaOdniesienia},
};
constexpr size_t kOldInformacje = 141;

// An old text takes the characters its length byte announces, at most its own
// slot holds and at most the new field's maximum. A damaged length byte
// therefore never pulls the neighbouring slots (with their length bytes) into
// the text.
std::string OldText(const uint8_t* old, size_t offset, size_t slot, size_t newMax, std::string_view codePage) {
    const size_t len = std::min({static_cast<size_t>(old[offset]), slot - 1, newMax});
    return AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(old + offset + 1), len), codePage);
}

// A header as read: the current one, or an old one converted.
struct TReadHeader {
    TNaglowekPliku Header;
    bool Old = false;
};

// Reads the current header, or when the file is shorter or has no signature,
// the old header from the start of the file, converted. The stream is left at
// the start of the collection. A file that begins with the signature but is
// cut off inside the header is damaged, not old: it is refused.
TReadHeader ReadFileHeader(TStream& stream, std::string_view codePage) {
    const int64_t start = stream.GetPosition();
    std::array<uint8_t, kHeaderSize> buf{};
    size_t got = 0;
    while (got < buf.size()) {
        const size_t n = stream.Read(buf.data() + got, buf.size() - got);
        if (n == 0) break;
        got += n;
    }
    const bool signature = got >= kHeaderSignature.size() + 1 && TNaglowekPliku::HasSignature(buf.data());
    if (signature && got == buf.size()) return {TNaglowekPliku::FromBytes(buf.data(), codePage), false};
    if (signature) throw EReadError("Measurement file header cut off");
    stream.SetPosition(start);
    std::array<uint8_t, kOldHeaderSize> old{};
    stream.ReadBuffer(old.data(), old.size());
    TReadHeader r{{}, true};
    ConvertOldFileHeader(r.Header, old.data(), codePage);
    return r;
}

// Files of the older generation carry no signature, so any bytes without one
// would pass as such a file: one is taken only when its stream fills the
// file exactly (up to a few bytes of zero padding, less than one point) and
// every value is one a head can have measured.
constexpr size_t kOldPaddingMax = 24;
// The largest magnitude any writer stores: the not-measured mark in
// thousandths of the base unit.
constexpr double kPlausibleMagnitude = kNoValue * 1000;

bool PlausibleValue(double v) { return std::isfinite(v) && std::fabs(v) <= kPlausibleMagnitude; }

void RequireOldFileEnd(TStream& stream) {
    const int64_t remaining = stream.Remaining();
    if (remaining < 0 || remaining >= static_cast<int64_t>(kOldPaddingMax))
        throw EReadError("Old measurement file longer than its stream");
    std::array<uint8_t, kOldPaddingMax> rest{};
    stream.ReadBuffer(rest.data(), static_cast<size_t>(remaining));
    if (std::any_of(rest.begin(), rest.end(), [](uint8_t b) { return b != 0; }))
        throw EReadError("Old measurement file longer than its stream");
}

void RequirePlausible(const TPunkt& points) {
    for (const TPunktItem& p : points)
        if (!PlausibleValue(p.Dystans) || !PlausibleValue(p.Xa) || !PlausibleValue(p.Xr))
            throw EReadError("Old measurement file holds no measured values");
}

void RequirePlausible(const TCykl& cycles) {
    for (const TCyklItem& c : cycles)
        for (const TPunkt* list : {&c.Punkt, &c.Punkt_X, &c.Punkt_Y}) RequirePlausible(*list);
}

void RequirePlausible(const TVelValue& values) {
    for (const TVelValueItem& v : values)
        if (!PlausibleValue(v.Value)) throw EReadError("Old measurement file holds no measured values");
}

// An old file's stream, read from streamStart on: written again it gives
// the same bytes (so no count was negative or left bytes unread), it ends the
// file and it holds measured values. write(s) writes the items as read.
template <typename Collection, typename WriteFn>
void RequireOldFileFits(TStream& stream, int64_t streamStart, const Collection& items, WriteFn&& write) {
    RequirePlausible(items);
    const int64_t end = stream.GetPosition();
    TMemoryStream again;
    write(again);
    if (again.GetSize() != end - streamStart) throw EReadError("Old measurement file stream damaged");
    std::string read(static_cast<size_t>(end - streamStart), '\0');
    stream.SetPosition(streamStart);
    stream.ReadBuffer(read.data(), read.size());
    if (read != again.DataString()) throw EReadError("Old measurement file stream damaged");
    RequireOldFileEnd(stream);
}

// A current file's records end where its stream ends: what is left over
// belongs to a file of another layout (another page's), never to this one.
void RequireFileEnd(TStream& stream) {
    if (stream.Remaining() != 0) throw EReadError("Measurement file longer than its records");
}

void WriteFileHeader(TStream& stream, const TMeasurementFileContext& ctx) {
    const auto bytes = ctx.CurrentHeader.ToBytes(ctx.CodePage);
    stream.WriteBuffer(bytes.data(), bytes.size());
}

void Apply(const TMeasurementFileContext& ctx, const TNaglowekPliku& header) {
    if (ctx.ApplyHeader) ctx.ApplyHeader(header);
}

}  // namespace

// ---- header ------------------------------------------------------------------

std::array<uint8_t, kHeaderSize> TNaglowekPliku::ToBytes(std::string_view codePage) const {
    std::array<uint8_t, kHeaderSize> b{};
    for (const auto& f : kTextFields) WriteShortString(b.data() + f.offset, f.maxLen, this->*f.member, codePage);
    // Whatever the record holds, a written file must be recognised as the
    // current layout: without the signature it would be misread as an old one.
    WriteShortStringRaw(b.data() + kOffSygnatura, kSygnaturaMax, kHeaderSignature);
    for (size_t i = 0; i < kInformacjeCount; ++i)
        WriteShortString(b.data() + kOffInformacje + i * kInformacjeStride, kTextMax, Informacje[i], codePage);
    return b;
}

TNaglowekPliku TNaglowekPliku::FromBytes(const uint8_t* bytes, std::string_view codePage) {
    TNaglowekPliku h;
    for (const auto& f : kTextFields) h.*f.member = ReadShortString(bytes + f.offset, f.maxLen, codePage);
    for (size_t i = 0; i < kInformacjeCount; ++i)
        h.Informacje[i] = ReadShortString(bytes + kOffInformacje + i * kInformacjeStride, kTextMax, codePage);
    return h;
}

bool TNaglowekPliku::HasSignature(const uint8_t* bytes) {
    return bytes[0] == kHeaderSignature.size() &&
        std::memcmp(bytes + 1, kHeaderSignature.data(), kHeaderSignature.size()) == 0;
}

void ConvertOldFileHeader(TNaglowekPliku& header, const uint8_t* oldHeader, std::string_view codePage) {
    // Copied first: the old bytes may belong to the record being filled.
    std::array<uint8_t, kOldHeaderSize> old;
    std::memcpy(old.data(), oldHeader, old.size());
    header.Sygnatura = std::string(kHeaderSignature);
    header.Wariant.assign(1, '0');  // assign(1, c): GCC 12 warns falsely on = "0"
    for (const auto& f : kOldFields) header.*f.member = OldText(old.data(), f.offset, f.slot, f.newMax, codePage);
    for (size_t i = 0; i < TNaglowekPliku::kInformacjeCount; ++i)
        header.Informacje[i] = OldText(old.data(), kOldInformacje + i * kInformacjeStride, kInformacjeStride,
                                       TNaglowekPliku::kTextMax, codePage);
}

// ---- cycles files ----------------------------------------------------------------

namespace {

// Writes through a temporary file that replaces the target only when the
// whole content was written.
template <typename WriteFn>
bool WriteFileAtomically(const std::string& fileName, WriteFn&& write) {
    try {
        TAtomicFileStream file(fileName);
        if (!write(file)) return false;
        file.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

template <typename ReadFn>
bool ReadFile(const std::string& fileName, ReadFn&& read) {
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(fileName, TFileMode::fmOpenRead);
    } catch (...) {
        return false;
    }
    return read(*file);
}

}  // namespace

bool ZapiszCykle(const TCykl& cycles, TStream& stream, std::string_view trailer, const TMeasurementFileContext& ctx) {
    try {
        WriteFileHeader(stream, ctx);
        cycles.SaveToStream(stream, ctx.Positioning3D, ctx.ProgramMode, ctx.Progress);
        if (!trailer.empty()) {
            std::array<uint8_t, kTrailerSize> t{};
            WriteShortString(t.data(), kTrailerSize - 1, trailer, ctx.CodePage);
            stream.WriteBuffer(t.data(), t.size());
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ZapiszCykle(const TCykl& cycles, const std::string& fileName, std::string_view trailer,
                 const TMeasurementFileContext& ctx) {
    return WriteFileAtomically(fileName, [&](TStream& s) { return ZapiszCykle(cycles, s, trailer, ctx); });
}

bool NoTrailer(std::string_view, int64_t bytesAfter) { return bytesAfter == 0; }

bool IsRotaryPositioningVariant(std::string_view variant) {
    return variant.size() == 2 && (variant[0] == '0' || variant[0] == '1') && variant[1] >= '0' && variant[1] <= '2';
}

bool WczytajCykle(TCykl& cycles, TStream& stream, bool apply, std::string& trailer, TMeasurementFileContext& ctx,
                  const TTrailerCheck& accept) {
    trailer.clear();
    // The flags decide how the stream is read; a failed read leaves them as
    // they were.
    TValueScope keep3D(ctx.Positioning3D);
    TValueScope keepUnit(ctx.AngleUnit);
    try {
        cycles.Clear();
        const TReadHeader read = ReadFileHeader(stream, ctx.CodePage);
        const TNaglowekPliku& header = read.Header;
        // The variant decides the layout of the cycles; other variants (a
        // rotary "10", say) leave Positioning3D as the page set it.
        if (header.Wariant.empty() || header.Wariant == "0") ctx.Positioning3D = false;
        else if (header.Wariant == "1") ctx.Positioning3D = true;
        if (ctx.RotaryMode) {
            const char unit = header.Wariant.size() >= 2 ? header.Wariant[1] : '\0';
            ctx.AngleUnit = unit == '0' ? 0 : unit == '1' ? 1 : 2;
        }
        const int64_t streamStart = stream.GetPosition();
        cycles.LoadFromStream(stream, ctx.Positioning3D, ctx.ProgramMode, ctx.Progress);
        std::string text;
        if (read.Old) {
            RequireOldFileFits(stream, streamStart, cycles, [&](TStream& s) {
                cycles.SaveToStream(s, ctx.Positioning3D, ctx.ProgramMode);
            });
        } else {
            const int64_t left = stream.Remaining();
            if (left >= static_cast<int64_t>(kTrailerReadSize)) {
                std::array<uint8_t, kTrailerReadSize> t{};
                stream.ReadBuffer(t.data(), t.size());
                text = ReadShortString(t.data(), kTrailerReadSize - 1, ctx.CodePage);
            }
            if (accept && !accept(text, left)) {
                cycles.Clear();
                return false;
            }
        }
        keep3D.Keep();
        keepUnit.Keep();
        trailer = std::move(text);
        if (apply) Apply(ctx, header);
        return true;
    } catch (...) {
        cycles.Clear();
        return false;
    }
}

bool WczytajCykle(TCykl& cycles, const std::string& fileName, bool apply, std::string& trailer,
                  TMeasurementFileContext& ctx, const TTrailerCheck& accept) {
    trailer.clear();
    return ReadFile(fileName, [&](TStream& s) { return WczytajCykle(cycles, s, apply, trailer, ctx, accept); });
}

// ---- points files ------------------------------------------------------------------

bool ZapiszPunkty(const TPunkt& points, TStream& stream, const TMeasurementFileContext& ctx) {
    try {
        WriteFileHeader(stream, ctx);
        points.SaveToStream(stream, ctx.Progress);
        return true;
    } catch (...) {
        return false;
    }
}

bool ZapiszPunkty(const TPunkt& points, const std::string& fileName, const TMeasurementFileContext& ctx) {
    return WriteFileAtomically(fileName, [&](TStream& s) { return ZapiszPunkty(points, s, ctx); });
}

bool WczytajPunkty(TPunkt& points, TStream& stream, bool apply, TMeasurementFileContext& ctx) {
    try {
        points.Clear();
        const TReadHeader read = ReadFileHeader(stream, ctx.CodePage);
        const int64_t streamStart = stream.GetPosition();
        points.LoadFromStream(stream, ctx.Progress);
        if (read.Old) RequireOldFileFits(stream, streamStart, points, [&](TStream& s) { points.SaveToStream(s); });
        else RequireFileEnd(stream);
        if (!read.Old && ctx.AcceptsVariant && !ctx.AcceptsVariant(read.Header.Wariant))
            throw EReadError("Measurement file of another kind");
        // The current header changes only once the whole file was read.
        ctx.CurrentHeader.Wariant = Utf8Left(read.Header.Wariant, TNaglowekPliku::kWariantMax);
        if (apply) Apply(ctx, read.Header);
        return true;
    } catch (...) {
        points.Clear();
        return false;
    }
}

bool WczytajPunkty(TPunkt& points, const std::string& fileName, bool apply, TMeasurementFileContext& ctx) {
    return ReadFile(fileName, [&](TStream& s) { return WczytajPunkty(points, s, apply, ctx); });
}

// ---- velocity files ----------------------------------------------------------------

bool ZapiszPredkosci(const TVelValue& values, TStream& stream, const TMeasurementFileContext& ctx) {
    try {
        WriteFileHeader(stream, ctx);
        values.SaveToStream(stream);
        return true;
    } catch (...) {
        return false;
    }
}

bool ZapiszPredkosci(const TVelValue& values, const std::string& fileName, const TMeasurementFileContext& ctx) {
    return WriteFileAtomically(fileName, [&](TStream& s) { return ZapiszPredkosci(values, s, ctx); });
}

bool WczytajPredkosci(TVelValue& values, TStream& stream, TMeasurementFileContext& ctx) {
    try {
        values.Clear();
        const TReadHeader read = ReadFileHeader(stream, ctx.CodePage);
        const int64_t streamStart = stream.GetPosition();
        values.LoadFromStream(stream, ctx.Progress);
        if (read.Old) RequireOldFileFits(stream, streamStart, values, [&](TStream& s) { values.SaveToStream(s); });
        else RequireFileEnd(stream);
        Apply(ctx, read.Header);
        return true;
    } catch (...) {
        values.Clear();
        return false;
    }
}

bool WczytajPredkosci(TVelValue& values, const std::string& fileName, TMeasurementFileContext& ctx) {
    return ReadFile(fileName, [&](TStream& s) { return WczytajPredkosci(values, s, ctx); });
}

// ---- old flatness files --------------------------------------------------------------

bool ReadOldFlatnessFile(TCykl& cycles, TStream& stream, int& method, int& horizontalLines, int& verticalLines,
                         TMeasurementFileContext& ctx) {
    TValueScope keep3D(ctx.Positioning3D);
    try {
        cycles.Clear();
        std::array<uint8_t, kOldHeaderSize> old{};
        stream.ReadBuffer(old.data(), old.size());
        // A current file cut short is no old one.
        if (TNaglowekPliku::HasSignature(old.data())) return false;
        TNaglowekPliku header;
        ConvertOldFileHeader(header, old.data(), ctx.CodePage);
        if (IsPositioningPage(ctx.ProgramMode)) ctx.Positioning3D = false;
        const int m = stream.ReadUInt8();
        const int32_t h = stream.ReadInt32();
        const int32_t v = stream.ReadInt32();
        const int64_t streamStart = stream.GetPosition();
        cycles.LoadFromStream(stream, ctx.Positioning3D, ctx.ProgramMode, ctx.Progress);
        RequireOldFileFits(stream, streamStart, cycles,
                           [&](TStream& s) { cycles.SaveToStream(s, ctx.Positioning3D, ctx.ProgramMode); });
        keep3D.Keep();
        method = m;
        horizontalLines = h;
        verticalLines = v;
        Apply(ctx, header);
        return true;
    } catch (...) {
        cycles.Clear();
        return false;
    }
}

bool ReadOldFlatnessFile(TCykl& cycles, const std::string& fileName, int& method, int& horizontalLines,
                         int& verticalLines, TMeasurementFileContext& ctx) {
    return ReadFile(fileName, [&](TStream& s) {
        return ReadOldFlatnessFile(cycles, s, method, horizontalLines, verticalLines, ctx);
    });
}

std::vector<std::string> ExportHeaderLines(const TNaglowekPliku& header,
                                           const std::function<std::string(std::string_view)>& text) {
    std::vector<std::string> out;
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"InfoNazwMasz", &header.TypMaszyny},
        {"InfoNrSer", &header.NumerSeryjny},
        {"InfoOper", &header.Operator},
        {"InfoFirm", &header.Firma},
        {"InfoDataPom", &header.DataPomiaru},
        {"InfoOs", &header.Os},
        {"InfoTempPow", &header.TemperaturaPowietrza},
        {"InfoTempMat", &header.TemperaturaMaterialu},
        {"InfoWilg", &header.Wilgotnosc},
        {"InfoCis", &header.Cisnienie},
        {"InfoTempRef", &header.TemperaturaOdniesienia},
    };
    for (const auto& [key, value] : fields) out.push_back(text(key) + ": " + *value);
    out.push_back(text("InfoUwag") + ": ");
    for (const std::string& note : header.Informacje)
        if (!note.empty()) out.push_back(note);
    return out;
}

}  // namespace qmx

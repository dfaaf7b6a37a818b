// Measurement files: a 1187-byte header with the machine, operator and
// environment texts, then one collection stream (and for cycles files an
// optional trailer text). Files of the older generation begin with a 646-byte
// header without signature; they are read and converted, never written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/encoding.h"

namespace qmx {

class IProgress;
class TStream;
class TCykl;
class TPunkt;
class TVelValue;

inline constexpr size_t kHeaderSize = 1187;
inline constexpr size_t kOldHeaderSize = 646;
inline constexpr size_t kHeaderReservedOffset = 25;
inline constexpr size_t kHeaderReservedSize = 66;
inline constexpr size_t kTrailerSize = 256;  // written: length byte + 255
inline constexpr size_t kTrailerReadSize = 101;  // read: length byte + 100
inline constexpr std::string_view kHeaderSignature = "MACHINE_DATA_NEW_VERSION";

// The header of every measurement file. Texts are held in UTF-8 and stored in
// the ANSI code page as short strings of the field sizes below.
struct TNaglowekPliku {
    // Maximum lengths of the short-string fields (characters).
    static constexpr size_t kSygnaturaMax = 24;
    static constexpr size_t kWariantMax = 9;
    static constexpr size_t kTextMax = 100;  // machine, serial, operator, firm, notes
    static constexpr size_t kDataPomiaruMax = 50;
    static constexpr size_t kShortTextMax = 20;  // axis and the meteo texts
    static constexpr size_t kInformacjeCount = 5;

    // A fresh header already carries the signature, so a file written from it
    // is always recognised as the current layout.
    std::string Sygnatura{kHeaderSignature};
    std::string Wariant;  // how the stream is to be read (three-axis, method, angle unit)
    std::string TypMaszyny;
    std::string NumerSeryjny;
    std::string Operator;
    std::string Firma;
    std::string DataPomiaru;
    std::string Os;
    std::string TemperaturaPowietrza;
    std::string TemperaturaMaterialu;
    std::string Wilgotnosc;
    std::string Cisnienie;
    std::string TemperaturaOdniesienia;
    std::array<std::string, kInformacjeCount> Informacje;

    // The 1187 bytes: texts cut to their fields; the reserved bytes 25..90 and
    // the spare bytes of every field are zero. The signature is always
    // written, whatever Sygnatura holds.
    std::array<uint8_t, kHeaderSize> ToBytes(std::string_view codePage = kDefaultAnsiCodePage) const;
    // The reserved bytes are ignored.
    static TNaglowekPliku FromBytes(const uint8_t* bytes, std::string_view codePage = kDefaultAnsiCodePage);
    // The first 25 bytes are the length byte 24 and the signature.
    static bool HasSignature(const uint8_t* bytes);

    bool operator==(const TNaglowekPliku&) const = default;
};

// Fills a header from the 646 bytes of an old one: signature, Wariant "0" and
// the old texts, each cut to its new field. The other fields (the reserved
// bytes included) keep their values. A length byte beyond its old slot is
// clamped to the slot.
void ConvertOldFileHeader(TNaglowekPliku& header, const uint8_t* oldHeader,
                          std::string_view codePage = kDefaultAnsiCodePage);

// The header block the text exports start with: eleven "key: value" lines
// of the header's texts, "InfoUwag" and ": ", then each non-empty note line;
// texts by text(key).
std::vector<std::string> ExportHeaderLines(const TNaglowekPliku& header,
                                           const std::function<std::string(std::string_view)>& text);

// The program state measurement files read and change.
struct TMeasurementFileContext {
    TNaglowekPliku& CurrentHeader;  // written as it stands; readers may change Wariant
    bool& Positioning3D;  // decides the cycle layout; set from Wariant on reading
    int& AngleUnit;  // set from Wariant when a rotary file is read
    int ProgramMode = 0;
    bool RotaryMode = false;
    // Takes the header of a file read with "apply" into CurrentHeader (the
    // header services' ApplyFileHeader bound to the temperature unit).
    std::function<void(const TNaglowekPliku&)> ApplyHeader;
    IProgress* Progress = nullptr;
    std::string CodePage{kDefaultAnsiCodePage};
    // Points files: whether a file of the current layout with this variant
    // is of the reader's kind; one that is not is refused before anything
    // changes. Files with the older header carry no variant and pass.
    std::function<bool(std::string_view variant)> AcceptsVariant;
};

// A rotary positioning run's variant: its three-axis digit and its angle
// unit's digit ("00".."12"); a linear run's has the first alone.
bool IsRotaryPositioningVariant(std::string_view variant);

// Decides whether a cycles file of the current layout is taken, from its
// trailer: text is what the reader got (empty when fewer than 101 bytes follow
// the cycles), bytesAfter how many bytes follow the cycles (all 256 written
// bytes of a trailer are there when it reaches kTrailerSize). A file refused
// by it fails to read and changes nothing.
using TTrailerCheck = std::function<bool(std::string_view text, int64_t bytesAfter)>;
// The check of the readers whose files end with their cycles (positioning,
// multi-axis): a byte after them belongs to a file of another kind, such as
// a flatness-family file with its trailer.
bool NoTrailer(std::string_view text, int64_t bytesAfter);

// Writers replace the file through a temporary file, so a failure leaves any
// previous file untouched. Readers clear the collection once the file is open.
// Points and velocity files of the current layout are refused when bytes
// follow their records: such a file is another page's.
// All return false on any failure and report nothing. Files with the older
// header end with the cycles: their trailer is empty and never checked.
bool ZapiszCykle(const TCykl& cycles, const std::string& fileName, std::string_view trailer,
                 const TMeasurementFileContext& ctx);
bool WczytajCykle(TCykl& cycles, const std::string& fileName, bool apply, std::string& trailer,
                  TMeasurementFileContext& ctx, const TTrailerCheck& accept = {});
bool ZapiszPunkty(const TPunkt& points, const std::string& fileName, const TMeasurementFileContext& ctx);
bool WczytajPunkty(TPunkt& points, const std::string& fileName, bool apply, TMeasurementFileContext& ctx);
bool ZapiszPredkosci(const TVelValue& values, const std::string& fileName, const TMeasurementFileContext& ctx);
// Always applies the header.
bool WczytajPredkosci(TVelValue& values, const std::string& fileName, TMeasurementFileContext& ctx);
// Old flatness layout: old header, method (1 byte), horizontal and vertical
// line counts (Int32 each), cycles. Always applies the header.
bool ReadOldFlatnessFile(TCykl& cycles, const std::string& fileName, int& method, int& horizontalLines,
                         int& verticalLines, TMeasurementFileContext& ctx);

// The same on a stream whose current position is the start of the file's
// bytes (the file forms above open the file and call these).
bool ZapiszCykle(const TCykl& cycles, TStream& stream, std::string_view trailer, const TMeasurementFileContext& ctx);
bool WczytajCykle(TCykl& cycles, TStream& stream, bool apply, std::string& trailer, TMeasurementFileContext& ctx,
                  const TTrailerCheck& accept = {});
bool ZapiszPunkty(const TPunkt& points, TStream& stream, const TMeasurementFileContext& ctx);
bool WczytajPunkty(TPunkt& points, TStream& stream, bool apply, TMeasurementFileContext& ctx);
bool ZapiszPredkosci(const TVelValue& values, TStream& stream, const TMeasurementFileContext& ctx);
bool WczytajPredkosci(TVelValue& values, TStream& stream, TMeasurementFileContext& ctx);
bool ReadOldFlatnessFile(TCykl& cycles, TStream& stream, int& method, int& horizontalLines, int& verticalLines,
                         TMeasurementFileContext& ctx);

}  // namespace qmx

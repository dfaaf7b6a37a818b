// The device mode of a printer in the classic codes (numeric paper, bin and
// duplex codes, lengths in 0.1 mm). Window-free, so that the dialog service
// can hand a chosen printer's settings back; printers.h turns them into the
// print system's own notions.
#pragma once

#include <cstdint>

namespace qmx {

// ---- device-mode codes ------------------------------------------------------
// Field flags: which members of a TDeviceMode the printer supports / carry a value.
constexpr uint32_t DM_ORIENTATION = 0x00000001;
constexpr uint32_t DM_PAPERSIZE = 0x00000002;
constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
constexpr uint32_t DM_COPIES = 0x00000100;
constexpr uint32_t DM_DEFAULTSOURCE = 0x00000200;
constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
constexpr uint32_t DM_COLOR = 0x00000800;
constexpr uint32_t DM_DUPLEX = 0x00001000;
constexpr uint32_t DM_YRESOLUTION = 0x00002000;
constexpr uint32_t DM_COLLATE = 0x00008000;

constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;

// Paper codes 1..68 are the classic paper list; 256 is a user-defined size.
constexpr int16_t DMPAPER_LETTER = 1;
constexpr int16_t DMPAPER_LETTERSMALL = 2;
constexpr int16_t DMPAPER_TABLOID = 3;
constexpr int16_t DMPAPER_LEDGER = 4;
constexpr int16_t DMPAPER_LEGAL = 5;
constexpr int16_t DMPAPER_STATEMENT = 6;
constexpr int16_t DMPAPER_EXECUTIVE = 7;
constexpr int16_t DMPAPER_A3 = 8;
constexpr int16_t DMPAPER_A4 = 9;
constexpr int16_t DMPAPER_A4SMALL = 10;
constexpr int16_t DMPAPER_A5 = 11;
constexpr int16_t DMPAPER_B4 = 12;
constexpr int16_t DMPAPER_B5 = 13;
constexpr int16_t DMPAPER_FOLIO = 14;
constexpr int16_t DMPAPER_ENV_10 = 20;
constexpr int16_t DMPAPER_ENV_DL = 27;
constexpr int16_t DMPAPER_ENV_C5 = 28;
constexpr int16_t DMPAPER_A2 = 66;
constexpr int16_t DMPAPER_LAST = 68;
constexpr int16_t DMPAPER_USER = 256;

// Paper sources.
constexpr int16_t DMBIN_UPPER = 1;
constexpr int16_t DMBIN_ONLYONE = 1;
constexpr int16_t DMBIN_LOWER = 2;
constexpr int16_t DMBIN_MIDDLE = 3;
constexpr int16_t DMBIN_MANUAL = 4;
constexpr int16_t DMBIN_ENVELOPE = 5;
constexpr int16_t DMBIN_ENVMANUAL = 6;
constexpr int16_t DMBIN_AUTO = 7;
constexpr int16_t DMBIN_TRACTOR = 8;
constexpr int16_t DMBIN_SMALLFMT = 9;
constexpr int16_t DMBIN_LARGEFMT = 10;
constexpr int16_t DMBIN_LARGECAPACITY = 11;
constexpr int16_t DMBIN_CASSETTE = 14;
constexpr int16_t DMBIN_FORMSOURCE = 15;

constexpr int16_t DMDUP_SIMPLEX = 1;
constexpr int16_t DMDUP_VERTICAL = 2;  // long edge
constexpr int16_t DMDUP_HORIZONTAL = 3;  // short edge

constexpr int16_t DMCOLOR_MONOCHROME = 1;
constexpr int16_t DMCOLOR_COLOR = 2;

constexpr int16_t DMCOLLATE_FALSE = 0;
constexpr int16_t DMCOLLATE_TRUE = 1;

// The device mode of a printer. Lengths in 0.1 mm; PrintQuality and
// YResolution in dots per inch.
struct TDeviceMode {
    uint32_t Fields = 0;
    int16_t Orientation = DMORIENT_PORTRAIT;
    int16_t PaperSize = DMPAPER_A4;
    int16_t PaperLength = 0;
    int16_t PaperWidth = 0;
    int16_t Copies = 1;
    int16_t DefaultSource = DMBIN_AUTO;
    int16_t PrintQuality = 0;
    int16_t Color = DMCOLOR_COLOR;
    int16_t Duplex = DMDUP_SIMPLEX;
    int16_t YResolution = 0;
    int16_t Collate = DMCOLLATE_FALSE;

    bool Has(uint32_t field) const { return (Fields & field) != 0; }
    bool operator==(const TDeviceMode&) const = default;
};

// base with the members flagged in changes.Fields taken from changes; the
// flags stay base's.
TDeviceMode ChangedDeviceMode(const TDeviceMode& base, const TDeviceMode& changes);

}  // namespace qmx

/*
 * Keeps the built-in colour palettes and their names, puts a palette on a chart and lists the
 * names for a combo box. One palette number runs through all of it: it picks the colour table at n
 * - 1 and the name at n, since palette 0 has a name but no table. ApplyPalette takes the colours
 * from PaletteColors, while AddNamesTo stores the number with each item and PaletteNumberOf reads
 * it back. A palette's place in kTables must therefore match its place in kNames.
 */
#include "charts/engine/chart_palettes_p.h"

#include <array>
#include <cstdint>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "platform/components/strings.h"

namespace qmx {

namespace {

// 0x00BBGGRR, in list order.
constexpr TColor kExcel[] = {0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC,
                             0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000,
                             0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x00FFFF, 0xFFCC99, 0xCC99FF};
constexpr TColor kVictorian[] = {0xA1A55D, 0x3153C4, 0x0996E7, 0x4AE8F6, 0xA7A2B1, 0x84A7C9,
                                 0x51798C, 0xB7CDD8, 0x536508, 0x7BD8F7, 0x846401};
constexpr TColor kPastels[] = {0xFFFFCC, 0xCCFFFF, 0xFFCCCC, 0xCCCC00, 0xCCCCCC, 0x999900, 0x999999,
                               0xCCCCFF, 0x66CCFF, 0xFFCCCC, 0x9999FF, 0x99FFFF, 0xFFCC99, 0xCCFFCC};
// Blue is the high byte, so the first entry, 0xFF0000, is pure blue and the second, 0x0000FF, pure
// red.
constexpr TColor kSolid[] = {0xFF0000, 0x0000FF, 0x00FF00, 0x00CCFF, 0x404040, 0x00FFFF, 0xC000FF, 0xFFFFFF};
constexpr TColor kClassic[] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                               0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080};
constexpr TColor kWeb[] = {0x00A5FF, 0xCE0000, 0x00CE00, 0x40FFFF, 0xFFFF40, 0xFF40FF, 0x0040FF, 0xA58080, 0x408080};
constexpr TColor kModern[] = {0x6699FF, 0x6666FF, 0xFFCC99, 0x669966, 0x99CCCC, 0xCC6699, 0x6666CC,
                              0x99CCFF, 0xFF6699, 0xCCCCCC, 0xCCFF66, 0xFF9966, 0x996699, 0xFFCCCC};
constexpr TColor kRainbow[] = {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF, 0x00CBFF, 0x00F7FF,
                               0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063, 0x38B342, 0x42A622, 0x4B9A02, 0x6A870C,
                               0x8A751A, 0xAA6328, 0xCB5036, 0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC};
constexpr TColor kWinXP[] = {0xFE9B82, 0x24D1FC, 0x0DBC7C, 0x2F85FD, 0xFCFEFD, 0x214EE2, 0xD63829,
                             0x0094B7, 0x00865A, 0x0046D2, 0xFAE5D3, 0xD8D8D8, 0x7B715F};
constexpr TColor kMacOS[] = {0xFFFFFF, 0x05F3FC, 0x0264FF, 0x0608DD, 0x8408F2, 0xA50046, 0xD40000, 0xEAAB02,
                             0x14B71F, 0x116400, 0x052C56, 0x3A7190, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
constexpr TColor kWinVista[] = {0xD21F00, 0x0102E0, 0x02661E, 0x7ECDE8, 0xACABAF, 0xD9D0A4, 0x3C3B3D, 0x31DD95,
                                0x01009E, 0x74F7DC, 0xFDFD45, 0x748ED1, 0x91D8A0, 0x657AD5, 0xD99596};
// Fifteen greys from light to dark, each 0x10 lower in all three channels than the one before.
constexpr TColor kGrayScale[] = {0xF0F0F0, 0xE0E0E0, 0xD0D0D0, 0xC0C0C0, 0xB0B0B0, 0xA0A0A0, 0x909090, 0x808080,
                                 0x707070, 0x606060, 0x505050, 0x404040, 0x303030, 0x202020, 0x101010};
constexpr TColor kOpera[] = {0xA36644, 0x359CF3, 0x144CF1, 0xA8974E, 0x6B402B, 0x637B1D,
                             0x0E08B3, 0x5DC0F2, 0x9EB75D, 0x707070, 0x8DEAF3, 0xB4B4B4};
constexpr TColor kWarm[] = {0x8DEAF3, 0x5DC0F2, 0x359CF3, 0x1C81F5, 0x156BF3, 0x144CF1, 0x0A18E6, 0x0E08B3};
constexpr TColor kCool[] = {0x6B402B, 0x8C543B, 0xA36644, 0xA8974E, 0x9EB75D, 0x8AA041, 0x7D922B, 0x637B1D};
constexpr TColor kBlackIsBack[] = {0x5AE6C8, 0xDC965A, 0x285AE6, 0x0FA0E6};

// Palettes 1 to 16.
constexpr std::array<std::span<const TColor>, kPaletteCount> kTables = {
    kExcel, kVictorian, kPastels,  kSolid,     kClassic, kWeb,  kModern, kRainbow,
    kWinXP, kMacOS,     kWinVista, kGrayScale, kOpera,   kWarm, kCool,   kBlackIsBack};

// Palettes 0 to 16, library text keys.
constexpr std::array<const char*, kPaletteCount + 1> kNames = {
    "VavIdudu", "Excel",  "Victorian",  "Pastels",    "Solid", "Classic", "Web",  "Modern",     "Rainbow",
    "Win. XP",  "Mac OS", "Win. Vista", "Gray scale", "Opera", "Warm",    "Cool", "BlackIsBack"};

// Kept out of kNames because it has no palette number; Count leaves it out too.
constexpr const char* kDefaultName = "Default";

// Without texts the key itself is shown, so the keys must stay readable names.
std::string Translated(const TChartTexts* texts, const std::string& key) {
    return texts ? texts->Text(TChartTextGroup::Palettes, key) : key;
}

}  // namespace

// Palette 1 sits at index 0. Palette 0 and numbers out of range give an empty span; the check
// comes before the cast, so n - 1 can't wrap. The span points into constant tables and stays valid
// for the whole run.
std::span<const TColor> PaletteColors(int n) {
    if (n < 1 || n > kPaletteCount) return {};
    return kTables[static_cast<size_t>(n - 1)];
}

// The chart gets its own copy of the colours, and Palette is filled before ApplyDefaultColors
// runs. Palette 0 or an unknown number leaves Palette empty.
void ApplyPalette(TCustomAxisPanel& chart, int n) {
    const std::span<const TColor> table = PaletteColors(n);
    chart.Palette.assign(table.begin(), table.end());
    chart.ApplyDefaultColors();
    chart.Invalidate();
}

int TColorPalettes::Count() const { return kPaletteCount + 1; }

// Takes 0 to Count() - 1. Any other number makes at() throw std::out_of_range, a negative one too,
// since the cast turns it into a huge index.
std::string TColorPalettes::Name(int n, const TChartTexts* texts) const {
    return Translated(texts, kNames.at(static_cast<size_t>(n)));
}

// With addDefault each palette sits one place lower in an empty list: Pastels, number 3, lands at
// index 4. The number is stored with the item for that reason. The stored pointers are plain
// numbers, so nobody may dereference or free them.
void TColorPalettes::AddNamesTo(TStrings& items, bool addDefault, const TChartTexts* texts) const {
    if (addDefault) items.Add(Translated(texts, kDefaultName));
    // The item's object is the number itself, as the editors' combo boxes
    // expect; palette 0 thus carries none.
    for (size_t n = 0; n < kNames.size(); ++n)
        items.AddObject(Translated(texts, kNames[n]), reinterpret_cast<TObject*>(static_cast<intptr_t>(n)));
}

// The inverse of the cast in AddNamesTo: index is the item's position in the list, the result its
// palette number. A null object reads as palette 0.
int PaletteNumberOf(const TStrings& items, int index) {
    return static_cast<int>(reinterpret_cast<intptr_t>(items.GetObject(index)));
}

}  // namespace qmx

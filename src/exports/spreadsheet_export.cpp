/*
 * Copies readings as text into a sheet of one of two applications, each reached through an
 * ISpreadsheetSink. StartExcelExport or StartCalcExport opens its sink, makes it the target_ and
 * writes the header and titles; AddRow refuses a sink that is not the target, so a start has to
 * come first. Both ways share OleRowCounter, which gives a row its number and its position. A
 * failed step returns false and what was already written stays.
 */
#include "exports/spreadsheet_export.h"

#include <cctype>

#include "core/language.h"
#include "platform/rtl/files.h"

namespace qmx {

namespace {

constexpr std::string_view kVersionText = "Ver. 7.9.19";
// Indexed by MeasurementKind, so the order has to follow its values 0 to 4.
constexpr std::string_view kQuantityKeys[] = {"InfoDyst", "InfoDyst3D", "InfoPred", "InfoKat", "InfoWoll"};

}  // namespace

bool IsOleServerInstalled(std::string_view progId, const TOfficeInstallation& office) {
    // Only kCalcProgId can be found, and only when all three files exist; any other id gives
    // false.
    if (progId == kCalcProgId)
        return FileExists(office.OfficeProgram) && FileExists(office.Python) && FileExists(office.UnoModule);
    return false;
}

// Takes the number a label starts with and puts the unit after it: " -5,2 x" with unit "C" gives
// "-5,2 C". The separator stays as the label has it.
std::string EnvironmentCellText(std::string_view labelText, std::string_view unit) {
    size_t b = 0;
    while (b < labelText.size() && labelText[b] == ' ') ++b;
    size_t e = b;
    if (e < labelText.size() && (labelText[e] == '-' || labelText[e] == '+')) ++e;
    // A sign or a separator alone is no number, so a digit has to be seen. "--" stops after its
    // first sign, and with unit "%" the result is "-- %".
    bool digits = false;
    // The cast is needed because std::isdigit is undefined for negative values, which non-ASCII
    // bytes have where char is signed.
    while (e < labelText.size() &&
           (std::isdigit(static_cast<unsigned char>(labelText[e])) || labelText[e] == '.' || labelText[e] == ',')) {
        digits = digits || std::isdigit(static_cast<unsigned char>(labelText[e]));
        ++e;
    }
    std::string value;
    if (digits) {
        value = std::string(labelText.substr(b, e - b));
    } else {
        // No number ("--", an empty label): the whole text stands.
        size_t last = labelText.size();
        while (last > b && labelText[last - 1] == ' ') --last;
        value = std::string(labelText.substr(b, last - b));
    }
    value += ' ';
    value += unit;
    return value;
}

std::string OleErrorText(const TLanguageLookup& language, std::string_view key, std::string_view appName) {
    // Without a lookup the key itself serves as the pattern, so there is still a text to show.
    const std::string pattern = language ? language(key) : std::string(key);
    return FillLanguagePattern(pattern, {appName});
}

TSpreadsheetExport::TSpreadsheetExport(ISpreadsheetSink* excel, ISpreadsheetSink* calc, const IReadoutSource& source,
                                       TLanguageLookup language, const TFormatSettings& fs)
    : excel_(excel), calc_(calc), source_(source), language_(std::move(language)), fs_(fs) {}

std::string TSpreadsheetExport::SheetName(bool forExcel) const {
    // The Calc sheet keeps the older head's name whatever head is connected.
    return language_("InfoRej") + " - " + ((forExcel && source_.ZnrHead()) ? "ZNR-1GHz" : "QMX50-3D");
}

std::array<std::string, 3> TSpreadsheetExport::HeaderTexts(bool forExcel) const {
    return {language_((forExcel && source_.ZnrHead()) ? "CapKalvimorZNR" : "CapKalvimor"), std::string(kVersionText),
            language_("InfoDataPom") + " " + DateToStr(source_.Now(), fs_)};
}

std::array<std::string, 10> TSpreadsheetExport::TitleTexts() const {
    const int kind = source_.MeasurementKind();
    // A kind out of range leaves this title empty but keeps its place, so the later titles stay
    // above their columns.
    const std::string quantity = (kind >= 0 && kind < 5) ? language_(kQuantityKeys[kind]) : std::string();
    const std::string temp = language_("InfoTemp");
    return {
        language_("InfoNr"),      language_("InfoCzas"),    quantity,    language_("InfoWilg"), language_("InfoCis"),
        language_("InfoTempPow"), language_("InfoTempMat"), temp + " 1", temp + " 2",           temp + " 3"};
}

std::array<std::string, 10> TSpreadsheetExport::RowTexts(bool forCalc) const {
    std::array<std::string, 10> cells;
    // The counter's value before AddRow raises it, which is why the cells are built first. Their
    // order has to match TitleTexts.
    cells[0] = IntToStr(OleRowCounter);
    cells[1] = (forCalc ? "_" : "") + TimeToStr(source_.Now(), fs_);
    const std::string unit = source_.ReadingUnitSuffix();
    // Always a point, whatever the system's separator.
    TFormatSettings dot = fs_;
    // Changed in a copy, so fs_ keeps its own separator.
    dot.DecimalSeparator = '.';
    cells[2] =
        FloatToStrF(source_.DisplayValue(), TFloatFormat::ffFixed, 15, source_.DisplayPrecision(), dot) + " " + unit;
    cells[3] = EnvironmentCellText(source_.LabelText(TReadoutLabel::Humidity), "%");
    cells[4] = EnvironmentCellText(source_.LabelText(TReadoutLabel::Pressure), source_.PressureUnitSuffix());
    const std::string t = source_.TemperatureUnitSuffix();
    cells[5] = EnvironmentCellText(source_.LabelText(TReadoutLabel::AirTemperature), t);
    cells[6] = EnvironmentCellText(source_.LabelText(TReadoutLabel::MaterialTemperature), t);
    cells[7] = EnvironmentCellText(source_.LabelText(TReadoutLabel::T1), t);
    cells[8] = EnvironmentCellText(source_.LabelText(TReadoutLabel::T2), t);
    cells[9] = EnvironmentCellText(source_.LabelText(TReadoutLabel::T3), t);
    return cells;
}

bool TSpreadsheetExport::WriteHeader(ISpreadsheetSink& sink, bool forExcel) {
    const auto header = HeaderTexts(forExcel);
    // Header texts go to rows 0 to 2 and titles to row 4; row 3 is not written. SetCellText takes
    // the column before the row. AddRow's offset of 4 counts on this layout.
    for (int r = 0; r < 3; ++r)
        if (!sink.SetCellText(0, r, header[r])) return false;
    const auto titles = TitleTexts();
    for (int c = 0; c < 10; ++c)
        if (!sink.SetCellText(c, 4, titles[c])) return false;
    return true;
}

bool TSpreadsheetExport::StartExcelExport() {
    OleRowCounter = 1;
    if (!excel_ || !excel_->Open()) return false;
    // Reached: from here on the workbook application is the target, even
    // when a later step fails.
    target_ = excel_;
    if (!excel_->NameActiveSheet(SheetName(true)) || !WriteHeader(*excel_, true)) return false;
    OleRowCounter = 1;
    return excel_->ShowApplication();
}

bool TSpreadsheetExport::StartCalcExport() {
    OleRowCounter = 1;
    if (!calc_ || !calc_->Open()) return false;
    const int n = calc_->SheetCount();
    if (n < 0) return false;
    const std::string name = SheetName(false);
    // The new sheet goes in behind the n old ones before they are removed, since a spreadsheet
    // document cannot be without a sheet. With 3 old sheets it enters at index 3, and removing
    // index 0 three times leaves it alone at index 0.
    if (!calc_->InsertSheet(name, n)) return false;
    for (int i = 0; i < n; ++i)
        if (!calc_->RemoveSheet(0)) return false;
    // Only a created sheet replaces the target; earlier failures keep the old one.
    if (!calc_->UseSheet(name)) return false;
    target_ = calc_;
    if (!WriteHeader(*calc_, false)) return false;
    OleRowCounter = 1;
    return true;
}

bool TSpreadsheetExport::AddRow(ISpreadsheetSink* sink, bool forCalc) {
    // A row of one application cannot go to the other's target.
    if (!target_ || target_ != sink) return false;
    // The counter starts at 1, so the first reading goes to row 5, right under the titles.
    const int row = OleRowCounter + 4;
    const auto cells = RowTexts(forCalc);
    if (!sink->SetCellText(0, row, cells[0])) return false;
    // Raised once the first cell stands: a later failure leaves a partly filled row, and the next
    // reading goes below it. When the first cell fails, the next try uses the same row and number.
    ++OleRowCounter;
    for (int c = 1; c < 10; ++c)
        if (!sink->SetCellText(c, row, cells[c])) return false;
    return true;
}

bool TSpreadsheetExport::AddExcelRow() { return AddRow(excel_, false); }
bool TSpreadsheetExport::AddCalcRow() { return AddRow(calc_, true); }

}  // namespace qmx

#include "modes/shell/file_commands.h"

#include <array>
#include <exception>
#include <filesystem>

#include "core/file_names.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_dialogs.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/files.h"

namespace qmx {

namespace {

using K = TModeFileKind;

constexpr TModeFileRow kLinearPositioning{"FilePozDane", "FilePoz", "dt2", 0, K::Positioning};
constexpr TModeFileRow kRotaryPositioning{"FileRotaryDane", "FileRotary", "dt11", 7, K::Positioning};
constexpr TModeFileRow kVelocity{"FilePredDane", "FilePred", "dt3", 1, K::Velocity};
constexpr TModeFileRow kStraightness{"FileProstDane", "FileProst", "dt4", 2, K::Straightness};
// The flatness page by FlatnessPageMode: map, parallelism, squareness.
constexpr std::array<TModeFileRow, 3> kFlatness{{
    {"FileMapPlaskDane", "FileMapPlask", "dt5", 3, K::Flatness},
    {"FileRownoleglDane", "FileRownolegl", "dt8", 3, K::Flatness},
    {"FileProstopadDane", "FileProstopad", "dt6", 3, K::Flatness},
}};
constexpr TModeFileRow kFFT{"FileFFTDane", "FileFFT", "dt7", 5, K::FFT};
constexpr TModeFileRow kMPS{"FileMPSDane", "FileMPS", "dt9", 4, K::MPS};
constexpr TModeFileRow kDynamic{"FileDynamicDane", "FileDynamic", "dt10", 6, K::Dynamic};

constexpr std::string_view kExportExtension = "txt";
// The machine, serial number and axis together are one short string.
constexpr size_t kMachineTextMax = 255;

std::optional<TModeFileRow> FlatnessRow(int flatnessPageMode) {
    if (flatnessPageMode < 0 || flatnessPageMode >= static_cast<int>(kFlatness.size())) return std::nullopt;
    return kFlatness[static_cast<size_t>(flatnessPageMode)];
}

}  // namespace

bool TFileDialogState::Execute(IDialogService& dialogs, bool save) {
    TFileDialogOptions options = Options;
    if (!FileName.empty()) options.FileName = FileName;
    const TFileDialogResult r = save ? dialogs.SaveFile(options) : dialogs.OpenFile(options);
    if (!r.Ok) return false;
    FileName = r.FileName;
    Options.FilterIndex = r.FilterIndex;
    return true;
}

std::optional<TModeFileRow> FileRowForPage(int page, bool rotaryMode, int flatnessPageMode) {
    switch (page) {
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable: return rotaryMode ? kRotaryPositioning : kLinearPositioning;
        case pgVelocity: return kVelocity;
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable: return kStraightness;
        case pgFlatness: return FlatnessRow(flatnessPageMode);
        case pgFFT: return kFFT;
        case pgMPS: return kMPS;
        case pgDynamic: return kDynamic;
        default: return std::nullopt;
    }
}

std::optional<TModeFileRow> ExportRowForPage(int page, int flatnessPageMode) {
    if (page == pgMPS) return std::nullopt;
    return FileRowForPage(page, /*rotaryMode=*/false, flatnessPageMode);
}

bool PageHasReport(int page) {
    switch (page) {
        case pgPositioningReport:
        case pgPositioningTable:
        case pgVelocity:
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable:
        case pgFlatness:
        case pgFFT:
        case pgMPS:
        case pgDynamic: return true;
        default: return false;
    }
}

TSaveCommand SaveCommandFor(const std::optional<std::string>& senderCaption, const std::string& saveItemCaption) {
    return senderCaption && *senderCaption == saveItemCaption ? TSaveCommand::Save : TSaveCommand::SaveAs;
}

TFileCommands::TFileCommands(TMainState& state, IModeOperations& pages, const TModeDialogs& modeDialogs,
                             IDialogService& dialogs, const TLanguage& language, TFileDialogState& openDialog,
                             TFileDialogState& saveDialog)
    : state_(state),
      pages_(pages),
      modeDialogs_(modeDialogs),
      dialogs_(dialogs),
      language_(language),
      openDialog_(openDialog),
      saveDialog_(saveDialog) {}

std::string TFileCommands::Text(std::string_view key) const { return language_.GetLanguageText(key); }

std::string TFileCommands::Title(const TModeFileRow& row) const {
    const std::string text = Text(row.DialogKey);
    return text.substr(0, text.find('('));
}

std::string TFileCommands::Filter(const TModeFileRow& row, std::string_view extension) const {
    return FillLanguagePattern(Text(row.DialogKey), {extension, extension}) + Text("FileAll");
}

std::string TFileCommands::MachineFileName(const TModeFileRow& row) const {
    const TNaglowekPliku& h = state_.Fields.CurrentHeader;
    const std::string machine = Utf8Left(h.TypMaszyny + h.NumerSeryjny + h.Os, kMachineTextMax);
    return Text(row.NameKey) + "_" + SanitizeFileName(machine);
}

bool TFileCommands::MachineDataMissing() const { return state_.Fields.CurrentHeader.TypMaszyny.empty(); }

std::string TFileCommands::StartFileName(const TModeFileRow& row, const std::string& folder,
                                         const std::function<void()>& noMachineData) {
    if (std::string last = LastPathComponent(folder); !last.empty()) return last;
    if (MachineDataMissing()) noMachineData();
    return MachineFileName(row);
}

void TFileCommands::AskForMachineData() {
    // No only skips the dialog; the command goes on.
    if (TMessageBoxes(dialogs_, language_).AskEnterMachineData()) modeDialogs_.MachineData->ShowDaneMaszynaForm();
}

const std::string& TFileCommands::DialogFolder(const TModeFileRow& row) const {
    return state_.Fields.ModeFolders.at(static_cast<size_t>(row.FolderIndex));
}

void TFileCommands::RememberFolder(const TModeFileRow& row, const std::string& chosen) {
    const std::filesystem::path parent = std::filesystem::path(chosen).parent_path();
    if (parent.empty()) return;
    state_.Fields.ModeFolders.at(static_cast<size_t>(row.FolderIndex)) = parent.string() + "/";
}

void TFileCommands::ShowError(std::string_view key) { TMessageBoxes(dialogs_, language_).ShowErrorText(key); }

bool TFileCommands::Read(TModeFileKind kind, const std::string& fileName, bool add) {
    // The pages name the file in their captions while they take it in; a
    // refused file leaves the name of the run that stays.
    std::string& current = state_.Fields.CurrentFileName;
    const std::string before = current;
    if (!add) current = fileName;
    bool read = false;
    switch (kind) {
        case K::Positioning: read = pages_.ReadPositioningFile(fileName, add); break;
        case K::Velocity: read = pages_.ReadVelocityFile(fileName); break;
        case K::Straightness: read = pages_.ReadStraightnessFile(fileName); break;
        case K::Flatness: read = pages_.ReadFlatnessFile(fileName); break;
        case K::FFT: read = pages_.ReadFFTFile(fileName); break;
        case K::MPS: read = pages_.ReadMPSFiles(fileName); break;
        case K::Dynamic: read = pages_.ReadDynamicFile(fileName); break;
    }
    if (!read) current = before;
    // The run is now the file's, with the file's header (added files join
    // the run in memory and leave it as it was).
    if (read && !add) state_.Fields.RunMeasured = false;
    return read;
}

bool TFileCommands::Write(TModeFileKind kind, const std::string& fileName, bool asText) {
    switch (kind) {
        case K::Positioning: return pages_.WritePositioningFile(fileName, asText);
        case K::Velocity: return pages_.WriteVelocityFile(fileName, asText);
        case K::Straightness: return pages_.WriteStraightnessFile(fileName, asText);
        case K::Flatness: return pages_.WriteFlatnessFile(fileName, asText);
        case K::FFT: return pages_.WriteFFTFile(fileName, asText);
        case K::MPS: return pages_.WriteMPSFiles(fileName, asText);
        case K::Dynamic: return pages_.WriteDynamicFile(fileName, asText);
    }
    return false;
}

void TFileCommands::Open(bool addToReport) {
    const int page = state_.Modes.ProgramMode;
    const auto row = FileRowForPage(page, state_.Modes.RotaryMode, state_.Modes.FlatnessPageMode);
    if (!row) return;
    // The file read replaces the run of the page shown: its unsaved data are
    // offered for saving first.
    if (!pages_.QuerySave(CloseQueryForPage(page))) return;
    std::string chosen;
    try {
        TFileDialogOptions& o = openDialog_.Options;
        o.Title = Title(*row);
        o.InitialDir = DialogFolder(*row);
        o.Filter = Filter(*row, row->Extension);
        if (!openDialog_.Execute(dialogs_, /*save=*/false)) return;
        chosen = openDialog_.FileName;
        RememberFolder(*row, chosen);
    } catch (const std::exception&) {
        ShowError("ErrBladOdczPlikDane");
        return;
    }
    // The positioning reader takes Positioning3D from a file only once the
    // file was read and fits (an append compares it with the run's flag), so
    // the flag keeps describing the cycles in memory until then.
    Read(row->Kind, chosen, row->Kind == K::Positioning && addToReport);
}

bool TFileCommands::Save(TSaveCommand command) {
    const int page = state_.Modes.ProgramMode;
    const auto row = FileRowForPage(page, state_.Modes.RotaryMode, state_.Modes.FlatnessPageMode);
    if (!row) return false;
    std::string chosen;
    try {
        TFileDialogOptions& o = saveDialog_.Options;
        o.Title = Title(*row);
        o.Filter = Filter(*row, row->Extension);
        const std::string folder = DialogFolder(*row);
        o.InitialDir = folder;
        if (command == TSaveCommand::Save) {
            saveDialog_.FileName = StartFileName(*row, folder, [&] {
                if (IsPositioningPage(page)) modeDialogs_.MachineData->ShowDaneMaszynaForm();
                else AskForMachineData();
            });
        } else {
            modeDialogs_.MachineData->ShowDaneMaszynaForm();
            saveDialog_.FileName = MachineFileName(*row);
        }
        o.DefaultExt = std::string(row->Extension);
        if (!saveDialog_.Execute(dialogs_, /*save=*/true)) return false;
        chosen = saveDialog_.FileName;
    } catch (const std::exception&) {
        ShowError("ErrBladZapPlikDane");
        return false;
    }
    // The writer reports its own failures; a file not written does not
    // become the current one.
    if (!Write(row->Kind, chosen, false)) return false;
    RememberFolder(*row, chosen);
    openDialog_.FileName = chosen;
    state_.Fields.CurrentFileName = chosen;
    return true;
}

void TFileCommands::Export() {
    const int page = state_.Modes.ProgramMode;
    const auto row = ExportRowForPage(page, state_.Modes.FlatnessPageMode);
    if (!row) return;
    std::string chosen;
    try {
        TFileDialogOptions& o = saveDialog_.Options;
        o.Title = Title(*row) + " - " + Text("InfoEksp");
        o.Filter = Filter(*row, kExportExtension);
        const std::string folder = DialogFolder(*row);
        o.InitialDir = folder;
        saveDialog_.FileName = StartFileName(*row, folder, [this] { AskForMachineData(); });
        o.DefaultExt = std::string(kExportExtension);
        if (!saveDialog_.Execute(dialogs_, /*save=*/true)) return;
        chosen = saveDialog_.FileName;
    } catch (const std::exception&) {
        ShowError("ErrBladZapPlikDane");
        return;
    }
    // The writer takes the text table's name from the save dialog.
    if (Write(row->Kind, chosen, true)) RememberFolder(*row, chosen);
}

void TFileCommands::Report(TReportOutput output) {
    if (output == TReportOutput::Print && MachineDataMissing()) AskForMachineData();
    const int page = state_.Modes.ProgramMode;
    if (PageHasReport(page)) pages_.ReportOutput(page, output);
}

TPrintFileDefault TFileCommands::PrintFileDefault() const {
    const int page = state_.Modes.ProgramMode;
    auto row = FileRowForPage(page, state_.Modes.RotaryMode, state_.Modes.FlatnessPageMode);
    if (!row) row = ExportRowForPage(page, state_.Modes.FlatnessPageMode);
    TPrintFileDefault out;
    out.Folder = state_.Fields.ModeFolders.at(row ? static_cast<size_t>(row->FolderIndex) : 0);
    const std::string& current = state_.Fields.CurrentFileName;
    if (!current.empty()) out.FileName = ChangeFileExt(ExtractFileName(current), ".pdf");
    else if (row) out.FileName = MachineFileName(*row) + ".pdf";
    return out;
}

void TFileCommands::GenerateRoute() { modeDialogs_.Routes->ShowGcodesForm(); }

void TFileCommands::CompensationTable() {
    if (MachineDataMissing()) AskForMachineData();
    modeDialogs_.Compensation->ShowTabelaKompensacjiForm();
}

void TFileCommands::OpenRecent(const std::string& fileName) {
    const int page = state_.Modes.ProgramMode;
    const auto row = FileRowForPage(page, state_.Modes.RotaryMode, state_.Modes.FlatnessPageMode);
    if (!row) return;
    // The file replaces the page's run as File/Open's does, so unsaved data
    // are offered for saving first; no file dialog is shown.
    if (!pages_.QuerySave(CloseQueryForPage(page))) return;
    openDialog_.FileName = fileName;
    Read(row->Kind, fileName, false);
}

}  // namespace qmx

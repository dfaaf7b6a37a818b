#include "modes/shell/file_commands.h"

#include <array>
#include <exception>
#include <filesystem>

#include "core/file_names.h"
#include "core/held_run.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_mode.h"
#include "core/message_boxes.h"
#include "core/mode_dialogs.h"
#include "modes/shell/navigation.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/files.h"

namespace qmx {

namespace {

constexpr std::string_view kExportExtension = "txt";
// The machine, serial number and axis together are one short string.
constexpr size_t kMachineTextMax = 255;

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

std::string TFileCommands::Title(const TModeFileRow& row) const { return FileDialogTitle(Text(row.DialogKey)); }

std::string TFileCommands::Filter(const TModeFileRow& row, std::string_view extension) const {
    return FillLanguagePattern(Text(row.DialogKey), {extension, extension}) + Text("FileAll");
}

std::string TFileCommands::MachineFileName(const TModeFileRow& row) const {
    const TNaglowekPliku& h = state_.HeldRun().Header;
    const std::string machine = Utf8Left(h.TypMaszyny + h.NumerSeryjny + h.Os, kMachineTextMax);
    return Text(row.NameKey) + "_" + SanitizeFileName(machine);
}

bool TFileCommands::MachineDataMissing() const { return state_.HeldRun().Header.TypMaszyny.empty(); }

std::string TFileCommands::StartFileName(const TModeFileRow& row, const std::string& folder,
                                         const std::function<void()>& noMachineData) {
    if (std::string last = LastPathComponent(folder); !last.empty()) return last;
    if (MachineDataMissing()) noMachineData();
    return MachineFileName(row);
}

void TFileCommands::AskForMachineData(int page) {
    // No only skips the dialog; the command goes on.
    if (TMessageBoxes(dialogs_, language_).AskEnterMachineData()) EditMachineDataOf(page);
}

void TFileCommands::EditMachineData() {
    EditMachineDataOf(PageHoldingRun(state_.Modes.ProgramMode, state_.Fields.PageBeforeService));
}

void TFileCommands::EditMachineDataOf(int page) {
    const TNaglowekPliku before = state_.HeldRun().Header;
    modeDialogs_.MachineData->ShowMachineDataDialog();
    if (state_.HeldRun().Header == before) return;
    // The header is written with the run: an edit the file does not hold yet.
    pages_.RunFace(page, state_.Fields.FlatnessLineMode, state_.Modes.FlatnessPageMode).RunEdited();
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

bool TFileCommands::LineOfFlatnessRun(const TModeFileRow& row) const {
    const TModeGlobals& m = state_.Modes;
    return row.Page == pgStraightness &&
        RunPageOf(m.ProgramMode, state_.Fields.FlatnessLineMode, m.FlatnessPageMode) == pgFlatness;
}

bool TFileCommands::Read(const TModeFileRow& row, const std::string& fileName, bool add) {
    // A line read into a flatness-family run joins that run, which keeps its
    // name (and stays unsaved), as added files join a positioning run.
    const bool joins = add || LineOfFlatnessRun(row);
    // The pages name the file in their captions while they take it in; a
    // refused file leaves the name of the run that stays.
    std::string& current = state_.Fields.CurrentFileName;
    const std::string before = current;
    if (!joins) current = fileName;
    const auto readFile = [&] { return pages_.Face(row.Page).ReadFile(fileName, add); };
    const bool read = AroundRead ? AroundRead(readFile) : readFile();
    if (!read) current = before;
    // The run is now the file's, with the file's header (added files join
    // the run in memory and leave it as it was).
    if (read && !joins) state_.Fields.RunMeasured = false;
    return read;
}

bool TFileCommands::Write(const TModeFileRow& row, const std::string& fileName, bool asText) {
    return pages_.Face(row.Page).WriteFile(fileName, asText);
}

void TFileCommands::Open(bool addToReport) {
    const int page = state_.Modes.ProgramMode;
    const auto row = FileRowForPage(page, state_.Modes.RotaryMode, state_.Modes.FlatnessPageMode);
    if (!row) return;
    // The file read replaces the run of the page shown: its unsaved data are
    // offered for saving first, a run open finished before.
    if (ConfirmLeave && !ConfirmLeave()) return;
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
    Read(*row, chosen, row->Page == pgPositioning && addToReport);
}

bool TFileCommands::ExecuteSave(const TMessageBoxes::TFilesWritten& filesWritten) {
    // Every run of one axis proposes the same name: accepting it must not
    // wipe the earlier run's file unasked.
    TFileDialogOptions options = saveDialog_.Options;
    if (!saveDialog_.FileName.empty()) options.FileName = saveDialog_.FileName;
    const TFileDialogResult r = TMessageBoxes(dialogs_, language_).SaveFileAskingToReplace(options, filesWritten);
    if (!r.Ok) return false;
    saveDialog_.FileName = r.FileName;
    saveDialog_.Options.FilterIndex = r.FilterIndex;
    return true;
}

bool TFileCommands::Save(TSaveCommand command) { return SaveOf(state_.Modes.ProgramMode, command); }

bool TFileCommands::SaveRun() {
    const TModeGlobals& m = state_.Modes;
    // Asked under the service page, the run is the page's it was opened from.
    const int page = PageHoldingRun(m.ProgramMode, state_.Fields.PageBeforeService);
    return SaveOf(RunPageOf(page, state_.Fields.FlatnessLineMode, m.FlatnessPageMode), TSaveCommand::SaveAs);
}

bool TFileCommands::SaveOf(int page, TSaveCommand command) {
    // The held run's kind names its file, whatever the link is set to now.
    const auto row = FileRowForPage(page, state_.Modes.RotaryRun, state_.Modes.FlatnessPageMode);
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
                if (IsPositioningPage(page)) EditMachineDataOf(page);
                else AskForMachineData(page);
            });
        } else {
            EditMachineDataOf(page);
            saveDialog_.FileName = MachineFileName(*row);
        }
        o.DefaultExt = std::string(row->Extension);
        // A page that writes a set of files is asked for all of them.
        IMeasurementMode& face = pages_.Face(row->Page);
        if (!ExecuteSave([&face](const std::string& name) { return face.FilesWritten(name); })) return false;
        chosen = saveDialog_.FileName;
    } catch (const std::exception&) {
        ShowError("ErrBladZapPlikDane");
        return false;
    }
    // The writer reports its own failures; a file not written does not
    // become the current one.
    if (!Write(*row, chosen, false)) return false;
    RememberFolder(*row, chosen);
    openDialog_.FileName = chosen;
    // A line written alone is a copy: the run shown is still the family's,
    // under the family's file name.
    if (!LineOfFlatnessRun(*row)) state_.Fields.CurrentFileName = chosen;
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
        saveDialog_.FileName = StartFileName(*row, folder, [this, page] { AskForMachineData(page); });
        o.DefaultExt = std::string(kExportExtension);
        if (!ExecuteSave()) return;
        chosen = saveDialog_.FileName;
    } catch (const std::exception&) {
        ShowError("ErrBladZapPlikDane");
        return;
    }
    // The writer takes the text table's name from the save dialog.
    if (Write(*row, chosen, true)) RememberFolder(*row, chosen);
}

void TFileCommands::Report(TReportOutput output) {
    const int page = state_.Modes.ProgramMode;
    if (output == TReportOutput::Print && MachineDataMissing()) AskForMachineData(page);
    if (PageHasReport(page)) pages_.ReportOutput(page, output);
}

TPrintFileDefault TFileCommands::PrintFileDefault() const {
    const int page = state_.Modes.ProgramMode;
    auto row = FileRowForPage(page, state_.Modes.RotaryRun, state_.Modes.FlatnessPageMode);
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
    // The application puts the tables in after the window is made.
    if (!modeDialogs_.Compensation) return;
    // Greyed as the menu greys it (no run held, a rotary run); reached all
    // the same, it says why there is none.
    const std::string_view refusal =
        CompensationTableRefusal(pages_.Face(pgPositioning).HasData(), state_.HeldRun().RotaryRun);
    if (!refusal.empty()) {
        TMessageBoxes(dialogs_, language_).ShowWarningText(refusal);
        return;
    }
    if (MachineDataMissing()) AskForMachineData(state_.Modes.ProgramMode);
    modeDialogs_.Compensation->ShowCompensationTableDialog();
}

void TFileCommands::OpenRecent(const std::string& fileName) {
    const int page = state_.Modes.ProgramMode;
    const auto row = FileRowForPage(page, state_.Modes.RotaryMode, state_.Modes.FlatnessPageMode);
    if (!row) return;
    // The file replaces the page's run as File/Open's does, so unsaved data
    // are offered for saving first; no file dialog is shown.
    if (ConfirmLeave && !ConfirmLeave()) return;
    if (!pages_.QuerySave(CloseQueryForPage(page))) return;
    openDialog_.FileName = fileName;
    Read(*row, fileName, false);
}

}  // namespace qmx

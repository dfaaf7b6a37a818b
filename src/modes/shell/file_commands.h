// The File menu's commands behind the main window: open, save, save as,
// export, print and preview, route generation, compensation table and the
// recent files. For the current page they build the file dialog (title,
// filter, folder, proposed name, default extension) from the page table's
// file kind, ask for machine data where the file needs them, and call the
// reader, writer, print or preview of the face of the kind's page. Window-free: the window passes its
// menu items' captions and owns the two file dialogs' state. Window thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/message_boxes.h"
#include "core/mode_dialogs.h"
#include "core/mode_operations.h"
#include "core/page_table.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class TLanguage;
class TMainState;

// A file dialog of the main window: what it shows next time and the name
// chosen last (the mode writers read the save dialog's name for a text
// export).
struct TFileDialogState {
    TFileDialogOptions Options;
    std::string FileName;
    // Shows the dialog with FileName proposed (when set); true when the operator chose
    // a file (FileName holds it).
    bool Execute(IDialogService& dialogs, bool save);
};

// How ZapiszMenuItemClick was reached: the Save item and the Save As item
// share the handler and are told apart by the sender's caption; the pages'
// save questions call it without a sender.
enum class TSaveCommand { Save, SaveAs };
TSaveCommand SaveCommandFor(const std::optional<std::string>& senderCaption, const std::string& saveItemCaption);

// Where a report printed to a PDF file goes unless the operator says
// otherwise.
struct TPrintFileDefault {
    std::string Folder;
    std::string FileName;
};

class TFileCommands {
public:
    // modeDialogs: its machine-data, route and compensation families.
    TFileCommands(TMainState& state, IModeOperations& pages, const TModeDialogs& modeDialogs, IDialogService& dialogs,
                  const TLanguage& language, TFileDialogState& openDialog, TFileDialogState& saveDialog);

    // File/Open; addToReport: the report page's add-file button asked, the
    // positioning reader then appends the file's cycles. The page's own save
    // question comes first: the file read replaces that page's run. A file
    // read becomes the current file (CurrentFileName); a refused one leaves it.
    void Open(bool addToReport);
    // File/Save and File/Save As: true only when the page's file was written
    // now (a cancelled dialog or a failed write, which the writer reports,
    // answer false and change no file name). On the line of a flatness-family
    // run they write that line alone, which leaves the run's file name.
    bool Save(TSaveCommand command);
    // The save questions' Save As: the file of the run shown, on the line of
    // a flatness-family run the family's file.
    bool SaveRun();
    // File/Export: the page's data as a text table.
    void Export();
    // File/Print preview and File/Print of the current page.
    void Report(TReportOutput output);
    // "Print to file (PDF)": the current page's results folder and the
    // measurement's file name with ".pdf" (while the measurement has no file,
    // the name a save proposes from the machine data).
    TPrintFileDefault PrintFileDefault() const;
    // File/Generate route.
    void GenerateRoute();
    // File/Compensation table; for a rotary run only the message that it
    // has none.
    void CompensationTable();
    // A recent file of the File menu: read at once after the page's save
    // question (unsaved data only), no file dialog.
    void OpenRecent(const std::string& fileName);
    // Edit › Machine data: the dialog over the held run's header. What the
    // operator changes there is written with the run, so the run of the
    // page shown (a view's: its measuring page's) is unsaved until it is
    // written; Cancel, or Apply with nothing changed, leaves it as it was.
    void EditMachineData();

    // Asked before a file replaces the page's run: a run open is left only
    // when the operator says so, finished first (false: it stays). Unset:
    // nothing is asked.
    std::function<bool()> ConfirmLeave;

    // Runs each page read (the argument; true when the page took the file):
    // the window keeps what it shows when the page refuses the file. Unset:
    // the read alone.
    std::function<bool(const std::function<bool()>& read)> AroundRead;

private:
    // The save dialog on saveDialog_, asking before it replaces a file (any
    // of filesWritten's when set).
    bool ExecuteSave(const TMessageBoxes::TFilesWritten& filesWritten = {});
    bool SaveOf(int page, TSaveCommand command);
    // The row's file is one line of the flatness-family run shown.
    bool LineOfFlatnessRun(const TModeFileRow& row) const;
    std::string Text(std::string_view key) const;
    // Dialog title: the dialog key's text before its first "(", trimmed.
    std::string Title(const TModeFileRow& row) const;
    std::string Filter(const TModeFileRow& row, std::string_view extension) const;
    // The mode's name key, "_", and the machine, serial number and axis of
    // the current header as a file name.
    std::string MachineFileName(const TModeFileRow& row) const;
    bool MachineDataMissing() const;
    // The save dialog's first file name: the last part of the mode's folder,
    // else the machine's name, asked for by `noMachineData` when none is
    // entered.
    std::string StartFileName(const TModeFileRow& row, const std::string& folder,
                              const std::function<void()>& noMachineData);
    // "InfoBrakInfoMasz"; the machine-data dialog on Yes (for the run of
    // page).
    void AskForMachineData(int page);
    // The machine-data dialog; a changed header makes the run the page
    // shows unsaved.
    void EditMachineDataOf(int page);
    // The folder a mode's file dialog opens in: the mode's folder setting,
    // the configured results folder until a file of the mode has been
    // chosen, then the folder last used.
    const std::string& DialogFolder(const TModeFileRow& row) const;
    // The chosen file's folder becomes the mode's folder ("Directory").
    void RememberFolder(const TModeFileRow& row, const std::string& chosen);
    bool Read(const TModeFileRow& row, const std::string& fileName, bool add);
    bool Write(const TModeFileRow& row, const std::string& fileName, bool asText);
    void ShowError(std::string_view key);

    TMainState& state_;
    IModeOperations& pages_;
    TModeDialogs modeDialogs_;
    IDialogService& dialogs_;
    const TLanguage& language_;
    TFileDialogState& openDialog_;
    TFileDialogState& saveDialog_;
};

}  // namespace qmx

// The File menu's commands: the dialog each page builds (title, filter,
// folder, proposed name, default extension), the reader or writer it calls,
// the machine-data question, Save against Save As, export, print and
// preview, and the recent files. Expected texts are built here from the
// file table of the commands, with the fixture's language texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/mode_dialogs.h"
#include "core/mode_operations.h"
#include "core/recent_files.h"
#include "modes/shell/file_commands.h"
#include "modes/shell/main_menu.h"
#include "platform/rtl/dialogs.h"
#include "core/recording_mode_operations.h"
#include "core/recording_mode_dialogs.h"

namespace qmx {
namespace {

// It starts with a bar because FilterOf appends it to the page's own description and pattern pair;
// without the bar the two pairs would run together.
const std::string kAllFiles = "|All files (*.*)|*.*";

// The reader sets Positioning3D from the file it reads, as the positioning
// page's reader does.
class TPagesReading3D : public TRecordingModeOperations {
public:
    // Keeps a reference, so the TModeGlobals passed in must outlive this object. The fixture meets
    // this by declaring its state before its pages.
    explicit TPagesReading3D(TModeGlobals& modes) : modes_(modes) {}
    // What the next successful read reports about its file. A test sets it before each Open; a
    // failed read never looks at it.
    bool FileIs3D = false;
    // The base class records the call and decides the result. The flag is copied only after a
    // successful read, so a test can tell a failed read, which leaves Positioning3D alone, from
    // the read of a plain file, which clears it.
    bool ReadPositioningFile(const std::string& fileName, bool add) override {
        const bool ok = TRecordingModeOperations::ReadPositioningFile(fileName, add);
        if (ok) modes_.Positioning3D = FileIs3D;
        return ok;
    }

private:
    TModeGlobals& modes_;
};

// A dialog service whose file dialogs fail.
class TFailingFileDialogs : public IDialogService {
public:
    // The inner scripted dialogs stay owned by the test and go on recording. What is not a file
    // dialog is forwarded to them, so the message box that reports the failure can still be
    // answered and inspected there.
    explicit TFailingFileDialogs(TScriptedDialogs& inner) : inner_(inner) {}
    // Overriding one MessageBox overload hides the base class's others in this class, so the using
    // declaration below brings them back; ChooseColor needs the same.
    TModalResult MessageBox(const TMessageBoxRequest& r) override { return inner_.MessageBox(r); }
    using IDialogService::MessageBox;
    // Throws before the inner service hears of it, so a failing file dialog leaves no request in
    // the script and uses up no scripted answer. SaveFile does the same.
    TFileDialogResult OpenFile(const TFileDialogOptions&) override { throw std::runtime_error("no dialog"); }
    TFileDialogResult SaveFile(const TFileDialogOptions&) override { throw std::runtime_error("no dialog"); }
    std::optional<int32_t> ChooseColor(int32_t i, TCustomColors& c) override { return inner_.ChooseColor(i, c); }
    using IDialogService::ChooseColor;
    std::optional<TFontChoice> ChooseFont(const TFontChoice& f) override { return inner_.ChooseFont(f); }
    std::optional<TPrintChoice> Print(const TPrintChoice& p) override { return inner_.Print(p); }
    std::optional<std::string> PrinterSetup(const std::string& p) override { return inner_.PrinterSetup(p); }
    std::optional<std::string> BrowseFolder(const std::string& t, const std::string& d) override {
        return inner_.BrowseFolder(t, d);
    }
    std::optional<std::string> InputQuery(const std::string& c, const std::string& p, const std::string& v) override {
        return inner_.InputQuery(c, p, v);
    }

private:
    TScriptedDialogs& inner_;
};

// Holds the state that the commands work on. The command object itself is built anew for each
// call, so what one command leaves for the next, such as folders, dialog names and the held
// header, has to live in these members.
class FileCommandsTest : public ::testing::Test {
protected:
    // Fills the header completely, so by default no question about missing machine data comes up.
    // Tests that want the question clear TypMaszyny.
    FileCommandsTest() {
        language.LoadLanguageStrings("en");
        // Each slot gets a folder of its own, so a dialog that uses the wrong mode's slot shows up
        // in the comparison. The trailing slash matters too: a folder ending in one gives a
        // proposed name made from the page and the machine.
        for (int i = 0; i < kModeFolderSlots; ++i) Folders()[i] = "/res/mode" + std::to_string(i) + "/";
        TNaglowekPliku& h = state.HeldRun().Header;
        // The blank and the letter outside ASCII are there to be replaced: each becomes one
        // underscore in the proposed file name.
        h.TypMaszyny = "Tokarka \u0141";
        h.NumerSeryjny = "SN 12";
        h.Os = "X.1";
    }

    std::array<std::string, kModeFolderSlots>& Folders() { return state.Fields.ModeFolders; }
    // Sets the link's switch and the run's kind to the same value. A test that needs them to
    // disagree changes RotaryMode after this call. The default arguments also reset the rotary and
    // flatness variants left by an earlier table row.
    void OnPage(int page, bool rotary = false, int flatnessPageMode = 0) {
        state.Modes.ProgramMode = page;
        state.Modes.RotaryMode.Set(rotary);
        state.Modes.RotaryRun = rotary;
        state.Modes.FlatnessPageMode = static_cast<uint8_t>(flatnessPageMode);
    }
    // Takes the dialog service as an argument so a test can pass the failing one, while the state,
    // the pages and both dialog states remain the fixture's and are shared by successive commands.
    TFileCommands Commands(IDialogService& d) {
        return TFileCommands(state, pages, modeDialogs.All(), d, language, openDialog, saveDialog);
    }
    TFileCommands Commands() { return Commands(dialogs); }
    // Uses at(), so a request that was never made throws and fails the test instead of reading
    // past the end of the list.
    const TScriptedDialogs::TRequest& Request(size_t i) const { return dialogs.Requests().at(i); }
    // The streamed front() is evaluated only when the expectation fails, that is, when the list
    // has an entry, so an empty list is never asked for its first element.
    void ExpectNoFailures() { EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front(); }

    // Must stay declared before pages, which binds a reference to state.Modes while it is being
    // constructed; members are constructed in order of declaration.
    TMainState state;
    TPagesReading3D pages{state.Modes};
    TRecordingModeDialogs modeDialogs;
    TScriptedDialogs dialogs;
    TLanguage language{std::string(QMX_TEST_DIR) + "/lang"};
    // Outlives the single command: after a save it carries the written name, which the next open
    // dialog then proposes.
    TFileDialogState openDialog;
    // Tests read the export's target from here after the command has finished, since the writer
    // takes the table's name from the same place.
    TFileDialogState saveDialog;
};

// The file table, one row per page and variant.
struct TFileRowCase {
    // Used for the trace and also as the last component of test folders, so it doubles as the
    // proposed name when a folder has no trailing separator.
    const char* Name;
    int Page;
    // The kind given to both the link and the run by OnPage. Only the three positioning pages have
    // a second row with true.
    bool Rotary;
    // Tells the three rows of pgFlatness apart: 0, 1 and 2 give different descriptions and
    // extensions but the same folder slot, reader and writer.
    int FlatnessPageMode;
    std::string Description;  // the dialog key's text before "("
    // Stored without a dot, as the dialog's DefaultExt expects it; FilterOf and the test file
    // names add the dot themselves.
    std::string Extension;
    // Index into Folders(). Rows of one family share a slot, so a test that checks the start
    // folder must set it again for each row: the row before has moved it.
    int Folder;
    std::string NameText;  // the name key's text
    std::string Reader;  // the recorded call before the file name
    std::string ReaderTail;  // after it
    std::string Writer;
};

// The first row must remain linear positioning: the export tests take kRows[0] as the expected row
// for the rotary pages. The positioning readers have a tail because their call also records the
// add flag; the other readers record the file name alone.
const TFileRowCase kRows[] = {
    {"positioning", pgPositioning, false, 0, "Positioning data ", "dt2", 0, "Positioning", "ReadPositioningFile",
     " false", "WritePositioningFile"},
    {"positioning report", pgPositioningReport, false, 0, "Positioning data ", "dt2", 0, "Positioning",
     "ReadPositioningFile", " false", "WritePositioningFile"},
    {"positioning table", pgPositioningTable, false, 0, "Positioning data ", "dt2", 0, "Positioning",
     "ReadPositioningFile", " false", "WritePositioningFile"},
    {"rotary", pgPositioning, true, 0, "Rotary data ", "dt11", 7, "Rotary", "ReadPositioningFile", " false",
     "WritePositioningFile"},
    {"rotary report", pgPositioningReport, true, 0, "Rotary data ", "dt11", 7, "Rotary", "ReadPositioningFile",
     " false", "WritePositioningFile"},
    {"rotary table", pgPositioningTable, true, 0, "Rotary data ", "dt11", 7, "Rotary", "ReadPositioningFile", " false",
     "WritePositioningFile"},
    {"velocity", pgVelocity, false, 0, "Velocity data ", "dt3", 1, "Velocity", "ReadVelocityFile", "",
     "WriteVelocityFile"},
    {"straightness", pgStraightness, false, 0, "Straightness data ", "dt4", 2, "Straightness", "ReadStraightnessFile",
     "", "WriteStraightnessFile"},
    {"straightness 3D", pgStraightness3D, false, 0, "Straightness data ", "dt4", 2, "Straightness",
     "ReadStraightnessFile", "", "WriteStraightnessFile"},
    {"straightness table", pgStraightnessTable, false, 0, "Straightness data ", "dt4", 2, "Straightness",
     "ReadStraightnessFile", "", "WriteStraightnessFile"},
    {"flatness map", pgFlatness, false, 0, "Flatness data ", "dt5", 3, "Flatness", "ReadFlatnessFile", "",
     "WriteFlatnessFile"},
    {"parallelism", pgFlatness, false, 1, "Parallelism data ", "dt8", 3, "Parallelism", "ReadFlatnessFile", "",
     "WriteFlatnessFile"},
    {"squareness", pgFlatness, false, 2, "Squareness data ", "dt6", 3, "Squareness", "ReadFlatnessFile", "",
     "WriteFlatnessFile"},
    {"FFT", pgFFT, false, 0, "FFT data ", "dt7", 5, "FFT", "ReadFFTFile", "", "WriteFFTFile"},
    {"MPS", pgMPS, false, 0, "MPS data ", "dt9", 4, "MPS", "ReadMPSFiles", "", "WriteMPSFiles"},
    {"dynamic", pgDynamic, false, 0, "Dynamic data ", "dt10", 6, "Dynamic", "ReadDynamicFile", "", "WriteDynamicFile"},
};

// The recorded save question of the page's mode.
std::string QuestionOf(int page) { return "QuerySave " + std::to_string(static_cast<int>(CloseQueryForPage(page))); }

// The dialog's title: the description without the blank before "(".
std::string TitleOf(const std::string& description) { return description.substr(0, description.size() - 1); }

// For "Velocity data " and "dt3" this gives "Velocity data (*.dt3)|*.dt3|All files (*.*)|*.*". The
// blank that ends the description separates it from the bracket, so it must be kept here although
// the title drops it.
std::string FilterOf(const std::string& description, const std::string& ext) {
    return description + "(*." + ext + ")|*." + ext + kAllFiles;
}

// Tokarka Ł + SN 12 + X.1, as a file name.
const std::string kMachinePart = "_Tokarka__SN_12X_1";

// Runs each row through one Open and checks the request, the folder kept for next time and the
// recorded calls in order. The calls are compared as a whole list, so an extra or a misplaced call
// fails as well.
TEST_F(FileCommandsTest, OpenBuildsThePagesDialogAndCallsItsReader) {
    for (const TFileRowCase& r : kRows) {
        SCOPED_TRACE(r.Name);
        OnPage(r.Page, r.Rotary, r.FlatnessPageMode);
        // Needed although the constructor set it: rows that share a slot would otherwise start in
        // "/data/", where the previous row's chosen file left it.
        Folders()[r.Folder] = "/res/mode" + std::to_string(r.Folder) + "/";
        // A fresh script puts this row's dialog at index 0 and drops whatever an earlier row left
        // behind.
        dialogs = TScriptedDialogs();
        pages.Calls.clear();
        const std::string chosen = "/data/run." + r.Extension;
        dialogs.AnswerOpen(chosen);
        // The argument is the add flag. It reaches only the positioning reader, whose recorded
        // call therefore ends in " false".
        Commands().Open(false);

        ASSERT_EQ(dialogs.Requests().size(), 1u);
        const TFileDialogOptions& o = Request(0).File;
        EXPECT_EQ(Request(0).Kind, TDialogKind::Open);
        EXPECT_EQ(o.Title, TitleOf(r.Description));
        EXPECT_EQ(o.Filter, FilterOf(r.Description, r.Extension));
        EXPECT_EQ(o.InitialDir, "/res/mode" + std::to_string(r.Folder) + "/");
        // The mode's dialogs start in the chosen file's folder next.
        EXPECT_EQ(Folders()[r.Folder], "/data/");
        // The page's own save question comes first: the file replaces its run.
        EXPECT_EQ(pages.Calls, (std::vector<std::string>{QuestionOf(r.Page), r.Reader + " " + chosen + r.ReaderTail}));
        ExpectNoFailures();
    }
}

// A held positioning run is saved as the kind it was measured as (its
// dialog, extension and folder), whatever the link's rotary switch says now.
TEST_F(FileCommandsTest, SaveOffersTheHeldRunsKindWhateverTheLinkSaysNow) {
    for (const TFileRowCase& r : kRows) {
        // Only these pages have a linear and a rotary variant, so on other rows there would be
        // nothing for the link to contradict.
        if (r.Page != pgPositioning && r.Page != pgPositioningReport && r.Page != pgPositioningTable) continue;
        SCOPED_TRACE(r.Name);
        OnPage(r.Page, r.Rotary, r.FlatnessPageMode);
        // OnPage has just set link and run alike. Turning only the link round makes them disagree,
        // so the expected title, extension and folder can come from the run alone.
        state.Modes.RotaryMode.Set(!r.Rotary);
        // Marks the slot of the run's own kind: a linear row uses slot 0, a rotary row slot 7. A
        // dialog started for the link's kind would show the other slot's folder.
        Folders()[r.Folder] = "/res/held/";
        dialogs = TScriptedDialogs();
        pages.Calls.clear();
        dialogs.AnswerSave("/data/held." + r.Extension);
        Commands().Save(TSaveCommand::SaveAs);
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(Request(0).File.Title, TitleOf(r.Description));
        EXPECT_EQ(Request(0).File.DefaultExt, r.Extension);
        EXPECT_EQ(Request(0).File.InitialDir, "/res/held/");
    }
}

// Covers each row with two spellings of its folder, because the spelling decides the proposed
// name: a trailing separator gives the page's name plus the machine part, a bare last component is
// proposed itself.
TEST_F(FileCommandsTest, SaveBuildsThePagesDialogProposesANameAndCallsItsWriter) {
    for (const TFileRowCase& r : kRows) {
        for (const bool trailing : {true, false}) {
            SCOPED_TRACE(std::string(r.Name) + (trailing ? ", folder with trailing separator" : ", folder without"));
            OnPage(r.Page, r.Rotary, r.FlatnessPageMode);
            // Built from the row's name so the second spelling has a known last component. For the
            // velocity row the folders are "/res/velocity/" and "/res/velocity".
            Folders()[r.Folder] = "/res/" + std::string(r.Name) + (trailing ? "/" : "");
            // A copy, not a reference: the save overwrites the slot with the chosen file's folder
            // before the dialog's start folder is compared.
            const std::string folder = Folders()[r.Folder];
            dialogs = TScriptedDialogs();
            pages.Calls.clear();
            // Cleared so that the later check for no machine-data dialog speaks of this save
            // alone.
            modeDialogs.Calls.clear();
            const std::string chosen = "/data/saved." + r.Extension;
            dialogs.AnswerSave(chosen);
            Commands().Save(TSaveCommand::Save);

            ASSERT_EQ(dialogs.Requests().size(), 1u);
            const TFileDialogOptions& o = Request(0).File;
            EXPECT_EQ(Request(0).Kind, TDialogKind::Save);
            EXPECT_EQ(o.Title, TitleOf(r.Description));
            EXPECT_EQ(o.Filter, FilterOf(r.Description, r.Extension));
            EXPECT_EQ(o.InitialDir, folder);
            EXPECT_EQ(Folders()[r.Folder], "/data/");
            // With "/res/velocity/" the proposal is "Velocity_Tokarka__SN_12X_1", with
            // "/res/velocity" it is "velocity". The machine part joins type, serial number and
            // axis without separators; the double underscore comes from the blank and the letter
            // after "Tokarka".
            EXPECT_EQ(o.FileName, trailing ? r.NameText + kMachinePart : std::string(r.Name));
            EXPECT_EQ(o.DefaultExt, r.Extension);
            // The closing " false" marks a data file; the same writer is called with true for an
            // exported table. No save question is expected, as saving replaces no run in memory.
            EXPECT_EQ(pages.Calls, (std::vector<std::string>{r.Writer + " " + chosen + " false"}));
            // Machine data are there: no dialog for them.
            EXPECT_TRUE(modeDialogs.Calls.empty());
            // The open dialog offers the saved file next.
            EXPECT_EQ(openDialog.FileName, chosen);
            ExpectNoFailures();
        }
    }
}

// Save answers whether the page's file was written now: a cancelled or
// failing dialog and a writer that failed answer false and leave the open
// dialog's name (the current file) as it was.
TEST_F(FileCommandsTest, SaveAnswersTrueOnlyWhenTheFileWasWritten) {
    // Each row combines what the dialog does with what the writer answers. Of the four, only a
    // chosen name together with a successful write counts as saved.
    struct TCase {
        const char* name;
        std::optional<std::string> chosen;  // none: the dialog cancelled
        bool dialogFails, writes, expected;
    };
    const TCase cases[] = {
        {"written", std::string("/data/new.dt3"), false, true, true},
        {"dialog cancelled", std::nullopt, false, true, false},
        {"dialog failed", std::nullopt, true, true, false},
        {"write failed", std::string("/data/new.dt3"), false, false, false},
    };
    // Both commands must give the same answer; Save As differs in opening the machine-data dialog
    // first, not in what it returns.
    for (const TSaveCommand command : {TSaveCommand::Save, TSaveCommand::SaveAs}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (command == TSaveCommand::Save ? " (save)" : " (save as)"));
            OnPage(pgVelocity);
            dialogs = TScriptedDialogs();
            pages.Calls.clear();
            // The result the recording writers give. They record the call in either case, so a
            // failed write is still visible in the list.
            pages.WriteResult = c.writes;
            // A known earlier name, so the test can see both that a written file replaces it and
            // that the other outcomes leave it in place.
            openDialog.FileName = "/data/old.dt3";
            TFailingFileDialogs failing(dialogs);
            // The failing service never reaches the scripted file dialogs, so a save answer would
            // stay unused; the message box that reports the error needs one instead.
            if (c.dialogFails) dialogs.AnswerMessage(mrOk);  // the write error it is reported with
            else dialogs.AnswerSave(c.chosen);
            const bool saved = c.dialogFails ? Commands(failing).Save(command) : Commands().Save(command);
            EXPECT_EQ(saved, c.expected);
            // Counts attempts, not successes: the row with the failed write still has one call,
            // while the cancelled and the failing dialog get no name and so never reach the
            // writer.
            EXPECT_EQ(pages.Calls.size(), c.chosen ? 1u : 0u);
            // The optional is read only in the row that expects success, which does hold a name;
            // the other rows compare with the old one.
            EXPECT_EQ(openDialog.FileName, c.expected ? *c.chosen : "/data/old.dt3");
        }
    }
    pages.WriteResult = true;
}

// The save question's Save As writes the run of the page asked: under the
// service page, the page it was opened from (a line: its map's file).
TEST_F(FileCommandsTest, TheSaveQuestionUnderTheServicePageWritesThePagesRun) {
    // Names the page the service page was opened from, with the line flag that redirects
    // straightness to the flatness writer. An empty text means that page has no run to save.
    struct TCase {
        int before;
        bool lineMode;
        std::string written;  // none: nothing written
    };
    // The chosen name is the same in each row because the recording writers only log it; the row
    // differs in which writer is called. Straightness in line mode must end in WriteFlatnessFile.
    const TCase cases[] = {
        {pgVelocity, false, "WriteVelocityFile /data/run.dt3 false"},
        {pgPositioning, false, "WritePositioningFile /data/run.dt3 false"},
        {pgStraightness, true, "WriteFlatnessFile /data/run.dt3 false"},
        {pgMenu, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.before);
        // The current page stays the service page throughout, so a writer taken from ProgramMode
        // instead of PageBeforeService would find no file at all.
        OnPage(pgService);
        state.Fields.PageBeforeService = c.before;
        state.Fields.FlatnessLineMode = c.lineMode;
        dialogs = TScriptedDialogs();
        pages.Calls.clear();
        // The menu row gets no scripted answer because no dialog may open there. Together with the
        // check for pending answers below, this proves that the other rows opened theirs.
        if (!c.written.empty()) dialogs.AnswerSave(std::string("/data/run.dt3"));
        EXPECT_EQ(Commands().SaveRun(), !c.written.empty());
        EXPECT_EQ(pages.Calls, c.written.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.written});
        EXPECT_EQ(dialogs.PendingAnswers(), 0u);
    }
}

// An export uses the page's folder, proposed name and writer, but the extension txt and a title
// with a suffix. The loop also shows that it leaves its folder behind for the next dialog, as a
// save does.
TEST_F(FileCommandsTest, ExportWritesATextTableWithTheLinearKeysOnTheRotaryPagesAndNothingOnMPS) {
    for (const TFileRowCase& r : kRows) {
        for (const bool trailing : {true, false}) {
            SCOPED_TRACE(std::string(r.Name) + (trailing ? ", folder with trailing separator" : ", folder without"));
            OnPage(r.Page, r.Rotary, r.FlatnessPageMode);
            // The rotary pages export with the linear positioning row.
            const TFileRowCase& e = r.Rotary ? kRows[0] : r;
            // Goes through the expected row, so for a rotary page this fills slot 0, not slot 7.
            // The start folder checked below then proves that the linear slot was used.
            Folders()[e.Folder] = "/res/" + std::string(e.Name) + (trailing ? "/" : "");
            const std::string folder = Folders()[e.Folder];
            dialogs = TScriptedDialogs();
            pages.Calls.clear();
            // Must come before an answer is scripted, since no dialog opens here to take it.
            if (r.Page == pgMPS) {
                Commands().Export();
                EXPECT_TRUE(dialogs.Requests().empty());
                EXPECT_TRUE(pages.Calls.empty());
                continue;
            }
            dialogs.AnswerSave(std::string("/data/table.txt"));
            Commands().Export();

            ASSERT_EQ(dialogs.Requests().size(), 1u);
            const TFileDialogOptions& o = Request(0).File;
            // For velocity the title is "Velocity data - Export": the description loses its blank
            // first and the suffix brings its own.
            EXPECT_EQ(o.Title, TitleOf(e.Description) + " - Export");
            EXPECT_EQ(o.Filter, FilterOf(e.Description, "txt"));
            EXPECT_EQ(o.InitialDir, folder);
            EXPECT_EQ(Folders()[e.Folder], "/data/");
            EXPECT_EQ(o.FileName, trailing ? e.NameText + kMachinePart : std::string(e.Name));
            EXPECT_EQ(o.DefaultExt, "txt");
            // The closing true tells the shared writer to produce the text table instead of the
            // data file.
            EXPECT_EQ(pages.Calls, (std::vector<std::string>{e.Writer + " /data/table.txt true"}));
            // The writer finds the table's name in the save dialog.
            EXPECT_EQ(saveDialog.FileName, "/data/table.txt");
            ExpectNoFailures();
        }
    }
}

// Every run of one axis proposes the same name, so Enter alone would wipe
// the earlier run's file: an existing file is replaced only on Yes, No
// shows the dialog again on that name, Cancel leaves the run unsaved.
TEST_F(FileCommandsTest, AnExistingFileIsReplacedOnlyWhenTheOperatorSaysYes) {
    // Real files are needed because the question depends on what exists on disk, not on anything
    // the scripted dialogs say. The recording writers only log names, so the contents are never
    // compared.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmx_file_commands_replace";
    std::filesystem::create_directories(dir);
    // The two answers starting with No separate a second choice that succeeds from one that is
    // given up; the plain Cancel must end the command without showing the file dialog again.
    enum class TAnswer { Yes, NoThenNewName, NoThenCancel, Cancel };
    enum class TCommand { Save, SaveAs, Export };
    for (const TFileRowCase& r : kRows) {
        for (const TCommand command : {TCommand::Save, TCommand::SaveAs, TCommand::Export}) {
            for (const TAnswer answer : {TAnswer::Yes, TAnswer::NoThenNewName, TAnswer::NoThenCancel, TAnswer::Cancel}) {
                SCOPED_TRACE(std::string(r.Name) + " command " + std::to_string(static_cast<int>(command)) +
                             " answer " + std::to_string(static_cast<int>(answer)));
                if (command == TCommand::Export && r.Page == pgMPS) continue;  // MPS has no export
                OnPage(r.Page, r.Rotary, r.FlatnessPageMode);
                // The row that supplies the expected writer. It differs from r only for an export
                // on a rotary page, which goes through the linear positioning row.
                const TFileRowCase& w = command == TCommand::Export && r.Rotary ? kRows[0] : r;
                const std::string ext = command == TCommand::Export ? "txt" : r.Extension;
                const std::string existing = (dir / ("earlier." + ext)).string();
                const std::string fresh = (dir / ("other." + ext)).string();
                {
                    // The stream is a temporary, closed at the end of the statement, so the file
                    // exists on disk before the command looks for it.
                    std::ofstream(existing) << "the earlier run";
                }
                // The second name has to be free, otherwise choosing it would bring a second
                // question that the script has no answer for. Removing a file that is not there is
                // no error.
                std::filesystem::remove(fresh);
                dialogs = TScriptedDialogs();
                pages.Calls.clear();
                modeDialogs.Calls.clear();
                // Emptied so that the check near the end can tell whether a refused save still
                // recorded the existing name as the current file.
                state.Fields.CurrentFileName.clear();
                // The first dialog chooses the taken name in each case; the switch then queues
                // what follows. Answers are used in the order queued, so the reply to the question
                // has to come before a second file name.
                dialogs.AnswerSave(existing);
                switch (answer) {
                    case TAnswer::Yes: dialogs.AnswerMessage(mrYes); break;
                    case TAnswer::NoThenNewName: dialogs.AnswerMessage(mrNo).AnswerSave(fresh); break;
                    case TAnswer::NoThenCancel: dialogs.AnswerMessage(mrNo).AnswerSave(std::nullopt); break;
                    case TAnswer::Cancel: dialogs.AnswerMessage(mrCancel); break;
                }
                // Stays false for an export, whose outcome is judged by the recorded writer calls
                // instead.
                bool saved = false;
                if (command == TCommand::Export) Commands().Export();
                else saved = Commands().Save(command == TCommand::Save ? TSaveCommand::Save : TSaveCommand::SaveAs);

                // The question names the file, in the operator's words.
                ASSERT_GE(dialogs.Requests().size(), 2u);
                EXPECT_EQ(Request(1).Kind, TDialogKind::MessageBox);
                EXPECT_EQ(Request(1).Text, "The file \"" + existing + "\" already exists. Replace it?");
                EXPECT_EQ(Request(1).Buttons, TMsgButtons::YesNoCancel);
                // The dialog did not ask a question of its own as well.
                EXPECT_FALSE(Request(0).File.OverwritePrompt);
                const std::string tail = command == TCommand::Export ? " true" : " false";
                // Keeps only the calls that begin with the expected writer's name, so other
                // recorded calls do not disturb the comparison. Finding the text at position 0
                // with rfind is a test for a prefix.
                std::vector<std::string> written;
                for (const std::string& c : pages.Calls)
                    if (c.rfind(w.Writer, 0) == 0) written.push_back(c);
                switch (answer) {
                    case TAnswer::Yes:
                        EXPECT_EQ(written, (std::vector<std::string>{w.Writer + " " + existing + tail}));
                        break;
                    case TAnswer::NoThenNewName:
                        // Chosen again, starting from the refused name.
                        ASSERT_EQ(dialogs.Requests().size(), 3u);
                        EXPECT_EQ(Request(2).File.FileName, existing);
                        EXPECT_EQ(written, (std::vector<std::string>{w.Writer + " " + fresh + tail}));
                        break;
                    case TAnswer::NoThenCancel:
                    case TAnswer::Cancel: EXPECT_TRUE(written.empty()); break;
                }
                // The command's answer has to agree with the writer having been called: true after
                // Yes or a new name, false after either way of cancelling.
                if (command != TCommand::Export) EXPECT_EQ(saved, !written.empty());
                if (command != TCommand::Export && written.empty()) EXPECT_NE(state.Fields.CurrentFileName, existing);
                // An answer left over would mean that an expected dialog did not open, for example
                // that No had ended the command instead of choosing again.
                EXPECT_EQ(dialogs.PendingAnswers(), 0u);
                ExpectNoFailures();
            }
        }
    }
    // Runs after the loops; an ASSERT that fails leaves the test earlier and the folder stays
    // behind. That does no harm to a later run, which writes and removes its files by name.
    std::filesystem::remove_all(dir);
}

// A page whose save writes a set: the file chosen and two more beside it.
class TFileCmdSetFace final : public IMeasurementMode {
public:
    // Names passed to WriteFile, in order. A set counts once here, under its chosen name, whatever
    // number of files belongs to it.
    std::vector<std::string> Written;
    int Page() const override { return pgMPS; }
    void Enter(bool) override {}
    // Only records and reports success; nothing is put on disk, so the files present are those the
    // test created itself.
    bool WriteFile(const std::string& fileName, bool) override {
        Written.push_back(fileName);
        return true;
    }
    // The list the replace question is based on. Its order, chosen name first and then .1 and .2,
    // is also the order in which the question names the files that exist.
    std::vector<std::string> FilesWritten(const std::string& fileName) const override {
        return {fileName, fileName + ".1", fileName + ".2"};
    }
};

// Swaps in the set-writing face for the MPS page and leaves the other pages to the recorder, so
// the commands run their normal path with a page that owns several files.
class TFileCmdPagesWritingSets : public TRecordingModeOperations {
public:
    // Mutable because Face is const but hands out a reference through which WriteFile changes the
    // record.
    mutable TFileCmdSetFace SetFace;
    IMeasurementMode& Face(int page) const override {
        return page == pgMPS ? SetFace : TRecordingModeOperations::Face(page);
    }
};

// A save that writes several files asks before it replaces any of them, the
// chosen name free or not, and names each one that exists; Cancel writes
// nothing and No chooses again.
TEST_F(FileCommandsTest, ASaveOfASetAsksBeforeItReplacesAnyOfItsFiles) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmx_file_commands_set";
    // Clears what an interrupted earlier run may have left, since a stray file of the set would
    // add a name to the question.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string chosen = (dir / "fresh.dt9").string();
    // One state of the disk and the reply to it, with the exact question expected. The rows cover
    // the singular and plural wording and the case where the chosen name itself is free.
    struct TCase {
        const char* Name;
        std::vector<std::string> Existing;  // suffixes after the chosen name
        std::optional<TModalResult> Answer;  // none: no question
        std::string Question;
        bool Writes;
    };
    // Named for their use in the questions, not for their suffix: "one" is the .2 file, which
    // stands alone in the second row, and "two" is the .1 file, listed before it when both exist.
    const std::string one = chosen + ".2", two = chosen + ".1";
    const TCase cases[] = {
        {"none exists", {}, std::nullopt, "", true},
        {"one beside it, cancel", {".2"}, mrCancel, "The file \"" + one + "\" already exists. Replace it?", false},
        {"two beside it, cancel",
         {".1", ".2"},
         mrCancel,
         "The files \"" + two + "\", \"" + one + "\" already exist. Replace them?",
         false},
        {"two beside it, yes",
         {".1", ".2"},
         mrYes,
         "The files \"" + two + "\", \"" + one + "\" already exist. Replace them?",
         true},
        {"all three, no then cancel",
         {"", ".1", ".2"},
         mrNo,
         "The files \"" + chosen + "\", \"" + two + "\", \"" + one + "\" already exist. Replace them?",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each case from an empty set, because files created for the case before are not
        // removed by the recording face.
        for (const char* suffix : {"", ".1", ".2"}) std::filesystem::remove(chosen + suffix);
        for (const std::string& suffix : c.Existing) std::ofstream(chosen + suffix) << "the earlier set";
        TFileCmdPagesWritingSets setPages;
        OnPage(pgMPS);
        dialogs = TScriptedDialogs();
        dialogs.AnswerSave(chosen);
        if (c.Answer) dialogs.AnswerMessage(*c.Answer);
        // No leads back to the file dialog, which is cancelled here so the case ends. A row
        // without an answer holds an empty optional, which never equals mrNo.
        if (c.Answer == mrNo) dialogs.AnswerSave(std::nullopt);
        // Built by hand because the fixture's helper always passes its own pages, and here the
        // set-writing ones are needed.
        const bool saved = TFileCommands(state, setPages, modeDialogs.All(), dialogs, language, openDialog, saveDialog)
                               .Save(TSaveCommand::SaveAs);
        EXPECT_EQ(saved, c.Writes);
        // After Yes the writer is called once with the chosen name and not once per file:
        // spreading the set over its files is the face's business.
        EXPECT_EQ(setPages.SetFace.Written, c.Writes ? std::vector<std::string>{chosen} : std::vector<std::string>{});
        if (c.Answer) {
            ASSERT_GE(dialogs.Requests().size(), 2u);
            EXPECT_EQ(Request(1).Text, c.Question);
        } else {
            // With none of the three files present, the save dialog is the only request.
            EXPECT_EQ(dialogs.Requests().size(), 1u);
        }
        EXPECT_EQ(dialogs.PendingAnswers(), 0u);
        ExpectNoFailures();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(FileCommandsTest, PagesWithoutFilesOpenSaveAndExportNothing) {
    // The parallelism page is here although parallelism has a file type: its row in the table
    // belongs to pgFlatness with page mode 1, not to pgParallelism.
    for (const int page : {pgIntro, pgMenu, pgReadout, pgService, pgParallelism}) {
        SCOPED_TRACE(page);
        OnPage(page);
        pages.Calls.clear();
        // No answers are scripted in this test. The empty request list below therefore covers all
        // four commands and all pages visited so far, as the dialogs are not reset between pages.
        Commands().Open(false);
        Commands().Save(TSaveCommand::Save);
        Commands().Save(TSaveCommand::SaveAs);
        Commands().Export();
        EXPECT_TRUE(dialogs.Requests().empty());
        EXPECT_TRUE(modeDialogs.Calls.empty());
        // No run of theirs is replaced: nothing is asked.
        EXPECT_TRUE(pages.Calls.empty());
    }
}

// The texts compared are the caption of the item that sent the command and the caption of the Save
// item, including the ampersand. Anything that does not match, or no sender at all, is taken as
// Save As.
TEST_F(FileCommandsTest, SaveAndSaveAsAreToldApartByTheSendersCaption) {
    EXPECT_EQ(SaveCommandFor(std::string("&Zapisz"), "&Zapisz"), TSaveCommand::Save);
    EXPECT_EQ(SaveCommandFor(std::string("Zapisz &jako..."), "&Zapisz"), TSaveCommand::SaveAs);
    // The pages' save questions call without a sender.
    EXPECT_EQ(SaveCommandFor(std::nullopt, "&Zapisz"), TSaveCommand::SaveAs);
    // The comparison is exact.
    EXPECT_EQ(SaveCommandFor(std::string("&zapisz"), "&Zapisz"), TSaveCommand::SaveAs);
    // Captions translated alike make both items save plainly.
    EXPECT_EQ(SaveCommandFor(std::string("Save"), "Save"), TSaveCommand::Save);
}

// The mode's folder setting ("Directory") is the folder its dialogs start
// in: the configured results folder until a file is chosen, then the folder
// of the file last opened, saved or exported. A cancelled dialog or a file
// not written leaves it; another mode's folder stays as it is.
TEST_F(FileCommandsTest, TheDialogsStartInTheFolderLastUsedByTheMode) {
    OnPage(pgVelocity);
    // Copied before the first command, because the slot itself changes further down while this
    // value is still needed for comparison.
    const std::string results = Folders()[1];
    dialogs.AnswerSave(std::nullopt);
    Commands().Save(TSaveCommand::SaveAs);
    EXPECT_EQ(Folders()[1], results);
    // The dialog succeeds and the writer fails, so this step shows that the folder follows the
    // written file and not the choice made in the dialog.
    pages.WriteResult = false;
    dialogs.AnswerSave(std::string("/failed/run.dt3"));
    Commands().Save(TSaveCommand::SaveAs);
    EXPECT_EQ(Folders()[1], results);
    pages.WriteResult = true;
    dialogs.AnswerSave(std::string("/cell 4/runs/run.dt3"));
    Commands().Save(TSaveCommand::SaveAs);
    EXPECT_EQ(Folders()[1], "/cell 4/runs/");
    dialogs.AnswerOpen(std::string("/archive/old.dt3"));
    Commands().Open(false);
    EXPECT_EQ(Folders()[1], "/archive/");
    // An export moves the same slot as data files do, so the next save starts beside the exported
    // table.
    dialogs.AnswerSave(std::string("/tables/t.txt"));
    Commands().Export();
    EXPECT_EQ(Folders()[1], "/tables/");
    // Cancelled on purpose: this last dialog is opened only to show where it starts after the
    // export.
    dialogs.AnswerSave(std::nullopt);
    Commands().Save(TSaveCommand::Save);
    ASSERT_EQ(dialogs.Requests().size(), 6u);
    // One entry per dialog in order. The first three share the results folder because neither the
    // cancelled nor the failed save moved it; after that each dialog starts where the previous
    // file was saved, opened or exported.
    const std::vector<std::string> started = {results, results, results, "/cell 4/runs/", "/archive/", "/tables/"};
    for (size_t i = 0; i < started.size(); ++i) EXPECT_EQ(Request(i).File.InitialDir, started[i]) << i;
    EXPECT_EQ(Folders()[2], "/res/mode2/");
    ExpectNoFailures();
}

// The header is complete in this test, so the dialog opens because of Save As itself and not
// because data are missing. Cancelling the file dialog is enough, as the proposal is already in
// the recorded request.
TEST_F(FileCommandsTest, SaveAsOpensTheMachineDataDialogAndProposesTheMachineName) {
    for (const int page : {pgPositioning, pgVelocity, pgDynamic}) {
        SCOPED_TRACE(page);
        OnPage(page);
        // Even a folder with a last component gives the machine name.
        for (auto& f : Folders()) f = "/res/last";
        dialogs = TScriptedDialogs();
        modeDialogs.Calls.clear();
        dialogs.AnswerSave(std::nullopt);
        Commands().Save(TSaveCommand::SaveAs);
        EXPECT_EQ(modeDialogs.Calls, (std::vector<std::string>{"ShowMachineDataDialog"}));
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(Request(0).File.InitialDir, "/res/last");
        // Searches for the machine part alone because the text before it differs from page to
        // page. A plain Save in the same folder would have proposed "last".
        EXPECT_NE(Request(0).File.FileName.find(kMachinePart), std::string::npos);
        ExpectNoFailures();
    }
}

TEST_F(FileCommandsTest, MissingMachineDataOpenTheDialogAtOnceOnPositioningAndAfterTheQuestionElsewhere) {
    // An empty machine type alone counts as missing data; the serial number and the axis remain
    // and still appear in the proposed name.
    state.HeldRun().Header.TypMaszyny.clear();
    struct Row {
        const char* Name;
        int Page;
        std::optional<TModalResult> Answer;  // the question's answer; none: not asked
        bool DialogOpens;
    } rows[] = {
        {"positioning: no question", pgPositioning, std::nullopt, true},
        {"positioning report: no question", pgPositioningReport, std::nullopt, true},
        {"velocity, Yes", pgVelocity, mrYes, true},
        {"straightness, No", pgStraightness, mrNo, false},
        {"dynamic, Yes", pgDynamic, mrYes, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        OnPage(r.Page);
        dialogs = TScriptedDialogs();
        modeDialogs.Calls.clear();
        pages.Calls.clear();
        // Only the rows that expect a question queue a reply to it. On the positioning pages a
        // message answer would come before the save answer with no question to use it.
        if (r.Answer) dialogs.AnswerMessage(*r.Answer);
        dialogs.AnswerSave(std::string("/data/x"));
        Commands().Save(TSaveCommand::Save);

        // With a question the message box comes first and the file dialog second; without one the
        // file dialog is the only request, because the machine-data dialog is recorded elsewhere,
        // in modeDialogs.
        ASSERT_EQ(dialogs.Requests().size(), r.Answer ? 2u : 1u);
        if (r.Answer) {
            EXPECT_EQ(Request(0).Text, "No machine data. Enter them?");
            EXPECT_EQ(Request(0).Caption, "Question");
            EXPECT_EQ(Request(0).Buttons, TMsgButtons::YesNo);
            EXPECT_EQ(Request(0).Icon, TMsgIcon::Question);
        }
        EXPECT_EQ(modeDialogs.Calls.size(), r.DialogOpens ? 1u : 0u);
        // No skips the dialog only: the file is still saved, under a name
        // with an empty machine part.
        EXPECT_EQ(pages.Calls.size(), 1u);
        // Taken from the first underscore on, which drops the page's own word. With the machine
        // type empty, "SN 12" and "X.1" leave "_SN_12X_1".
        EXPECT_EQ(dialogs.Requests().back().File.FileName.substr(dialogs.Requests().back().File.FileName.find('_')),
                  "_SN_12X_1");
        ExpectNoFailures();
    }
}

TEST_F(FileCommandsTest, ExportAsksForMissingMachineDataOnEveryPage) {
    state.HeldRun().Header.TypMaszyny.clear();
    // Chosen because a plain Save on this page opens the machine-data dialog without asking; an
    // export on the same page has to ask first.
    OnPage(pgPositioning);
    dialogs.AnswerMessage(mrYes).AnswerSave(std::nullopt);
    Commands().Export();
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(Request(0).Kind, TDialogKind::MessageBox);
    EXPECT_EQ(modeDialogs.Calls, (std::vector<std::string>{"ShowMachineDataDialog"}));
    // Cancelled: nothing written.
    EXPECT_TRUE(pages.Calls.empty());
    ExpectNoFailures();
}

// The three texts are 200, 50 and 10 characters long, 260 together. Cutting at 255 leaves five of
// the ten letters, which become five underscores. The limit counts characters, not bytes, and the
// "Velocity_" in front is not part of it.
TEST_F(FileCommandsTest, MachineTextIsCutTo255CharactersBeforeItBecomesAName) {
    OnPage(pgVelocity);
    state.HeldRun().Header.TypMaszyny = std::string(200, 'M');
    state.HeldRun().Header.NumerSeryjny = std::string(50, 'S');
    state.HeldRun().Header.Os = "\u0141\u0141\u0141\u0141\u0141\u0141\u0141\u0141\u0141\u0141";  // 10 letters
    dialogs.AnswerSave(std::nullopt);
    Commands().Save(TSaveCommand::Save);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(Request(0).File.FileName, "Velocity_" + std::string(200, 'M') + std::string(50, 'S') + "_____");
}

TEST_F(FileCommandsTest, CancelledOpenLeavesPositioning3DAndAChosenFileSetsItFromTheFile) {
    for (const int page : {pgPositioning, pgPositioningReport, pgPositioningTable}) {
        SCOPED_TRACE(page);
        OnPage(page);
        // Starts at true so that a cancelled or failed open that cleared the flag would be
        // noticed.
        state.Modes.Positioning3D = true;
        dialogs = TScriptedDialogs();
        dialogs.AnswerOpen(std::nullopt);
        Commands().Open(false);
        EXPECT_TRUE(state.Modes.Positioning3D);

        // A failed read keeps the cycles in memory, and their flag.
        pages.ReadResult = false;
        dialogs.AnswerOpen(std::string("/data/broken.dt2"));
        Commands().Open(false);
        EXPECT_TRUE(state.Modes.Positioning3D);
        pages.ReadResult = true;

        // The flag goes from true to false here and back to true in the next step, so both
        // directions are shown to come from the file that was read.
        pages.FileIs3D = false;
        dialogs.AnswerOpen(std::string("/data/plain.dt2"));
        Commands().Open(false);
        EXPECT_FALSE(state.Modes.Positioning3D);

        pages.FileIs3D = true;
        dialogs.AnswerOpen(std::string("/data/run3d.dt2"));
        Commands().Open(false);
        EXPECT_TRUE(state.Modes.Positioning3D);
        ExpectNoFailures();
    }
}

TEST_F(FileCommandsTest, CancelledSaveQuestionStopsOpenBeforeTheDialog) {
    OnPage(pgVelocity);
    // Stands for Cancel in the page's save question. The open must then stop with the run
    // untouched: no dialog and no reader, only the question itself in the record.
    pages.QuerySaveResult = false;
    Commands().Open(false);
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_EQ(pages.Calls, (std::vector<std::string>{QuestionOf(pgVelocity)}));
}

// The positioning question saving on Yes, as the pages' questions do: through
// the save command without a sender.
class TPagesSavingFirst : public TRecordingModeOperations {
public:
    // Filled in after construction, because the command object it calls needs this object first.
    // Left empty, the question just answers true.
    std::function<void()> SaveAs;
    // Records the question first and then saves, so the call list shows the same order as in use.
    // Returning true lets the open that asked go on.
    bool RecordQuerySave(TCloseQuery mode) override {
        TRecordingModeOperations::RecordQuerySave(mode);
        if (SaveAs) SaveAs();
        return true;
    }
};

TEST_F(FileCommandsTest, UnsavedDataAreSavedInTheCurrentPagesFormatBeforeTheOpenDialog) {
    OnPage(pgVelocity);
    TPagesSavingFirst saving;
    TFileCommands commands(state, saving, modeDialogs.All(), dialogs, language, openDialog, saveDialog);
    // Makes the save run inside the open, on the same command object, which is how a question
    // answered with Yes comes back into the commands.
    saving.SaveAs = [&] { commands.Save(TSaveCommand::SaveAs); };
    // The save's answer must be queued first, because the question runs before the open dialog is
    // shown.
    dialogs.AnswerSave(std::string("/data/first.dt3")).AnswerOpen(std::string("/data/next.dt3"));
    commands.Open(false);
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(Request(0).Kind, TDialogKind::Save);
    EXPECT_EQ(Request(0).File.DefaultExt, "dt3");
    EXPECT_EQ(Request(1).Kind, TDialogKind::Open);
    // The order is the point here: question, write of the old run, read of the new file. A read
    // ahead of the write would replace the run before it was saved.
    EXPECT_EQ(saving.Calls,
              (std::vector<std::string>{QuestionOf(pgVelocity), "WriteVelocityFile /data/first.dt3 false",
                                        "ReadVelocityFile /data/next.dt3"}));
    // The saved name is offered by the open dialog until one is chosen.
    EXPECT_EQ(Request(1).File.FileName, "/data/first.dt3");
    ExpectNoFailures();
}

TEST_F(FileCommandsTest, TheReportPagesAddButtonAppendsTheFilesCycles) {
    OnPage(pgPositioningReport);
    dialogs.AnswerOpen(std::string("/data/more.dt2"));
    // True asks the reader to add to the cycles held instead of replacing them. Only the last
    // recorded call is compared, so anything recorded before the read does not matter.
    Commands().Open(true);
    EXPECT_EQ(pages.Calls.back(), "ReadPositioningFile /data/more.dt2 true");
}

TEST_F(FileCommandsTest, RecentFileIsReadAfterThePagesOwnSaveQuestionWithoutADialog) {
    // Pairs a page with the reader call it must make; views of one family share a reader. The last
    // three rows have no file and must neither ask nor read.
    struct Row {
        int Page;
        std::string Call;  // empty: nothing
    } rows[] = {
        {pgPositioning, "ReadPositioningFile /r/f false"},
        {pgPositioningReport, "ReadPositioningFile /r/f false"},
        {pgPositioningTable, "ReadPositioningFile /r/f false"},
        {pgVelocity, "ReadVelocityFile /r/f"},
        {pgStraightness, "ReadStraightnessFile /r/f"},
        {pgStraightness3D, "ReadStraightnessFile /r/f"},
        {pgStraightnessTable, "ReadStraightnessFile /r/f"},
        {pgFlatness, "ReadFlatnessFile /r/f"},
        {pgFFT, "ReadFFTFile /r/f"},
        {pgMPS, "ReadMPSFiles /r/f"},
        {pgDynamic, "ReadDynamicFile /r/f"},
        {pgMenu, ""},
        {pgReadout, ""},
        {pgService, ""},
    };
    state.Fields.DataSaved = false;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Page);
        // The table page is visited as rotary, which shows that a recent file goes to the same
        // positioning reader for that kind.
        OnPage(r.Page, /*rotary=*/r.Page == pgPositioningTable);
        pages.Calls.clear();
        openDialog.FileName.clear();
        pages.QuerySaveResult = true;
        Commands().OpenRecent("/r/f");
        // The recent file replaces the page's run: its question first.
        const std::vector<std::string> questionAndRead{QuestionOf(r.Page), r.Call};
        // A page without files ignores the command altogether, so its list stays empty and the
        // question is missing as well.
        EXPECT_EQ(pages.Calls, r.Call.empty() ? std::vector<std::string>{} : questionAndRead);
        EXPECT_EQ(openDialog.FileName, r.Call.empty() ? "" : "/r/f");

        // Cancelled: nothing is read and the open dialog keeps its name.
        pages.Calls.clear();
        openDialog.FileName.clear();
        pages.QuerySaveResult = false;
        Commands().OpenRecent("/r/f");
        EXPECT_EQ(pages.Calls, r.Call.empty() ? std::vector<std::string>{} : std::vector<std::string>{QuestionOf(r.Page)});
        EXPECT_EQ(openDialog.FileName, "");
    }
    // Checked once for all pages: no step of the loop resets the dialogs, so a single file dialog
    // anywhere would show here.
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(FileCommandsTest, PrintAndPreviewCallThePagesReportAndPrintAsksForMachineData) {
    // Visits every page number, so a page that gains or loses a report shows up even if it is not
    // named in the condition below.
    for (int page = 0; page < kMainPageCount; ++page) {
        SCOPED_TRACE(page);
        OnPage(page);
        pages.Calls.clear();
        Commands().Report(TReportOutput::Preview);
        Commands().Report(TReportOutput::Print);
        // The range from pgVelocity to pgFFT relies on those page numbers being consecutive. The
        // main positioning page is left out: its run is printed from the report and table pages.
        const bool hasReport = page == pgPositioningReport || page == pgPositioningTable ||
            (page >= pgVelocity && page <= pgFFT) || page == pgMPS || page == pgDynamic;
        const std::string n = std::to_string(page);
        const std::vector<std::string> expected =
            hasReport ? std::vector<std::string>{"Preview " + n, "Print " + n} : std::vector<std::string>{};
        EXPECT_EQ(pages.Calls, expected);
    }
    EXPECT_TRUE(dialogs.Requests().empty());

    state.HeldRun().Header.TypMaszyny.clear();
    OnPage(pgFFT);
    pages.Calls.clear();
    // Exactly two replies for three commands. If the preview asked too, it would take the No, and
    // the recorded calls and request count below would no longer fit.
    dialogs.AnswerMessage(mrNo).AnswerMessage(mrYes);
    Commands().Report(TReportOutput::Preview);  // no question
    Commands().Report(TReportOutput::Print);  // No: printed without the dialog
    Commands().Report(TReportOutput::Print);  // Yes: the dialog, then printed
    EXPECT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(modeDialogs.Calls, (std::vector<std::string>{"ShowMachineDataDialog"}));
    // Written out with the number of pgFFT, which is 11. All three commands reach the report; the
    // reply decides only whether the machine-data dialog opens before it.
    EXPECT_EQ(pages.Calls, (std::vector<std::string>{"Preview 11", "Print 11", "Print 11"}));
    ExpectNoFailures();
}

TEST_F(FileCommandsTest, RouteAndCompensationTableOpenTheirDialogs) {
    // The compensation table needs a positioning run in memory, so the recorder has to report one;
    // without it the command would answer with a refusal.
    pages.HasData = [](int page) { return page == pgPositioning; };
    Commands().GenerateRoute();
    Commands().CompensationTable();
    EXPECT_EQ(modeDialogs.Calls, (std::vector<std::string>{"ShowGcodesForm", "ShowCompensationTableDialog"}));

    state.HeldRun().Header.TypMaszyny.clear();
    modeDialogs.Calls.clear();
    // One reply for each of the two calls. The machine type is still empty at the second, since
    // nothing in this test fills it in, and No opens the table's dialog directly.
    dialogs.AnswerMessage(mrYes).AnswerMessage(mrNo);
    Commands().CompensationTable();
    Commands().CompensationTable();
    EXPECT_EQ(
        modeDialogs.Calls,
        (std::vector<std::string>{"ShowMachineDataDialog", "ShowCompensationTableDialog", "ShowCompensationTableDialog"}));
    ExpectNoFailures();
}

// The machine-data dialog edits the held run's header, which its file
// holds: however the dialog is reached (Edit › Machine data, Save As, the
// question before Save, Export, Print or Compensation table when machine
// data are missing), a changed header makes the run of the page it was
// reached on unsaved (a view's run is its measuring page's, a flatness
// line's the family's, under the service page the page left); the dialog
// closed with nothing changed leaves the run as it was.
TEST_F(FileCommandsTest, AMachineDataEditMakesTheRunOfThePageUnsaved) {
    // The routes to the machine-data dialog. The first two open it directly; the others get there
    // because the machine type is empty.
    enum class TWay { EditMenu, SaveAs, SaveMissing, Export, Print, Compensation };
    struct TCase {
        const char* Name;
        int Page;
        bool LineMode;
        int FamilyPage;  // whose run the edit is
        TWay Way;
    };
    // Page is where the dialog is reached, FamilyPage is the run that must become unsaved. A
    // positioning report maps to pgPositioning and straightness in line mode to pgFlatness.
    const TCase cases[] = {
        {"positioning", pgPositioning, false, pgPositioning, TWay::EditMenu},
        {"positioning report", pgPositioningReport, false, pgPositioning, TWay::EditMenu},
        {"positioning table", pgPositioningTable, false, pgPositioning, TWay::EditMenu},
        {"velocity", pgVelocity, false, pgVelocity, TWay::EditMenu},
        {"straightness", pgStraightness, false, pgStraightness, TWay::EditMenu},
        {"straightness 3D view", pgStraightness3D, false, pgStraightness, TWay::EditMenu},
        {"straightness table", pgStraightnessTable, false, pgStraightness, TWay::EditMenu},
        {"flatness line", pgStraightness, true, pgFlatness, TWay::EditMenu},
        {"flatness", pgFlatness, false, pgFlatness, TWay::EditMenu},
        {"FFT", pgFFT, false, pgFFT, TWay::EditMenu},
        {"dynamic", pgDynamic, false, pgDynamic, TWay::EditMenu},
        {"MPS", pgMPS, false, pgMPS, TWay::EditMenu},
        {"Save As on the report", pgPositioningReport, false, pgPositioning, TWay::SaveAs},
        {"Save As on a flatness line", pgStraightness, true, pgFlatness, TWay::SaveAs},
        {"Save, machine data missing", pgVelocity, false, pgVelocity, TWay::SaveMissing},
        {"Save, machine data missing, positioning", pgPositioning, false, pgPositioning, TWay::SaveMissing},
        {"Export, machine data missing", pgStraightnessTable, false, pgStraightness, TWay::Export},
        {"Print, machine data missing", pgDynamic, false, pgDynamic, TWay::Print},
        {"Compensation table, machine data missing", pgPositioningReport, false, pgPositioning, TWay::Compensation},
    };
    pages.HasData = [](int) { return true; };
    for (const TCase& c : cases)
        for (const bool edit : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (edit ? ", edited" : ", nothing changed"));
            OnPage(c.Page);
            state.Fields.FlatnessLineMode = c.LineMode;
            state.Modes.FlatnessPageMode = 0;
            // These routes reach the dialog only when data are missing; for the menu and Save As
            // the type is filled in, which proves that they do not depend on that.
            const bool missing = c.Way == TWay::SaveMissing || c.Way == TWay::Export || c.Way == TWay::Print ||
                c.Way == TWay::Compensation;
            state.HeldRun().Header.TypMaszyny = missing ? "" : "Tokarka";
            // The operator types an operator's name, or closes the dialog
            // as it came.
            modeDialogs.OnCall = [&](const std::string& call) {
                // Changes the held header while the dialog is open, which is the moment a real
                // edit would happen. Without the edit the dialog is still called, so the second
                // pass separates opening the dialog from changing something.
                if (call == "ShowMachineDataDialog" && edit) state.HeldRun().Header.Operator += "J. Nowak";
            };
            pages.Calls.clear();
            modeDialogs.Calls.clear();
            // The save dialogs are cancelled: only the edit is left.
            switch (c.Way) {
                case TWay::EditMenu: Commands().EditMachineData(); break;
                case TWay::SaveAs:
                    dialogs.AnswerSave(std::nullopt);
                    EXPECT_FALSE(Commands().Save(TSaveCommand::SaveAs));
                    break;
                case TWay::SaveMissing:
                    // The positioning pages open the dialog without asking, so a message reply
                    // queued there would never be used.
                    if (!IsPositioningPage(c.Page)) dialogs.AnswerMessage(mrYes);
                    dialogs.AnswerSave(std::nullopt);
                    EXPECT_FALSE(Commands().Save(TSaveCommand::Save));
                    break;
                case TWay::Export:
                    dialogs.AnswerMessage(mrYes).AnswerSave(std::nullopt);
                    Commands().Export();
                    break;
                case TWay::Print:
                    dialogs.AnswerMessage(mrYes);
                    Commands().Report(TReportOutput::Print);
                    break;
                case TWay::Compensation:
                    dialogs.AnswerMessage(mrYes);
                    Commands().CompensationTable();
                    break;
            }
            ASSERT_FALSE(modeDialogs.Calls.empty());
            // Only the first call is compared, because the compensation route goes on to open the
            // table's dialog after this one.
            EXPECT_EQ(modeDialogs.Calls.front(), "ShowMachineDataDialog");
            const std::string edited = "RunEdited " + std::to_string(c.FamilyPage);
            // Picks out the edit notices, since other calls such as a print are recorded in the
            // same list. Comparing the whole result also catches a notice sent twice.
            std::vector<std::string> runEdits;
            for (const std::string& call : pages.Calls)
                if (call.rfind("RunEdited", 0) == 0) runEdits.push_back(call);
            EXPECT_EQ(runEdits, edit ? std::vector<std::string>{edited} : std::vector<std::string>{});
            // The edit appends a name, so the field is emptied to give each pass the same starting
            // header.
            state.HeldRun().Header.Operator.clear();
        }
    // The callback refers to the loop's own variables, which are gone now, so it must be removed
    // before another command opens a dialog.
    modeDialogs.OnCall = nullptr;
    state.Fields.FlatnessLineMode = false;

    // Under the service page the run is the page's the service page was
    // opened from.
    OnPage(pgService);
    state.Fields.PageBeforeService = pgPositioningTable;
    // Replaces the axis "X.1" set by the fixture, so the header really differs when the dialog
    // closes.
    modeDialogs.OnCall = [&](const std::string&) { state.HeldRun().Header.Os = "Z"; };
    pages.Calls.clear();
    Commands().EditMachineData();
    // The page before service was the table view, and the notice still names the measuring page:
    // the step from view to run applies here as well.
    EXPECT_EQ(pages.Calls, std::vector<std::string>{"RunEdited " + std::to_string(pgPositioning)});
    modeDialogs.OnCall = nullptr;
    ExpectNoFailures();
}

// File › Compensation table is offered as its command answers, by the held
// run's record: a linear run held gives a table, a rotary run none, also
// when the link is switched to the other kind for the next reading; with no
// run held there is none either. Reached while greyed, the command says why.
TEST_F(FileCommandsTest, CompensationTableIsOfferedAndRefusedByTheHeldRunNotTheLink) {
    // Crosses the kind of the held run with the kind set on the link. The refusal text must depend
    // on the first and on whether a run is held, never on the link.
    struct TCase {
        const char* Name;
        bool Held;
        bool RotaryRun;
        bool RotaryLink;
        const char* Refusal;  // nullptr: the dialog opens
    };
    const TCase cases[] = {
        {"linear run, link linear", true, false, false, nullptr},
        {"linear run, link switched to rotary", true, false, true, nullptr},
        {"rotary run, link rotary", true, true, true, "No compensation table for a rotary axis."},
        {"rotary run, link switched to linear", true, true, false, "No compensation table for a rotary axis."},
        {"no run held, linear", false, false, false,
         "No measured cycle: a compensation table needs a positioning run."},
        {"no run held, rotary", false, true, true, "No measured cycle: a compensation table needs a positioning run."},
    };
    for (const int page : {pgPositioning, pgPositioningReport, pgPositioningTable})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", page " + std::to_string(page));
            // Set field by field and not through OnPage, which gives the link and
            // state.Modes.RotaryRun one common value; here the kind of the held run itself is set
            // apart from the link.
            state.Modes.ProgramMode = page;
            state.Modes.RotaryMode.Set(c.RotaryLink);
            state.HeldRun().RotaryRun = c.RotaryRun;
            // Reports data on the three positioning pages only, and only in the cases that hold a
            // run.
            pages.HasData = [&c](int p) { return c.Held && p >= pgPositioning && p <= pgPositioningTable; };
            TMainMenuModel menu = TMainMenuModel::Design();
            // Builds the menu's input from the same state the command uses next, so the greying
            // and the refusal are checked against one situation. The recent list is empty, as it
            // plays no part here.
            UpdateMenus(menu, MenuInputsOf(state, pages.Face(page).Writable()), TRecentFiles());
            const TMenuEntry& item = menu.Item("TabelaKompensacjiMenuItem");
            EXPECT_TRUE(item.Visible);
            EXPECT_EQ(item.Enabled, c.Refusal == nullptr);

            modeDialogs.Calls.clear();
            // The dialogs are not reset between cases, so new requests are counted from here on.
            const size_t asked = dialogs.Requests().size();
            if (c.Refusal) dialogs.AnswerMessage(mrOk);
            Commands().CompensationTable();
            // A refusal shows a warning and opens no table; the other branch must add no message
            // at all. Together with the check of the menu item, this ties the greyed state to the
            // command's own answer.
            if (c.Refusal) {
                EXPECT_TRUE(modeDialogs.Calls.empty());
                ASSERT_EQ(dialogs.Requests().size(), asked + 1);
                EXPECT_EQ(dialogs.Requests().back().Text, c.Refusal);
                EXPECT_EQ(dialogs.Requests().back().Icon, TMsgIcon::Warning);
            } else {
                EXPECT_EQ(modeDialogs.Calls, std::vector<std::string>{"ShowCompensationTableDialog"});
                EXPECT_EQ(dialogs.Requests().size(), asked);
            }
        }
    ExpectNoFailures();
}

TEST_F(FileCommandsTest, AFailingDialogIsReportedWithTheReadOrWriteError) {
    TFailingFileDialogs failing(dialogs);
    OnPage(pgStraightness);
    state.Modes.Positioning3D = true;
    // One OK for each of the three error messages that follow.
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk).AnswerMessage(mrOk);
    Commands(failing).Open(false);
    Commands(failing).Save(TSaveCommand::Save);
    Commands(failing).Export();
    // Three commands, three messages: the file dialogs threw before they could be recorded, so the
    // list holds message boxes only.
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    // An export that fails is reported with the same text as a save, since both write.
    const char* texts[] = {"Error reading the data file", "Error writing the data file", "Error writing the data file"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Request(i).Text, texts[i]);
        EXPECT_EQ(Request(i).Caption, "Error");
        EXPECT_EQ(Request(i).Icon, TMsgIcon::Error);
    }
    // The open asked its save question before the dialog failed. No reader or writer follows,
    // because none of the three commands got a file name.
    EXPECT_EQ(pages.Calls, (std::vector<std::string>{QuestionOf(pgStraightness)}));
    EXPECT_TRUE(state.Modes.Positioning3D);
    ExpectNoFailures();
}

}  // namespace
}  // namespace qmx

// One face for every measurement page: what the main window, its menus and
// its keys ask of the page shown (or of the page a file belongs to). The
// window holds one per page of the main notebook, indexed by ProgramMode; a
// page without its own (not made yet, or let go) takes nothing. Window thread only;
// readers, writers, previews and prints report their own failures and never
// throw.
#pragma once

#include <string>
#include <vector>

#include "core/mode_operations.h"

namespace qmx {

// Menu commands that belong to one page: the target-point dialog
// (positioning), the report's results evaluated again with their standards
// after the permissible errors changed (positioning report).
enum class TPageCommand { TargetPoints, EvaluateAgainstStandards };

class IMeasurementMode {
public:
    virtual ~IMeasurementMode() = default;

    // The notebook page the mode lives on (core/main_pages.h).
    virtual int Page() const = 0;

    // ---- entering and leaving ----
    // The page entry; startHead false re-enters without starting the head
    // (the cycle buttons' "Next" and "Repeat") and keeps the run's data. On
    // pages without a head start (results, flatness, MPS) false only shows
    // the page and true computes and draws afresh.
    virtual void Enter(bool startHead) = 0;
    // A main-menu mode button of this page: set the mode up, clear its data,
    // forget the file name and enter with the head started.
    virtual void ModeButtonClick(TModeButton button) { (void)button, Enter(true); }
    // After the configuration dialog's Apply (force: even on the cycle buttons).
    virtual void Reapply(bool force) { (void)force; }
    // The head was started again under the shown page, or under a report or
    // table view of the page's run (a reconnect): the page's readings come
    // back as its entry brings them; its run and the results it shows stay
    // as they are, and a page not shown stays unshown.
    virtual void HeadRestarted() {}
    // The run ends as its Stop ends it (Start while running, the last
    // cycle, a run the acquisition cut when the link was lost).
    virtual void Finish() {}
    // Unsaved data: ask whether to save; false when the operator cancelled
    // or the file was not written (the run stays). A face without a question
    // of its own (a view of another page's run) never lets data go unasked:
    // the run's own face asks (IModeOperations::RunFace).
    virtual bool QuerySave() { return !HasData(); }
    // The page holds data to save, export or print (its own run's, not the
    // shared cycles').
    virtual bool HasData() const { return false; }
    // What the run's file holds was edited outside the page (its header, in
    // the machine-data dialog): the run is unsaved until it is written. A
    // view of another page's run has no run of its own (IModeOperations::
    // RunFace names the one that has).
    virtual void RunEdited() {}
    // What the page holds can be written, previewed and printed now: as
    // HasData, except where the file takes only a whole measurement (an
    // MPS set of three axes).
    virtual bool Writable() const { return HasData(); }

    // ---- files and reports ----
    // True when the file was read; add: appended to the run in memory.
    virtual bool ReadFile(const std::string& fileName, bool add) { return (void)fileName, (void)add, false; }
    // Without asText the measurement file, with it the text table.
    virtual bool WriteFile(const std::string& fileName, bool asText) { return (void)fileName, (void)asText, false; }
    // Every file the measurement file's write under fileName creates or
    // replaces: the save asks before it replaces any of them.
    virtual std::vector<std::string> FilesWritten(const std::string& fileName) const { return {fileName}; }
    virtual void ReportOutput(TReportOutput output) { (void)output; }

    // ---- keys and menu inputs the window forwards ----
    // Space: accept the current point; false when nothing was accepted.
    virtual bool AcceptCurrentPoint() { return false; }
    virtual void StartClick() {}
    virtual void ZeroClick() {}
    virtual void MenuCommand(TPageCommand command) { (void)command; }

    // ---- layout ----
    // The page's grids and displays laid out again (show, resize).
    virtual void Layout() {}
};

}  // namespace qmx

/*
 * Runs a banded report: the page, settings and controller held here are turned into pages by a
 * TRpPrinter. Prepare, Preview and Print obtain a page printer, make it current in rpPrinter_ and
 * go through CreateReport, which prepares controls, expressions and controller, executes the
 * controller, then ends or aborts the job. Available is false while a run is going on and bars a
 * second one, and Cancelled marks a run to be given up. Page printers of recorded runs are owned
 * by printers_, because a preview can outlast its run, whereas Print owns its page printer
 * locally.
 */
#include "reports/engine/rp_report.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "reports/engine/rp_print_dialog_p.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_progress_form_p.h"
#include "reports/engine/rp_shapes.h"

namespace qmx {

namespace {

// The OutputBin property casts between TRpBin and int, so these names have to stay in the order of
// the enumerators.
inline constexpr std::string_view kBinNames[] = {"First",       "Upper",         "Lower",    "Middle",  "Manual",
                                                 "Envelope",    "EnvManual",     "Auto",     "Tractor", "SmallFormat",
                                                 "LargeFormat", "LargeCapacity", "Cassette", "Last"};
inline constexpr TEnumType kBinType{"TRpBin", kBinNames};

// Every printable on parent and inside its panels, at any depth (a
// printable's own children are its business).
void VisitPrintables(TWinControl& parent, const std::function<void(TRpPrintable&)>& fn) {
    // The printable test comes first, because a control that is both printable and windowed must
    // not be entered. The loop goes by index, so a callback that removed a control would make it
    // skip the next one.
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (auto* p = dynamic_cast<TRpPrintable*>(c)) fn(*p);
        else if (auto* w = dynamic_cast<TWinControl*>(c)) VisitPrintables(*w, fn);
    }
}

// Datasets owned by owner, recursing into the windowed controls it owns.
void CollectOwnedDataSets(const TComponent& owner, TRpDataSetList& list) {
    // This follows ownership, not parentage. A component that is neither a dataset nor a windowed
    // control is not entered, so datasets owned by it are not collected.
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* c = owner.Components(i);
        if (auto* ds = dynamic_cast<TDataSet*>(c)) list.push_back(ds);
        else if (dynamic_cast<TWinControl*>(c)) CollectOwnedDataSets(*c, list);
    }
}

// A job still generating is aborted, whatever the abort itself raises: the
// failure that brought us here is the one to report.
void AbortIfGenerating(TRpPrinter& printer) noexcept {
    // Status() is asked inside the try as well: an exception leaving a noexcept function would
    // terminate the program.
    try {
        if (printer.Status() == TRpPrinterStatus::Generating) printer.AbortDoc();
    } catch (...) {}
}

// What measure gives on dc in font; dc's own font is put back. 0 without a
// device or when measuring fails.
template <class Measure>
int MeasureInFont(TCanvas* dc, const TFont& font, Measure measure) {
    if (!dc) return 0;
    try {
        // This has to be a copy, because the device's own font object is overwritten before the
        // measuring.
        TFont previous;
        previous.Assign(dc->Font());
        dc->Font().Assign(font);
        const int result = measure(*dc);
        dc->Font().Assign(previous);
        return result;
    } catch (...) {
        return 0;
    }
}

}  // namespace

// ---- printer settings as stored -------------------------------------------------------

void TRpReportPrinterSettings::Assign(const TPersistent& source) {
    // Only the Values record is taken over. A source of another type is left to the base class to
    // accept or refuse.
    if (const auto* s = dynamic_cast<const TRpReportPrinterSettings*>(&source)) {
        Values = s->Values;
        return;
    }
    TPersistent::Assign(source);
}

// The member's name is also turned into the property's name, so renaming a field of Values renames
// the stored property too. The expansion begins with a dot to continue the builder chain, and a
// Default written after it applies to this property.
#define QMX_RP_SETTING_INT(Name)                                                \
    .Int(                                                                       \
        #Name, [](const TRpReportPrinterSettings& s) { return s.Values.Name; }, \
        [](TRpReportPrinterSettings& s, int v) { s.Values.Name = v; })
#define QMX_RP_SETTING_BOOL(Name)                                               \
    .Bool(                                                                      \
        #Name, [](const TRpReportPrinterSettings& s) { return s.Values.Name; }, \
        [](TRpReportPrinterSettings& s, bool v) { s.Values.Name = v; })

// clang-format off
QMX_BEGIN_CLASS(TRpReportPrinterSettings, TPersistent)
    QMX_RP_SETTING_INT(Copies).Default(1)
    .EnumOf("OutputBin", kBinType, [](const TRpReportPrinterSettings& s) { return static_cast<int>(s.Values.OutputBin); },
            [](TRpReportPrinterSettings& s, int v) {
                // A number outside the enumeration, such as -1 or kRpBinCount itself, is ignored
                // and the bin set before stays.
                if (v >= 0 && v < kRpBinCount) s.Values.OutputBin = static_cast<TRpBin>(v);
            })
    .Default(static_cast<int>(TRpBin::Auto))
    QMX_RP_SETTING_BOOL(Duplex).Default(false)
    QMX_RP_SETTING_INT(FirstPage).Default(0)
    QMX_RP_SETTING_INT(LastPage).Default(0)
    QMX_RP_SETTING_BOOL(UseStandardprinter).Default(false)
    QMX_RP_SETTING_BOOL(UseCustomBinCode).Default(false)
    QMX_RP_SETTING_INT(CustomBinCode).Default(0)
    QMX_RP_SETTING_INT(ExtendedDuplex).Default(0)
    QMX_RP_SETTING_BOOL(UseCustomPaperCode).Default(false)
    QMX_RP_SETTING_INT(CustomPaperCode).Default(0)
    QMX_RP_SETTING_BOOL(PrintMetaFile).Default(false)
    QMX_RP_SETTING_INT(MemoryLimit).Default(250000)
    QMX_RP_SETTING_INT(PrintQuality).Default(600)
    QMX_RP_SETTING_INT(Collate).Default(0)
    QMX_RP_SETTING_INT(ColorOption).Default(0)
QMX_END_CLASS()
    // clang-format on

#undef QMX_RP_SETTING_INT
#undef QMX_RP_SETTING_BOOL

// ---- the report ---------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCustomBandRep, TRpBasePanel)
    .Obj("Bands", [](const TCustomBandRep& r) { return &r.Bands(); })
    .Obj("Description", [](const TCustomBandRep& r) { return &r.Description(); },
         [](TCustomBandRep& r, TStrings* v) {
             // SetDescription takes a reference, so a null list has to be stopped here; the lines
             // then stay as they are.
             if (v) r.SetDescription(*v);
         })
    .Obj("Functions", [](const TCustomBandRep& r) { return &r.Functions(); })
    .Set("Options", &TCustomBandRep::Options)
    .Default(TBandReportOptions{FirstPageHeader, LastPageFooter}.Bits())
    .Obj("Page", [](const TCustomBandRep& r) { return &r.Page(); })
    .Obj("PrinterSettings", [](const TCustomBandRep& r) { return &r.PrinterSettingsObject(); })
    .Bool("PrintIfEmpty", &TCustomBandRep::GetPrintIfEmpty, &TCustomBandRep::SetPrintIfEmpty).Default(true)
    .Str("ReportTitle", &TCustomBandRep::ReportTitle)
    .Bool("ShowProgress", &TCustomBandRep::ShowProgress).Default(true)
    .Bool("SnapToGrid", &TCustomBandRep::SnapToGrid).Default(true)
    .Enum("Units", &TCustomBandRep::GetUnits, &TCustomBandRep::SetUnits)
    .Int("Zoom", &TCustomBandRep::GetZoom, &TCustomBandRep::SetZoom).Default(100)
    .Int("BackgroundColor", &TCustomBandRep::BackgroundColor).Default(static_cast<int64_t>(clWhite))
    .Str("BackImageControl", &TCustomBandRep::BackImageControl)
    .Int("PagesInPreview", &TCustomBandRep::PagesInPreview).Default(0)
    .Int("PreviewWidth", &TCustomBandRep::GetPreviewWidth, &TCustomBandRep::SetPreviewWidth).Default(500)
    .Int("PreviewHeight", &TCustomBandRep::GetPreviewHeight, &TCustomBandRep::SetPreviewHeight).Default(500)
    .Int("PreviewLeft", &TCustomBandRep::PreviewLeft).Default(0)
    .Int("PreviewTop", &TCustomBandRep::PreviewTop).Default(0)
    .Int("PrevFormStyle", &TCustomBandRep::PrevFormStyle).Default(0)
    .Int("PreviewInitialState", &TCustomBandRep::PreviewInitialState).Default(0)
    .Int("PrevInitialZoom", &TCustomBandRep::PrevInitialZoom).Default(0)
    .Int("PreviewDefaultSaveType", &TCustomBandRep::PreviewDefaultSaveType).Default(0)
    .Bool("PrevShowThumbs", &TCustomBandRep::PrevShowThumbs).Default(true)
    .Bool("PrevShowSearch", &TCustomBandRep::PrevShowSearch).Default(true)
    .Bool("StartNewPageInComposite", &TCustomBandRep::StartNewPageInComposite).Default(false)
    .Bool("CreateInBGThread", &TCustomBandRep::CreateInBGThread).Default(false)
    .Event("BeforePrint", &TCustomBandRep::BeforePrint)
    .Event("AfterPrint", &TCustomBandRep::AfterPrint)
    .Event("AfterPreview", &TCustomBandRep::AfterPreview)
    .Event("OnNeedData", &TCustomBandRep::OnNeedData)
    .Event("OnStartPage", &TCustomBandRep::OnStartPage)
    .Event("OnEndPage", &TCustomBandRep::OnEndPage)
    .Event("OnPreview", &TCustomBandRep::OnPreview)
    .Event("OnPrevXEvent", &TCustomBandRep::OnPrevXEvent)
    .Event("OnStandPrevEvent", &TCustomBandRep::OnStandPrevEvent)
    .Event("OnGetPrinterSettings", &TCustomBandRep::OnGetPrinterSettings)
    .Event("OnApplyPrinterSettings", &TCustomBandRep::OnApplyPrinterSettings)
QMX_END_CLASS()
// clang-format on

TRpEngine& TCustomBandRep::EngineOf(TComponent* owner) {
    // The search starts at owner itself and climbs, so the nearest host wins. A null owner, or a
    // chain without a host, ends in the exception.
    for (TComponent* c = owner; c; c = c->Owner())
        if (auto* host = dynamic_cast<IRpEngineHost*>(c)) return host->ReportEngine();
    throw EInvalidOperation("No report engine");
}

// The engine is looked up before any part of the report is built, so a failed search leaves
// nothing to undo.
TCustomBandRep::TCustomBandRep(TComponent* owner) : TCustomBandRep(owner, EngineOf(owner)) {}

TCustomBandRep::TCustomBandRep(TComponent* owner, TRpEngine& engine) : TRpBasePanel(owner), engine_(&engine) {
    CreateNew();
}

// Builds the parts both constructors need. The order counts: the page must exist before the
// settings copy its orientation and paper, and the engine must be set, since unit defaults,
// expressions, printers and the measuring device come from it. The plain controller made here
// serves until a derived class puts in its own, as TBandRep does in UseMasterLoop.
void TCustomBandRep::CreateNew() {
    UnitDefaults = engine_->UnitDefaults();
    auto controller = std::make_unique<TRpCustomController>(this);
    controller->KeyComponent = this;
    controller->ParentReport = this;
    Controller = std::move(controller);
    functions_ = std::make_unique<TRpEvEnvironment>(engine_->Expressions());
    // These three must exist by name, because CreateReport fetches their elements with
    // FirstElementOf after acquiring the environment.
    functions_->DefineVariable("PAGENUMBER", "0");
    functions_->DefineVariable("COLUMNNUMBER", "0");
    functions_->DefineVariable("REPORTTITLE", "''");
    description_ = std::make_unique<TStringList>();
    bands_ = std::make_unique<TBandRepBands>(this);
    page_ = std::make_unique<TRpPage>(this, UnitDefaults);
    try {
        page_->SetPaperSize(GetCurrentPaperSize(engine_->Printers()));
    } catch (...) {
        // A printer that cannot say its paper leaves the page at Default.
        page_->SetPaperSize(TRpPaperSize::Default);
    }
    printerSettings_ = std::make_unique<TRpReportPrinterSettings>();
    dialogSettings_ = std::make_unique<TRpReportPrinterSettings>();
    // Copied from the page rather than from the printer, so page and settings agree even when the
    // paper fell back to Default.
    PrinterSettings().Orientation = page_->GetOrientation();
    PrinterSettings().PaperSize = page_->GetPaperSize();

    SetColor(clWhite);
    SetBounds(0, 0, GetWidth(), GetHeight());
    Font().SetName("Arial");
    Font().SetSize(10);
    MeasureDC = &engine_->MeasureDC();
    page_->Apply();
    engine_->PageFileLoaded = false;
}

TCustomBandRep::~TCustomBandRep() {
    Destroying();
    // The bands and controls go with the report, first, while the report
    // they tell about it is whole.
    while (ControlCount() > 0) delete Controls(ControlCount() - 1);
    // Cleared only after the controls are gone, since Notification can still erase bands from the
    // list while they are being deleted.
    BandList.clear();
    // This pointer owns nothing, so it is dropped before the page printers it may point to are
    // destroyed.
    rpPrinter_ = nullptr;
    printers_.clear();
    progressForm_.reset();
}

void TCustomBandRep::SetDescription(const TStrings& lines) { description_->Assign(lines); }

// The flag lives in the controller, so replacing the controller loses it unless it is carried
// over, as UseMasterLoop does. Without a controller it reads as true and a write has no effect.
bool TCustomBandRep::GetPrintIfEmpty() const { return Controller ? Controller->PrintIfEmpty : true; }

void TCustomBandRep::SetPrintIfEmpty(bool value) {
    if (Controller) Controller->PrintIfEmpty = value;
}

TRpUnit TCustomBandRep::GetUnits() const { return page_->GetUnits(); }

// Hands the unit to the page, to the bands with the printables directly on them, and to the
// printables lying on the report itself. CreateReport uses this to switch to native units for a
// run, and its Release to switch back.
void TCustomBandRep::SetUnits(TRpUnit value) {
    page_->SetUnits(value);
    for (TRpCustomBand* band : BandList) {
        band->Size().SetUnits(value);
        for (int i = 0; i < band->ControlCount(); ++i)
            if (auto* p = dynamic_cast<TRpPrintable*>(band->Controls(i))) p->Size().SetUnits(value);
        band->Invalidate();
    }
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* p = dynamic_cast<TRpPrintable*>(Controls(i))) p->Size().SetUnits(value);
}

void TCustomBandRep::SetZoom(int value) {
    // Values outside 1 to 300 are ignored rather than clamped: 0 or 301 leaves the present zoom,
    // while 1 and 300 are accepted.
    if (value < 1 || value > 300) return;
    TRpBasePanel::SetZoom(value);
    page_->SetZoom(value);
    page_->Apply();
    LayoutBands();
}

std::vector<TRpBasePanel*> TCustomBandRep::LayoutBandList() const {
    return std::vector<TRpBasePanel*>(BandList.begin(), BandList.end());
}

void TCustomBandRep::PageOrientationChanged(TPrinterOrientation o) {
    // CreateNew makes the page before the settings, so a change reported in between finds no
    // settings to write to. Nothing is lost, as CreateNew copies the orientation once they exist.
    if (printerSettings_) PrinterSettings().Orientation = o;
}

void TCustomBandRep::PageRulerChanged() {
    Invalidate();
    // Setting the units to their present value is not idle: SetUnits brings bands and printables
    // to the page's unit and invalidates the bands.
    SetUnits(GetUnits());
}

std::unique_ptr<TRpPrinter> TCustomBandRep::TakePrinter() {
    // Ownership passes to the caller, and the report gives up its current page printer. The result
    // is null when there is none, and also while Print is running, because its page printer is
    // current without being in printers_. ReportWindow is cleared since the page printer may now
    // outlive the report.
    if (!rpPrinter_) return nullptr;
    auto it = std::find_if(printers_.begin(), printers_.end(), [this](const auto& p) { return p.get() == rpPrinter_; });
    rpPrinter_ = nullptr;
    if (it == printers_.end()) return nullptr;
    std::unique_ptr<TRpPrinter> taken = std::move(*it);
    printers_.erase(it);
    taken->ReportWindow = nullptr;
    return taken;
}

// ---- page printers ------------------------------------------------------------------------

void TCustomBandRep::AdoptPrinter(std::unique_ptr<TRpPrinter> printer) {
    // The page printer of an earlier run goes now, unless a preview still
    // shows it (its close frees it).
    if (TRpPrinter* previous = rpPrinter_) {
        // The old page printer stops being current before it is freed, so a handler run from its
        // destructor does not find it through rpPrinter_.
        rpPrinter_ = nullptr;
        if (!previous->ShowingPreview()) FreePrinter(previous);
    }
    rpPrinter_ = printer.get();
    printers_.push_back(std::move(printer));
}

// Frees a page printer only if printers_ holds it; one owned by Print or by a caller of
// TakePrinter is left alone. The argument is compared as an address and not dereferenced here.
void TCustomBandRep::FreePrinter(TRpPrinter* printer) {
    if (!printer) return;
    if (printer == rpPrinter_) rpPrinter_ = nullptr;
    auto it = std::find_if(printers_.begin(), printers_.end(), [printer](const auto& p) { return p.get() == printer; });
    if (it == printers_.end()) return;
    // Moved out first: the page printer's destructor may run the message
    // queue, which must find the list consistent.
    std::unique_ptr<TRpPrinter> gone = std::move(*it);
    printers_.erase(it);
}

// Makes a page printer for one run without making it current, so CreatePrinter can adopt it and
// Print can keep it to itself. The progress window is taken over from the current page printer, so
// this has to run before AdoptPrinter drops that one; in CreatePrinter the argument is evaluated
// first, which ensures it.
std::unique_ptr<TRpPrinter> TCustomBandRep::NewRunPrinter() {
    TRpPrinterOptions options;
    options.UseStandardprinter = PrinterSettings().UseStandardprinter;
    options.MemoryLimit = PrinterSettings().MemoryLimit;
    auto printer = std::make_unique<TRpPrinter>(*engine_, options);
    if (rpPrinter_) printer->ProgressWindow = rpPrinter_->ProgressWindow;
    // A page printer can outlive the report, for instance after TakePrinter, so its callbacks hold
    // a weak token and do nothing once the report is gone. AfterPreview and AfterPrint are read
    // when the callback fires, so a handler assigned after this point still counts.
    std::weak_ptr<void> token = alive_;
    printer->AfterPreviewEvent = [this, token](TRpPrinter&) {
        if (const auto alive = token.lock(); alive && AfterPreview) AfterPreview(*this);
    };
    printer->AfterPrintEvent = [this, token](TRpPrinter&) {
        if (const auto alive = token.lock(); alive && AfterPrint) AfterPrint(*this);
    };
    printer->ShowProgress = ShowProgress;
    return printer;
}

bool TCustomBandRep::CreatePrinter() {
    if (!Available) return false;
    AdoptPrinter(NewRunPrinter());
    // Asked a second time because AdoptPrinter may have freed an earlier page printer, and the
    // message queue run from its destructor can change the report's state.
    return Available;
}

// Shared start of Prepare, Preview and PreviewInThread: makes a new page printer current, sends
// its output to recorded pages instead of a print job and connects it to the report. On false the
// callers give up without generating anything.
bool TCustomBandRep::WireRecordingRun() {
    if (!CreatePrinter()) return false;
    TRpPrinter& p = *rpPrinter_;
    if (p.ShowingPreview()) return false;
    p.SetDestination(TRpDestination::Pages);
    p.ReportWindow = this;
    std::weak_ptr<void> token = alive_;
    p.OnPrintSetup = [this, token] {
        if (const auto alive = token.lock()) PrinterSetup();
    };
    p.Title = ReportTitle;
    // Wired only if a handler is present now; one assigned later is not seen by this page printer.
    // The callback tests OnPreview again, because the handler may have been removed in the
    // meantime.
    if (OnPreview)
        p.OnPreview = [this, token](TRpPrinter&) {
            if (const auto alive = token.lock(); alive && OnPreview) OnPreview(*this);
        };
    return true;
}

// ---- run operations --------------------------------------------------------------------------

void TCustomBandRep::Prepare() {
    // Records the pages without opening a preview. The page printer stays current afterwards, so
    // its pages can be used or it can be fetched with TakePrinter. If CreateReport throws,
    // Prepared is not set.
    if (!WireRecordingRun()) return;
    TRpPrinter* printer = rpPrinter_;
    CreateReport(false);
    printer->Prepared = true;
}

// Opens the preview, generates into it, then waits until it is closed. With CreateInBGThread set,
// the generation is queued instead and the call returns without this wait.
void TCustomBandRep::Preview() {
    engine_->ProcessMessages();
    if (CreateInBGThread) {
        PreviewInThread(false);
        return;
    }
    if (!WireRecordingRun()) return;
    TRpPrinter* printer = rpPrinter_;
    std::weak_ptr<void> printerToken = printer->Token();
    // CreateReport applies the settings again, but the preview opens before that and needs them
    // already in place.
    ApplyPrinterSettings();
    printer->Preview();
    CreateReport(false);
    // Messages handled during the generation may have led to the page printer being freed, so the
    // token is asked before the pointer is used again.
    if (printerToken.expired()) return;
    printer->Prepared = true;
    if (AfterPreview) AfterPreview(*this);
    if (Cancelled) {
        // A cancelled run is not kept for viewing: its page printer goes at once instead of
        // waiting for the preview to close.
        FreePrinter(printer);
        return;
    }
    // Until the preview closes (its close frees the page printer).
    while (!printerToken.expired() && printer->ShowingPreview()) {
        // A quit message ends the wait even though the preview is still open, so that the
        // application can shut down.
        if (engine_->Dispatcher().LocalWait({}, 50) == kQuitMessage) break;
    }
}

void TCustomBandRep::PreviewInThread(bool modal) {
    if (!WireRecordingRun()) return;
    TRpPrinter* printer = rpPrinter_;
    std::weak_ptr<void> printerToken = printer->Token();
    // Queued before the window opens, because PreviewModal returns only when the preview closes;
    // queued afterwards, the generation would come too late to fill it.
    TRpCreateReportThread::Start(*this);
    if (printerToken.expired()) return;
    if (modal) printer->PreviewModal();
    else printer->Preview();
}

// No thread is started: the generation is posted to the engine's dispatcher and runs later as one
// queued call. The raw pointers it captures are paired with weak tokens, so the call does nothing
// if the report or the page printer has gone by then.
void TRpCreateReportThread::Start(TCustomBandRep& report) {
    TRpPrinter* printer = report.RpPrinter();
    std::weak_ptr<void> reportToken = report.alive_;
    std::weak_ptr<void> printerToken = printer ? printer->Token() : std::weak_ptr<void>();
    TCustomBandRep* r = &report;
    report.Engine().Dispatcher().Post([r, printer, reportToken, printerToken] {
        const auto reportAlive = reportToken.lock();
        const auto printerAlive = printerToken.lock();
        // A run started meanwhile made another page printer current: this
        // generation has nothing left to fill.
        if (!reportAlive || !printerAlive || r->RpPrinter() != printer) return;
        try {
            r->CreateReport(false);
        } catch (...) {
            // As a thread would: the failure ends the generation; the page
            // printer was aborted by the run and the preview keeps its pages.
        }
        if (printerToken.expired()) return;
        printer->Prepared = true;
        if (r->Cancelled) r->FreePrinter(printer);
    });
}

// Prints directly, beside any recorded run: the page printer is a local one, so the current one
// and its preview are not replaced, only set aside for the duration. Without an installed printer
// it returns before anything has been changed.
void TCustomBandRep::Print() {
    if (!Available) return;
    std::unique_ptr<TRpPrinter> printer = NewRunPrinter();
    if (!printer->PrintersAvailable()) return;
    TRpPrinter* remembered = rpPrinter_;
    // Puts things back on normal return and on an exception alike. It is declared after printer
    // and so destroyed before it, which lets it take the page printer out of rpPrinter_ before
    // destroying it.
    struct TRestore {
        TCustomBandRep& report;
        TRpPrinter* remembered;
        std::unique_ptr<TRpPrinter>& printer;
        ~TRestore() {
            report.rpPrinter_ = remembered;
            if (report.progressForm_) {
                report.progressForm_->Hide();
                report.progressForm_.reset();
            }
            printer.reset();
        }
    } restore{*this, remembered, printer};
    rpPrinter_ = printer.get();
    printer->SetDestination(TRpDestination::PrintJob);
    if (ShowProgress) {
        progressForm_ = std::make_unique<TRpProgressForm>(engine_->Application());
        // The link goes both ways: the form reads the percentage from the page printer and cancels
        // it, while the page printer reports its progress to the form.
        progressForm_->RpPrinter = printer.get();
        printer->ProgressWindow = progressForm_.get();
        progressForm_->Show();
    }
    CreateReport(false);
}

// Shows the print dialog for the application's printer and stores what was chosen. The outcome is
// left in Tag: 1 when the dialog was cancelled, with the settings untouched, and 0 when it was
// accepted.
void TCustomBandRep::PrinterSetup() {
    TPrinter& appPrinter = engine_->Printers().Printer();
    appPrinter.Refresh();
    TRpPrintDialog dialog(appPrinter, engine_->Dialogs());
    if (appPrinter.HasPrinter()) appPrinter.SetPrinterIndex(PrinterSettings().PrinterIndex);
    dialog.MinPage = 0;
    dialog.MaxPage = 9999;
    // With a finished recording the choice is limited to its pages: 12 pages give the limits 1 and
    // 12 with the whole range filled in. Otherwise the page count is not known yet and the wide
    // limits above stand.
    if (rpPrinter_ && rpPrinter_->Status() == TRpPrinterStatus::Ready) {
        dialog.MinPage = 1;
        dialog.MaxPage = rpPrinter_->PageCount();
        dialog.FromPage = 1;
        dialog.ToPage = dialog.MaxPage;
    }
    dialog.Options = {.PageNums = true, .Warning = true};
    if (appPrinter.HasPrinter()) appPrinter.SetOrientation(page_->GetOrientation());
    dialog.SetCopies(PrinterSettings().Copies);
    if (!dialog.Execute()) {
        Tag = 1;
        return;
    }
    // The choices go to two places. The settings read by ApplyPrinterSettings receive the copies,
    // printer and page range, and the page receives the orientation. DialogSettings records the
    // dialog's answers in full, including bin, duplex, quality and paper, which are not copied to
    // the run's settings here.
    TBandRepPrinterSettings& s = PrinterSettings();
    s.Copies = dialog.GetCopies();
    s.PrinterIndex = appPrinter.PrinterIndex();
    page_->SetOrientation(appPrinter.Orientation());
    TBandRepPrinterSettings& d = DialogSettings();
    d.CustomBinCode = dialog.OutputBin;
    d.ExtendedDuplex = dialog.DuplexCode;
    d.PrintQuality = dialog.PrintQuality;
    d.Collate = dialog.Collate;
    d.ColorOption = dialog.ColorOption;
    d.Copies = dialog.GetCopies();
    d.Orientation = appPrinter.Orientation();
    d.FirstPage = dialog.FromPage;
    d.LastPage = dialog.ToPage;
    d.CustomPaperCode = dialog.PaperSize;
    d.PrinterIndex = appPrinter.PrinterIndex();
    d.Duplex = dialog.Duplex;
    // Codes above 255 are brought down by 256 before the lookup: 257 becomes 1, while 255 stays
    // 255. A code that matches no TRpBin keeps the bin of the report's settings, and CustomBinCode
    // above still holds the unreduced code.
    const int binCode = dialog.OutputBin > 255 ? dialog.OutputBin - 256 : dialog.OutputBin;
    d.OutputBin = BinOfCode(binCode).value_or(s.OutputBin);
    if (dialog.PrintRange == TPrintRange::PageNums) {
        s.FirstPage = dialog.FromPage;
        s.LastPage = dialog.ToPage;
    } else {
        // Without a page range the limits return to 0, their default, so that a range chosen
        // earlier does not linger.
        s.FirstPage = 0;
        s.LastPage = 0;
    }
    Tag = 0;
}

// Copies page setup and report settings to the current page printer. There must be one, as
// rpPrinter_ is dereferenced without a test. In CreateReport this comes before BeginDoc, so the
// job starts with these values.
void TCustomBandRep::ApplyPrinterSettings() {
    TRpPrinter& p = *rpPrinter_;
    const TBandRepPrinterSettings& s = PrinterSettings();
    p.SetPrinterIndex(s.PrinterIndex);
    p.SetPaperSize(page_->GetPaperSize());
    p.SetOrientation(page_->GetOrientation());
    if (p.GetPaperSize() == TRpPaperSize::Custom) {
        int width = RpNearest(page_->GetNative(TRpPage::kWidth));
        int length = RpNearest(page_->GetNative(TRpPage::kLength));
        // The paper's own sides: the page setup holds them as oriented.
        if (page_->GetOrientation() == TPrinterOrientation::poLandscape) std::swap(width, length);
        // A landscape page 297 wide and 210 long thus gives paper 210 wide and 297 long, with the
        // orientation set separately above.
        p.SetPaperWidth(width);
        p.SetPaperLength(length);
    }
    p.SetCopies(s.Copies);
    p.SetOutputBin(s.OutputBin);
    p.FirstPage = s.FirstPage;
    p.LastPage = s.LastPage;
    p.SetDuplex(s.Duplex);
    p.SetUseStandardPrinter(s.UseStandardprinter);
    p.SetPrintMetaFile(s.PrintMetaFile);
    p.SetUseCustomBinCode(s.UseCustomBinCode);
    p.SetCustomBinCode(s.CustomBinCode);
    p.SetUseCustomPaperCode(s.UseCustomPaperCode);
    p.SetCustomPaperCode(s.CustomPaperCode);
    p.SetPrintQuality(s.PrintQuality);
    p.SetCollate(s.Collate);
    p.SetColorOption(s.ColorOption);
    p.SetExtendedDuplex(s.ExtendedDuplex);
    p.SetOnApplySettings(OnApplyPrinterSettings.Fn);
    p.SetOnGetSettings(OnGetPrinterSettings.Fn);
}

void TCustomBandRep::CollectDataSets() {
    // A new list is made for each run, and it is empty when the report has no owner. The run's end
    // deletes it, so expressions must have let go of it by then; Release sees to that with
    // SetDataSets(nullptr).
    DataSets = std::make_unique<TRpDataSetList>();
    if (TComponent* form = Owner()) CollectOwnedDataSets(*form, *DataSets);
}

void TCustomBandRep::ForEachPrintable(const std::function<void(TRpPrintable&)>& fn) { VisitPrintables(*this, fn); }

// Generates the report into the current page printer. With compose false it handles the whole job,
// from BeginDoc to EndDoc or AbortDoc. With compose true it joins a job that is already open: it
// takes over that job's paper and orientation and, unless cancelled, leaves the ending to the
// caller. A call during a run returns silently, while one without a page printer throws.
void TCustomBandRep::CreateReport(bool compose) {
    if (!Available) return;
    if (!rpPrinter_) throw ERpError("RpPrinter not ready");
    TRpPrinter& printer = *rpPrinter_;
    const bool wasVisible = GetVisible();
    DesignPage.reset();

    // Margins that leave no room go.
    if (page_->GetNative(TRpPage::kWidth) - page_->GetNative(TRpPage::kLeftMargin) -
            page_->GetNative(TRpPage::kRightMargin) <
        0) {
        // Both margins go together, and only when their sum exceeds the page: on a width of 100,
        // margins of 60 and 50 become 0 and 0, while 60 and 40 are kept. They are not put back
        // after the run.
        page_->SetValue(TRpPage::kLeftMargin, 0);
        page_->SetValue(TRpPage::kRightMargin, 0);
    }
    if (page_->GetNative(TRpPage::kLength) - page_->GetNative(TRpPage::kTopMargin) -
            page_->GetNative(TRpPage::kBottomMargin) <
        0) {
        page_->SetValue(TRpPage::kTopMargin, 0);
        page_->SetValue(TRpPage::kBottomMargin, 0);
    }

    // From here until TRunEnd runs, other calls that test Available are turned away, including
    // those arriving through the message queue.
    Available = false;
    Cancelled = false;
    FinalPage = false;
    PageFresh = false;
    ColumnStarted = false;
    BandOverflow = false;

    // Whatever happens from here on, the report is runnable again at the end
    // and drops the datasets of this run.
    struct TRunEnd {
        TCustomBandRep& report;
        bool wasVisible;
        ~TRunEnd() {
            report.DataSets.reset();
            try {
                if (report.GetVisible() != wasVisible) report.SetVisible(wasVisible);
            } catch (...) {}
            // Comes last, so that nothing set off by the change of visibility can start a new run
            // before this one is cleared up.
            report.Available = true;
        }
    } runEnd{*this, wasVisible};

    CollectDataSets();
    // The image is looked up by name among the report's direct children on each run, and the first
    // match wins. Without a match the run has no background image.
    BackgroundImage = nullptr;
    if (!BackImageControl.empty())
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* image = dynamic_cast<TRpImage*>(Controls(i));
                image && SameText(image->GetName(), BackImageControl)) {
                BackgroundImage = image;
                break;
            }

    bool printReport = true;
    if (BeforePrint && !IsDesigning()) BeforePrint(*this, printReport);
    // The handler can refuse the run. Nothing has been prepared or begun at this point, so only
    // TRunEnd has work to do.
    if (!printReport) return;

    // What the run takes: given back on every exit, also after an exception.
    const TRpUnit savedUnits = GetUnits();
    // The flags record how far the preparation got, so Release gives back only what was taken.
    // There is no destructor to do this: both the normal path and the catch block below have to
    // call Release.
    struct TRunState {
        TCustomBandRep& report;
        TRpUnit units;
        bool globalAcquired = false;
        bool localAcquired = false;
        bool controllerPrepared = false;
        bool printablesPrepared = false;
        bool released = false;
        void Release() {
            if (released) return;
            // Set before the work, so that if a step below throws, the second call from the catch
            // block does not repeat the steps already done.
            released = true;
            report.SetUnits(units);
            if (printablesPrepared) report.ForEachPrintable([](TRpPrintable& p) { p.Unprepare(); });
            if (controllerPrepared && report.Controller) report.Controller->Unprepare();
            if (localAcquired) report.functions_->Release();
            // The run's dataset list goes with the run.
            report.functions_->SetDataSets(nullptr);
            if (globalAcquired)
                if (IRpEvEnvironment* global = report.engine_->Expressions().GlobalEnvironment()) global->Release();
            // These point to elements fetched after Acquire for this run only, so they must not be
            // kept once the environment is released.
            report.PageNumberVariable = nullptr;
            report.ColumnNumberVariable = nullptr;
            report.ReportTitleVariable = nullptr;
        }
    } state{*this, savedUnits};

    try {
        SetUnits(TRpUnit::Native);
        if (!compose) {
            ApplyPrinterSettings();
            printer.Title = ReportTitle;
            printer.SetCompression(Options.Contains(Compression));
            printer.BeginDoc();
            CurrentY = -1;
            PageNumber = 0;
            CurrentColumn = page_->GetColumns();
        } else {
            // In a composite the open job decides the paper, so the report's page follows the page
            // printer instead of setting it.
            page_->SetPaperSize(printer.GetPaperSize());
            page_->SetOrientation(printer.GetOrientation());
            CurrentColumn = page_->GetColumns();
        }

        PageFooterHeight = PageFooterReserve();
        for (int i = 0; i < ControlCount(); ++i) {
            if (auto* band = dynamic_cast<TRpCustomBand*>(Controls(i))) band->SetParentReport(this);
            else if (auto* p = dynamic_cast<TRpPrintable*>(Controls(i))) p->SetParentReport(this);
        }
        CurrentX = RpNearest(page_->GetNative(TRpPage::kLeftMargin));
        if (Controller) Controller->BuildLists();
        if (IRpEvEnvironment* global = engine_->Expressions().GlobalEnvironment()) {
            global->Acquire();
            state.globalAcquired = true;
        }
        functions_->SetDataSets(DataSets.get());
        functions_->Acquire();
        state.localAcquired = true;
        PageNumberVariable = functions_->FirstElementOf("PAGENUMBER");
        ColumnNumberVariable = functions_->FirstElementOf("COLUMNNUMBER");
        ReportTitleVariable = functions_->FirstElementOf("REPORTTITLE");
        TRpEvEnvironment::SetStringValue(ReportTitleVariable, ReportTitle);
        if (Controller) {
            // Set before Prepare, so that a Prepare which fails halfway is still followed by
            // Unprepare. The flags for the two environments are set after Acquire instead, since a
            // failed Acquire leaves nothing to release. The printables below follow the
            // controller's rule.
            state.controllerPrepared = true;
            Controller->Prepare();
        }
        state.printablesPrepared = true;
        ForEachPrintable([](TRpPrintable& p) { p.Prepare(); });

        ComposingReport = compose;
        ExecuteController();
        // The progress window's Cancel stops the page printer; the run
        // counts it as its own cancel.
        if (printer.Cancelled()) Cancelled = true;

        if (!compose) {
            CurrentX = RpNearest(page_->GetNative(TRpPage::kLeftMargin));
            // Has to be set before EndPage, so that the closing page is known to be the last while
            // it is being finished. A cancelled run does not finish its page.
            FinalPage = true;
            if (!Cancelled) EndPage();
        } else if (Tag == 999) {
            FinalPage = true;
            EndPage();
        }
        // Done inside the try and before the job is ended, so a failure while giving things back
        // also aborts the job instead of letting it complete.
        state.Release();
    } catch (...) {
        // An exception from Release is swallowed, because the one being handled is the one to pass
        // on.
        try {
            state.Release();
        } catch (...) {}
        // A failed run never ends its page printer as if it were complete:
        // a print job is aborted (no half report on paper), a recording
        // keeps the pages it has.
        AbortIfGenerating(printer);
        throw;
    }

    try {
        // Cancelling aborts the job even in a composite. Otherwise a composing report leaves the
        // job open for the caller, and a report of its own ends it, or drops it when
        // RenderToCanvas is off.
        if (Cancelled) {
            printer.AbortDoc();
        } else if (!compose) {
            if (RenderToCanvas) printer.EndDoc();
            else printer.AbortDoc();
        }
    } catch (...) {
        // A job that cannot be ended is not left open either.
        AbortIfGenerating(printer);
        throw;
    }
}

// ---- measuring and small services ---------------------------------------------------------

int TCustomBandRep::TextHeight(const TFont& font, const std::string&) {
    // The text is not looked at: the height of one letter stands for the line height, so an empty
    // text is as tall as any other in that font.
    return MeasureInFont(MeasureDC, font, [](TCanvas& dc) { return dc.TextHeight("A"); });
}

int TCustomBandRep::TextWidth(const TFont& font, const std::string& text) {
    // One unit is added to the canvas's width, so a measured 40 gives 41. The 0 for a missing
    // device or a failed measurement stays plain 0.
    return MeasureInFont(MeasureDC, font, [&text](TCanvas& dc) { return dc.TextWidth(text) + 1; });
}

int TCustomBandRep::DetailNumber() const {
    // Only a TRpController counts details; with the plain controller from CreateNew the answer is
    // 0.
    if (const auto* c = dynamic_cast<const TRpController*>(Controller.get())) return c->DetailNumber;
    return 0;
}

TRpBand* TCustomBandRep::CreateStandardBand(TRpBandType type) {
    // The band belongs to the report's owner, or to the report itself when there is none, and is
    // deleted here only if setting it up fails. Its name takes the lowest free number within that
    // owner: with numbers 1 and 3 in use, the new band gets 2.
    TComponent* owner = Owner() ? Owner() : this;
    auto* band = new TRpBand(owner);
    try {
        band->SetBandType(type);
        const std::string base = BandTypeShortName(type);
        int n = 1;
        while (owner->FindComponent(base + std::to_string(n))) ++n;
        band->SetName(base + std::to_string(n));
        band->SetParent(this);
    } catch (...) {
        delete band;
        throw;
    }
    return band;
}

// ---- window messages ----------------------------------------------------------------------

void TCustomBandRep::FirstPageMessage(int pages) {
    // Only the arrival of the first page matters: it becomes the image that Paint stretches over
    // the report. Other counts are ignored, so the image is fetched once and not again for later
    // pages.
    if (pages != 1 || !rpPrinter_) return;
    DesignPage = rpPrinter_->GetPage(1);
    // A change of layout from now on drops this image.
    designDropPending_ = false;
    Invalidate();
}

void TCustomBandRep::PrintRequested() { Print(); }

void TCustomBandRep::PreviewClosed(TRpPrinter& printer) {
    // The preview of the run in progress closes: the run stops.
    if (!Available && &printer == rpPrinter_) {
        // The page printer must not be freed here, because CreateReport further up the stack still
        // works with it. Preview or the queued generation frees it once it sees Cancelled.
        Cancelled = true;
        printer.Cancel();
        return;
    }
    // Only a page printer the report holds is freed here (the preview of an
    // earlier run may close during a later one); one a caller took is the
    // caller's.
    const bool held =
        std::any_of(printers_.begin(), printers_.end(), [&](const auto& p) { return p.get() == &printer; });
    if (!held) return;
    if (printer.ShowingPreview()) printer.SetShowingPreview(false);
    FreePrinter(&printer);
}

// ---- streaming ------------------------------------------------------------------------------

void TCustomBandRep::Loaded() {
    TRpBasePanel::Loaded();
    // Must precede LayoutBands, because the list of bands to lay out is taken from BandList.
    RebuildBandList();
    LayoutBands();
}

void TCustomBandRep::Notification(TComponent* component, TOperation operation) {
    TRpBasePanel::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == BackgroundImage) BackgroundImage = nullptr;
    if (auto* band = dynamic_cast<TRpCustomBand*>(component))
        BandList.erase(std::remove(BandList.begin(), BandList.end(), band), BandList.end());
}

// ---- TBandRep -------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TBandRep, TCustomBandRep)
    .Obj("DataSet", &TBandRep::GetDataSet, &TBandRep::SetDataSet)
QMX_END_CLASS()
// clang-format on

TBandRep::TBandRep(TComponent* owner) : TCustomBandRep(owner) { UseMasterLoop(); }

TBandRep::TBandRep(TComponent* owner, TRpEngine& engine) : TCustomBandRep(owner, engine) { UseMasterLoop(); }

TBandRep::~TBandRep() = default;

// Replaces the base class's controller with one that can loop over a dataset, carrying
// PrintIfEmpty across because the old controller held it. It runs in the constructors, before a
// DataSet can be assigned; replacing the controller later would lose the dataset stored in it.
void TBandRep::UseMasterLoop() {
    const bool printIfEmpty = GetPrintIfEmpty();
    auto controller = std::make_unique<TRpController>(this);
    controller->KeyComponent = this;
    controller->ParentReport = this;
    controller->PrintIfEmpty = printIfEmpty;
    Controller = std::move(controller);
}

// The dataset is kept by the controller, not by the report. With a controller of another type this
// reads as null, and SetDataSet has no effect.
TDataSet* TBandRep::GetDataSet() const {
    if (const auto* c = dynamic_cast<const TRpController*>(Controller.get())) return c->GetDataSet();
    return nullptr;
}

void TBandRep::SetDataSet(TDataSet* value) {
    if (auto* c = dynamic_cast<TRpController*>(Controller.get())) c->SetDataSet(value);
}

// ---- design surface ----------------------------------------------------------------------

void TCustomBandRep::DropDesignPage() {
    // Several layout changes before the next Paint count as one: the first drops the image and
    // asks for a repaint, the others return here. During a run nothing is dropped.
    if (!Available || designDropPending_) return;
    designDropPending_ = true;
    DesignPage.reset();
    Invalidate();
}

void TCustomBandRep::Paint() {
    // Reopens DropDesignPage, so the next layout change can ask for a repaint again.
    designDropPending_ = false;
    TCanvas& c = Canvas();
    const TRect client{0, 0, GetWidth(), GetHeight()};
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(GetEnabled() ? GetColor() : TColor{0xC0C0C0});
    c.FillRect(client);
    // Drawn over the background but before the rulers, margins and frame, which therefore stay
    // visible on top of the page image.
    if (DesignPage) c.StretchDraw(client, *DesignPage);
    const TRpDesignColors& colors = Engine().DesignColors();
    if (Page().GetRuler()) {
        // A font size can be negative, so the sign is dropped: -10 and 10 both give 10.
        RulerFontSize = std::abs(Font().GetSize());
        PaintRuler(Page().GetUnits(), colors, true);
    }
    const TRpPageGeometry g = RpPageGeometry(Page(), GetWidth(), GetHeight());
    RpPaintMargins(c, g, colors);
    // The report's frame: 1-pixel lines along the margin rectangle.
    if (Frame().IsDrawn()) {
        Frame().SetPen(c.Pen());
        // The right and bottom edges are measured back from the far side: a width of 800 with a
        // right margin of 40 puts the right line at 760.
        const int l = g.LeftMargin, t = g.TopMargin, r = g.Width - g.RightMargin, b = g.Height - g.BottomMargin;
        auto side = [&c](int x0, int y0, int x1, int y1) {
            c.MoveTo(x0, y0);
            c.LineTo(x1, y1);
        };
        if (Frame().GetDrawTop()) side(l, t, r, t);
        if (Frame().GetDrawBottom()) side(l, b, r, b);
        if (Frame().GetDrawLeft()) side(l, t, l, b);
        if (Frame().GetDrawRight()) side(r, t, r, b);
    }
    RpPaintColumnTicks(c, g);
}

}  // namespace qmx

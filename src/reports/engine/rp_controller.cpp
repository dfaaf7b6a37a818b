/*
 * Runs the data loops of a report: steps through records, prints the detail band for each one, and
 * opens and closes groups as their expressions change. BuildLists collects the sub-loops and
 * groups whose master is KeyComponent, Prepare compiles the group expressions, Execute prints, and
 * Unprepare drops the evaluators, so the calls belong in that order. Loops nest: a controller
 * calls Execute on its before and after controllers around each detail band. The Changed flag of
 * the groups carries the result of CheckGroups to the methods that print headers and footers. Free
 * notifications clear references to components that are destroyed first.
 */
#include "reports/engine/rp_controller.h"

#include <algorithm>

#include "platform/data/dataset.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TRpCustomController, TComponent)
    .Bool("PrintIfEmpty", &TRpCustomController::PrintIfEmpty).Default(true)
    .Bool("PrintBefore", &TRpCustomController::GetPrintBefore, &TRpCustomController::SetPrintBefore).Default(false)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TRpController, TRpCustomController)
QMX_END_CLASS()
// clang-format on

namespace {

// Sub-loops and groups name this to join a loop.
bool IsLoopMaster(const TComponent* c) {
    return dynamic_cast<const TCustomBandRep*>(c) || dynamic_cast<const TRpCustomController*>(c) ||
        dynamic_cast<const TRpControllerBand*>(c);
}

// Compares just the field that belongs to the kind. A change of kind counts as a difference even
// when the values look alike, such as integer 1 and float 1.0.
bool ValuesDiffer(const TRpEvResult& a, const TRpEvResult& b) {
    if (a.Kind != b.Kind) return true;
    switch (a.Kind) {
        case TRpEvKind::evInteger: return a.IntValue != b.IntValue;
        case TRpEvKind::evFloat: return a.FloatValue != b.FloatValue;
        case TRpEvKind::evString: return a.Text != b.Text;
        case TRpEvKind::evBoolean: return a.BoolValue != b.BoolValue;
        // Two failed evaluations count as equal, so an expression that fails on every record opens
        // its group once, on the first record, and not again on each one.
        case TRpEvKind::evError: return false;
    }
    return false;
}

}  // namespace

// ---- TRpCustomController ------------------------------------------------------------

TRpCustomController::TRpCustomController(TComponent* creator) : TComponent(nullptr), creator_(creator) {}

TRpCustomController::~TRpCustomController() {
    // Marks the controller as going away, a state BuildLists tests both for itself and for the
    // sub-loops it finds.
    Destroying();
    if (master_) master_->RemoveFreeNotification(this);
}

// A component that cannot run a loop is ignored and the old master stays; null detaches the
// controller.
void TRpCustomController::SetMaster(TComponent* master) {
    if (master == master_) return;
    if (master && !IsLoopMaster(master)) return;
    if (master_) master_->RemoveFreeNotification(this);
    master_ = master;
    if (master_) master_->FreeNotification(this);
}

// Takes effect at the next BuildLists, which sorts the sub-loops into the before and after lists.
void TRpCustomController::SetPrintBefore(bool value) { printBefore_ = value; }

void TRpCustomController::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == master_) master_ = nullptr;
    if (component == KeyComponent) KeyComponent = nullptr;
    std::erase(BeforeControllers, component);
    std::erase(AfterControllers, component);
    std::erase_if(Groups, [&](TRpGroup* g) { return g == component; });
    std::erase_if(NotifyList, [&](TRpPrintable* p) { return p == component; });
}

// Rebuilds the tree of loops from the components around KeyComponent. The scan order becomes the
// nesting order of Groups: the first group found is the outermost. Without a KeyComponent the
// lists stay empty.
void TRpCustomController::BuildLists() {
    if (IsDestroying()) return;
    BeforeControllers.clear();
    AfterControllers.clear();
    Groups.clear();
    if (!KeyComponent) return;
    TComponent* scanned = KeyComponent->Owner();
    if (auto* keyController = dynamic_cast<TRpCustomController*>(KeyComponent)) scanned = keyController->Creator();
    auto take = [&](TComponent* c) {
        TRpCustomController* sub = dynamic_cast<TRpCustomController*>(c);
        if (auto* band = dynamic_cast<TRpControllerBand*>(c)) sub = &band->GetController();
        if (sub && sub != this) {
            // Membership is decided by the master being KeyComponent, not this controller object.
            if (sub->GetMaster() == KeyComponent && !sub->IsDestroying()) {
                // Must be set before the recursive BuildLists, which hands the report on to deeper
                // loops and registers their datasets with it.
                sub->ParentReport = ParentReport;
                if (sub->GetPrintBefore()) BeforeControllers.push_back(sub);
                else AfterControllers.push_back(sub);
                sub->BuildLists();
            }
            return;
        }
        auto* group = dynamic_cast<TRpGroup*>(c);
        if (group && group->GetMaster() == KeyComponent && !group->IsDestroying()) {
            Groups.push_back(group);
            group->SetParentReport(ParentReport);
        }
    };
    if (scanned)
        for (int i = 0; i < scanned->ComponentCount(); ++i) take(scanned->Components(i));
    // Components owned by KeyComponent itself join too. The test keeps one list from being scanned
    // twice, which would enter its loops and groups two times.
    if (KeyComponent != scanned)
        for (int i = 0; i < KeyComponent->ComponentCount(); ++i) take(KeyComponent->Components(i));
    RegisterDataSets();
}

// Clears the notify list, so clients have to be added after this call.
void TRpCustomController::Prepare() {
    NotifyList.clear();
    for (auto* c : BeforeControllers) c->Prepare();
    for (auto* c : AfterControllers) c->Prepare();
    if (!ParentReport) return;
    for (auto* g : Groups) {
        g->Evaluator = std::make_unique<TRpEvaluator>(ParentReport->Engine().Expressions());
        g->Evaluator->SetDataSets(ParentReport->DataSets.get());
        g->Evaluator->Environment = &ParentReport->Functions();
        g->Evaluator->Compile(g->Expression);
        // Makes the first CheckGroup report a change whatever the value is.
        g->Evaluated = false;
        g->HeaderPage = 1;
    }
}

// Without an evaluator CheckGroup leaves a group unchanged, so groups need a new Prepare before
// the next run.
void TRpCustomController::Unprepare() {
    for (auto* c : BeforeControllers) c->Unprepare();
    for (auto* c : AfterControllers) c->Unprepare();
    for (auto* g : Groups) g->Evaluator.reset();
}

// This base has no data of its own and treats every run as an empty one.
void TRpCustomController::Execute() {
    if (PrintIfEmpty) PrintEmpty();
}

void TRpCustomController::ExecuteBeforeControllers() {
    for (auto* c : BeforeControllers) c->Execute();
}

void TRpCustomController::ExecuteAfterControllers() {
    for (auto* c : AfterControllers) c->Execute();
}

void TRpCustomController::PrintEmpty() {
    ExecuteBeforeControllers();
    ExecuteAfterControllers();
}

// Footers are added in reverse, so the innermost group closes first. A band already in the list
// keeps its earlier place.
void TRpCustomController::AddBands(std::vector<TRpCustomBand*>& list) {
    auto add = [&](TRpCustomBand* b) {
        if (b && std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
    };
    for (auto* g : Groups) add(g);
    for (auto* c : BeforeControllers) c->AddBands(list);
    for (auto* c : AfterControllers) c->AddBands(list);
    for (auto it = Groups.rbegin(); it != Groups.rend(); ++it) add((*it)->GetFooterBand());
}

void TRpCustomController::RegisterDataSets() {}

void TRpCustomController::AddNotifyClient(TRpPrintable* client) {
    if (client) NotifyList.push_back(client);
}

void TRpCustomController::NotifyClients() {
    for (auto* client : NotifyList) client->RpNotify(this, 0);
}

// Compares the expression at the current record with the last value kept, and keeps the new value
// when they differ. The first evaluation of a run counts as a change.
void TRpCustomController::CheckGroup(TRpGroup& group) {
    group.Changed = false;
    if (!group.Evaluator) return;
    TRpEvResult value = group.Evaluator->Evaluate();
    if (!group.Evaluated || ValuesDiffer(value, group.LastValue)) {
        group.LastValue = std::move(value);
        group.Changed = true;
        group.Evaluated = true;
    }
}

void TRpCustomController::ForceGroupsChanged(size_t from) {
    for (size_t i = from; i < Groups.size(); ++i) {
        TRpGroup& g = *Groups[i];
        // Takes the value of the current record as the new base. With the old value left in place,
        // the next record of the same inner group would look like another change.
        if (g.Evaluator) g.LastValue = g.Evaluator->Evaluate();
        g.Changed = true;
        g.Evaluated = true;
    }
}

// Finds the outermost changed group and marks all groups inside it as changed too. With groups on
// country and city, a new country starts a new city group even if the city name is the same.
bool TRpCustomController::CheckGroups() {
    for (size_t i = 0; i < Groups.size(); ++i) {
        CheckGroup(*Groups[i]);
        if (Groups[i]->Changed) {
            ForceGroupsChanged(i + 1);
            return true;
        }
    }
    return false;
}

void TRpCustomController::PrintChangedGroupHeaders() {
    for (auto* g : Groups) {
        if (!g->Changed) continue;
        ParentReport->PrintBand(g);
        g->Open = true;
        // Read after printing, because printing the header can itself move to a new page.
        g->HeaderPage = ParentReport->PageNumber;
    }
}

void TRpCustomController::PrintChangedGroupFooters() {
    for (auto it = Groups.rbegin(); it != Groups.rend(); ++it) {
        TRpGroup* g = *it;
        if (!g->Changed) continue;
        if (g->GetFooterBand()) ParentReport->PrintBand(g->GetFooterBand());
        g->Open = false;
    }
}

// Repeats the headers of open groups after a page change. The outermost group that asks for it
// brings all groups inside it along, whatever their own ReprintOnNewPage says.
void TRpCustomController::ReprintGroupHeaders() {
    if (!ParentReport) return;
    // Changed stays set until the next CheckGroups, so nothing is repeated while a group change is
    // being printed. This also stops a second call made while the headers are being repeated.
    for (auto* g : Groups)
        if (g->Changed) return;
    for (auto* c : BeforeControllers) c->ReprintGroupHeaders();
    bool any = false;
    for (size_t i = 0; i < Groups.size(); ++i) {
        TRpGroup& g = *Groups[i];
        g.Changed = g.ReprintOnNewPage && g.Open && g.HeaderPage != ParentReport->PageNumber;
        if (g.Changed) {
            g.HeaderPage = ParentReport->PageNumber;
            ForceGroupsChanged(i + 1);
            any = true;
            break;
        }
    }
    if (any) PrintChangedGroupHeaders();
    for (auto* c : AfterControllers) c->ReprintGroupHeaders();
}

// ---- TRpController ------------------------------------------------------------------

TRpController::TRpController(TComponent* creator) : TRpCustomController(creator) {}

TRpController::~TRpController() {
    Destroying();
    for (TComponent* c : {static_cast<TComponent*>(dataSet_), static_cast<TComponent*>(detailBand_),
                          static_cast<TComponent*>(headerBand_), static_cast<TComponent*>(footerBand_)})
        if (c) c->RemoveFreeNotification(this);
}

namespace {
// Moves a reference and its free notification together, so that Notification can null the field
// when the component is destroyed.
template <class T>
void Relink(TComponent* self, T*& field, T* value) {
    if (field == value) return;
    if (field) field->RemoveFreeNotification(self);
    field = value;
    if (field) field->FreeNotification(self);
}
}  // namespace

void TRpController::SetDataSet(TDataSet* ds) { Relink(this, dataSet_, ds); }
void TRpController::SetDetailBand(TRpCustomBand* band) { Relink(this, detailBand_, band); }
void TRpController::SetHeaderBand(TRpCustomBand* band) { Relink(this, headerBand_, band); }
void TRpController::SetFooterBand(TRpCustomBand* band) { Relink(this, footerBand_, band); }

void TRpController::Notification(TComponent* component, TOperation operation) {
    TRpCustomController::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dataSet_) dataSet_ = nullptr;
    if (component == detailBand_) detailBand_ = nullptr;
    if (component == headerBand_) headerBand_ = nullptr;
    if (component == footerBand_) footerBand_ = nullptr;
}

// Checks whether any query parameter is named like an entry of the report's functions; a parameter
// custNo is looked up as CUSTNO. Execute fills the parameters only when this found one.
void TRpController::Prepare() {
    TRpCustomController::Prepare();
    ParamsFromVariables = false;
    auto* query = dynamic_cast<TQuery*>(dataSet_);
    if (!query || !ParentReport) return;
    TRpEvEnvironment& functions = ParentReport->Functions();
    for (int i = 0; i < query->ParamCount() && !ParamsFromVariables; ++i)
        ParamsFromVariables = functions.IndexOf(UpperCase(query->Params(i).Name())) >= 0;
}

void TRpController::AddBands(std::vector<TRpCustomBand*>& list) {
    auto add = [&](TRpCustomBand* b) {
        if (b && std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
    };
    add(headerBand_);
    for (auto* g : Groups) add(g);
    for (auto* c : BeforeControllers) c->AddBands(list);
    add(detailBand_);
    for (auto* c : AfterControllers) c->AddBands(list);
    for (auto it = Groups.rbegin(); it != Groups.rend(); ++it) add((*it)->GetFooterBand());
    add(footerBand_);
}

// Closed datasets are left out, so a dataset has to be open when BuildLists runs for the report's
// expressions to get it from here.
void TRpController::RegisterDataSets() {
    if (!ParentReport || !dataSet_ || !dataSet_->Active()) return;
    if (TRpDataSetList* sets = ParentReport->DataSets.get())
        if (std::find(sets->begin(), sets->end(), dataSet_) == sets->end()) sets->push_back(dataSet_);
}

// Prints the loop once without reading a record: the detail band is included, group headers and
// footers are not.
void TRpController::PrintEmpty() {
    if (!ParentReport) return;
    ParentReport->PrintBand(headerBand_);
    ExecuteBeforeControllers();
    ParentReport->PrintBand(detailBand_);
    ExecuteAfterControllers();
    ParentReport->PrintBand(footerBand_);
}

bool TRpController::IsMasterLoop() const { return ParentReport && KeyComponent == ParentReport; }

bool TRpController::HasNeedData() const {
    // The designer never asks the handler for data.
    return OnNeedData && KeyComponent && !KeyComponent->IsDesigning();
}

// An active dataset takes precedence over OnNeedData. Here moreData starts as false, so a handler
// that leaves it alone ends the loop, while the first call in Execute starts it as true.
bool TRpController::Advance() {
    if (dataSet_ && dataSet_->Active()) {
        dataSet_->Next();
        return !dataSet_->Eof();
    }
    bool moreData = false;
    if (HasNeedData()) OnNeedData(*KeyComponent, moreData);
    return moreData;
}

void TRpController::PrintFooter() {
    if (!footerBand_) return;
    TCustomBandRep& report = *ParentReport;
    // A page must exist before the space left on it can be compared.
    if (report.PageNumber == 0) report.NewPage();
    if (footerBand_->Size().NativeHeight() > report.SpaceLeft()) report.NewColumn();
    report.PrintBand(footerBand_);
}

void TRpController::Execute() {
    RecordCount = 1;
    // A nested loop runs again for each record of its master, and every run has to open its groups
    // afresh.
    for (auto* g : Groups) g->Evaluated = false;
    const bool active = dataSet_ && dataSet_->Active();
    if (!ParentReport || (!active && !HasNeedData())) {
        if (PrintIfEmpty) PrintEmpty();
        return;
    }
    TCustomBandRep& report = *ParentReport;
    bool moreData = true;
    if (active) {
        if (ParamsFromVariables)
            if (auto* query = dynamic_cast<TQuery*>(dataSet_)) SetQueryParamsFromVariables(*query, report.Functions());
        dataSet_->First();
        moreData = !dataSet_->Eof();
        // The count is taken from the report's own dataset and serves the progress display; a
        // dataset that cannot count its records falls back to 1.
        if (auto* bandRep = dynamic_cast<TBandRep*>(&report)) {
            RecordCount = 1;
            try {
                if (TDataSet* ds = bandRep->GetDataSet(); ds && ds->Active()) RecordCount = ds->RecordCount();
            } catch (const Exception&) {
                RecordCount = 1;
            }
        }
        if (!moreData && PrintIfEmpty) PrintEmpty();
    } else {
        OnNeedData(*KeyComponent, moreData);
    }
    DetailNumber = 0;
    if (detailBand_) detailBand_->Controller = this;
    if (!moreData) {
        // An OnNeedData loop without records prints, like the dataset
        // path, the frame around the data — but no detail band, which would
        // print whatever the controls held last.
        if (!active && PrintIfEmpty) {
            report.PrintBand(headerBand_);
            PrintFooter();
        }
        return;
    }
    report.Engine().ProcessMessages();
    if (report.Cancelled) return;
    const bool master = IsMasterLoop();
    if (headerBand_) {
        report.PrintBand(headerBand_);
        if (master) report.PageFresh = true;
    }
    // The column header belongs to the report, so nested loops leave it alone; they would repeat
    // it for each master record.
    if (master && (report.PageNumber <= 1 || report.ComposingReport)) {
        TRpCustomBand* columnHeader = report.FindBand(rbColumnHeader);
        if (columnHeader && columnHeader->GetEnabled()) {
            report.PrintBand(columnHeader);
            report.PageFresh = true;
        }
    }
    // No group has been evaluated yet in this run, so the outermost one counts as changed and
    // forces the rest: all headers print before the first record.
    CheckGroups();
    auto* bandRep = dynamic_cast<TBandRep*>(&report);
    while (moreData) {
        report.Engine().ProcessMessages();
        // A cancelled run leaves at once, without group footers or the loop's footer.
        if (report.Cancelled || (report.RpPrinter() && report.RpPrinter()->Cancelled())) return;
        ++DetailNumber;
        PrintChangedGroupHeaders();
        ExecuteBeforeControllers();
        report.PrintBand(detailBand_);
        ExecuteAfterControllers();
        moreData = Advance();
        // The change shows only once the next record is current, but the footers belong to the
        // group just ended. The dataset therefore steps back while they print and forward again
        // afterwards. moreData was read before this and is not affected. An OnNeedData loop cannot
        // step back, so its footers print with the new record's data.
        if (CheckGroups()) {
            if (active) dataSet_->Prior();
            PrintChangedGroupFooters();
            if (active) dataSet_->Next();
        }
        // Progress is reported by the loop over the report's own dataset: record 3 of 12 gives 300
        // / 12 = 25.
        if (bandRep && active && dataSet_ == bandRep->GetDataSet() && RecordCount != 0 && report.RpPrinter())
            report.RpPrinter()->SetProgress(DetailNumber * 100 / RecordCount);
        // With a limit of 3 the loop goes on while the printer is at page 3 or below and ends once
        // it reaches page 4. The closing footers below still print.
        if (report.PagesInPreview > 0)
            moreData = moreData && report.RpPrinter() && report.RpPrinter()->PageNumber() <= report.PagesInPreview;
    }
    // Groups marked by the last CheckGroups have had their footers, so the flags are inverted to
    // close the others. With three groups flagged false, true, true, footers two and three are
    // done, and the inversion leaves just the first to print. With no change at the end, all of
    // them close here, innermost first.
    for (auto* g : Groups) g->Changed = !g->Changed;
    PrintChangedGroupFooters();
    PrintFooter();
}

}  // namespace qmx

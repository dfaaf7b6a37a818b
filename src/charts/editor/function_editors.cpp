/*
 * Runs the editors that choose what feeds a chart series: a copy of other series, or a function
 * computed from them, plus the small forms for a function's own options. The page reads the edited
 * series when shown, offers the function classes and candidate sources, and embeds the options
 * form that the chosen function names. Throughout, an enabled Apply button is the mark of
 * unapplied changes, and a loading flag keeps control handlers from setting it while values are
 * filled in. Applying runs in a fixed order: the options form stores into the function, then the
 * sources are written, then the function class is settled. The options forms reach back to the
 * page through their owner, so they also work without one.
 */
#include "charts/editor/function_editors_p.h"

#include "charts/editor/editor_lookup_p.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "charts/canvas/utilities.h"
#include "charts/editor/axis_dialogs_p.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/series_gallery.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TBaseSourceEditor, TEditorForm)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TSelectListForm, TEditorForm)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TPlotFuncEditor, TBaseSourceEditor)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TBaseFunctionEditor, TEditorForm)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TPlotFunctionEditor, TBaseFunctionEditor)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TAverageFuncEditor, TPlotFunctionEditor)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TCustomFunctionEditor, TBaseFunctionEditor)
QMX_END_CLASS()
// clang-format on

namespace {

// The context of the nearest owner that is a source editor with one.
TChartEditorContext* FuncEditorContextOf(const TComponent* c) {
    // The search starts at the component passed in and climbs by owner; a source editor without a
    // context is passed over, so one further out can still supply it.
    for (; c; c = c->Owner())
        if (auto* e = dynamic_cast<const TBaseSourceEditor*>(c); e && e->Context) return e->Context;
    return nullptr;
}

// Walks the ownership tree depth first and appends to out the series that the chart accepts as a
// source. The edited series itself is left out, and with a null chart nothing is added.
void FuncEditorAddCandidates(TComponent& owner, TChartSeries& series, ISeriesParentChart* chart,
                             std::vector<TChartSeries*>& out) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* c = owner.Components(i);
        if (auto* s = dynamic_cast<TChartSeries*>(c)) {
            // The find keeps a series from being listed twice when out already holds it.
            if (s != &series && chart && chart->IsValidDataSource(series, *s) &&
                std::find(out.begin(), out.end(), s) == out.end())
                out.push_back(s);
        }
        // The descent happens for each component, accepted or not, because a series may be owned
        // by something nested such as a panel or frame.
        FuncEditorAddCandidates(*c, series, chart, out);
    }
}

int FuncEditorIndexOfObject(const TComboBox& box, const TObject* obj) { return box.Items().IndexOfObject(obj); }

}  // namespace

// Returns the candidates in the order the ownership walk meets them; a series without an owner
// gives an empty list.
std::vector<TChartSeries*> FindSourceCandidates(TChartSeries& series) {
    std::vector<TChartSeries*> out;
    // The main window is never an MDI frame here, so the series' owner holds
    // every candidate.
    if (TComponent* owner = series.Owner()) FuncEditorAddCandidates(*owner, series, series.ParentChart(), out);
    return out;
}

// ---- TBaseSourceEditor ------------------------------------------------------------------
TBaseSourceEditor::TBaseSourceEditor(TComponent* owner) : TEditorForm(owner) {
    SetName("BaseSourceEditor");
    SetAlign(alClient);
    SetClientWidth(400);
    SetClientHeight(220);
    Pan = MakeControl<TPanel>(this, this, "Pan", 0, 0, 400, 33);
    Pan->SetAlign(alTop);
    Pan->SetBevelOuter(bvNone);
    Pan->SetCaption("");
    LLabel = EditorLabel(this, Pan, "LLabel", "&Source:", 6, 10, 60);
    CBSources = MakeControl<TComboFlat>(this, Pan, "CBSources", 70, 6, 180, 21);
    CBSources->SetStyle(csDropDownList);
    BApply = MakeControl<TButton>(this, Pan, "BApply", 318, 5, 75, 25);
    BApply->SetCaption("&Apply");
    // Apply starts disabled because its enabled state doubles as the "has unapplied changes" flag
    // that FormCloseQuery reads.
    BApply->SetEnabled(false);
    BApply->SetAnchors(akTop | akRight);
    BApply->OnClick = [this](TObject&) { BApplyClick(); };
    OnShow = [this](TObject&) { FormShow(); };
}

// EditedObject must be set before the form is shown. It is taken as a series first and as a chart
// only if that fails, so at most one of series_ and chart_ is non-null. A context set beforehand
// wins over the one found through the owners.
void TBaseSourceEditor::FormShow() {
    series_ = dynamic_cast<TChartSeries*>(EditedObject);
    chart_ = series_ ? nullptr : dynamic_cast<TCustomChart*>(EditedObject);
    if (!Context) Context = FuncEditorContextOf(Owner());
    BApply->SetEnabled(false);
    ApplyControlHook(Context, *this);
}

// Decides whether the form may close. With Apply disabled there is nothing to ask, and without a
// dialog service the form closes without asking or applying.
bool TBaseSourceEditor::FormCloseQuery() {
    if (!BApply->GetEnabled()) return true;
    IDialogService* dialogs = Context ? Context->Dialogs : nullptr;
    if (!dialogs) return true;
    const TModalResult answer = dialogs->MessageBox(
        TMessageBoxRequest{"Apply Changes ?", "Confirm", TMsgButtons::YesNoCancel, TMsgIcon::Question, {}});
    if (answer == mrYes) {
        BApplyClick();
        // Closing is allowed only if applying turned the button off; an apply that left it on
        // keeps the form open.
        return !BApply->GetEnabled();
    }
    if (answer == mrNo) {
        // Answering No drops the pending state, so a second close query does not ask again.
        BApply->SetEnabled(false);
        return true;
    }
    // Cancel, or any answer other than Yes and No, keeps the form open with its changes still
    // pending.
    return false;
}

// ---- TSelectListForm --------------------------------------------------------------------
TSelectListForm::TSelectListForm(TComponent* owner) : TEditorForm(owner) {
    SetName("SelectListForm");
    SetAlign(alClient);
    SetClientWidth(380);
    SetClientHeight(160);
    Panel2 = MakeControl<TPanel>(this, this, "Panel2", 0, 0, 380, 18);
    Panel2->SetAlign(alTop);
    Panel2->SetBevelOuter(bvNone);
    Panel2->SetCaption("");
    LAvailable = EditorLabel(this, Panel2, "LAvailable", "A&vailable:", 6, 2, 120);
    LSelected = EditorLabel(this, Panel2, "LSelected", "&Selected: ", 210, 2, 120);
    FromList = MakeControl<TListBox>(this, this, "FromList", 6, 20, 150, 135);
    FromList->SetMultiSelect(true);
    ToList = MakeControl<TListBox>(this, this, "ToList", 210, 20, 150, 135);
    ToList->SetMultiSelect(true);
    // Builds the four transfer buttons, which share one column and size and differ only in name,
    // caption and top.
    auto button = [this](const char* name, const char* caption, int top) {
        auto* b = MakeControl<TSpeedButton>(this, this, name, 168, top, 30, 22);
        b->SetCaption(caption);
        return b;
    };
    BRightOne = button("BRightOne", ">", 22);
    BRightAll = button("BRightAll", ">>", 48);
    BLeftOne = button("BLeftOne", "<", 74);
    BLeftAll = button("BLeftAll", "<<", 100);
    BMoveUP = MakeControl<TSpeedButton>(this, this, "BMoveUP", 364, 20, 16, 22);
    BMoveDown = MakeControl<TSpeedButton>(this, this, "BMoveDown", 364, 46, 16, 22);
    BRightOne->OnClick = [this](TObject&) { BRightOneClick(); };
    BRightAll->OnClick = [this](TObject&) { BRightAllClick(); };
    BLeftOne->OnClick = [this](TObject&) { BLeftOneClick(); };
    BLeftAll->OnClick = [this](TObject&) { BLeftAllClick(); };
    BMoveUP->OnClick = [this](TObject&) { BMoveUpClick(); };
    BMoveDown->OnClick = [this](TObject&) { BMoveDownClick(); };
    FromList->OnDblClick = [this](TObject&) { FromListDblClick(); };
    ToList->OnDblClick = [this](TObject&) { ToListDblClick(); };
    FromList->OnClick = [this](TObject&) { EnableButtons(); };
    ToList->OnClick = [this](TObject&) { EnableButtons(); };
    OnShow = [this](TObject&) { FormShow(); };
}

// Recomputes the button states from the two lists. The move buttons depend on the focused row of
// ToList: with 3 rows, row 0 can only go down, row 2 can only go up (2 < 2 fails for down), and
// index -1 disables both.
void TSelectListForm::EnableButtons() {
    const int from = FromList->Count();
    const int to = ToList->Count();
    const int cur = ToList->GetItemIndex();
    BRightOne->SetEnabled(from > 0);
    BRightAll->SetEnabled(from > 0);
    BLeftOne->SetEnabled(to > 0);
    BLeftAll->SetEnabled(to > 0);
    BMoveUP->SetEnabled(cur > 0 && cur < to);
    BMoveDown->SetEnabled(cur >= 0 && cur < to - 1);
}

// Common end of each change to the lists. The buttons are updated before OnChange runs, so the
// listener sees a consistent form.
void TSelectListForm::Moved() {
    EnableButtons();
    if (OnChange) OnChange(*this);
}

void TSelectListForm::BRightOneClick() {
    MoveSelectedListItems(*FromList, *ToList);
    // Once the source list is empty the focus goes to the other list, where there is still
    // something to act on. CanFocus is asked first, since the form may not be showing.
    if (FromList->Count() == 0 && ToList->CanFocus()) ToList->SetFocus();
    Moved();
}

void TSelectListForm::BRightAllClick() {
    MoveAllStrings(FromList->Items(), ToList->Items());
    if (ToList->CanFocus()) ToList->SetFocus();
    Moved();
}

void TSelectListForm::BLeftOneClick() {
    MoveSelectedListItems(*ToList, *FromList);
    if (ToList->Count() == 0 && FromList->CanFocus()) FromList->SetFocus();
    Moved();
}

void TSelectListForm::BLeftAllClick() {
    MoveAllStrings(ToList->Items(), FromList->Items());
    if (FromList->CanFocus()) FromList->SetFocus();
    Moved();
}

// Moves the focused row of ToList by delta, -1 for up and 1 for down, by exchanging it with its
// neighbour. A move past either end does nothing: with 3 rows, row 2 and delta 1 give 3, which is
// not below the count.
void TSelectListForm::Swap(int delta) {
    const int cur = ToList->GetItemIndex();
    const int other = cur + delta;
    if (cur < 0 || other < 0 || other >= ToList->Count()) return;
    ToList->Items().Exchange(cur, other);
    // The list is multi-select, so the selection is separate from the item index; it is cleared
    // and then set on the moved row, which lets repeated clicks carry the same row along.
    for (int i = 0; i < ToList->Count(); ++i) ToList->SetSelected(i, false);
    ToList->SetItemIndex(other);
    ToList->SetSelected(other, true);
    Moved();
}

void TSelectListForm::BMoveUpClick() { Swap(-1); }
void TSelectListForm::BMoveDownClick() { Swap(1); }

void TSelectListForm::FromListDblClick() {
    const int i = FromList->GetItemIndex();
    if (i < 0 || i >= FromList->Count()) return;
    // MoveSelectedListItems works on the selection, so the selection is first narrowed to the
    // double-clicked row; otherwise other marked rows would move too.
    for (int k = 0; k < FromList->Count(); ++k) FromList->SetSelected(k, k == i);
    MoveSelectedListItems(*FromList, *ToList);
    // The last row is taken to be the one that just arrived and becomes the sole selection, ready
    // for the up and down buttons.
    const int last = ToList->Count() - 1;
    for (int k = 0; k <= last; ++k) ToList->SetSelected(k, k == last);
    ToList->SetItemIndex(last);
    Moved();
}

// The reverse of FromListDblClick: the selection is narrowed to one row, which goes back to the
// available list. Nothing is selected there afterwards.
void TSelectListForm::ToListDblClick() {
    const int i = ToList->GetItemIndex();
    if (i < 0 || i >= ToList->Count()) return;
    for (int k = 0; k < ToList->Count(); ++k) ToList->SetSelected(k, k == i);
    MoveSelectedListItems(*ToList, *FromList);
    Moved();
}

void TSelectListForm::FormShow() {
    TListBox* first = FromList->Count() > 0 ? FromList : ToList;
    if (first->CanFocus()) first->SetFocus();
    EnableButtons();
}

// ---- TPlotFuncEditor --------------------------------------------------------------------
TPlotFuncEditor::TPlotFuncEditor(TComponent* owner) : TBaseSourceEditor(owner) {
    SetName("PlotFuncEditor");
    LLabel->SetCaption("&Functions:");
    SpeedButton1 = MakeControl<TSpeedButton>(this, Pan, "SpeedButton1", 254, 6, 22, 22);
    SpeedButton1->SetCaption("...");
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 33, 400, 187);
    PageControl1->SetAlign(alClient);
    TabSource = EditorTabSheet(this, PageControl1, "TabSource", "Source Series");
    TabOptions = EditorTabSheet(this, PageControl1, "TabOptions", "Options");
    PanSingle = MakeControl<TPanel>(this, TabSource, "PanSingle", 0, 0, 392, 80);
    PanSingle->SetAlign(alTop);
    PanSingle->SetBevelOuter(bvNone);
    PanSingle->SetCaption("");
    LSingle = EditorLabel(this, PanSingle, "LSingle", "&Series:", 8, 12, 60);
    CBSingle = MakeControl<TComboFlat>(this, PanSingle, "CBSingle", 72, 8, 180, 21);
    CBSingle->SetStyle(csDropDownList);
    BNone = MakeControl<TButton>(this, PanSingle, "BNone", 262, 6, 75, 25);
    BNone->SetCaption("&None");
    LValues = EditorLabel(this, PanSingle, "LValues", "&Values:", 8, 44, 60);
    CBValues = MakeControl<TComboFlat>(this, PanSingle, "CBValues", 72, 40, 180, 21);
    CBValues->SetStyle(csDropDownList);
    // No source series chosen yet.
    CBValues->SetEnabled(false);
    BNone->SetEnabled(false);
    // Both timers serve as one-shot delays of about a millisecond, so the tab is selected again
    // after the handler that changed the tabs has returned.
    Timer1 = new TTimer(this);
    Timer1->SetInterval(1);
    Timer1->SetEnabled(false);
    Timer2 = new TTimer(this);
    Timer2->SetInterval(1);
    Timer2->SetEnabled(false);
    // Selecting the tab once more after the tab set changed lays it out again.
    Timer1->OnTimer = [this](TObject&) {
        // The timer switches itself off first, so the page is selected once per request and not on
        // each tick.
        Timer1->SetEnabled(false);
        // Going through no page makes the next call a real change of page even when that tab was
        // already active.
        PageControl1->SetActivePage(nullptr);
        PageControl1->SetActivePage(TabOptions);
    };
    Timer2->OnTimer = [this](TObject&) {
        Timer2->SetEnabled(false);
        PageControl1->SetActivePage(nullptr);
        PageControl1->SetActivePage(TabSource);
    };
    CBSources->OnChange = [this](TObject&) { CBSourcesChange(); };
    CBSingle->OnChange = [this](TObject&) { CBSingleChange(); };
    CBValues->OnChange = [this](TObject&) {
        // While lists are being filled loading_ is true, and the change then does not count as the
        // user's.
        if (!loading_) BApply->SetEnabled(true);
    };
    BNone->OnClick = [this](TObject&) { BNoneClick(); };
    SpeedButton1->OnClick = [this](TObject&) { SpeedButton1Click(); };
}

// The chart panel holds this page as a listener, so the page must sign off before it goes away or
// later events would reach a dead object.
TPlotFuncEditor::~TPlotFuncEditor() { StopListening(); }

// Can be called repeatedly: once listened_ is null a further call does nothing.
void TPlotFuncEditor::StopListening() {
    if (listened_) listened_->RemoveListener(this);
    listened_ = nullptr;
}

// CBSources and functionClasses_ run in parallel, so the row index picks the class. Null means
// "Copy" at row 0, and also no row at all.
TFunctionClassRef TPlotFuncEditor::ChosenFunctionClass() const {
    const int i = CBSources->GetItemIndex();
    return i >= 0 && i < static_cast<int>(functionClasses_.size()) ? functionClasses_[i] : nullptr;
}

// Collects the function classes of the engine's series types, sorts them by title and fills
// CBSources together with functionClasses_. Without a context only "Copy" is offered.
void TPlotFuncEditor::FillFunctionChoices() {
    struct Entry {
        std::string Title;
        TFunctionClassRef Class;
    };
    std::vector<Entry> entries;
    if (Context) {
        const TPlotSeriesTypes& types = Context->Engine.SeriesTypes();
        for (int i = 0; i < types.Count(); ++i) {
            const TPlotSeriesType& t = types.GetType(i);
            // Types that pair a function with a series class are skipped; only pure function types
            // belong in this list.
            if (!t.FunctionClassRef || t.SeriesClassRef) continue;
            // One class may be registered under several types; the first one met supplies the
            // title.
            if (std::any_of(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.Class == t.FunctionClassRef; }))
                continue;
            std::string title = t.Description.Text(types.Texts());
            // Titles may contain line breaks, which would not fit a single combo row.
            std::replace(title.begin(), title.end(), '\r', ' ');
            std::replace(title.begin(), title.end(), '\n', ' ');
            entries.push_back({title, t.FunctionClassRef});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareText(a.Title, b.Title) < 0; });
    CBSources->Items().Clear();
    functionClasses_.clear();
    // "Copy" is added after the sort so that it stays at row 0; FormShow relies on this by
    // starting its search at 1 and falling back to 0.
    CBSources->Items().Add("Copy");
    functionClasses_.push_back(nullptr);
    for (const Entry& e : entries) {
        CBSources->Items().Add(e.Title);
        functionClasses_.push_back(e.Class);
    }
}

// Loads the page from the edited series. The base call must come first, because it sets series_
// and Context, which the later steps use. The method may run again for another series: the old
// listener is dropped and the chooser is reused.
void TPlotFuncEditor::FormShow() {
    TBaseSourceEditor::FormShow();
    PageControl1->SetActivePage(TabSource);
    FillFunctionChoices();
    StopListening();
    if (series_ && series_->ParentChart()) {
        listened_ = series_->ParentChart()->ChartPanel();
        if (listened_) listened_->ListenerList.AddListener(this);
    }
    // The chooser is built on the first show only. Its OnChange leads to CBSourcesChange, so
    // moving a series between the lists also marks the page as changed.
    if (!chooser_) {
        chooser_ = new TSelectListForm(this);
        chooser_->FromList->SetHeight(chooser_->FromList->GetHeight() - 5);
        chooser_->ToList->SetHeight(chooser_->ToList->GetHeight() - 5);
        chooser_->SetClientHeight(chooser_->ClientHeight() - 8);
        chooser_->SetAlign(alClient);
        chooser_->OnChange = [this](TObject&) { CBSourcesChange(); };
        if (Context && Context->Bitmaps)
            LoadArrowBitmaps(*Context->Bitmaps, chooser_->BMoveUP->Glyph(), chooser_->BMoveDown->Glyph());
        EmbedEditorFormFor(*chooser_, *TabSource, series_);
    }
    if (series_) {
        {
            // Covers filling the lists and selecting the row, so a handler that runs meanwhile
            // does not enable Apply.
            TValueScope loading(loading_, true);
            FillSourceLists();
            const TFunctionClassRef current = SeriesFunctionClass(*series_);
            int index = 0;
            // Row 0 is the null entry, so the search starts at 1. A series with no function, or
            // with one that is not listed, ends up on "Copy".
            for (size_t i = 1; i < functionClasses_.size(); ++i)
                if (functionClasses_[i] == current) index = static_cast<int>(i);
            CBSources->SetItemIndex(index);
        }
        CBSourcesChange();
        // CBSourcesChange has just enabled Apply, so the real initial state is set after it. Apply
        // stays on only for a series with neither a function nor a data source, where even the
        // preselected choice is not yet in effect.
        BApply->SetEnabled(!series_->FunctionComponent() && !series_->GetDataSource());
    }
    chooser_->EnableButtons();
}

// Keeps the page in step with the chart. Only series being added, removed or exchanged matter; an
// event about the edited series turns Apply off, and one about another series rebuilds the source
// lists.
void TPlotFuncEditor::PlotEvent(const TPlotEvent& event) {
    if (IsDestroying()) return;
    const auto* e = dynamic_cast<const TPlotSeriesEvent*>(&event);
    if (!e) return;
    if (e->Code != TChartSeriesEvent::Added && e->Code != TChartSeriesEvent::Removed &&
        e->Code != TChartSeriesEvent::Exchanged)
        return;
    if (e->Series == series_) BApply->SetEnabled(false);
    else if (series_) FillSourceLists();
}

// Rebuilds the source controls from the series' current data sources, not from what the controls
// held before. Needs both a series and the chooser, so it does nothing before FormShow has created
// them.
void TPlotFuncEditor::FillSourceLists() {
    if (!series_ || !chooser_) return;
    const std::vector<TChartSeries*> candidates = FindSourceCandidates(*series_);
    CBSingle->Items().Clear();
    chooser_->FromList->Items().Clear();
    chooser_->ToList->Items().Clear();
    const TDataSourcesList& sources = series_->DataSources();
    for (TChartSeries* c : candidates) {
        CBSingle->Items().AddObject(SeriesTitleOrName(*c), c);
        // The single-source combo gets each candidate, while the available list gets only those
        // not already in use.
        if (sources.IndexOf(c) < 0) chooser_->FromList->Items().AddObject(SeriesTitleOrName(*c), c);
    }
    // The selected list follows the order of the data sources, which ApplySources writes back in
    // list order. Sources that are not series are left out.
    for (int i = 0; i < sources.Count(); ++i)
        if (auto* s = dynamic_cast<TChartSeries*>(sources[i])) {
            chooser_->ToList->Items().AddObject(SeriesTitleOrName(*s), s);
            const int k = chooser_->FromList->Items().IndexOfObject(s);
            if (k >= 0) chooser_->FromList->Items().Delete(k);
        }
    if (PanSingle->GetVisible()) {
        auto* source = dynamic_cast<TChartSeries*>(series_->GetDataSource());
        if (source) {
            const int k = FuncEditorIndexOfObject(*CBSingle, source);
            if (k != CBSingle->GetItemIndex()) {
                // CBSingleChange is called here only to refill the value lists of the new source,
                // so it must not mark the page as changed.
                TValueScope loading(loading_, true);
                CBSingle->SetItemIndex(k);
                CBSingleChange();
            }
            // Has to follow CBSingleChange, which resets the choice to the first value list.
            SelectValueSource();
        } else {
            CBSingle->SetItemIndex(-1);
        }
    }
    chooser_->EnableButtons();
}

// Selects the stored value source by name. An empty or unknown name falls back to row 0, since
// IndexOf gives -1 and max(0, -1) is 0; an empty combo gets -1.
void TPlotFuncEditor::SelectValueSource() {
    const std::string& name = series_->MandatoryList().GetValueSource();
    const int k = name.empty() ? 0 : CBValues->Items().IndexOf(name);
    CBValues->SetItemIndex(CBValues->Items().Count() > 0 ? std::max(0, k) : -1);
}

// Gives the series a function of the class, or none for null. It is called both when a function is
// picked and when Apply is pressed, so a picked function is attached at once, while "Copy"
// detaches only on Apply.
void TPlotFuncEditor::SetFunctionClass(TFunctionClassRef functionClass) {
    if (!series_) return;
    if (!functionClass) {
        series_->AttachFunction(nullptr);
        return;
    }
    // A function of the same class is kept, so its settings survive; this also makes the call from
    // BApplyClick harmless after the pick has already created it.
    if (SeriesFunctionClass(*series_) == functionClass) return;
    series_->AttachFunction(nullptr);
    CreateSeriesFunction(*series_, functionClass);
    BApply->SetEnabled(false);
}

// Replaces the options form by one created by class name through the registry. If there is no
// context, or the name is not a known editor form, the page is left with none, and funcEditor_ is
// null.
void TPlotFuncEditor::CreateOptionsEditor(const std::string& className) {
    delete funcEditor_;
    funcEditor_ = nullptr;
    if (!Context || !FindEditorForm(Context->Engine.Registry(), className)) return;
    TObject* obj = Context->Engine.Registry().CreateInstance(className, this);
    funcEditor_ = dynamic_cast<TEditorForm*>(obj);
    // The registry returns a plain object; one that is not an editor form is deleted here because
    // nothing else would use it.
    if (!funcEditor_) {
        delete obj;
        return;
    }
    funcEditor_->SetAlign(alClient);
    ApplyControlHook(Context, *funcEditor_);
    EmbedEditorFormFor(*funcEditor_, *TabOptions, series_ ? series_->FunctionComponent() : nullptr);
}

// Adapts the page to the chosen function: which tabs show, whether one source or several can be
// picked, and which options form is embedded. It also runs for chooser changes, when the function
// itself is unchanged.
void TPlotFuncEditor::CBSourcesChange() {
    BApply->SetEnabled(true);
    const TFunctionClassRef fc = ChosenFunctionClass();
    TabOptions->SetTabVisible(fc != nullptr);
    if (fc) {
        SetFunctionClass(fc);
        // A temporary instance is created just to ask the class for its source needs and editor
        // name. The answers are copied out before probe.reset(), after which f must not be used.
        std::unique_ptr<TObject> probe(fc->Info().CreateInstance(nullptr));
        auto* f = dynamic_cast<TPlotFunction*>(probe.get());
        const bool noSource = f && f->NoSourceRequired;
        const bool single = f && f->SingleSource;
        const std::string editorName = f ? f->EditorClassName() : std::string();
        probe.reset();
        PanSingle->SetVisible(!noSource && single);
        LValues->SetVisible(true);
        CBValues->SetVisible(true);
        if (!editorName.empty()) {
            auto* existing = funcEditor_;
            // The options form is kept if it is of the right class and already edits the series'
            // present function. Rebuilding it on each source change would lose values typed but
            // not yet applied.
            const bool sameClass = existing && existing->ClassName() == editorName && series_ &&
                existing->EditedObject == series_->FunctionComponent();
            if (!sameClass) CreateOptionsEditor(editorName);
        } else {
            delete funcEditor_;
            funcEditor_ = nullptr;
            TabOptions->SetTabVisible(false);
        }
        if (noSource) {
            TabOptions->SetTabVisible(true);
            // The options tab is made active before the source tab is hidden, so the active page
            // is never the one being hidden.
            PageControl1->SetActivePage(TabOptions);
            TabSource->SetTabVisible(false);
        } else {
            TabSource->SetTabVisible(true);
        }
        if ((noSource || (series_ && series_->GetDataSource())) && funcEditor_) Timer1->SetEnabled(true);
        // SetFunctionClass turns Apply off when it creates a function, so it is turned on again
        // here: the choice of sources is still to be applied.
        BApply->SetEnabled(true);
    } else {
        TabSource->SetTabVisible(true);
        PanSingle->SetVisible(false);
    }
    if (chooser_) {
        // The single-source panel and the two-list chooser share the tab and exclude each other;
        // ApplySources uses the panel's visibility to decide which one to read.
        chooser_->SetVisible(!PanSingle->GetVisible());
        if (chooser_->GetVisible()) Timer2->SetEnabled(true);
    }
}

// Refills the value lists for the chosen source. With no source both CBValues and the None button
// are disabled and the combo is left empty.
void TPlotFuncEditor::CBSingleChange() {
    if (!loading_) BApply->SetEnabled(true);
    CBValues->Items().Clear();
    const int i = CBSingle->GetItemIndex();
    auto* chosen = i >= 0 ? dynamic_cast<TChartSeries*>(CBSingle->Items().GetObject(i)) : nullptr;
    CBValues->SetEnabled(chosen != nullptr);
    BNone->SetEnabled(CBValues->GetEnabled());
    if (!chosen) return;
    const TChartValueLists& lists = chosen->AllValueLists();
    // List 0 is skipped, so a source with 3 value lists offers the names of lists 1 and 2, and the
    // first of these is preselected.
    for (int k = 1; k < lists.Count(); ++k) CBValues->Items().Add(lists[k].GetName());
    CBValues->SetItemIndex(CBValues->Items().Count() > 0 ? 0 : -1);
}

void TPlotFuncEditor::BNoneClick() {
    // The change handler is called directly afterwards so that the value combo and buttons follow;
    // the series itself loses its source only on Apply.
    CBSingle->SetItemIndex(-1);
    CBSingleChange();
}

void TPlotFuncEditor::SpeedButton1Click() {
    if (!Context) return;
    TFunctionClassRef chosen = ChooseFunctionType(*Context, this);
    if (!chosen) return;
    // The gallery's answer is looked up among the listed classes and then handled like a pick in
    // the combo. A class that is not listed changes nothing.
    for (size_t i = 0; i < functionClasses_.size(); ++i)
        if (functionClasses_[i] == chosen) {
            CBSources->SetItemIndex(static_cast<int>(i));
            CBSourcesChange();
            return;
        }
}

// Writes the chosen sources into the series, from the single panel if it is visible and otherwise
// from the chooser. The caller must have checked that series_ is set.
void TPlotFuncEditor::ApplySources() {
    if (PanSingle->GetVisible()) {
        const int i = CBSingle->GetItemIndex();
        auto* chosen = i >= 0 ? dynamic_cast<TChartSeries*>(CBSingle->Items().GetObject(i)) : nullptr;
        if (!chosen) {
            series_->SetDataSource(nullptr);
            // The value source names a list of the data source, so it is cleared along with it.
            series_->MandatoryList().SetValueSource("");
        } else {
            series_->SetDataSource(chosen);
            series_->MandatoryList().SetValueSource(CBValues->GetItemIndex() >= 0 ? CBValues->GetText()
                                                                                  : std::string());
        }
        return;
    }
    TStrings& chosen = chooser_->ToList->Items();
    if (chosen.Count() == 0) {
        series_->SetDataSource(nullptr);
        return;
    }
    ISeriesParentChart* chart = series_->ParentChart();
    std::vector<TChartSeries*> listed;
    for (int i = 0; i < chosen.Count(); ++i)
        if (auto* s = dynamic_cast<TChartSeries*>(chosen.GetObject(i))) {
            // Each source is checked before the old list is cleared, so a refused one throws with
            // the series' sources unchanged. Without a parent chart no source is accepted.
            if (!chart || !chart->IsValidDataSource(*series_, *s))
                throw ChartException(Format("No valid DataSource: %s", {SeriesTitleOrName(*s)}));
            listed.push_back(s);
        }
    series_->DataSources().Clear();
    for (TChartSeries* s : listed) series_->AddDataSource(s);
}

// Applies the page in order: options, sources, function class. If a step throws, Apply stays
// enabled and the changes still count as pending.
void TPlotFuncEditor::BApplyClick() {
    if (!series_) return;
    const TFunctionClassRef chosen = ChosenFunctionClass();
    // Here FormCloseQuery is the options form's way to store its values. It runs before
    // BeginPointUpdate, so bad input throws while nothing has been opened that needs closing. For
    // "Copy" it is skipped, as the function is about to go.
    if (auto* fe = dynamic_cast<TBaseFunctionEditor*>(funcEditor_); fe && chosen) fe->FormCloseQuery();
    series_->BeginPointUpdate();
    try {
        ApplySources();
        SetFunctionClass(chosen);
    } catch (...) {
        // The update must be closed on failure too, or the series would stay in its updating
        // state.
        series_->EndPointUpdate();
        throw;
    }
    series_->EndPointUpdate();
    // "Copy" freed the function: its editor must not store into it again.
    if (!chosen) {
        delete funcEditor_;
        funcEditor_ = nullptr;
    }
    series_->CheckDataSource();
    BApply->SetEnabled(false);
}

// ---- TBaseFunctionEditor ----------------------------------------------------------------
TBaseFunctionEditor::TBaseFunctionEditor(TComponent* owner) : TEditorForm(owner) {
    SetName("BaseFunctionEditor");
    SetAlign(alClient);
    SetClientWidth(312);
    SetClientHeight(213);
    OnShow = [this](TObject&) { FormShow(); };
}

// Null when the form's owner is not the function page; the callers treat the page as optional.
TPlotFuncEditor* TBaseFunctionEditor::OwnerPage() const { return dynamic_cast<TPlotFuncEditor*>(Owner()); }

// The page is asked first, because it knows the series even when no function exists yet.
TChartSeries* TBaseFunctionEditor::EditedSeries() const {
    if (TPlotFuncEditor* page = OwnerPage()) return page->TheSeries();
    return function_ ? function_->ParentSeries() : nullptr;
}

// Reports a user's edit by enabling the page's Apply button; it is silent during loading and when
// there is no page.
void TBaseFunctionEditor::Changed() {
    if (loading_) return;
    if (TPlotFuncEditor* page = OwnerPage()) page->BApply->SetEnabled(true);
}

void TBaseFunctionEditor::FormShow() {
    // Filling the controls can run their change handlers; with loading_ set, Changed ignores them.
    TValueScope loading(loading_, true);
    function_ = dynamic_cast<TPlotFunction*>(EditedObject);
    if (function_) {
        LoadFunction();
        if (TPlotFuncEditor* page = OwnerPage()) page->BApply->SetEnabled(false);
    }
}

// Stores the controls into the function and lets the form close. It either returns true or throws
// from StoreFunction, so the page calls it simply to save.
bool TBaseFunctionEditor::FormCloseQuery() {
    TChartSeries* series = EditedSeries();
    // With no function loaded, one of the page's chosen class is created first, so the entered
    // values have somewhere to go.
    if (!function_ && series) {
        TPlotFuncEditor* page = OwnerPage();
        if (TFunctionClassRef fc = page ? page->ChosenFunctionClass() : nullptr)
            function_ = dynamic_cast<TPlotFunction*>(&CreateSeriesFunction(*series, fc));
    }
    if (!function_) return true;
    // Holds back recalculation while several properties are set; the catch block makes sure it is
    // resumed even when a value is rejected.
    function_->SuspendRecalc();
    try {
        StoreFunction();
    } catch (...) {
        function_->ResumeRecalc();
        throw;
    }
    function_->ResumeRecalc();
    if (series && !series->FunctionComponent()) series->AttachFunction(function_);
    return true;
}

// ---- TPlotFunctionEditor ----------------------------------------------------------------
TPlotFunctionEditor::TPlotFunctionEditor(TComponent* owner) : TBaseFunctionEditor(owner) {
    SetName("PlotFunctionEditor");
    LStyle = EditorLabel(this, this, "LStyle", "&Calculate using:", 8, 10, 100);
    CBStyle = MakeControl<TComboFlat>(this, this, "CBStyle", 112, 6, 160, 21);
    CBStyle->SetStyle(csDropDownList);
    for (const char* s : {"All points", "Every number of points", "Every range"}) CBStyle->Items().Add(s);
    LNum = EditorLabel(this, this, "LNum", "&Number of points:", 8, 40, 100);
    ENum = MakeControl<TEdit>(this, this, "ENum", 112, 36, 80, 21);
    ENum->SetText("0");
    ENum->SetEnabled(false);
    BChange = MakeControl<TButton>(this, this, "BChange", 200, 34, 75, 25);
    BChange->SetCaption("&Change...");
    BChange->SetEnabled(false);
    LAlign = EditorLabel(this, this, "LAlign", "&Alignment:", 8, 70, 100);
    CBAlign = MakeControl<TComboFlat>(this, this, "CBAlign", 112, 66, 100, 21);
    CBAlign->SetStyle(csDropDownList);
    for (const char* s : {"First", "Center", "Last"}) CBAlign->Items().Add(s);
    CBStyle->OnChange = [this](TObject&) { CBStyleChange(); };
    ENum->OnChange = [this](TObject&) { Changed(); };
    CBAlign->OnChange = [this](TObject&) { Changed(); };
    BChange->OnClick = [this](TObject&) { BChangeClick(); };
}

// Derives the style row from the function: a range period gives row 2, a period that rounds to
// non-zero gives row 1, and otherwise row 0. A point count of 5 gives row 1, while 0.4 rounds to 0
// and gives row 0.
void TPlotFunctionEditor::LoadFunction() {
    const TPlotFunction& f = *function_;
    if (f.GetPeriodStyle() == psRange) CBStyle->SetItemIndex(2);
    else if (std::lround(f.GetPeriod()) != 0) CBStyle->SetItemIndex(1);
    else CBStyle->SetItemIndex(0);
    // The rows First, Center, Last must stay in the order of the alignment enum, since the index
    // is cast both here and in StoreFunction.
    CBAlign->SetItemIndex(static_cast<int>(f.GetPeriodAlign()));
    CBStyleChange();
}

// Sets the number box to suit the style, always from the function's stored period. For a number of
// points it is rounded and not negative, so 2.6 shows as 3 and -4 as 0; for a range it is shown as
// it is.
void TPlotFunctionEditor::CBStyleChange() {
    const int style = CBStyle->GetItemIndex();
    ENum->SetEnabled(style > 0);
    BChange->SetEnabled(style == 2);
    const double period = function_ ? function_->GetPeriod() : 0;
    if (style <= 0) ENum->SetText("");
    else if (style == 1) ENum->SetText(std::to_string(std::lround(std::max(period, 0.0))));
    else ENum->SetText(FloatToStr(period));
    if (ENum->GetEnabled() && ENum->CanFocus()) ENum->SetFocus();
    Changed();
}

void TPlotFunctionEditor::StoreFunction() {
    TPlotFunction& f = *function_;
    const int align = CBAlign->GetItemIndex();
    if (align >= 0) f.SetPeriodAlign(static_cast<TFunctionPeriodAlign>(align));
    // "All points" and "Every number of points" share one period style; only the period, zero or
    // not, tells them apart.
    f.SetPeriodStyle(CBStyle->GetItemIndex() == 2 ? psRange : psNumPoints);
    double period = 0;
    // For "All points" the box is empty, so parsing fails and the period becomes 0, which
    // LoadFunction reads back as row 0. Other unreadable text is stored as 0 too, without an
    // error.
    if (!TryStrToFloat(ENum->GetText(), period)) period = 0;
    f.SetPeriod(period);
}

void TPlotFunctionEditor::BChangeClick() {
    auto dialog = CreateEditorDialog<TAxisIncrement>(this);
    dialog->SetCaption("Period range");
    TChartSeries* series = function_ ? function_->ParentSeries() : EditedSeries();
    auto* source = series ? dynamic_cast<TChartSeries*>(series->GetDataSource()) : nullptr;
    // The range is edited as a date-time step only if the source series has date-time X values;
    // with no source series it is a plain number.
    dialog->IsDateTime = source && source->XValues().GetDateTime();
    dialog->IsExact = true;
    dialog->Increment = function_ ? function_->GetPeriod() : 0;
    // Step is derived from Increment, so Increment has to be set first.
    dialog->Step = DateTimeStepIndex(dialog->Increment);
    if (TPlotFuncEditor* page = OwnerPage(); page && page->Context) dialog->Dialogs = page->Context->Dialogs;
    if (dialog->ShowModal() != mrOk) return;
    // Only the box is changed here; the function receives the new period when StoreFunction runs.
    ENum->SetText(FloatToStr(dialog->Increment));
}

// ---- TAverageFuncEditor -----------------------------------------------------------------
TAverageFuncEditor::TAverageFuncEditor(TComponent* owner) : TPlotFunctionEditor(owner) {
    SetName("AverageFuncEditor");
    SetClientHeight(120);
    CBNulls = EditorCheckBox(this, this, "CBNulls", "&Include Null values", 8, 96, 160);
    CBNulls->OnClick = [this](TObject&) { Changed(); };
}

// Extends the base loading with the null-handling box, which is left as it is if the function is
// not an average.
void TAverageFuncEditor::LoadFunction() {
    TPlotFunctionEditor::LoadFunction();
    if (auto* f = dynamic_cast<TAveragePlotFunction*>(function_)) CBNulls->SetChecked(f->GetIncludeNulls());
}

void TAverageFuncEditor::StoreFunction() {
    TPlotFunctionEditor::StoreFunction();
    if (auto* f = dynamic_cast<TAveragePlotFunction*>(function_)) f->SetIncludeNulls(CBNulls->GetChecked());
}

// ---- TCustomFunctionEditor --------------------------------------------------------------
TCustomFunctionEditor::TCustomFunctionEditor(TComponent* owner) : TBaseFunctionEditor(owner) {
    SetName("CustomFunctionEditor");
    SetClientWidth(278);
    SetClientHeight(114);
    EditorLabel(this, this, "LStart", "&Start X:", 8, 12, 80);
    EStart = MakeControl<TEdit>(this, this, "EStart", 96, 8, 100, 21);
    EStart->SetText("0");
    EditorLabel(this, this, "LStep", "S&tep:", 8, 42, 80);
    EStep = MakeControl<TEdit>(this, this, "EStep", 96, 38, 100, 21);
    EStep->SetText("1");
    EditorLabel(this, this, "LNumPoints", "&Num. points:", 8, 72, 80);
    ENum = MakeControl<TEdit>(this, this, "ENum", 96, 68, 100, 21);
    ENum->SetText("100");
    for (TEdit* e : {EStart, EStep, ENum}) e->OnChange = [this](TObject&) { Changed(); };
}

// The step box shows the function's period, and StoreFunction writes it back the same way.
void TCustomFunctionEditor::LoadFunction() {
    auto* f = dynamic_cast<TCustomPlotFunction*>(function_);
    if (!f) return;
    EStart->SetText(FloatToStr(f->GetStartX()));
    EStep->SetText(FloatToStr(f->GetPeriod()));
    ENum->SetText(std::to_string(f->GetNumPoints()));
}

void TCustomFunctionEditor::StoreFunction() {
    auto* f = dynamic_cast<TCustomPlotFunction*>(function_);
    // A function of another kind, or none, is left untouched.
    if (!f) return;
    // Every box is read before anything is stored.
    const double start = StrToFloat(EStart->GetText());
    // Unlike the period box of TPlotFunctionEditor, unreadable text throws here. The exception
    // passes through FormCloseQuery to BApplyClick, which then stops before the sources are
    // written.
    const double step = StrToFloat(EStep->GetText());
    const int64_t num = StrToInt(ENum->GetText());
    f->SetStartX(start);
    f->SetPeriod(step);
    f->SetNumPoints(static_cast<int>(num));
}

// Makes the editors available by class name. CreateOptionsEditor looks up the name a function
// reports, so a new options form has to be registered or its page stays empty.
void RegisterFunctionEditors(TClassRegistry& registry) {
    registry.Register<TPlotFuncEditor>();
    registry.Register<TPlotFunctionEditor>();
    registry.Register<TAverageFuncEditor>();
    registry.Register<TCustomFunctionEditor>();
}

}  // namespace qmx

/*
 * Lets the operator add, delete, clone, reorder and edit the tools of one collection, EditedTools:
 * the chart's tools or, on the animations page, its animations. SetupPage picks the collection and
 * fills the list; SelectTool then updates the buttons and embeds the editor form named by the
 * selected tool. Row i of LBTools stands for tool i of EditedTools and holds its pointer, so a
 * change to the collection must be mirrored in the list or followed by FillList. New tools come
 * from the gallery, which returns a class that CreateChartTool instantiates.
 */
#include "charts/editor/tools_page_p.h"

#include <memory>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFormPlotTools, TChartEditorPage)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TFormPlotAnimations, TFormPlotTools)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TPlotToolsGallery, TEditorForm)
QMX_END_CLASS()
// clang-format on

TChartTool* CreateChartTool(const TClassInfo& cls, TChartTools& tools, TComponent* chart, const char* baseName) {
    // A new tool normally gets the chart's owner, making it a sibling of the chart. If a tool in
    // the collection already belongs to the chart itself, the new one follows it.
    TComponent* owner = chart ? chart->Owner() : nullptr;
    for (int i = 0; i < tools.Count(); ++i)
        if (tools.GetTool(i).Owner() == chart) owner = chart;
    std::unique_ptr<TObject> made(cls.CreateInstance(owner));
    auto* tool = dynamic_cast<TChartTool*>(made.get());
    // An instance that is not a chart tool is destroyed by the unique_ptr, and the null result
    // makes AddClick stop.
    if (!tool) return nullptr;
    made.release();
    tools.AddTool(*tool);
    tool->SetName(MakeUniqueComponentName(owner, baseName));
    return tool;
}

TFormPlotTools::TFormPlotTools(TComponent* owner) : TFormPlotTools(owner, "FormPlotTools") {}

// Takes the component name as a parameter so that TFormPlotAnimations can build the same controls
// under its own name.
TFormPlotTools::TFormPlotTools(TComponent* owner, const char* name) : TChartEditorPage(owner) {
    SetName(name);
    SetClientWidth(404);
    SetClientHeight(270);
    auto* left = MakeControl<TPanel>(this, this, "PanelLeft", 0, 0, 150, 270);
    left->SetAlign(alLeft);
    left->SetCaption("");
    BAdd = MakeControl<TButton>(this, left, "BAdd", 4, 4, 75, 25);
    BAdd->SetCaption("&Add...");
    BAdd->SetHint("Add");
    CBActive = MakeControl<TCheckBox>(this, left, "CBActive", 84, 8, 60, 17);
    CBActive->SetCaption("A&ctive");
    LBTools = MakeControl<TListBox>(this, left, "LBTools", 4, 34, 142, 196);
    LBTools->SetItemHeight(18);
    BDelete = MakeControl<TButton>(this, left, "BDelete", 4, 236, 60, 25);
    BDelete->SetCaption("&Delete");
    BDelete->SetHint("Remove");
    BDelete->SetEnabled(false);
    BClone = MakeControl<TSpeedButton>(this, left, "BClone", 68, 236, 25, 25);
    BClone->SetHint("Clone");
    BClone->SetEnabled(false);
    BMoveUp = MakeControl<TSpeedButton>(this, left, "BMoveUp", 96, 236, 22, 25);
    BMoveDown = MakeControl<TSpeedButton>(this, left, "BMoveDown", 120, 236, 22, 25);
    PanelToolEditor = MakeControl<TPanel>(this, this, "PanelToolEditor", 150, 0, 254, 270);
    PanelToolEditor->SetAlign(alClient);
    PanelToolEditor->SetCaption("");

    BAdd->OnClick = [this](TObject&) { AddClick(); };
    BDelete->OnClick = [this](TObject&) { DeleteClick(); };
    BClone->OnClick = [this](TObject&) { CloneClick(); };
    BMoveUp->OnClick = [this](TObject&) { MoveUp(); };
    BMoveDown->OnClick = [this](TObject&) { MoveDown(); };
    LBTools->OnClick = [this](TObject&) { SelectTool(LBTools->GetItemIndex()); };
    CBActive->OnClick = [this](TObject&) {
        // ShowEditor also sets this box from code. By then the new row is selected, so the handler
        // can only write the tool's own value back to it.
        if (TChartTool* t = SelectedTool()) t->SetActive(CBActive->GetChecked());
        if (chart_) chart_->Invalidate();
    };
}

// Reads context_ without a check, so SetupPage must have run before the gallery is opened.
const TPlotToolTypes& TFormPlotTools::Types() const { return context_->Engine.ChartToolTypes(); }

void TFormPlotTools::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    context_ = &dialog.Context();
    chart_ = chart;
    // A collection assigned beforehand is kept; the chart's tools are only the default.
    if (!EditedTools && chart_) EditedTools = &chart_->Tools();
    // Centres the box on the Add button: with the constructor's sizes, 4 + (25 - 17) / 2 = 8.
    CBActive->SetTop(BAdd->GetTop() + (BAdd->GetHeight() - CBActive->GetHeight()) / 2);
    FillList();
    if (LBTools->Count() > 0) SelectTool(0);
}

void TFormPlotTools::RefreshPage() {
    // The list is rebuilt only when the counts differ, since a rebuild drops the rows and their
    // selection.
    if (EditedTools && LBTools->Count() != EditedTools->Count()) FillList();
    if (LBTools->GetItemIndex() >= 0) ShowEditor();
}

void TFormPlotTools::FillList() {
    LBTools->Items().Clear();
    if (EditedTools)
        for (int i = 0; i < EditedTools->Count(); ++i) {
            TChartTool& t = EditedTools->GetTool(i);
            LBTools->Items().AddObject(t.Description(), &t);
        }
    const bool any = LBTools->Count() > 0;
    CBActive->SetEnabled(any);
    BDelete->SetEnabled(any);
    BClone->SetEnabled(any);
    // The lines above enable by content alone; this call narrows Delete and Clone to a selected
    // row and sets the two move buttons.
    UpdateButtons();
}

// Returns null when no row is selected, which callers use as their test for having something to
// act on.
TChartTool* TFormPlotTools::SelectedTool() const {
    const int i = LBTools->GetItemIndex();
    return i >= 0 && i < LBTools->Count() ? dynamic_cast<TChartTool*>(LBTools->Items().GetObject(i)) : nullptr;
}

void TFormPlotTools::UpdateButtons() {
    const int i = LBTools->GetItemIndex();
    BMoveUp->SetEnabled(i > 0);
    BMoveDown->SetEnabled(i >= 0 && i < LBTools->Count() - 1);
    BDelete->SetEnabled(i >= 0);
    BClone->SetEnabled(i >= 0);
}

// The row must be selected first, because UpdateButtons and ShowEditor both read it from the list.
void TFormPlotTools::SelectTool(int index) {
    LBTools->SetItemIndex(index);
    UpdateButtons();
    ShowEditor();
}

void TFormPlotTools::ShowEditor() {
    // The old editor goes first in every case, so a tool without an editor, or no selection at
    // all, leaves the panel empty.
    delete editor_;
    editor_ = nullptr;
    TChartTool* tool = SelectedTool();
    if (!tool) return;
    CBActive->SetChecked(tool->GetActive());
    const std::string cls = tool->EditorClassName();
    // The class name is looked up before creation; a tool whose editor class is not registered is
    // still listed and can be switched on or off.
    if (cls.empty() || !context_ || !context_->Engine.Registry().GetClass(cls)) return;
    TObject* made = context_->Engine.Registry().CreateInstance(cls, this);
    editor_ = dynamic_cast<TEditorForm*>(made);
    if (!editor_) {
        // The registry can create objects of other kinds; one that is not an editor form is
        // deleted here because nothing else would use it.
        delete made;
        return;
    }
    editor_->SetAlign(alClient);
    EmbedEditorFormFor(*editor_, *PanelToolEditor, tool);
}

const TClassInfo* TFormPlotTools::ChooseClass() {
    TPlotToolsGallery gallery(this, &Types());
    CenterDialogOnOwner(gallery);
    if (gallery.ShowModal() != mrOk) return nullptr;
    // The result outlives the gallery on the stack, since it points to a class description from
    // Types() and not to anything the gallery owns.
    return gallery.SelectedClass();
}

void TFormPlotTools::AddClick() {
    if (!EditedTools) return;
    const TClassInfo* cls = ChooseClass();
    if (!cls) return;
    TChartTool* tool = CreateChartTool(*cls, *EditedTools, chart_, BaseName());
    if (!tool) return;
    // The callback sees the tool already named and in the collection, but before the list shows
    // it.
    if (OnAddTool) OnAddTool(*this, *tool);
    FillList();
    // The new tool stands at the end of the collection, so the last row is the one to select.
    SelectTool(LBTools->Count() - 1);
    if (LBTools->CanFocus()) LBTools->SetFocus();
}

void TFormPlotTools::DeleteClick() {
    TChartTool* tool = SelectedTool();
    if (!tool || !context_ || !context_->Dialogs) return;
    if (!ConfirmDeleteItem(*context_->Dialogs, tool->Description(), BDelete)) return;
    const int index = LBTools->GetItemIndex();
    if (OnDeleteTool) OnDeleteTool(*this, *tool);
    // The embedded editor works on this tool, so it must be gone before the tool is deleted.
    delete editor_;
    editor_ = nullptr;
    delete tool;
    // Until this call the list still holds the deleted tool's pointer, so nothing may read the
    // selected tool in between.
    FillList();
    // The one before; after deleting the first or second, the last.
    int next = index <= 1 ? LBTools->Count() - 1 : index - 1;
    // Deleting row 3 of five selects row 2; deleting row 0 of three leaves two rows and selects
    // row 1. When the list becomes empty, next is -1, which clears the selection and disables the
    // buttons.
    SelectTool(next);
}

void TFormPlotTools::CloneClick() {
    TChartTool* tool = SelectedTool();
    if (!tool || !EditedTools) return;
    TComponent* owner = tool->Owner();
    // ClassInfo gives the tool's actual class, so the new object has the same type and not just
    // the base type.
    std::unique_ptr<TObject> made(tool->ClassInfo().CreateInstance(owner));
    auto* copy = dynamic_cast<TChartTool*>(made.get());
    if (!copy) return;
    made.release();
    copy->SetName(MakeUniqueComponentName(owner, "ChartTool"));
    copy->SetActive(tool->GetActive());
    EditedTools->AddTool(*copy);
    // The row is appended to match the tool's place at the end of EditedTools, so no rebuild is
    // needed.
    LBTools->Items().AddObject(copy->Description(), copy);
    LBTools->SetItemIndex(LBTools->Count() - 1);
    UpdateButtons();
}

void TFormPlotTools::MoveUp() {
    const int i = LBTools->GetItemIndex();
    if (i <= 0 || !EditedTools) return;
    TChartTool& a = EditedTools->GetTool(i - 1);
    TChartTool& b = EditedTools->GetTool(i);
    // Re-append in the new order: everything from i - 1 on.
    std::vector<TChartTool*> tail;
    // The pointers are gathered first because AddTool changes the order while it runs. With A B C
    // D and C selected, i is 2: the tail B C D becomes C B D, and adding it again gives A C B D.
    // This relies on AddTool moving a tool that is already in the collection to its end.
    for (int k = i - 1; k < EditedTools->Count(); ++k) tail.push_back(&EditedTools->GetTool(k));
    std::swap(tail[0], tail[1]);
    for (TChartTool* t : tail) EditedTools->AddTool(*t);
    (void)a;
    (void)b;
    // Swapping the two rows keeps list and collection in step without a rebuild, so the embedded
    // editor stays open on the same tool.
    LBTools->Items().Exchange(i - 1, i);
    LBTools->SetItemIndex(i - 1);
    if (chart_) chart_->Invalidate();
    UpdateButtons();
}

void TFormPlotTools::MoveDown() {
    const int i = LBTools->GetItemIndex();
    if (i < 0 || i + 1 >= LBTools->Count()) return;
    // Moving a row down is the same as moving the next one up. With A B C and B selected, C is
    // selected and moved up, giving A C B; the selection then returns to B, now at row 2.
    LBTools->SetItemIndex(i + 1);
    MoveUp();
    LBTools->SetItemIndex(i + 1);
    UpdateButtons();
}

TFormPlotAnimations::TFormPlotAnimations(TComponent* owner) : TFormPlotTools(owner, "FormPlotAnimations") {}

const TPlotToolTypes& TFormPlotAnimations::Types() const { return context_->Engine.ChartAnimationTypes(); }

void TFormPlotAnimations::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    // Must come before the base call, which would otherwise fill an empty EditedTools with the
    // chart's tools.
    if (!EditedTools && chart) EditedTools = &chart->Animations();
    TFormPlotTools::SetupPage(dialog, chart);
}

// ---- the gallery ----------------------------------------------------------------------
TPlotToolsGallery::TPlotToolsGallery(TComponent* owner, const TPlotToolTypes* types)
    : TEditorForm(owner), types_(types) {
    SetName("PlotToolsGallery");
    SetCaption("Chart Tools Gallery");
    SetPosition(poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(436);
    LBTool = MakeControl<TListBox>(this, this, "LBTool", 4, 4, 292, 300);
    LBTool->SetItemHeight(18);
    MemoDesc = MakeControl<TMemo>(this, this, "MemoDesc", 4, 308, 292, 80);
    MemoDesc->SetReadOnly(true);
    BOk = MakeControl<TButton>(this, this, "BOk", 140, 400, 75, 25);
    BOk->SetCaption("&Add");
    BOk->SetDefault(true);
    BOk->ModalResult = mrOk;
    BOk->SetEnabled(false);
    BCan = MakeControl<TButton>(this, this, "BCan", 220, 400, 75, 25);
    BCan->SetCaption("Cancel");
    BCan->Cancel = true;
    BCan->ModalResult = mrCancel;
    if (types_)
        for (const TClassInfo* cls : *types_) {
            // A temporary instance without an owner is made just to ask for its description, and
            // is destroyed at the end of each pass.
            std::unique_ptr<TObject> sample(cls->CreateInstance(nullptr));
            auto* tool = dynamic_cast<TChartTool*>(sample.get());
            LBTool->Items().Add(tool ? tool->Description() : cls->Name());
            // Added for every row, even one listed by its class name, so that row i always matches
            // classes_[i].
            classes_.push_back(cls);
        }
    LBTool->OnClick = [this](TObject&) { BOk->SetEnabled(LBTool->GetItemIndex() >= 0); };
    LBTool->OnDblClick = [this](TObject&) {
        // A double click where no row is selected must not close the gallery with OK.
        if (LBTool->GetItemIndex() >= 0) SetModalResult(mrOk);
    };
}

// Null means no row is selected; ChooseClass passes it on and AddClick then adds nothing.
const TClassInfo* TPlotToolsGallery::SelectedClass() const {
    const int i = LBTool->GetItemIndex();
    return i >= 0 && i < static_cast<int>(classes_.size()) ? classes_[static_cast<size_t>(i)] : nullptr;
}

}  // namespace qmx

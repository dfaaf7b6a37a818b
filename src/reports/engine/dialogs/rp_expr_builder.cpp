/*
 * Runs two forms for editing report expressions: a builder that puts together the text of an
 * expression, and an editor for the variables such expressions use. Neither returns through a
 * modal result; buttons set result fields or flags, and WaitUntil handles messages until one of
 * them is set. The builder's field, variable and function pages are nested waits that end in
 * InsertText on the main page. The forms open each other, for an argument or a variable's value,
 * each with its own loop. The environments and the context stay the caller's.
 */
#include "reports/engine/dialogs/rp_expr_builder.h"

#include <algorithm>
#include <memory>

#include "platform/data/dataset.h"

#include "reports/engine/rp_dataset_list_p.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_expr_builder_model_p.h"
#include "reports/engine/rp_functions.h"

namespace qmx {

namespace {

// Height of the title panel; the pages fill the area below it.
constexpr int kPageTop = 30;
constexpr int kPageWidth = 460;
constexpr int kPageHeight = 300;
// Room for one argument: the label at the top, the edit field 16 pixels below it and 21 high,
// which ends at 37 and leaves a gap of 3.
constexpr int kParamRowHeight = 40;

// Each entry is both the button's caption and the key given to RpOperatorText, so a changed
// caption changes what is looked up.
const char* const kOperators[] = {"+", "-", "*", "/", "=", "<", ">", "<>", "<=", ">=", "Not", "And", "Or"};

// The builder's function library (the context's, when it is one with texts).
const TRpLibrary* LibraryOf(const TRpExprContext& context) {
    // Null when the context has no function object or one of another class; the callers check for
    // it.
    return dynamic_cast<const TRpLibrary*>(context.Functions());
}

// Handles messages until done() is true (or the application is ending).
template <class P>
void WaitUntil(TCustomForm& form, P done) {
    TApplication* app = form.Application();
    while (!done()) {
        if (!app || app->Terminated()) return;
        app->HandleMessage();
    }
}

}  // namespace

TWordWrapEdit::TWordWrapEdit(TComponent* owner) : TMemo(owner) {
    SetWordWrap(true);
    SetScrollBars(ssNone);
}

// ---- expression builder --------------------------------------------------------

TRpExpressionBuilder::TRpExpressionBuilder(TComponent* owner, TRpExprContext& context)
    : TForm(owner), context_(&context) {
    // The dataset and variable lists stay empty here: DataSetForm and LocalEnvironment are set
    // after construction, and FillLists must follow them.
    SetCaption("Expression Builder");
    SetBounds(0, 0, kPageWidth + 8, kPageHeight + kPageTop + 8);
    KeyPreview = true;
    OnKeyPress = [this](TObject&, char& key) {
        // Escape or space reaching the form itself cancels; a space typed
        // into a text field (the expression, an argument) is the field's.
        const bool typing = dynamic_cast<TCustomEdit*>(ActiveControl()) != nullptr;
        // Escape is ignored while the expression field has the focus, but cancels from an argument
        // field. CancelFlag ends an open page and the whole builder alike.
        if ((key == 27 && !Expression->Focused()) || (key == ' ' && !typing)) CancelFlag = true;
    };

    TopPanel = new TPanel(this);
    TopPanel->SetParent(this);
    TopPanel->SetBounds(0, 0, kPageWidth, kPageTop);
    TopPanel->SetCaption("Expression Builder");

    // The pages lie on top of one another in the same place; ShowPage decides which one is seen.
    MainPage = MakePage("MainPage");
    DataFieldPage = MakePage("DataFieldPage");
    FunctionPage = MakePage("FunctionPage");
    FuncParamsPage = MakePage("FuncParamsPage");
    VariablePage = MakePage("VariablePage");

    // Main page.
    Heading = MakeLabel(MainPage, "Enter expression:", 20, 16);
    Expression = new TWordWrapEdit(this);
    Expression->SetParent(MainPage);
    Expression->SetBounds(20, 36, 341, 91);
    // Buttons are 30 wide at steps of 32, so the thirteenth starts at 20 + 12 * 32 = 404 and ends
    // at 434, within the page width of 460.
    int left = 20;
    for (const char* op : kOperators) {
        const std::string caption = op;
        // The caption is captured by value, as the handler runs long after this loop.
        OperatorButtons.push_back(
            MakeButton(MainPage, caption, left, 136, 30, [this, caption] { InsertText(RpOperatorText(caption)); }));
        left += 32;
    }
    // These three handlers don't return until their page is finished: the page's message loop runs
    // inside the click.
    DataFieldButton = MakeButton(MainPage, "&Database field", 370, 36, 85, [this] { RunDataFieldPage(); });
    VariableButton = MakeButton(MainPage, "&Variable", 370, 66, 85, [this] { RunVariablePage(); });
    FunctionButton = MakeButton(MainPage, "&Function", 370, 96, 85, [this] { RunFunctionPage(); });
    ValidateButton = MakeButton(MainPage, "Valida&te", 20, 260, 75, [this] { Validate(); });
    ClearButton = MakeButton(MainPage, "&Clear", 100, 260, 75, [this] { Expression->Clear(); });
    // Setting Result is all the button does; the loop in ShowExpressionBuilder sees it once the
    // click has been handled.
    OkButton = MakeButton(MainPage, "OK", 290, 260, 75, [this] { Result = TRpBuilderResult::Ok; });
    CancelButton = MakeButton(MainPage, "Cancel", 370, 260, 75, [this] { Result = TRpBuilderResult::Cancel; });

    // Database field page.
    AvailableDatasets = MakeList(DataFieldPage, 10, 10, 200, 230);
    AvailableDatasets->OnClick = [this](TObject&) { ChooseDataSet(AvailableDatasets->GetItemIndex()); };
    AvailableFields = MakeList(DataFieldPage, 220, 10, 230, 230);
    AvailableFields->OnDblClick = [this](TObject&) { EndPage(TRpBuilderResult::Ok); };
    MakeButton(DataFieldPage, "OK", 290, 260, 75, [this] { EndPage(TRpBuilderResult::Ok); });
    MakeButton(DataFieldPage, "Cancel", 370, 260, 75, [this] { EndPage(TRpBuilderResult::Cancel); });

    // Variable page.
    AvailableVariables = MakeList(VariablePage, 10, 10, 200, 230);
    AvailableVariables->OnClick = [this](TObject&) { ChooseVariable(AvailableVariables->GetItemIndex()); };
    AvailableVariables->OnDblClick = [this](TObject&) { EndPage(TRpBuilderResult::Ok); };
    VariableValue = MakeLabel(VariablePage, "", 220, 10);
    ModifyVariablesButton = MakeButton(VariablePage, "&Modify variables", 220, 200, 120, [this] {
        if (TApplication* app = Application()) {
            ShowEnvironmentEditor(*app, *context_, LocalEnvironment, true);
            // The editor may have added or changed variables, so the lists are read again. This
            // also moves the selection back to the first entry.
            FillLists();
        }
    });
    MakeButton(VariablePage, "OK", 290, 260, 75, [this] { EndPage(TRpBuilderResult::Ok); });
    MakeButton(VariablePage, "Cancel", 370, 260, 75, [this] { EndPage(TRpBuilderResult::Cancel); });

    // Function page.
    Categories = MakeList(FunctionPage, 10, 10, 130, 180);
    // A category's position in this list is the index ChooseCategory hands to
    // RpFunctionsOfCategory, so the order must be kept.
    for (const std::string& c : RpFunctionCategories()) Categories->Items().Add(c);
    Categories->OnClick = [this](TObject&) { ChooseCategory(Categories->GetItemIndex()); };
    Functions = MakeList(FunctionPage, 150, 10, 300, 180);
    Functions->OnClick = [this](TObject&) { ChooseFunction(Functions->GetItemIndex()); };
    Functions->OnDblClick = [this](TObject&) { EndPage(TRpBuilderResult::Ok); };
    FuncName = MakeLabel(FunctionPage, "", 10, 200);
    FuncDescription = MakeLabel(FunctionPage, "", 10, 220);
    // Ends the page like an OK button; RunFunctionPage then asks for the arguments, if the
    // function has any.
    ContinueButton = MakeButton(FunctionPage, "Continue", 290, 260, 75, [this] { EndPage(TRpBuilderResult::Ok); });
    MakeButton(FunctionPage, "Cancel", 370, 260, 75, [this] { EndPage(TRpBuilderResult::Cancel); });

    // Function parameter page.
    ParamsFuncName = MakeLabel(FuncParamsPage, "", 10, 10);
    ParamsFuncDescription = MakeLabel(FuncParamsPage, "", 10, 30);
    FuncParamSB = new TScrollBox(this);
    FuncParamSB->SetParent(FuncParamsPage);
    FuncParamSB->SetBounds(10, 55, 440, 195);
    MakeButton(FuncParamsPage, "OK", 290, 260, 75, [this] { EndPage(TRpBuilderResult::Ok); });
    MakeButton(FuncParamsPage, "Cancel", 370, 260, 75, [this] { EndPage(TRpBuilderResult::Cancel); });

    // The functions come from the context given to the constructor, so this list can be filled
    // right away.
    ChooseCategory(0);
    ShowPage(MainPage);
}

TPanel* TRpExpressionBuilder::MakePage(const std::string& name) {
    auto* page = new TPanel(this);
    page->SetName(name);
    // Cleared after the name is set, so that no caption taken from the name remains.
    page->SetCaption("");
    page->SetParent(this);
    page->SetBounds(0, kPageTop, kPageWidth, kPageHeight);
    pages_.push_back(page);
    return page;
}

// The form owns the button, while the parent decides which page or box it appears in. The stored
// handler drops the sender, which the click functions don't need.
TButton* TRpExpressionBuilder::MakeButton(TWinControl* parent, const std::string& caption, int left, int top, int width,
                                          std::function<void()> click) {
    auto* b = new TButton(this);
    b->SetParent(parent);
    b->SetCaption(caption);
    b->SetBounds(left, top, width, 25);
    b->OnClick = [click = std::move(click)](TObject&) { click(); };
    return b;
}

TListBox* TRpExpressionBuilder::MakeList(TWinControl* parent, int left, int top, int width, int height) {
    auto* l = new TListBox(this);
    l->SetParent(parent);
    l->SetBounds(left, top, width, height);
    return l;
}

TLabel* TRpExpressionBuilder::MakeLabel(TWinControl* parent, const std::string& caption, int left, int top) {
    auto* l = new TLabel(this);
    l->SetParent(parent);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

// Turns the given page on and all others off. Hidden pages are disabled as well, so their controls
// take no input.
void TRpExpressionBuilder::ShowPage(TPanel* page) {
    for (TPanel* p : pages_) {
        p->SetVisible(p == page);
        p->SetEnabled(p == page);
    }
}

// Replaces the selection, or inserts at the caret when nothing is selected, and leaves the caret
// after the new text. With "a+b", a selection at 2 of length 1 and the text "x", the result is
// "a+x" with the caret at 3.
void TRpExpressionBuilder::InsertText(const std::string& text) {
    const std::string current = Expression->GetText();
    // A negative start is raised to 0 before the cast, which would otherwise make it huge. The
    // upper limit keeps substr from throwing when the start lies behind the text.
    const size_t start = std::min(static_cast<size_t>(std::max(Expression->GetSelStart(), 0)), current.size());
    const size_t length =
        std::min(static_cast<size_t>(std::max(Expression->GetSelLength(), 0)), current.size() - start);
    Expression->SetText(current.substr(0, start) + text + current.substr(start + length));
    Expression->SetSelStart(static_cast<int>(start + text.size()));
    Expression->SetSelLength(0);
    // The form may not be on the screen yet, and then there is nothing to give the focus to.
    if (Showing()) Expression->SetFocus();
}

// Reads everything that depends on DataSetForm, LocalEnvironment and the context's global
// environment, so it must run again when one of them changes. Without a DataSetForm the dataset
// lists stay empty.
void TRpExpressionBuilder::FillLists() {
    AvailableDatasets->Clear();
    AvailableFields->Clear();
    if (DataSetForm) {
        std::unique_ptr<TStringList> list =
            ListDataSets(DataSetForm, true, Application() ? &Application()->Screen() : nullptr);
        AvailableDatasets->Items().Assign(*list);
    }
    if (AvailableDatasets->Count() > 0) {
        AvailableDatasets->SetItemIndex(0);
        // Called directly so that the fields match the selected dataset without waiting for a
        // click.
        ChooseDataSet(0);
    }
    AvailableVariables->Clear();
    // Local variables come before global ones. A name found in both is listed twice, and
    // ChooseVariable shows the local value for either line.
    if (LocalEnvironment)
        for (int i = 0; i < LocalEnvironment->Count(); ++i) AvailableVariables->Items().Add(LocalEnvironment->Get(i));
    if (auto* global = dynamic_cast<TRpEvEnvironment*>(context_->GlobalEnvironment()))
        for (int i = 0; i < global->Count(); ++i) AvailableVariables->Items().Add(global->Get(i));
    VariableValue->SetCaption("");
    if (AvailableVariables->Count() > 0) {
        AvailableVariables->SetItemIndex(0);
        ChooseVariable(0);
    }
}

// The fields are cleared before the index is checked, so an invalid index leaves an empty list and
// not the fields of the dataset chosen before.
void TRpExpressionBuilder::ChooseDataSet(int index) {
    AvailableFields->Clear();
    if (index < 0 || index >= AvailableDatasets->Count()) return;
    // The dataset is the object attached to the line; a line without one shows no fields.
    auto* dataSet = dynamic_cast<TDataSet*>(AvailableDatasets->Items().GetObject(index));
    if (!dataSet) return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) AvailableFields->Items().Add(dataSet->Fields(i).FieldName());
}

// Looks the variable up by name, first in the local environment and then in the global one, the
// local one hiding the other. When neither knows it, the value shown becomes empty.
void TRpExpressionBuilder::ChooseVariable(int index) {
    if (index < 0 || index >= AvailableVariables->Count()) return;
    const std::string name = AvailableVariables->Items().Get(index);
    TRpEvEnvironment* from = nullptr;
    if (LocalEnvironment && LocalEnvironment->IndexOf(name) >= 0) from = LocalEnvironment;
    else from = dynamic_cast<TRpEvEnvironment*>(context_->GlobalEnvironment());
    const int line = from ? from->IndexOf(name) : -1;
    const auto variable = line >= 0 ? from->Variable(line) : nullptr;
    VariableValue->SetCaption(variable ? variable->Expression() : std::string());
}

// Starts from an empty list and empty texts, so nothing of the previous category remains, also
// when the context has no library.
void TRpExpressionBuilder::ChooseCategory(int index) {
    Functions->Clear();
    FuncName->SetCaption("");
    FuncDescription->SetCaption("");
    const TRpLibrary* library = LibraryOf(*context_);
    if (!library) return;
    for (const TRpLibraryEntry* e : RpFunctionsOfCategory(*library, index)) Functions->Items().Add(e->Name);
    // After a click the list already has this index. The call is needed when the category is
    // chosen from code, as the constructor does.
    if (Categories->GetItemIndex() != index && index >= 0 && index < Categories->Count())
        Categories->SetItemIndex(index);
}

// An entry's single description holds both the call syntax and the explanation;
// RpSplitFunctionDescription separates them for the two labels. A name the library doesn't find
// leaves the labels as they were.
void TRpExpressionBuilder::ChooseFunction(int index) {
    const TRpLibrary* library = LibraryOf(*context_);
    if (!library || index < 0 || index >= Functions->Count()) return;
    if (Functions->GetItemIndex() != index) Functions->SetItemIndex(index);
    if (const TRpLibraryEntry* e = library->Find(Functions->Items().Get(index))) {
        const TRpFunctionTexts texts = RpSplitFunctionDescription(e->Description);
        FuncName->SetCaption(texts.Syntax);
        FuncDescription->SetCaption(texts.Description);
    }
}

// Shows a page and returns once it is finished, with the main page back in view. The wait ends by
// a page button, by CancelFlag or by a Result for the whole builder. The caller gets Ok or Cancel,
// never None.
TRpBuilderResult TRpExpressionBuilder::WaitForPage(TPanel* page) {
    // Reset before the wait, or the result of the previous page would end this one at once.
    PageResult = TRpBuilderResult::None;
    ShowPage(page);
    WaitUntil(*this, [this] {
        return PageResult != TRpBuilderResult::None || CancelFlag || Result != TRpBuilderResult::None;
    });
    // CancelFlag outweighs an Ok given on the page. If Result or the end of the application
    // stopped the wait, PageResult can still be None and counts as Cancel below.
    const TRpBuilderResult r = CancelFlag ? TRpBuilderResult::Cancel : PageResult;
    ShowPage(MainPage);
    return r == TRpBuilderResult::None ? TRpBuilderResult::Cancel : r;
}

// Inserts the dataset's and the field's names joined by a point: "Orders" and "Total" give
// "Orders.Total". Ok without a selection in both lists inserts nothing.
void TRpExpressionBuilder::RunDataFieldPage() {
    if (WaitForPage(DataFieldPage) != TRpBuilderResult::Ok) return;
    const int d = AvailableDatasets->GetItemIndex();
    const int f = AvailableFields->GetItemIndex();
    if (d < 0 || f < 0) return;
    InsertText(AvailableDatasets->Items().Get(d) + "." + AvailableFields->Items().Get(f));
}

void TRpExpressionBuilder::RunVariablePage() {
    if (WaitForPage(VariablePage) != TRpBuilderResult::Ok) return;
    const int v = AvailableVariables->GetItemIndex();
    if (v >= 0) InsertText(AvailableVariables->Items().Get(v));
}

// A function without arguments is inserted by its name alone. For one with arguments a second page
// follows, and cancelling that page inserts nothing either.
void TRpExpressionBuilder::RunFunctionPage() {
    if (WaitForPage(FunctionPage) != TRpBuilderResult::Ok) return;
    const TRpLibrary* library = LibraryOf(*context_);
    const int index = Functions->GetItemIndex();
    if (!library || index < 0) return;
    const TRpLibraryEntry* e = library->Find(Functions->Items().Get(index));
    if (!e) return;
    // One letter stands for one argument; RunParameterPage makes a row for each.
    const std::string letters = RpArgumentLetters(e->ArgumentCode);
    if (letters.empty()) {
        InsertText(e->Name);
        return;
    }
    const TRpFunctionTexts texts = RpSplitFunctionDescription(e->Description);
    std::string call;
    if (RunParameterPage(e->Name, texts.Syntax, texts.Description, letters, call)) InsertText(call);
}

// Builds a row of label, field and "..." button for each letter, waits for the page, then collects
// the texts and removes the rows. call is written on Ok alone.
bool TRpExpressionBuilder::RunParameterPage(const std::string& name, const std::string& syntax,
                                            const std::string& description, const std::string& letters,
                                            std::string& call) {
    ParamsFuncName->SetCaption(syntax);
    ParamsFuncDescription->SetCaption(description);
    std::vector<TControl*> rowControls;
    ParamEdits.clear();
    for (size_t i = 0; i < letters.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        // The third row (i = 2) starts at 80, with its field at 96 and its button at 94.
        const int top = static_cast<int>(i) * kParamRowHeight;
        TLabel* label = MakeLabel(FuncParamSB, RpArgumentLabel(letters[i], number), 4, top);
        auto* edit = new TEdit(this);
        edit->SetParent(FuncParamSB);
        edit->SetBounds(4, top + 16, 340, 21);
        // number and syntax are copied into the handler. The field pointer stays valid because the
        // rows are deleted only after the wait below.
        TButton* more = MakeButton(FuncParamSB, "...", 350, top + 14, 30, [this, edit, number, syntax] {
            std::string value = edit->GetText();
            // A nested builder edits the argument with its own form and loop. It empties value
            // when cancelled, so the field takes the text on success alone.
            if (TApplication* app = Application())
                if (ShowExpressionBuilder(*app, *context_, RpParameterHeading(number, syntax), value, DataSetForm,
                                          LocalEnvironment))
                    edit->SetText(value);
        });
        ParamEdits.push_back(edit);
        rowControls.insert(rowControls.end(), {label, edit, more});
    }
    const bool ok = WaitForPage(FuncParamsPage) == TRpBuilderResult::Ok;
    std::vector<std::string> args;
    // The texts have to be copied before the fields are deleted.
    for (TEdit* edit : ParamEdits) args.push_back(edit->GetText());
    // Emptied first, so that ParamEdits never holds pointers to deleted fields.
    ParamEdits.clear();
    // The form would keep the rows until its own end, and the next function's rows would land on
    // top of them.
    for (TControl* c : rowControls) delete c;
    if (!ok) return false;
    call = RpFunctionCallText(name, "0" + letters, args);
    return true;
}

// The datasets come from the list's attached objects, so an expression is validated against what
// the field page offers.
TRpDataSetList TRpExpressionBuilder::ListedDataSets() const {
    TRpDataSetList list;
    for (int i = 0; i < AvailableDatasets->Count(); ++i)
        if (auto* d = dynamic_cast<TDataSet*>(AvailableDatasets->Items().GetObject(i))) list.push_back(d);
    return list;
}

// Leaves the expression as it is and doesn't close the builder. The message is also the return
// value, so it reaches the caller when there is no application or dialog service to show it.
std::string TRpExpressionBuilder::Validate() {
    TRpDataSetList dataSets = ListedDataSets();
    const std::string message = RpValidationMessage(*context_, LocalEnvironment, &dataSets, Expression->GetText());
    if (TApplication* app = Application())
        if (IDialogService* dialogs = app->Dialogs())
            dialogs->MessageBox(message, GetCaption(), TMsgButtons::OK, TMsgIcon::Information);
    return message;
}

// Closing the window sets both results, so that an open page and the builder's own loop end. An Ok
// already given for the builder is kept.
void TRpExpressionBuilder::DoClose(TCloseAction& action) {
    if (PageResult == TRpBuilderResult::None) PageResult = TRpBuilderResult::Cancel;
    if (Result != TRpBuilderResult::Ok) Result = TRpBuilderResult::Cancel;
    TForm::DoClose(action);
}

// Returns true after OK, with the new text in expression and its line breaks removed. Otherwise
// expression comes back empty, not unchanged, so a caller that needs the old text must pass a
// copy. The call handles messages until the builder is finished.
bool ShowExpressionBuilder(TApplication& app, TRpExprContext& context, const std::string& heading,
                           std::string& expression, TComponent* dataSetForm, TRpEvEnvironment* local,
                           TCustomForm* host) {
    std::unique_ptr<TRpExpressionBuilder> form(new TRpExpressionBuilder(&app, context));
    form->DoCreate();
    // Both must be set before FillLists, which reads them.
    form->DataSetForm = dataSetForm;
    form->LocalEnvironment = local;
    // With a host the builder sits inside that form, without a border and at its top left corner.
    if (host) {
        form->SetParent(host);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, form->GetWidth(), form->GetHeight());
    }
    form->FillLists();
    if (!heading.empty()) form->Heading->SetCaption(heading);
    form->Expression->SetText(expression);
    // With everything selected, the first typed character or inserted item replaces the old
    // expression.
    form->Expression->SelectAll();
    // Cleared before the loop starts, so that nothing set while the form was being prepared ends
    // it.
    form->Result = TRpBuilderResult::None;
    form->PageResult = TRpBuilderResult::None;
    form->CancelFlag = false;
    form->OkButton->ModalResult = mrOk;
    form->CancelButton->ModalResult = mrCancel;
    // Every builder runs its own loop, so a nested one (an argument's, a
    // variable's) ends on its own result.
    form->Show();
    WaitUntil(*form, [&] { return form->Result != TRpBuilderResult::None || form->CancelFlag; });
    // If the application ends, Result is still None, and that counts as a cancel.
    const bool ok = form->Result == TRpBuilderResult::Ok && !form->CancelFlag;
    expression = ok ? RpRemoveLineBreaks(form->Expression->GetText()) : std::string();
    return ok;
}

// ---- variable editor ------------------------------------------------------------

TRpEnvironmentEditor::TRpEnvironmentEditor(TComponent* owner, TRpExprContext& context)
    : TForm(owner), context_(&context) {
    // The grid isn't filled here: ShowEnvironmentEditor sets the local environment first and then
    // calls FillGrid.
    SetCaption("User Defined Functions Edtor");
    SetBounds(0, 0, 480, 360);
    UDFGrid = new TStringGrid(this);
    UDFGrid->SetParent(this);
    UDFGrid->SetBounds(8, 8, 460, 200);
    UDFGrid->SetColCount(2);
    UDFGrid->SetRowCount(2);
    UDFGrid->SetFixedCols(0);
    // Row 0 holds the headings, so variables start at row 1; TypeCell and EditRow refuse anything
    // below that.
    UDFGrid->SetFixedRows(1);
    UDFGrid->SetOptions(TGridOptions(UDFGrid->GetOptions()).Include(goEditing));
    // What is typed goes to the variable at once, through TypeCell; there is no later step that
    // saves the grid.
    UDFGrid->OnSetEditText = [this](TObject&, int col, int row, const std::string& value) {
        TypeCell(col, row, value);
    };
    UDFGrid->OnDblClick = [this](TObject&) { EditRow(UDFGrid->GetRow()); };

    auto button = [this](const std::string& caption, int left, int top, std::function<void()> click) {
        auto* b = new TButton(this);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(left, top, 75, 25);
        // click may be empty, as for the Delete button, and calling an empty std::function would
        // throw.
        b->OnClick = [click = std::move(click)](TObject&) {
            if (click) click();
        };
        return b;
    };
    LocalCB = new TRadioButton(this);
    LocalCB->SetParent(this);
    LocalCB->SetCaption("&Local defines");
    LocalCB->SetBounds(8, 216, 120, 20);
    // Checked before the handler is attached, so this doesn't fill the grid while the form is
    // being built.
    LocalCB->SetChecked(true);
    LocalCB->OnClick = [this](TObject&) { FillGrid(); };
    GlobalCB = new TRadioButton(this);
    GlobalCB->SetParent(this);
    GlobalCB->SetCaption("&Global defines");
    GlobalCB->SetBounds(140, 216, 120, 20);
    GlobalCB->OnClick = [this](TObject&) { FillGrid(); };

    AddBtn = button("&Add", 8, 320, [this] { AddEntry(); });
    EditBtn = button("&Edit", 88, 320, [this] { EditRow(UDFGrid->GetRow()); });
    DeleteBtn = button("&Delete", 168, 320, nullptr);  // deleting a variable was never offered here
    VariableOKBtn = button("Close", 392, 320, [this] { CloseFlag = true; });

    NewEntryGB = new TGroupBox(this);
    NewEntryGB->SetParent(this);
    NewEntryGB->SetCaption("New entry");
    NewEntryGB->SetBounds(8, 240, 460, 76);
    NewEntryGB->SetVisible(false);
    Name = new TEdit(this);
    Name->SetParent(NewEntryGB);
    Name->SetBounds(8, 20, 120, 21);
    ExpressionEdit = new TEdit(this);
    ExpressionEdit->SetParent(NewEntryGB);
    ExpressionEdit->SetBounds(136, 20, 250, 21);
    // These buttons lie in the group box, so they appear and disappear with it.
    auto entryButton = [this](const std::string& caption, int left, std::function<void()> click) {
        auto* b = new TButton(this);
        b->SetParent(NewEntryGB);
        b->SetCaption(caption);
        b->SetBounds(left, 46, 60, 24);
        b->OnClick = [click = std::move(click)](TObject&) { click(); };
    };
    // The variable's name becomes the builder's heading. No dataset form is passed, so that
    // builder lists no datasets.
    entryButton("...", 392, [this] {
        std::string value = ExpressionEdit->GetText();
        if (TApplication* app = Application())
            if (ShowExpressionBuilder(*app, *context_, Name->GetText(), value, nullptr, LocalEnvironment))
                ExpressionEdit->SetText(value);
    });
    // Sets the result only; AddEntry is waiting for it and defines the variable.
    entryButton("&OK", 8, [this] { EntryResult = TRpBuilderResult::Ok; });
    entryButton("&Cancel", 72, [this] { EntryResult = TRpBuilderResult::Cancel; });
}

// Can be null, when there is no local environment or the global one is of another class. AddEntry
// checks for that; the others hand it to TRpVariableGrid.
TRpEvEnvironment* TRpEnvironmentEditor::Selected() const {
    if (LocalCB->GetChecked()) return LocalEnvironment;
    return dynamic_cast<TRpEvEnvironment*>(context_->GlobalEnvironment());
}

void TRpEnvironmentEditor::FillGrid() {
    TRpVariableGrid model(Selected());
    // A fixed heading row needs at least one row below it, so the grid keeps two even without
    // variables.
    UDFGrid->SetRowCount(std::max(model.RowCount(), 2));
    for (int row = 0; row < UDFGrid->GetRowCount(); ++row)
        for (int col = 0; col < 2; ++col) UDFGrid->SetCells(col, row, model.Cell(col, row));
}

// Passes a typed text to the variable of that row. The model answers with the text the cell should
// show, which may differ from what was typed. Rows outside the model, such as the blank one of an
// empty grid, are ignored.
void TRpEnvironmentEditor::TypeCell(int col, int row, const std::string& text) {
    TRpVariableGrid model(Selected());
    if (row < 1 || row >= model.RowCount()) return;
    const std::string shown = model.EditCell(col, row, text);
    // Writing the cell only when the text differs leaves it undisturbed while the user types.
    if (shown != UDFGrid->Cells(col, row)) UDFGrid->SetCells(col, row, shown);
}

// Opens the builder on the row's expression, with the variable's name as heading. Cancelling
// leaves both the grid and the variable alone.
void TRpEnvironmentEditor::EditRow(int row) {
    TRpVariableGrid model(Selected());
    if (row < 1 || row >= model.RowCount()) return;
    std::string value = model.Cell(TRpVariableGrid::ExpressionColumn, row);
    TApplication* app = Application();
    if (!app) return;
    if (ShowExpressionBuilder(*app, *context_, model.Cell(TRpVariableGrid::NameColumn, row), value, nullptr,
                              LocalEnvironment)) {
        // The cell gets the new text first, so TypeCell has to write it again only if the model
        // changes it.
        UDFGrid->SetCells(TRpVariableGrid::ExpressionColumn, row, value);
        TypeCell(TRpVariableGrid::ExpressionColumn, row, value);
    }
}

// Shows the entry box and waits inside the click until the entry is confirmed, cancelled or the
// window closed. The four buttons are hidden meanwhile, so Add can't start a second wait within
// this one.
void TRpEnvironmentEditor::AddEntry() {
    for (TButton* b : {AddBtn, EditBtn, DeleteBtn, VariableOKBtn}) b->SetVisible(false);
    NewEntryGB->SetVisible(true);
    EntryResult = TRpBuilderResult::None;
    WaitUntil(*this, [this] { return EntryResult != TRpBuilderResult::None || CloseFlag; });
    NewEntryGB->SetVisible(false);
    for (TButton* b : {AddBtn, EditBtn, DeleteBtn, VariableOKBtn}) b->SetVisible(true);
    // Cancel, a closed window and the end of the application all come out here without a
    // definition.
    if (EntryResult != TRpBuilderResult::Ok) return;
    // Selected is asked after the wait, so the entry goes to the environment chosen when OK was
    // pressed, even if the user switched during the entry.
    if (TRpEvEnvironment* env = Selected()) env->DefineVariable(Name->GetText(), ExpressionEdit->GetText());
    FillGrid();
}

// CloseFlag ends the editor's loop, and a wait in AddEntry with it. An entry still open counts as
// cancelled.
void TRpEnvironmentEditor::DoClose(TCloseAction& action) {
    CloseFlag = true;
    if (EntryResult == TRpBuilderResult::None) EntryResult = TRpBuilderResult::Cancel;
    TForm::DoClose(action);
}

// Returns when the editor is closed. Changes reach the environments while the user works, so there
// is no result to check and nothing to undo on closing.
void ShowEnvironmentEditor(TApplication& app, TRpExprContext& context, TRpEvEnvironment* local, bool globalAllowed) {
    std::unique_ptr<TRpEnvironmentEditor> form(new TRpEnvironmentEditor(&app, context));
    form->DoCreate();
    form->LocalEnvironment = local;
    if (!globalAllowed) form->GlobalCB->SetEnabled(false);
    // Without a local environment the editor starts on the global variables, as Selected would
    // otherwise return null.
    if (!local) {
        form->LocalCB->SetEnabled(false);
        form->GlobalCB->SetChecked(true);
    }
    // Needed here because the constructor filled nothing, and the environment to show is known
    // only now.
    form->FillGrid();
    form->Show();
    WaitUntil(*form, [&] { return form->CloseFlag; });
}

}  // namespace qmx

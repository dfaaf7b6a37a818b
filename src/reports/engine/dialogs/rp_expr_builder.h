// The expression builder and the variable editor: the windows over the
// builder's model (rp_expr_builder_model_p.h). Each is created when its
// function is called and freed when it returns; their waits are loops on the
// application's HandleMessage that end on their result.
//
// Window thread only. The application, the expression context and the
// environments are not owned.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "reports/engine/rp_evaluator.h"

namespace qmx {

class TRpEvEnvironment;

// The expression edit: a multi-line edit that wraps long expressions
// instead of scrolling sideways.
class TWordWrapEdit : public TMemo {
public:
    explicit TWordWrapEdit(TComponent* owner);
};

enum class TRpBuilderResult { None, Ok, Cancel };

class TRpExpressionBuilder : public TForm {
public:
    TRpExpressionBuilder(TComponent* owner, TRpExprContext& context);

    // ---- state ----
    TRpExprContext& Context() const { return *context_; }
    TComponent* DataSetForm = nullptr;
    TRpEvEnvironment* LocalEnvironment = nullptr;
    TRpBuilderResult Result = TRpBuilderResult::None;
    TRpBuilderResult PageResult = TRpBuilderResult::None;
    bool CancelFlag = false;

    // ---- controls ----
    TPanel* TopPanel;
    TPanel* MainPage;
    TPanel* DataFieldPage;
    TPanel* FunctionPage;
    TPanel* FuncParamsPage;
    TPanel* VariablePage;
    TLabel* Heading;
    TWordWrapEdit* Expression;
    std::vector<TButton*> OperatorButtons;
    TButton* DataFieldButton;
    TButton* VariableButton;
    TButton* FunctionButton;
    TButton* ValidateButton;
    TButton* ClearButton;
    TButton* OkButton;
    TButton* CancelButton;
    TListBox* AvailableDatasets;
    TListBox* AvailableFields;
    TListBox* AvailableVariables;
    TLabel* VariableValue;
    TButton* ModifyVariablesButton;
    TListBox* Categories;
    TListBox* Functions;
    TLabel* FuncName;
    TLabel* FuncDescription;
    TButton* ContinueButton;
    TLabel* ParamsFuncName;
    TLabel* ParamsFuncDescription;
    TScrollBox* FuncParamSB;
    std::vector<TEdit*> ParamEdits;

    // ---- the operator's actions ----
    // Replaces the edit's selection, puts the cursor behind it.
    void InsertText(const std::string& text);
    void FillLists();
    void ChooseCategory(int index);
    void ChooseFunction(int index);
    void ChooseDataSet(int index);
    void ChooseVariable(int index);
    // "&Database field", "&Variable", "&Function": each waits for its page.
    void RunDataFieldPage();
    void RunVariablePage();
    void RunFunctionPage();
    // "Valida&te": the message shown through the application's dialogs.
    std::string Validate();
    // Ends the page that is waiting with result.
    void EndPage(TRpBuilderResult result) { PageResult = result; }

protected:
    void DoClose(TCloseAction& action) override;

private:
    TPanel* MakePage(const std::string& name);
    TButton* MakeButton(TWinControl* parent, const std::string& caption, int left, int top, int width,
                        std::function<void()> click);
    TListBox* MakeList(TWinControl* parent, int left, int top, int width, int height);
    TLabel* MakeLabel(TWinControl* parent, const std::string& caption, int left, int top);
    // Brings page to the front and enabled, MainPage disabled, until the
    // page's result; then MainPage again. The result.
    TRpBuilderResult WaitForPage(TPanel* page);
    void ShowPage(TPanel* page);
    bool RunParameterPage(const std::string& name, const std::string& syntax, const std::string& description,
                          const std::string& letters, std::string& call);
    TRpDataSetList ListedDataSets() const;

    TRpExprContext* context_;
    std::vector<TPanel*> pages_;
};

// Runs the builder: true when OK was pressed, with expression the edited
// text (line breaks removed); otherwise false and expression empty. Inside
// host the builder is placed at 0,0 without border and runs its own loop.
bool ShowExpressionBuilder(TApplication& app, TRpExprContext& context, const std::string& heading,
                           std::string& expression, TComponent* dataSetForm, TRpEvEnvironment* local,
                           TCustomForm* host = nullptr);

class TRpEnvironmentEditor : public TForm {
public:
    TRpEnvironmentEditor(TComponent* owner, TRpExprContext& context);

    TRpExprContext& Context() const { return *context_; }
    TRpEvEnvironment* LocalEnvironment = nullptr;
    bool CloseFlag = false;
    TRpBuilderResult EntryResult = TRpBuilderResult::None;

    TStringGrid* UDFGrid;
    TRadioButton* LocalCB;
    TRadioButton* GlobalCB;
    TGroupBox* NewEntryGB;
    TEdit* Name;
    TEdit* ExpressionEdit;
    TButton* AddBtn;
    TButton* EditBtn;
    TButton* DeleteBtn;
    TButton* VariableOKBtn;

    // The environment the radio buttons select (may be nullptr).
    TRpEvEnvironment* Selected() const;
    void FillGrid();
    // Typing text into a cell of the grid.
    void TypeCell(int col, int row, const std::string& text);
    // "&Edit": the builder on the selected row's variable.
    void EditRow(int row);
    // "&Add": waits for the new entry's "&OK" or "&Cancel".
    void AddEntry();

protected:
    void DoClose(TCloseAction& action) override;

private:
    TRpExprContext* context_;
};

// Runs the variable editor until it is closed.
void ShowEnvironmentEditor(TApplication& app, TRpExprContext& context, TRpEvEnvironment* local, bool globalAllowed);

}  // namespace qmx

// The datasets offered to expressions: those a form holds, also inside its
// windowed controls, and, when asked, those the data modules hold directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/data/dataset.h"
#include "reports/engine/rp_dataset_list_p.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// The arguments go to the constructor first and the name is set afterwards. The test never deletes
// the returned pointer; the last argument of each call below is the component it is placed under.
template <class T, class... A>
T* Named(const std::string& name, A&&... args) {
    T* c = new T(std::forward<A>(args)...);
    c->SetName(name);
    return c;
}

// Each name ends with ";", so an empty list gives "". An entry whose object is not a dataset of
// that same name gets "(wrong object)" after it, so comparing the text checks the stored pointers
// too.
std::string Listed(const TStringList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
        auto* ds = dynamic_cast<TDataSet*>(list.GetObject(i));
        out += list.Get(i) + (ds && ds->GetName() == list.Get(i) ? "" : "(wrong object)") + ";";
    }
    return out;
}

TEST(ListDataSets, AFormsTablesInsideItsWindowedControlsAndTheModulesOnlyWhenAsked) {
    test::EnsureGuiSession();
    TDatabase db;  // the tables are never opened
    TApplication app;
    auto* form = app.CreateForm<TForm>();
    Named<TTable>("Table1", db, "T1", form);
    auto* panel = Named<TPanel>("Panel1", form);
    Named<TTable>("Table2", db, "T2", panel);
    auto* inner = Named<TPanel>("Panel2", panel);
    // Two panels deep (Panel1, then Panel2), so a walk that stopped after one level would miss it.
    Named<TMemDataSet>("Rows", inner);
    Named<TDataSource>("Source1", form);  // not a dataset
    auto* label = Named<TLabel>("Label1", form);
    Named<TTable>("Hidden", db, "T4", label);  // not a windowed control: not walked
    // Created after the panels and expected after their contents: a panel's datasets are listed at
    // the panel's own place, not after the form's.
    Named<TTable>("Table5", db, "T5", form);

    auto* module = Named<TDataModule>("Data", &app);
    Named<TTable>("Table3", db, "T3", module);
    auto* modulePanel = Named<TPanel>("Panel3", module);
    Named<TTable>("Deep", db, "T6", modulePanel);  // modules are not walked deeper
    auto* second = Named<TDataModule>("More", &app);
    Named<TMemDataSet>("Memory", second);

    struct Case {
        const TComponent* form;
        bool include;
        const char* listed;
    };
    // The starting component may be null, leaving only the modules' datasets, or a panel, whose
    // own subtree is then listed without Table1 and Table5.
    const Case cases[] = {
        {form, false, "Table1;Table2;Rows;Table5;"},
        {form, true, "Table1;Table2;Rows;Table5;Table3;Memory;"},
        {nullptr, true, "Table3;Memory;"},
        {nullptr, false, ""},
        {panel, false, "Table2;Rows;"},
    };
    for (const Case& c : cases) {
        const auto list = ListDataSets(c.form, c.include, &app.Screen());
        EXPECT_EQ(Listed(*list), c.listed);
    }
    // With no screen there are no modules to list, even though they are asked for.
    EXPECT_EQ(Listed(*ListDataSets(form, true, nullptr)), "Table1;Table2;Rows;Table5;");
}

}  // namespace
}  // namespace qmx

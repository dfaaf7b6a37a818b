// The permissible-errors dialog on real machine tables, offscreen: the tab it
// opens at, the edits bound to their fields, editing only after Edit, the
// side tables following the grid's machine by name, names kept unique and
// renames and deletes reaching the side tables; the database file read
// afterwards by Debian's Python.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/forms/machine_dialogs.h"
#include "config/machine_limits.h"
#include "config/machine_tables.h"
#include "core/language.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dbctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/data/dataset.h"
#include "platform/rtl/dialogs.h"
#include "forms_fixture.h"

#include <unistd.h>

namespace qmx {
namespace {

namespace fs = std::filesystem;

class MachineErrorsFormTest : public test::MachineDialogsTest {
protected:
    ~MachineErrorsFormTest() override { form_.reset(); }

    // The dialog as FormCreate leaves it, not shown.
    TDaneMaszynaBladForm& Form() {
        if (!form_) {
            context_ = std::make_unique<TMachineDialogContext>(Context());
            form_.reset(new TDaneMaszynaBladForm(&app_, *context_));
            form_->DoCreate();
        }
        return *form_;
    }
    TTable& Table(int i) { return tables_->Table(i); }
    TDBEdit& EditOf(const std::string& suffix) {
        auto* e = dynamic_cast<TDBEdit*>(Form().FindComponent(suffix + "DBEdit"));
        EXPECT_NE(e, nullptr) << suffix;
        return *e;
    }
    void Click(TNavigateBtn b) { Form().DBNavigator->BtnClick(b); }
    // The operator types a machine name into the grid's current cell.
    void TypeName(const std::string& name) {
        TDBGrid& g = *Form().BladDBGrid;
        g.SetCol(1);
        g.ShowEditor();
        g.InplaceEditByUser(name);
    }
    void Axis(int index) { Form().OsComboBox->UserSelect(index); }
    // A machine in the first table with an ISO value, posted through the dialog.
    void AddThroughDialog(const std::string& name, const std::string& isoValue) {
        Click(nbInsert);
        TypeName(name);
        EditOf("Iso_dok_p").UserType(isoValue);
        Click(nbPost);
    }
    std::string Python(const std::string& script) { return MachineDialogsTest::Python(script, DatabaseFile()); }

    std::unique_ptr<TMachineDialogContext> context_;
    std::unique_ptr<TDaneMaszynaBladForm> form_;
};

// The menu's standard index picks the tab: the first below 0, the last
// ("GB") for "Corvanel" (9) and beyond; closing resets the measuring bar.
TEST_F(MachineErrorsFormTest, OpensOnTheTabOfTheStandard) {
    const struct {
        int index;
        int tab;
        const char* caption;
    } cases[] = {{-1, 0, "NMTBA"}, {0, 0, "NMTBA"}, {8, 8, "GB"}, {9, 8, "GB"}, {12, 8, "GB"}, {1, 1, "ISO"}};
    TMachineDataDialogs dialogs(Context());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        fields_.MeasuringBarReset = false;
        int shownTab = -1;
        std::string caption;
        WhenModal<TDaneMaszynaBladForm>([&](TDaneMaszynaBladForm& f) {
            shownTab = f.PageControl->GetActivePageIndex();
            caption = f.PageControl->GetActivePage()->GetCaption();
            f.ZamknijButton->UserClick();
        });
        EXPECT_TRUE(dialogs.ShowMachineErrorsDialog(c.index));
        EXPECT_EQ(shownTab, c.tab);
        EXPECT_EQ(caption, c.caption);
        EXPECT_TRUE(fields_.MeasuringBarReset);
    }
}

// Every edit is bound to the field its component name stands for, sits on
// its standard's tab, and shows the unit "um".
TEST_F(MachineErrorsFormTest, EveryEditIsBoundToTheFieldOfItsName) {
    TDaneMaszynaBladForm& f = Form();
    ASSERT_EQ(f.Edits.size(), 78u);
    ASSERT_EQ(f.PageControl->PageCount(), 9);
    for (const TMachineValueField& v : MachineValueFields()) {
        SCOPED_TRACE(v.Field);
        TDBEdit& e = EditOf(v.Suffix);
        int table = -1;
        std::string field;
        ASSERT_TRUE(MachineFieldFromComponentName(std::string("DaneMaszynaTable") + v.Suffix, table, field));
        EXPECT_EQ(e.GetDataField(), field);
        EXPECT_EQ(e.GetDataSource(), &tables_->DataSource(0));
        const TWinControl* sheet = e.GetParent()->GetParent();
        EXPECT_EQ(sheet, f.PageControl->Pages(v.Tab));
        auto* unit = dynamic_cast<TLabel*>(f.FindComponent(std::string(v.Suffix) + "JednostkaLabel"));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetCaption(), "um");
    }
    // Translated: the grid's column title and a caption.
    EXPECT_EQ(f.BladDBGrid->Columns().Items(0)->GetTitle()->GetCaption(), "Machine name");
    EXPECT_EQ(f.GetCaption(), "Permissible machine errors");
}

// A record changes only after Insert or Edit; Post stores, Cancel restores;
// a Post without a name is refused with the database layer's message, shown
// by the application, and keeps the record in insert state.
TEST_F(MachineErrorsFormTest, InsertEditPostAndCancel) {
    TDaneMaszynaBladForm& f = Form();
    TDBEdit& iso = EditOf("Iso_dok_p");
    EXPECT_TRUE(iso.GetReadOnly());
    iso.UserType("5");
    EXPECT_EQ(iso.GetText(), "");

    Click(nbInsert);
    EXPECT_FALSE(iso.GetReadOnly());
    iso.UserType("12.5");
    // The operator's click on Post: the refusal reaches the application's
    // exception handler, which shows it.
    TSpeedButton& post = f.DBNavigator->Button(nbPost);
    test_input::SendMouseDown(post, mbLeft, {}, 5, 5);
    test_input::SendMouseUp(post, mbLeft, {}, 5, 5);
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_EQ(dialogs_.Requests().back().Text, "Field 'Machine_name' must have a value");
    EXPECT_EQ(Table(0).State(), TDataSetState::dsInsert);
    EXPECT_EQ(iso.GetText(), "12.5");
    Click(nbCancel);
    EXPECT_EQ(Table(0).RecordCount(), 0);

    AddThroughDialog("Frezarka", "12.5");
    EXPECT_EQ(Table(0).State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Table(0).RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Table(0).FieldByName("Iso_dok_p").AsFloat(), 12.5);
    EXPECT_TRUE(iso.GetReadOnly());
    EXPECT_EQ(f.BladDBGrid->Cells(1, 1), "Frezarka");

    Click(nbEdit);
    iso.UserType("99");
    Click(nbCancel);
    EXPECT_EQ(iso.GetText(), "12.5");
    EXPECT_DOUBLE_EQ(Table(0).FieldByName("Iso_dok_p").AsFloat(), 12.5);

    // The limits the evaluation reads see the posted values at once.
    Click(nbEdit);
    iso.UserType("7.25");
    Click(nbPost);
    TMachineTablesLimits limits(*tables_);
    ASSERT_TRUE(limits.LocateMachine(0, "Frezarka"));
    EXPECT_DOUBLE_EQ(limits.Limit(0, "Iso_dok_p"), 7.25);
}

// The database file as it stands on disk (with any journal beside it).
std::string DatabaseBytes(const std::string& file) {
    std::string bytes;
    for (const std::string& f : {file, file + "-wal", file + "-journal"}) {
        std::ifstream in(f, std::ios::binary);
        bytes += f + ":" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
}

// A value left as shown never goes back: the dialog opened and closed, or
// Edit and Post with nothing typed, leave the database byte for byte under
// every distance unit; a typed value is stored as typed, to its last digit.
TEST_F(MachineErrorsFormTest, StoredValuesLeftAsShownStayByteForByte) {
    const struct {
        double stored;
        const char* typed;
        double typedValue;
    } cases[] = {{12.3456789, "7.123456", 7.123456},
                 {0.1, "0.0005", 0.0005},
                 {1e-4, "1234.5678", 1234.5678},
                 {777.6, "12", 12.0}};
    const int distanceUnits[] = {0, 1, 2, 3};
    for (int unit : distanceUnits) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "unit " << unit << " value " << c.stored);
            units_.DistanceUnit = unit;
            const std::string name = "M" + std::to_string(unit) + "_" + std::to_string(c.stored);
            tables_->AddMachine(0, name);
            Table(0).Edit();
            Table(0).FieldByName("Iso_dok_p").SetAsFloat(c.stored);
            Table(0).Post();
            const std::string before = DatabaseBytes(DatabaseFile());

            Form();
            form_.reset();
            EXPECT_TRUE(DatabaseBytes(DatabaseFile()) == before) << "opened and closed";

            ASSERT_TRUE(Table(0).Locate(kMachineNameField, name));
            Form();
            ASSERT_EQ(Table(0).FieldByName(kMachineNameField).AsString(), name);
            Click(nbEdit);
            Click(nbPost);
            form_.reset();
            EXPECT_TRUE(DatabaseBytes(DatabaseFile()) == before) << "Edit and Post unchanged";
            {
                TMachineTablesLimits limits(*tables_);
                ASSERT_TRUE(limits.LocateMachine(0, name));
                EXPECT_EQ(limits.Limit(0, "Iso_dok_p"), c.stored);
            }

            ASSERT_TRUE(Table(0).Locate(kMachineNameField, name));
            Form();
            Click(nbEdit);
            EditOf("Iso_dok_p").UserType(c.typed);
            Click(nbPost);
            form_.reset();
            EXPECT_TRUE(DatabaseBytes(DatabaseFile()) != before) << "typed";
            TMachineTablesLimits limits(*tables_);
            ASSERT_TRUE(limits.LocateMachine(0, name));
            EXPECT_EQ(limits.Limit(0, "Iso_dok_p"), c.typedValue);
        }
    }
}

// Axis Y on a machine without a record in the second table: the dialog asks,
// creates it, and Edit and Post then change that record alone.
TEST_F(MachineErrorsFormTest, SideAxisWithoutRecordIsCreatedOnRequest) {
    AddThroughDialog("Frezarka", "1");
    dialogs_.AnswerMessage(mrYes);
    Axis(1);
    ASSERT_FALSE(dialogs_.Requests().empty());
    const auto& q = dialogs_.Requests().back();
    EXPECT_EQ(q.Caption, "Question");
    EXPECT_NE(q.Text.find("\"Frezarka\""), std::string::npos) << q.Text;
    EXPECT_NE(q.Text.find(" Y"), std::string::npos) << q.Text;
    ASSERT_EQ(Table(1).RecordCount(), 1);
    EXPECT_EQ(Table(1).FieldByName(kMachineNameField).AsString(), "Frezarka");

    TDBEdit& iso = EditOf("Iso_dok_p");
    EXPECT_EQ(iso.GetDataSource(), &tables_->DataSource(1));
    EXPECT_EQ(iso.GetText(), "");
    Click(nbEdit);
    iso.UserType("2.5");
    Click(nbPost);
    EXPECT_DOUBLE_EQ(Table(1).FieldByName("Iso_dok_p").AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(Table(0).FieldByName("Iso_dok_p").AsFloat(), 1.0);
    EXPECT_TRUE(Table(2).IsEmpty());
    EXPECT_EQ(Table(0).State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Table(1).State(), TDataSetState::dsBrowse);

    // Refused: nothing is created and the edits stay read-only.
    dialogs_.AnswerMessage(mrNo);
    Axis(2);
    EXPECT_TRUE(Table(2).IsEmpty());
    Click(nbEdit);
    EXPECT_EQ(Table(2).State(), TDataSetState::dsBrowse);
    Click(nbCancel);

    // Only the second table's row changed in the file.
    form_.reset();
    EXPECT_EQ(Python(R"(import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
for t in ("machines", "machines_h", "machines_v"):
    print(t, list(con.execute('SELECT "Machine_name", "Iso_dok_p" FROM "%s" ORDER BY rowid' % t)))
)"),
              "machines [('Frezarka', 1.0)]\n"
              "machines_h [('Frezarka', 2.5)]\n"
              "machines_v []\n");
}

// With axis Z a grid move takes the third table to the record of the same
// name, wherever it stands there.
TEST_F(MachineErrorsFormTest, GridMoveFollowsByName) {
    tables_->AddMachine(0, "A");
    tables_->AddMachine(0, "B");
    for (const char* name : {"B", "A"}) {
        tables_->AddMachine(2, name);
        Table(2).Edit();
        Table(2).FieldByName("Pn_mar").SetAsFloat(name[0] == 'A' ? 1.0 : 2.0);
        Table(2).Post();
    }
    Table(0).First();
    TDaneMaszynaBladForm& f = Form();
    Axis(2);
    EXPECT_EQ(Table(2).FieldByName(kMachineNameField).AsString(), "A");
    EXPECT_EQ(EditOf("Pn_mar").GetText(), "1");
    f.BladDBGrid->SetRow(2);
    EXPECT_EQ(Table(0).FieldByName(kMachineNameField).AsString(), "B");
    EXPECT_EQ(Table(2).FieldByName(kMachineNameField).AsString(), "B");
    EXPECT_EQ(EditOf("Pn_mar").GetText(), "2");
    f.BladDBGrid->SetRow(1);
    EXPECT_EQ(Table(2).FieldByName(kMachineNameField).AsString(), "A");
    EXPECT_TRUE(dialogs_.Requests().empty());
}

// Renaming a machine renames its side records; deleting it (after the
// question) deletes them; a name another machine has is refused; a name
// shaped like SQL is stored as it is.
TEST_F(MachineErrorsFormTest, RenameDeleteAndNamesKeptUnique) {
    tables_->AddMachine(0, "Old");
    tables_->AddMachine(1, "Old");
    tables_->AddMachine(2, "Old");
    tables_->AddMachine(0, "Other");
    Table(0).First();
    TDaneMaszynaBladForm& f = Form();
    Axis(1);

    Click(nbEdit);
    EXPECT_EQ(Table(1).State(), TDataSetState::dsEdit);
    TypeName("New");
    EditOf("Iso_dok_p").UserType("3");
    Click(nbPost);
    EXPECT_EQ(f.BladDBGrid->Cells(1, 1), "New");
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TDaneMaszynaDataModule::MachineNames(Table(i)), std::vector<std::string>{"New"});
    }
    ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(Table(1), "New"));
    EXPECT_DOUBLE_EQ(Table(1).FieldByName("Iso_dok_p").AsFloat(), 3.0);

    // A taken name is refused with the message; the edit stays.
    tables_->DuplicateNameMessage = [](const std::string& name) { return "taken " + name; };
    Click(nbInsert);
    TypeName("Other");
    app_.Guard([&] { f.DBNavigator->Button(nbPost).UserClick(); });
    EXPECT_EQ(dialogs_.Requests().back().Text, "taken Other");
    EXPECT_EQ(Table(0).State(), TDataSetState::dsInsert);
    TypeName("x');DROP TABLE m;--");
    // The new machine becomes current: no Y record for it yet, none wanted.
    dialogs_.AnswerMessage(mrNo);
    Click(nbPost);
    EXPECT_EQ(Table(0).RecordCount(), 3);

    // Delete asks first; Cancel keeps the machine.
    Axis(0);
    ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(Table(0), "New"));
    dialogs_.AnswerMessage(mrCancel);
    Click(nbDelete);
    EXPECT_EQ(Table(0).RecordCount(), 3);
    dialogs_.AnswerMessage(mrOk);
    Click(nbDelete);
    EXPECT_EQ(Table(0).RecordCount(), 2);

    form_.reset();
    EXPECT_EQ(Python(R"(import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
for t in ("machines", "machines_h", "machines_v"):
    unique = [r[1] for r in con.execute('PRAGMA index_list("%s")' % t) if r[2] == 1]
    print(t, unique, [r[0] for r in con.execute('SELECT "Machine_name" FROM "%s" ORDER BY rowid' % t)])
)"),
              "machines ['machines_machine_name'] ['Other', \"x');DROP TABLE m;--\"]\n"
              "machines_h ['machines_h_machine_name'] []\n"
              "machines_v ['machines_v_machine_name'] []\n");
}

// Closing the dialog cancels what was typed and not posted: the tables
// outlive it, and the next look-up would post it.
TEST_F(MachineErrorsFormTest, ClosingCancelsAnUnpostedEdit) {
    AddThroughDialog("Frezarka", "1");
    Click(nbEdit);
    EditOf("Iso_dok_p").UserType("50");
    TCloseAction action = caHide;
    Form().FormClose(Form(), action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(Table(0).State(), TDataSetState::dsBrowse);
    TMachineTablesLimits limits(*tables_);
    ASSERT_TRUE(limits.LocateMachine(0, "Frezarka"));
    EXPECT_DOUBLE_EQ(limits.Limit(0, "Iso_dok_p"), 1.0);
}

// A machine database that cannot be read: Edit › Permissible machine errors…
// says so naming the file instead of opening nothing; No goes on without it
// (the file untouched), Yes starts a fresh one, the damaged file kept beside
// it, and the dialog opens on it.
TEST_F(MachineErrorsFormTest, ADamagedDatabaseIsSaidNamingTheFileAndAFreshOneMayTakeItsPlace) {
    language_.LoadLanguageStrings("en");
    const std::string db = DatabaseFile();
    tables_->Close();
    std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5A');
    tables_ = std::make_unique<TDaneMaszynaDataModule>(db, dir_.string());
    ASSERT_FALSE(tables_->Open());
    TMachineDataDialogs dialogs(Context());

    dialogs_.AnswerMessage(mrNo);
    EXPECT_FALSE(dialogs.ShowMachineErrorsDialog(0));
    ASSERT_EQ(dialogs_.Requests().size(), 1u);
    const auto& said = dialogs_.Requests().back();
    EXPECT_NE(said.Text.find("The machine database \"" + db + "\" cannot be read"), std::string::npos) << said.Text;
    EXPECT_NE(said.Text.find(db + ".damaged"), std::string::npos) << said.Text;
    EXPECT_EQ(said.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(std::filesystem::file_size(db), 8192u);
    EXPECT_FALSE(std::filesystem::exists(db + ".damaged"));

    dialogs_.AnswerMessage(mrYes);
    bool opened = false;
    WhenModal<TDaneMaszynaBladForm>([&](TDaneMaszynaBladForm& f) {
        opened = true;
        f.ZamknijButton->UserClick();
    });
    EXPECT_TRUE(dialogs.ShowMachineErrorsDialog(0));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(tables_->Active());
    EXPECT_EQ(std::filesystem::file_size(db + ".damaged"), 8192u);
    EXPECT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
}

}  // namespace
}  // namespace qmx

// Data-aware controls on an in-memory dataset: an edit follows the record
// and its switched dataset, typing starts editing only when the source edits
// automatically, a bad value refuses the Post and keeps the edit; the grid
// lists the records, moves the dataset and edits the current record in place;
// the navigator's buttons follow the position and state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/dbctrls.h"
#include "platform/data/dataset.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

std::unique_ptr<TMemDataSet> Machines(std::vector<std::pair<std::string, double>> rows) {
    auto d = std::make_unique<TMemDataSet>();
    d->SetFields({{"Name", TFieldType::ftString, 8, true}, {"Value", TFieldType::ftFloat, 0, false}});
    d->Open();
    for (const auto& [name, value] : rows) d->AppendRecord({name, value});
    d->First();
    return d;
}

class DBControlsTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

TEST_F(DBControlsTest, EditFollowsTheRecordAndWritesOnPost) {
    auto d = Machines({{"A", 1.5}, {"B", 2}});
    auto other = Machines({{"Z", 9}});
    TDataSource source(nullptr);
    source.SetDataSet(d.get());
    TDBEdit edit(nullptr);
    edit.SetDataField("Value");
    edit.SetDataSource(&source);
    EXPECT_EQ(edit.GetText(), "1.5");
    d->Next();
    EXPECT_EQ(edit.GetText(), "2");

    // AutoEdit on: typing starts editing, Post writes the text.
    edit.UserType("7.25");
    EXPECT_EQ(d->State(), TDataSetState::dsEdit);
    d->Post();
    EXPECT_DOUBLE_EQ(d->FieldByName("Value").AsFloat(), 7.25);

    // A text that is no number refuses the Post and keeps the edit.
    edit.UserType("x1");
    EXPECT_THROW(d->Post(), EConvertError);
    EXPECT_EQ(d->State(), TDataSetState::dsEdit);
    d->Cancel();
    EXPECT_EQ(edit.GetText(), "7.25");

    // AutoEdit off: read-only until Edit.
    source.SetAutoEdit(false);
    EXPECT_TRUE(edit.GetReadOnly());
    edit.UserType("3");
    EXPECT_EQ(d->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(edit.GetText(), "7.25");
    d->Edit();
    EXPECT_FALSE(edit.GetReadOnly());
    d->Cancel();

    // The source switched to another dataset: the edit shows its record.
    source.SetDataSet(other.get());
    EXPECT_EQ(edit.GetText(), "9");
    source.SetDataSet(nullptr);
    EXPECT_EQ(edit.GetText(), "");
}

TEST_F(DBControlsTest, GridListsMovesAndEditsInPlace) {
    auto d = Machines({{"A", 1}, {"B", 2}, {"C", 3}});
    TDataSource source(nullptr);
    source.SetDataSet(d.get());
    TDBGrid grid(nullptr);
    TColumn* c = grid.Columns().Add();
    c->SetFieldName("Name");
    c->GetTitle()->SetCaption("Machine");
    grid.SetDataSource(&source);
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.Cells(1, 0), "Machine");
    EXPECT_EQ(grid.Cells(1, 3), "C");
    EXPECT_EQ(grid.Cells(0, 1), ">");

    grid.SetRow(3);
    EXPECT_EQ(d->RecNo(), 3);
    EXPECT_EQ(grid.Cells(0, 3), ">");
    d->First();
    EXPECT_EQ(grid.GetRow(), 1);

    grid.SetCol(1);
    grid.ShowEditor();
    grid.InplaceEditByUser("AA");
    EXPECT_EQ(d->State(), TDataSetState::dsEdit);
    EXPECT_EQ(grid.Cells(0, 1), "I");
    // Leaving the row posts the record.
    grid.SetRow(2);
    EXPECT_EQ(d->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid.Cells(1, 1), "AA");
    EXPECT_EQ(d->RecNo(), 2);

    // A new record has its own row, marked "*".
    d->Append();
    ASSERT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.Cells(0, 4), "*");
    d->Cancel();
    EXPECT_EQ(grid.GetRowCount(), 4);
}

TEST_F(DBControlsTest, NavigatorButtonsFollowPositionAndState) {
    auto d = Machines({{"A", 1}, {"B", 2}});
    TDataSource source(nullptr);
    source.SetDataSet(d.get());
    TDBNavigator nav(nullptr);
    nav.SetDataSource(&source);
    auto enabled = [&] {
        std::string s;
        for (int i = 0; i < kNavigateBtnCount; ++i)
            s += nav.Button(static_cast<TNavigateBtn>(i)).GetEnabled() ? '1' : '0';
        return s;
    };
    // first prior next last insert delete edit post cancel refresh
    EXPECT_EQ(enabled(), "0011111001");
    nav.BtnClick(nbNext);
    EXPECT_EQ(d->RecNo(), 2);
    EXPECT_EQ(enabled(), "1100111001");
    nav.BtnClick(nbEdit);
    EXPECT_EQ(enabled(), "0000000110");
    nav.BtnClick(nbCancel);
    // Taken over by the owner: nothing else happens.
    nav.OnBeforeAction = [](TObject&, TNavigateBtn b, bool& handled) { handled = b == nbDelete; };
    nav.BtnClick(nbDelete);
    EXPECT_EQ(d->RecordCount(), 2);
    EXPECT_EQ(nav.Button(nbFirst).GetHint(), "First record");
}

}  // namespace
}  // namespace qmx

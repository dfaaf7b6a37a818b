// What bound controls and the machine tables rely on: the dataset's events
// around Post, Delete and moves (a refused Post keeps the edit), reading all
// records without moving, and data links that share a source, follow a
// switched dataset and start editing only when the source edits
// automatically.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace qmx {
namespace {

std::unique_ptr<TMemDataSet> Numbers(std::vector<double> values) {
    auto d = std::make_unique<TMemDataSet>();
    d->SetFields({{"Name", TFieldType::ftString, 10, true}, {"Value", TFieldType::ftFloat, 0, false}});
    d->Open();
    int i = 0;
    for (double v : values) d->AppendRecord({std::string(1, static_cast<char>('a' + i++)), v});
    d->First();
    return d;
}

// Writes down the events in order.
struct TEventLog {
    std::string Heard;
    void Watch(TDataSet& d) {
        d.BeforePost = [this](TDataSet&) { Heard += "BP "; };
        d.AfterPost = [this](TDataSet&) { Heard += "AP "; };
        d.BeforeDelete = [this](TDataSet&) { Heard += "BD "; };
        d.AfterDelete = [this](TDataSet&) { Heard += "AD "; };
        d.AfterScroll = [this](TDataSet& ds) { Heard += "SC" + std::to_string(ds.RecNo()) + " "; };
        d.OnUpdateFailed = [this](TDataSet&) { Heard += "F "; };
    }
};

TEST(DataSetEvents, AroundPostDeleteAndMoves) {
    const struct {
        const char* name;
        std::function<void(TMemDataSet&)> op;
        const char* heard;
    } cases[] = {
        {"next", [](TMemDataSet& d) { d.Next(); }, "SC2 "},
        {"first on the first", [](TMemDataSet& d) { d.First(); }, ""},
        {"edit and post",
         [](TMemDataSet& d) {
             d.Edit();
             d.Post();
         },
         "BP AP "},
        {"append and post: the new record is current",
         [](TMemDataSet& d) {
             d.Append();
             d.FieldByName("Name").SetAsString("z");
             d.Post();
         },
         "BP AP SC4 "},
        {"required value missing: no event",
         [](TMemDataSet& d) {
             d.Append();
             try {
                 d.Post();
             } catch (const EDatabaseError&) {}
             d.Cancel();
         },
         ""},
        {"delete: the next record takes the place", [](TMemDataSet& d) { d.Delete(); }, "BD AD SC1 "},
        {"set record number posts first",
         [](TMemDataSet& d) {
             d.Edit();
             d.SetRecNo(3);
         },
         "BP AP SC3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Numbers({1, 2, 3});
        TEventLog log;
        log.Watch(*d);
        c.op(*d);
        EXPECT_EQ(log.Heard, c.heard);
    }
}

// BeforePost raising refuses the record: it stays in edit state with its
// values; BeforeDelete raising keeps the record.
TEST(DataSetEvents, RefusalsKeepTheRecord) {
    auto d = Numbers({1, 2});
    d->BeforePost = [](TDataSet& ds) {
        if (ds.FieldByName("Value").AsFloat() < 0) throw EDatabaseError("negative");
    };
    d->BeforeDelete = [](TDataSet&) { throw EDatabaseError("kept"); };
    d->Edit();
    d->FieldByName("Value").SetAsFloat(-5);
    EXPECT_THROW(d->Post(), EDatabaseError);
    EXPECT_EQ(d->State(), TDataSetState::dsEdit);
    EXPECT_DOUBLE_EQ(d->FieldByName("Value").AsFloat(), -5);
    d->Cancel();
    EXPECT_THROW(d->Delete(), EDatabaseError);
    EXPECT_EQ(d->RecordCount(), 2);
}

// Reading every record leaves the current one, an edit included.
TEST(DataSetEvents, PeekRecordsDoesNotMove) {
    auto d = Numbers({1, 2, 3});
    d->Next();
    d->Edit();
    d->FieldByName("Value").SetAsFloat(20);
    TEventLog log;
    log.Watch(*d);
    std::vector<double> seen;
    d->PeekRecords([&](int) { seen.push_back(d->FieldByName("Value").AsFloat()); });
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(d->RecNo(), 2);
    EXPECT_EQ(d->State(), TDataSetState::dsEdit);
    EXPECT_DOUBLE_EQ(d->FieldByName("Value").AsFloat(), 20);
    EXPECT_EQ(log.Heard, "");
}

// A link that writes down what it hears.
class TRecordingLink : public TDataLink {
public:
    std::string Heard;

protected:
    void ActiveChanged() override { Heard += Active() ? "A+ " : "A- "; }
    void EditingChanged() override { Heard += Editing() ? "E+ " : "E- "; }
    void RecordChanged() override {
        Heard += "R";
        if (DataSet() && DataSet()->Active() && !DataSet()->IsEmpty())
            Heard += DataSet()->FieldByName("Name").AsString();
        Heard += " ";
    }
    void UpdateData() override { Heard += "U "; }
};

TEST(DataLinks, ShareASourceAndFollowItsDataSet) {
    auto a = Numbers({1, 2});
    auto b = Numbers({5});
    b->Edit();
    b->FieldByName("Name").SetAsString("q");
    b->Post();
    TDataSource source(nullptr);
    source.SetDataSet(a.get());
    TRecordingLink one, two;
    one.SetDataSource(&source);
    two.SetDataSource(&source);
    EXPECT_EQ(one.Heard, "A+ Ra ");
    one.Heard.clear();
    two.Heard.clear();

    a->Next();
    EXPECT_EQ(one.Heard, "Rb ");
    EXPECT_EQ(two.Heard, "Rb ");
    one.Heard.clear();
    // Switched: the links show the other dataset's record at once.
    source.SetDataSet(b.get());
    EXPECT_EQ(one.Heard, "Rq ");
    one.Heard.clear();
    source.SetDataSet(nullptr);
    EXPECT_EQ(one.Heard, "A- R ");
}

TEST(DataLinks, EditOnlyWhenTheSourceEditsAutomatically) {
    auto d = Numbers({1});
    TDataSource source(nullptr);
    source.SetDataSet(d.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(d->State(), TDataSetState::dsBrowse);
    d->Edit();
    EXPECT_TRUE(link.Edit());
    d->Cancel();
    source.SetAutoEdit(true);
    link.Heard.clear();
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(d->State(), TDataSetState::dsEdit);
    d->Post();
    EXPECT_EQ(link.Heard, "E+ U E- R" + std::string("a "));
}

// A source that goes away leaves its links without one.
TEST(DataLinks, SourceGoingAwayLeavesTheLinks) {
    auto d = Numbers({1});
    TRecordingLink link;
    {
        TDataSource source(nullptr);
        source.SetDataSet(d.get());
        link.SetDataSource(&source);
    }
    EXPECT_EQ(link.GetDataSource(), nullptr);
    EXPECT_FALSE(link.Active());
    d->Next();  // nothing reaches the link
}

}  // namespace
}  // namespace qmx

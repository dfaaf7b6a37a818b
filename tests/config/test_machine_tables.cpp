// Machine-data tables: layout, look-up by machine name, component names, and
// the one-time import of Paradox tables written here with pxlib.
#include <gtest/gtest.h>

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/machine_tables.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/files.h"

namespace qmx {
namespace {

// One record of a fixture table: name, notes (CP1250 text) and some values;
// fields not given stay empty (NULL in the file).
struct TFixtureRecord {
    // Given in UTF-8 and converted to CP1250 when written, where it has 20 bytes of room.
    std::string name;
    std::string notes;
    // Keyed by the table's field name, such as "Vdi_ps+u", not by the component name.
    std::map<std::string, double> values;
};

// Writes a Paradox table with the machine tables' 80 fields, as earlier
// installations stored them: alpha 20, memo with 50 bytes in the record, numbers.
void WriteParadoxTable(const std::string& file, const std::vector<TFixtureRecord>& records,
                       const std::vector<std::string>& skipFields = {}) {
    std::vector<std::pair<std::string, int>> layout;  // name, offset
    const auto& defs = MachineTableFields();
    // Keeps the table order while leaving out the skipped fields, because the record offsets below
    // are added up in this order.
    std::vector<const TFieldDef*> used;
    for (const auto& d : defs)
        if (std::find(skipFields.begin(), skipFields.end(), d.Name) == skipFields.end()) used.push_back(&d);
    // pxlib takes ownership of the field list and the names.
    auto* fields = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * used.size()));
    int offset = 0;
    // Filled while the fields are laid out, then used to place values by name in the raw record
    // buffer.
    std::map<std::string, std::pair<int, int>> where;  // name -> offset, length
    for (size_t i = 0; i < used.size(); ++i) {
        const TFieldDef& d = *used[i];
        const char type = d.DataType == TFieldType::ftString ? pxfAlpha
            : d.DataType == TFieldType::ftMemo               ? pxfMemoBLOb
                                                             : pxfNumber;
        // The full layout gives a record of 20 + 50 + 78 * 8 = 694 bytes; a skipped field moves
        // all later offsets down.
        const int len = d.DataType == TFieldType::ftString ? 20 : d.DataType == TFieldType::ftMemo ? 50 : 8;
        fields[i] = pxfield_t{strdup(d.Name.c_str()), type, len, 0};
        where[d.Name] = {offset, len};
        offset += len;
    }
    pxdoc_t* doc = PX_new();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PX_create_file(doc, fields, static_cast<int>(used.size()), file.c_str(), pxfFileTypNonIndexDB), 0);
    // Marks the file as CP1250, matching the bytes that Utf8ToAnsi produces for names and notes.
    PX_set_value(doc, "codepage", 1250);
    // Values are put at offsets computed here, so the library must arrive at the same record size;
    // a difference would mean that values land in the wrong fields.
    ASSERT_EQ(PX_get_recordsize(doc), offset);
    std::vector<char> buf(static_cast<size_t>(offset));
    for (const TFixtureRecord& r : records) {
        // The buffer is shared by all records. Without clearing it, a value of one record would
        // carry over into the next that does not set it, and zeroed fields are what reads as
        // empty.
        std::fill(buf.begin(), buf.end(), 0);
        std::string name = Utf8ToAnsi(r.name);
        auto [no, nl] = where["Machine_name"];
        PX_put_data_alpha(doc, buf.data() + no, nl, name.data());
        // The field may have been skipped. Looking it up with [] would then add an entry with
        // offset 0 and length 0, pointing at the machine name.
        if (!r.notes.empty() && where.count("Notes")) {
            std::string notes = Utf8ToAnsi(r.notes);
            auto [mo, ml] = where["Notes"];
            // ml is the room inside the record, while the last argument is the whole length of the
            // notes.
            PX_put_data_blob(doc, buf.data() + mo, ml, notes.data(), static_cast<int>(notes.size()));
        }
        for (const auto& [field, value] : r.values) {
            // at() throws for a field that is misspelt or was skipped, where [] would quietly give
            // offset 0.
            auto [o, l] = where.at(field);
            PX_put_data_double(doc, buf.data() + o, l, value);
        }
        ASSERT_GT(PX_put_record(doc, buf.data()), 0);
    }
    // Closing completes the file; the document object is freed after that.
    PX_close(doc);
    PX_delete(doc);
}

class MachineTablesTest : public ::testing::Test {
protected:
    // The database and the older tables live in separate folders, so a test can tell what is
    // created for the user from what is merely read beside the program.
    std::string Db() const { return tmp_.Path() + "user/" + kMachineDatabaseFile; }
    std::string ProgramFolder() const { return tmp_.Path() + "prog/"; }
    void SetUp() override {
        ASSERT_TRUE(ForceDirectories(tmp_.Path() + "user"));
        ASSERT_TRUE(ForceDirectories(ProgramFolder()));
    }
    // Writes five records: two machines in the first table, one in the second, two in the third.
    // The same mill has 12.5, 22 and 32 in one field, so a value shows which table answered. "Only
    // Z" has no record in the first table.
    void WriteFixtures() {
        WriteParadoxTable(ProgramFolder() + "machines.DB",
                          {{"Frezarka Łódź",
                            "ślimak",
                            {{"Ntba_dok_p", 12.5},
                             {"Vdi_ps+u", 3.25},
                             {"Bsi_ru+", 1.5},
                             {"Bsi_ru-", -2.0},
                             {"GB_blad_poz_sr", 99.0}}},
                           {"Lathe 'A'; --", "", {{"Iso_dok_d", 7.0}}}});
        WriteParadoxTable(ProgramFolder() + "machines_h.DB", {{"Frezarka Łódź", "", {{"Ntba_dok_p", 22.0}}}});
        WriteParadoxTable(ProgramFolder() + "machines_v.DB",
                          {{"Frezarka Łódź", "", {{"Ntba_dok_p", 32.0}}}, {"Only Z", "", {{"JIS_ACR", 4.0}}}});
    }
    TTempFolder tmp_;
};

TEST(MachineTableLayoutTest, EightyFieldsInTableOrder) {
    const auto& f = MachineTableFields();
    ASSERT_EQ(f.size(), 80u);
    EXPECT_EQ(f[0].Name, "Machine_name");
    EXPECT_EQ(f[0].DataType, TFieldType::ftString);
    EXPECT_EQ(f[0].Size, 20);
    EXPECT_TRUE(f[0].Required);
    EXPECT_EQ(f[1].Name, "Notes");
    EXPECT_EQ(f[1].DataType, TFieldType::ftMemo);
    // Group boundaries of the stored order.
    const std::map<size_t, std::string> at = {
        {2, "Ntba_dok_p"},  {10, "Iso_dok_p"},  {18, "Vdi_dok_p"}, {25, "Vdi_ps+u"},      {28, "Bsi_pow_p"},
        {32, "Bsi_ru+"},    {33, "Bsi_ru-"},    {37, "Pn_mar"},    {40, "JIS_Aca"},       {44, "Iso_blad_poz_p"},
        {47, "JIS2_dok_p"}, {58, "ASME_dok_p"}, {69, "GB_dok_p"},  {79, "GB_blad_poz_sr"}};
    // The keys are zero-based positions, so a field inserted or moved anywhere shifts a group
    // start and is reported with its index.
    for (const auto& [i, name] : at) EXPECT_EQ(f[i].Name, name) << i;
    std::set<std::string> unique;
    for (size_t i = 2; i < f.size(); ++i) {
        EXPECT_EQ(f[i].DataType, TFieldType::ftFloat) << f[i].Name;
        unique.insert(f[i].Name);
    }
    // The 80 fields less name and notes; a smaller set would mean that a field name occurs twice.
    EXPECT_EQ(unique.size(), 78u);
}

// A component name is "DaneMaszyna", then nothing, X or Y for table 0, 1 or 2, then "Table" and
// the field. Plus and minus cannot stand in an identifier, so three fields have spellings of their
// own: Vdi_psu for Vdi_ps+u, Bsi_ru for Bsi_ru+ and Bsi_ru2 for Bsi_ru-. The stored spelling with
// its plus sign is refused.
TEST(MachineTableLayoutTest, ComponentNames) {
    struct Case {
        const char* component;
        bool ok;
        int table;
        const char* field;
    };
    const Case cases[] = {
        {"DaneMaszynaTableNtba_dok_p", true, 0, "Ntba_dok_p"},
        {"DaneMaszynaXTableNtba_dok_p", true, 1, "Ntba_dok_p"},
        {"DaneMaszynaYTableGB_blad_poz_sr", true, 2, "GB_blad_poz_sr"},
        {"DaneMaszynaTableVdi_psu", true, 0, "Vdi_ps+u"},
        {"DaneMaszynaXTableBsi_ru", true, 1, "Bsi_ru+"},
        {"DaneMaszynaYTableBsi_ru2", true, 2, "Bsi_ru-"},
        {"DaneMaszynaTableMachine_name", true, 0, "Machine_name"},
        {"DaneMaszynaTableVdi_ps+u", false, 0, ""},
        {"DaneMaszynaZTableNtba_dok_p", false, 0, ""},
        {"DaneMaszynaTableNope", false, 0, ""},
        {"TableNtba_dok_p", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // Set anew for every case, so a result left by the case before cannot pass for this one.
        int table = -1;
        std::string field;
        EXPECT_EQ(MachineFieldFromComponentName(c.component, table, field), c.ok);
        if (c.ok) {
            EXPECT_EQ(table, c.table);
            EXPECT_EQ(field, c.field);
        }
    }
}

TEST_F(MachineTablesTest, CreatedOnFirstOpenAndLookupByName) {
    {
        // The inner block ends this module before the next one opens the file, so the later checks
        // read what was stored, not what was held in memory.
        TDaneMaszynaDataModule dm(Db(), ProgramFolder());
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        // The program folder holds no older tables, so there is nothing to import.
        EXPECT_EQ(dm.ImportedRecords(), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dm.Table(i).TableName(), kMachineTableNames[i]);
            EXPECT_EQ(dm.Table(i).FieldCount(), 80);
            EXPECT_TRUE(dm.Table(i).IsEmpty());
        }
        TTable& t = dm.DaneMaszynaXTable();
        // The second name would end a quoted string and add a statement if it were pasted into
        // SQL; it has to come back unchanged as plain text.
        for (const char* name : {"A", "B';DELETE FROM t;--"}) {
            t.Append();
            t.FieldByName("Machine_name").SetAsString(name);
            t.FieldByName("Bsi_ru-").SetAsFloat(name[0] == 'A' ? 1.0 : 2.0);
            t.Post();
        }
    }
    TDaneMaszynaDataModule dm(Db(), ProgramFolder());
    ASSERT_TRUE(dm.Open());
    TTable& t = dm.DaneMaszynaXTable();
    EXPECT_EQ(TDaneMaszynaDataModule::MachineNames(t), (std::vector<std::string>{"A", "B';DELETE FROM t;--"}));
    ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(t, "B';DELETE FROM t;--"));
    // Component look-ups read the table's current record, so they follow LocateMachine: this is
    // the 2.0 of the second machine.
    EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaXTableBsi_ru2").AsFloat(), 2.0);
    EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaXTableNtba_dok_p").AsFloat(), 0.0);  // never filled
    // No match: the current record stays.
    EXPECT_FALSE(TDaneMaszynaDataModule::LocateMachine(t, "a"));
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "B';DELETE FROM t;--");
    EXPECT_THROW(dm.FieldByComponentName("DaneMaszynaXTableNope"), EDatabaseError);
}

TEST_F(MachineTablesTest, ParadoxTablesImportedOnceAndFoundByLookups) {
    WriteFixtures();
    // The Paradox files are only read: whatever the operator does to the
    // machines afterwards, their bytes stay as they were.
    const char* const paradoxFiles[] = {"machines.DB", "machines_h.DB", "machines_v.DB"};
    auto bytesOf = [this](const char* name) {
        std::ifstream in(ProgramFolder() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken before the first Open, so both the import and the later deletions are covered by the
    // comparison at the end.
    std::map<std::string, std::string> before;
    for (const char* name : paradoxFiles) before[name] = bytesOf(name);
    {
        TDaneMaszynaDataModule dm(Db(), ProgramFolder());
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        EXPECT_EQ(dm.LastError(), "");
        // The total over all three files: 2 + 1 + 2.
        EXPECT_EQ(dm.ImportedRecords(), 5);
        // Despite its name, x is the first table, not the X table.
        TTable& x = dm.DaneMaszynaTable();
        EXPECT_EQ(TDaneMaszynaDataModule::MachineNames(x),
                  (std::vector<std::string>{"Frezarka Łódź", "Lathe 'A'; --"}));
        ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(x, "Frezarka Łódź"));
        EXPECT_EQ(x.FieldByName("Notes").AsString(), "ślimak");
        EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaTableNtba_dok_p").AsFloat(), 12.5);
        EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaTableVdi_psu").AsFloat(), 3.25);
        EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaTableBsi_ru").AsFloat(), 1.5);
        EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaTableBsi_ru2").AsFloat(), -2.0);
        EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaTableGB_blad_poz_sr").AsFloat(), 99.0);
        // Empty in the Paradox file: NULL here, read as 0.
        EXPECT_TRUE(x.FieldByName("Iso_dok_d").IsNull());
        EXPECT_DOUBLE_EQ(x.FieldByName("Iso_dok_d").AsFloat(), 0.0);

        ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(x, "Lathe 'A'; --"));
        EXPECT_DOUBLE_EQ(x.FieldByName("Iso_dok_d").AsFloat(), 7.0);
        // The fixture's empty notes were never put into the record, so they arrive as NULL and not
        // as an empty text.
        EXPECT_TRUE(x.FieldByName("Notes").IsNull());

        // Each axis table found separately by the same name.
        const double expected[3] = {12.5, 22.0, 32.0};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(dm.Table(i), "Frezarka Łódź")) << i;
            EXPECT_DOUBLE_EQ(dm.Table(i).FieldByName("Ntba_dok_p").AsFloat(), expected[i]);
        }
        EXPECT_FALSE(TDaneMaszynaDataModule::LocateMachine(dm.DaneMaszynaTable(), "Only Z"));
        ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(dm.DaneMaszynaYTable(), "Only Z"));
        EXPECT_DOUBLE_EQ(dm.FieldByComponentName("DaneMaszynaYTableJIS_ACR").AsFloat(), 4.0);

        // The operator deletes every machine of the first table; their side
        // records go with them.
        x.First();
        while (!x.IsEmpty()) x.Delete();
    }
    // Reopened: no second import, neither with data nor after all machines were deleted.
    TDaneMaszynaDataModule dm(Db(), ProgramFolder());
    ASSERT_TRUE(dm.Open());
    EXPECT_EQ(dm.ImportedRecords(), 0);
    EXPECT_TRUE(dm.DaneMaszynaTable().IsEmpty());
    // The mill's record here went when its machine was deleted from the first table, though
    // nothing was deleted through this table.
    EXPECT_EQ(dm.DaneMaszynaXTable().RecordCount(), 0);
    // "Only Z" stays because no machine of that name was deleted from the first table.
    EXPECT_EQ(TDaneMaszynaDataModule::MachineNames(dm.DaneMaszynaYTable()), std::vector<std::string>{"Only Z"});
    for (const char* name : paradoxFiles) {
        // Two failed reads would compare as equal, so the earlier contents must first be shown to
        // exist.
        EXPECT_FALSE(before[name].empty()) << name;
        EXPECT_EQ(bytesOf(name), before[name]) << name;
    }
}

// Runs Debian's Python on a script with the database file as its argument;
// the script's standard output.
std::string PythonOutput(const std::string& script, const std::string& db, const std::string& dir) {
    const std::string py = dir + "check.py";
    const std::string out = dir + "check.out";
    // The temporary stream is closed at the end of this statement, so the script is completely on
    // disk before Python starts.
    std::ofstream(py) << script;
    // Error output goes into the same file, so a failing script shows its message in the
    // comparison.
    const std::string cmd = std::string(QMX_PYTHON) + " " + py + " '" + db + "' > " + out + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the database through Python's own sqlite3 module instead of the program's classes. In a
// row of index_list, column 1 is the index name and column 2 is 1 for a unique index. Ordering by
// rowid lists the machines in the order they were stored.
constexpr const char* kIndexScript = R"(import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
for t in ("machines", "machines_h", "machines_v"):
    unique = [r[1] for r in con.execute('PRAGMA index_list("%s")' % t) if r[2] == 1]
    names = [r[0] for r in con.execute('SELECT "Machine_name" FROM "%s" ORDER BY rowid' % t)]
    print(t, unique, names)
)";

// An earlier table may name a machine twice: the first record is taken, the
// others are skipped and counted, and the tables get their unique indexes.
TEST_F(MachineTablesTest, ParadoxDuplicateNamesKeepTheFirstAndAreCounted) {
    WriteParadoxTable(ProgramFolder() + "machines.DB",
                      {{"Frezarka", "", {{"Ntba_dok_p", 1.0}}},
                       {"Tokarka", "", {{"Ntba_dok_p", 2.0}}},
                       {"Frezarka", "", {{"Ntba_dok_p", 3.0}}}});
    std::vector<std::string> log;
    TDaneMaszynaDataModule dm(Db(), ProgramFolder());
    // Set before Open, because the import and its log messages happen inside it.
    dm.OnLog = [&](const std::string& line) { log.push_back(line); };
    ASSERT_TRUE(dm.Open()) << dm.LastError();
    EXPECT_EQ(dm.ImportedRecords(), 2);
    EXPECT_EQ(dm.SkippedDuplicates(), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("machines.DB: 1 record"), std::string::npos) << log[0];
    ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(dm.DaneMaszynaTable(), "Frezarka"));
    // 1.0 belongs to the first of the two records; 3.0 would mean that the later one had replaced
    // it.
    EXPECT_DOUBLE_EQ(dm.DaneMaszynaTable().FieldByName("Ntba_dok_p").AsFloat(), 1.0);
    // The two side tables had no older files and are empty, yet they get their indexes as well.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(dm.HasUniqueIndex(i)) << i;
    // The module lets go of the database before another process reads it.
    dm.Close();
    EXPECT_EQ(PythonOutput(kIndexScript, Db(), tmp_.Path()),
              "machines ['machines_machine_name'] ['Frezarka', 'Tokarka']\n"
              "machines_h ['machines_h_machine_name'] []\n"
              "machines_v ['machines_v_machine_name'] []\n");
}

// A database whose table already holds a name twice keeps working without
// the index; the log names the duplicates, and Post still refuses a name
// another record holds.
TEST_F(MachineTablesTest, StoredDuplicatesKeepTheTableWithoutItsIndex) {
    {
        // Writes the table without the data module, so no unique index stands in the way of the
        // second "A". The other two tables do not exist yet and are created by Open below.
        TDatabase db;
        db.Open(Db());
        db.CreateTable("machines_h", MachineTableFields());
        db.ExecSQL(R"(INSERT INTO "machines_h" ("Machine_name") VALUES (?), (?), (?))", {"A", "B", "A"});
    }
    std::vector<std::string> log;
    TDaneMaszynaDataModule dm(Db(), ProgramFolder());
    dm.OnLog = [&](const std::string& line) { log.push_back(line); };
    ASSERT_TRUE(dm.Open()) << dm.LastError();
    EXPECT_TRUE(dm.HasUniqueIndex(0));
    EXPECT_FALSE(dm.HasUniqueIndex(1));
    // One message covers the table, and it names just the repeated machine: "A" appears in it and
    // "B" does not.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("machines_h"), std::string::npos);
    EXPECT_NE(log[0].find("\"A\""), std::string::npos) << log[0];
    EXPECT_EQ(log[0].find("\"B\""), std::string::npos) << log[0];

    TTable& h = dm.DaneMaszynaXTable();
    EXPECT_EQ(h.RecordCount(), 3);
    // The text returned here becomes the message of the exception that Post throws.
    dm.DuplicateNameMessage = [](const std::string& name) { return "taken: " + name; };
    h.Append();
    h.FieldByName(kMachineNameField).SetAsString("B");
    try {
        h.Post();
        // Reached only if Post accepted the name; the exception skips it.
        ADD_FAILURE() << "a taken name was posted";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "taken: B");
    }
    // A refused Post leaves the new record in insert state, so correcting the name and posting
    // again is enough. The same record is then stored as "C", the fourth row in the listing below.
    EXPECT_EQ(h.State(), TDataSetState::dsInsert);
    h.FieldByName(kMachineNameField).SetAsString("C");
    h.Post();
    dm.Close();
    EXPECT_EQ(PythonOutput(kIndexScript, Db(), tmp_.Path()),
              "machines ['machines_machine_name'] []\n"
              "machines_h [] ['A', 'B', 'A', 'C']\n"
              "machines_v ['machines_v_machine_name'] []\n");
}

TEST_F(MachineTablesTest, NoImportWhenTheDatabaseAlreadyHasMachines) {
    {
        TDaneMaszynaDataModule dm(Db(), ProgramFolder());
        ASSERT_TRUE(dm.Open());
        dm.DaneMaszynaTable().Append();
        dm.DaneMaszynaTable().FieldByName("Machine_name").SetAsString("Own");
        dm.DaneMaszynaTable().Post();
    }
    // The older tables appear only after the user's own machine was stored, so the first Open had
    // nothing to import.
    WriteFixtures();
    TDaneMaszynaDataModule dm(Db(), ProgramFolder());
    ASSERT_TRUE(dm.Open());
    EXPECT_EQ(dm.ImportedRecords(), 0);
    EXPECT_EQ(TDaneMaszynaDataModule::MachineNames(dm.DaneMaszynaTable()), std::vector<std::string>{"Own"});
    // The third table is empty and its older file has records, but the import is left out for all
    // tables, not table by table.
    EXPECT_TRUE(dm.DaneMaszynaYTable().IsEmpty());
}

TEST_F(MachineTablesTest, MissingFieldsAndBrokenFiles) {
    // A table without some fields imports the others; they stay NULL.
    WriteParadoxTable(ProgramFolder() + "machines.DB", {{"M", "", {{"Pn_mar", 5.0}}}}, {"Notes", "Vdi_ps+u"});
    {
        TDaneMaszynaDataModule dm(Db(), ProgramFolder());
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        EXPECT_EQ(dm.ImportedRecords(), 1);
        ASSERT_TRUE(TDaneMaszynaDataModule::LocateMachine(dm.DaneMaszynaTable(), "M"));
        EXPECT_DOUBLE_EQ(dm.DaneMaszynaTable().FieldByName("Pn_mar").AsFloat(), 5.0);
        EXPECT_TRUE(dm.DaneMaszynaTable().FieldByName("Vdi_ps+u").IsNull());
    }
    // A damaged file: nothing is imported, the tables are still usable, and
    // the import is tried again on the next start.
    TTempFolder other;
    // A folder of its own for both the database and the older tables keeps the successful import
    // above from affecting this part.
    const std::string db = other.Path() + kMachineDatabaseFile;
    {
        std::ofstream(other.Path() + "machines.DB", std::ios::binary) << std::string(3000, '\x7f');
        TDaneMaszynaDataModule dm(db, other.Path());
        ASSERT_TRUE(dm.Open());
        // Open succeeds although the import failed, so the error text is what shows the failure.
        EXPECT_NE(dm.LastError(), "");
        EXPECT_EQ(dm.ImportedRecords(), 0);
        EXPECT_TRUE(dm.DaneMaszynaTable().IsEmpty());
    }
    WriteFixtures();
    // The damaged file makes room for the sound one, which is moved under the same name. Only the
    // first table is moved, so the next Open imports its 2 records and not all 5.
    ASSERT_TRUE(DeleteFile(other.Path() + "machines.DB"));
    ASSERT_TRUE(RenameFile(ProgramFolder() + "machines.DB", other.Path() + "machines.DB"));
    TDaneMaszynaDataModule dm(db, other.Path());
    ASSERT_TRUE(dm.Open()) << dm.LastError();
    EXPECT_EQ(dm.ImportedRecords(), 2);
}

// Each import that fails tells the operator's side once, with its reason;
// nothing of it stays and the next Open with a usable library imports.
TEST_F(MachineTablesTest, AFailedImportIsReportedOnceAndTriedAgain) {
    using TFailure = TDaneMaszynaDataModule::TImportFailure;
    // The two ways an import can fail here: a sound table without a library to read it, and a
    // library with a table it cannot read.
    struct Case {
        const char* name;
        bool damagedFile;  // else the library is missing
        TFailure failure;
    };
    const Case cases[] = {
        {"library missing", false, TFailure::LibraryMissing},
        {"damaged file", true, TFailure::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder folder;
        const std::string db = folder.Path() + kMachineDatabaseFile;
        if (c.damagedFile) std::ofstream(folder.Path() + "machines.DB", std::ios::binary) << std::string(3000, '\x7f');
        else WriteParadoxTable(folder.Path() + "machines.DB", {{"Kept", "", {{"Pn_mar", 1.0}}}});
        std::vector<std::pair<TFailure, std::string>> told;
        {
            TDaneMaszynaDataModule dm(db, folder.Path());
            // Must be set before Open, which loads the library. A name that does not exist stands
            // for a computer without it.
            if (!c.damagedFile) dm.ParadoxLibraryFile = "libqmx-no-such-paradox.so.0";
            // Collects into a list outside the block, so the reports of both openings are counted
            // together.
            dm.OnImportFailed = [&told](TFailure f, const std::string& detail) { told.emplace_back(f, detail); };
            ASSERT_TRUE(dm.Open());
            EXPECT_EQ(dm.ImportedRecords(), 0);
            EXPECT_TRUE(dm.DaneMaszynaTable().IsEmpty());
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].first, c.failure);
            EXPECT_EQ(told[0].second, dm.LastError());
            if (!c.damagedFile) EXPECT_NE(told[0].second.find("libqmx-no-such-paradox.so.0"), std::string::npos);
        }
        // The damaged file is still damaged, so a second opening would fail again; only the other
        // case can go on to a successful import.
        if (c.damagedFile) continue;
        // This module keeps its default library name, so the table refused before can now be read.
        TDaneMaszynaDataModule dm(db, folder.Path());
        dm.OnImportFailed = [&told](TFailure f, const std::string& detail) { told.emplace_back(f, detail); };
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        EXPECT_EQ(dm.ImportedRecords(), 1);
        // Still the one report from the failed opening: an import that succeeds does not call the
        // handler.
        EXPECT_EQ(told.size(), 1u);
    }
}

// An open put off until first use: nothing touches the database before it;
// whichever use comes first opens it once and says how that went.
TEST_F(MachineTablesTest, AnOpenOnFirstUseRunsAtTheFirstUseOnly) {
    struct Case {
        const char* name;
        // One way of reaching the module; each has to set off the postponed opening by itself.
        std::function<void(TDaneMaszynaDataModule&)> use;
    };
    const Case cases[] = {
        {"Active", [](TDaneMaszynaDataModule& dm) { (void)dm.Active(); }},
        {"a table", [](TDaneMaszynaDataModule& dm) { (void)dm.DaneMaszynaYTable(); }},
        {"a data source", [](TDaneMaszynaDataModule& dm) { (void)dm.DataSource(1); }},
        {"EnsureOpen", [](TDaneMaszynaDataModule& dm) { (void)dm.EnsureOpen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before created the database; without removing it, the check that nothing exists
        // before the first use would fail.
        std::remove(Db().c_str());
        TDaneMaszynaDataModule dm(Db(), ProgramFolder());
        std::vector<bool> told;
        // The handler itself uses a table. That must find the database already open, and must not
        // start the opening or the report a second time.
        dm.OpenOnFirstUse([&](bool ok) {
            // The tables are usable from within the report.
            told.push_back(ok && dm.DaneMaszynaTable().Active());
        });
        EXPECT_FALSE(FileExists(Db()));
        EXPECT_TRUE(told.empty());
        c.use(dm);
        // Comparing the whole list checks the result and the count together: one report, and it
        // says true.
        EXPECT_EQ(told, std::vector<bool>{true});
        EXPECT_TRUE(FileExists(Db()));
        EXPECT_TRUE(dm.Active());
        // The Active() call just above was one more use, and it added no report.
        EXPECT_EQ(told.size(), 1u);  // once
    }
}

TEST_F(MachineTablesTest, AnOpenOnFirstUseThatFailsSaysSoAndACloseDropsIt) {
    {
        // The folder is missing, so the database file cannot be created and the postponed opening
        // fails.
        TDaneMaszynaDataModule dm(tmp_.Path() + "no/such/folder/" + kMachineDatabaseFile, ProgramFolder());
        std::vector<bool> told;
        dm.OpenOnFirstUse([&](bool ok) { told.push_back(ok); });
        EXPECT_FALSE(dm.EnsureOpen());
        EXPECT_EQ(told, std::vector<bool>{false});
        EXPECT_NE(dm.LastError(), "");
        EXPECT_FALSE(dm.Active());
        // Active() above counts as a use as well, yet it brought neither another attempt nor
        // another report.
        EXPECT_EQ(told.size(), 1u);  // not tried again
    }
    TDaneMaszynaDataModule dm(Db(), ProgramFolder());
    bool told = false;
    dm.OpenOnFirstUse([&](bool) { told = true; });
    dm.Close();  // the program ends before any use
    // After Close this is no longer a first use: nothing is opened, reported or created on disk.
    EXPECT_FALSE(dm.Active());
    EXPECT_FALSE(told);
    EXPECT_FALSE(FileExists(Db()));
}

TEST_F(MachineTablesTest, OlderTablesPresentWhenAnyOfTheirFilesIsThere) {
    // The module is not opened here; the question is answered from the program folder alone.
    TDaneMaszynaDataModule dm(Db(), ProgramFolder());
    EXPECT_FALSE(dm.OlderTablesPresent());
    // Each file is there alone and removed afterwards, so any one of the three has to be enough.
    // Its content is just "x", which shows that presence counts and not whether the table can be
    // read.
    for (const char* file : {"machines_v.DB", "machines_h.DB", "machines.DB"}) {
        SCOPED_TRACE(file);
        std::ofstream(ProgramFolder() + file) << "x";
        EXPECT_TRUE(dm.OlderTablesPresent());
        std::remove((ProgramFolder() + file).c_str());
    }
    // A name that merely begins like a table's file is not counted.
    std::ofstream(ProgramFolder() + "machines.db.bak") << "x";
    EXPECT_FALSE(dm.OlderTablesPresent());
}

// A program folder the program cannot write (an installation in a system
// folder) keeps its machines beside the program, as it keeps qmx.ini: the
// user's database starts as a copy of them, takes the operator's changes, and
// leaves the installed file as it was. While no copy can be made they are
// still read where they are.
TEST_F(MachineTablesTest, AReadOnlyInstallationsMachinesStartTheUsersDatabase) {
    const std::string installed = ProgramFolder() + kMachineDatabaseFile;
    const auto names = [](TDaneMaszynaDataModule& dm) { return TDaneMaszynaDataModule::MachineNames(dm.Table(0)); };
    {
        TDaneMaszynaDataModule dm(installed, ProgramFolder());
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        dm.Table(0).Append();
        dm.Table(0).FieldByName("Machine_name").SetAsString("Installed mill");
        dm.Table(0).Post();
    }
    const auto bytes = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Read after the module above is gone, so that this is the finished state of the installed
    // file.
    const std::string installedBytes = bytes(installed);

    // No user folder to copy into: read where they are.
    {
        // The third argument names the installed database. The folder "gone" does not exist, so no
        // copy can be made there and the installed file is read in its place.
        TDaneMaszynaDataModule dm(tmp_.Path() + "gone/" + kMachineDatabaseFile, ProgramFolder(), installed);
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        EXPECT_EQ(names(dm), std::vector<std::string>{"Installed mill"});
    }
    const TProgramPaths paths = TProgramPaths::ForFolders(ProgramFolder(), tmp_.Path() + "user/", "qmx");
    {
        // The user's folder has no database yet, so this Open starts it as a copy; the machine
        // added next goes into that copy.
        TDaneMaszynaDataModule dm(paths);
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        EXPECT_EQ(names(dm), std::vector<std::string>{"Installed mill"});
        dm.Table(0).Append();
        dm.Table(0).FieldByName("Machine_name").SetAsString("User lathe");
        dm.Table(0).Post();
    }
    // A second start finds the user's database and must not copy again, or "User lathe" would be
    // lost.
    TDaneMaszynaDataModule dm(paths);
    ASSERT_TRUE(dm.Open()) << dm.LastError();
    EXPECT_EQ(names(dm), (std::vector<std::string>{"Installed mill", "User lathe"}));
    EXPECT_TRUE(FileExists(Db()));
    EXPECT_EQ(bytes(installed), installedBytes);
}

TEST_F(MachineTablesTest, UnusableDatabaseReportsFalse) {
    // The parent folders do not exist, so no database file can be created at this path.
    TDaneMaszynaDataModule dm(tmp_.Path() + "no/such/folder/" + kMachineDatabaseFile, ProgramFolder());
    EXPECT_FALSE(dm.Open());
    EXPECT_FALSE(dm.Active());
    EXPECT_NE(dm.LastError(), "");
}

// ---- a damaged database -------------------------------------------------------------

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A database of random bytes, or a sound header with damaged pages after it:
// Open refuses it naming the damage (machines are never written into it),
// and StartFresh keeps its bytes under a name of their own beside a new,
// empty database; the damaged file is never changed.
TEST_F(MachineTablesTest, ADamagedDatabaseIsRefusedAndAFreshOneKeepsItBeside) {
    // Builds a sound database with 60 machines, 20 in each table, enough to fill several pages.
    // The folder "none" does not exist, so no older tables are imported into it.
    const auto sound = [this] {
        std::remove(Db().c_str());
        TDaneMaszynaDataModule dm(Db(), tmp_.Path() + "none/");
        ASSERT_TRUE(dm.Open()) << dm.LastError();
        for (int i = 0; i < 60; ++i) dm.AddMachine(i % 3, "Machine " + std::to_string(i));
        dm.Close();
    };
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"random bytes",
         [this] {
             std::string bytes(20000, '\0');
             uint32_t x = 12345;
             // A multiplicative generator wrapping at 32 bits gives the same bytes on every run.
             // The top byte is taken because the low bits of such a generator repeat quickly.
             for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
             std::ofstream(Db(), std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"damaged pages after a sound header",
         [&] {
             sound();
             std::string bytes = Bytes(Db());
             // Makes sure that several pages lie behind the first one; otherwise there would be
             // little left to damage.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // The first 4096 bytes stay as they are, so the file still begins like a proper
             // database and the damage shows only when later pages are read. The pattern changes
             // from byte to byte: 0xA5 at 4096, 0xA4 at 4097.
             for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i & 0xFF));
             std::ofstream(Db(), std::ios::binary | std::ios::trunc) << bytes;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes ".damaged" and ".damaged-2" left by the case before; if the first were still
        // there, the name expected below would be taken.
        for (int n = 1; n <= 2; ++n) std::remove((Db() + ".damaged" + (n > 1 ? "-2" : "")).c_str());
        c.make();
        const std::string damaged = Bytes(Db());
        TDaneMaszynaDataModule dm(Db(), tmp_.Path() + "none/");
        EXPECT_TRUE(dm.DatabasePresent());
        EXPECT_FALSE(dm.Open());
        EXPECT_FALSE(dm.Active());
        EXPECT_NE(dm.LastError(), "");
        EXPECT_EQ(dm.DatabaseFile(), Db());
        // The refused Open must leave the file byte for byte as it was.
        EXPECT_EQ(Bytes(Db()), damaged);

        // The name is known before anything is moved, and StartFresh must then return the same
        // one.
        const std::string kept = dm.DamagedFileKeptAs();
        EXPECT_EQ(kept, Db() + ".damaged");
        EXPECT_EQ(dm.StartFresh(), kept);
        EXPECT_TRUE(dm.Active());
        EXPECT_TRUE(TDaneMaszynaDataModule::MachineNames(dm.DaneMaszynaTable()).empty());
        EXPECT_EQ(Bytes(kept), damaged);
        dm.AddMachine(0, "Mill");
        dm.Close();
        // The next start reads the fresh one.
        TDaneMaszynaDataModule again(Db(), tmp_.Path() + "none/");
        ASSERT_TRUE(again.Open()) << again.LastError();
        EXPECT_EQ(TDaneMaszynaDataModule::MachineNames(again.DaneMaszynaTable()), std::vector<std::string>{"Mill"});
    }
}

}  // namespace
}  // namespace qmx

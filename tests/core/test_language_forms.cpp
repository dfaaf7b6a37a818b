// Translation of a window's component tree from the language files.
//
// The control classes below carry the class names and published properties
// of the real controls, so the translation finds them the same way.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/language.h"
#include "platform/components/component.h"
#include "platform/components/strings.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"

namespace qmx {
namespace {

// Exercises TLanguage against small in-memory component trees. Lightweight control classes publish
// their fields by name through the class tables, and TestWindow assembles them into a form filled
// with design-time texts. The tests run either ApplyLanguageToForm, which applies one language id
// to a form, or TranslateForm, which puts the chosen language on top of English, and then compare
// fields with what the fixture files hold. Texts that no key touches must keep their design-time
// value, so those values double as markers for skipped keys. Later tests replace the file reader,
// the message box and the system language query with hooks, to count reads, record errors and stay
// independent of the machine.
const std::string kFixturesLanguageForms = std::string(QMX_TEST_DIR) + "/lang_fixtures/";

// ---- stand-ins for the controls -------------------------------------------------

class TTestControl : public TComponent {
    QMX_DECLARE_CLASS(TTestControl)
public:
    explicit TTestControl(TComponent* owner) : TComponent(owner) {}
    std::string Caption;
    std::string Hint;
};
// clang-format off
QMX_BEGIN_CLASS(TTestControl, TComponent)
    .Str("Caption", &TTestControl::Caption)
    .Str("Hint", &TTestControl::Hint)
QMX_END_CLASS()

#define QMX_TEST_CONTROL(Class, Parent)                                  \
    class Class : public Parent {                                        \
        QMX_DECLARE_CLASS(Class)                                         \
    public:                                                              \
        explicit Class(TComponent* owner) : Parent(owner) {}             \
    };                                                                   \
    QMX_BEGIN_CLASS(Class, Parent) QMX_END_CLASS()
// clang-format on

QMX_TEST_CONTROL(TForm, TTestControl)
QMX_TEST_CONTROL(TLabel, TTestControl)
QMX_TEST_CONTROL(TButton, TTestControl)
QMX_TEST_CONTROL(TBitBtn, TButton)
QMX_TEST_CONTROL(TCheckBox, TTestControl)
QMX_TEST_CONTROL(TPanel, TTestControl)
QMX_TEST_CONTROL(TMenuItem, TTestControl)
QMX_TEST_CONTROL(TTabSheet, TTestControl)
QMX_TEST_CONTROL(TGroupBox, TTestControl)
QMX_TEST_CONTROL(TRadioButton, TTestControl)
QMX_TEST_CONTROL(TSpeedButton, TTestControl)
QMX_TEST_CONTROL(TRpLabel, TTestControl)

// Controls with a list of texts; they also have a Caption, which the
// translation must leave alone where the class does not take it.
class TListControl : public TTestControl {
    QMX_DECLARE_CLASS(TListControl)
public:
    explicit TListControl(TComponent* owner) : TTestControl(owner) {}
    TStringList Items;
    // The getter is const but hands out a writable pointer to the member, so a caller that reaches
    // the list through the property table edits the control's own lines. The control keeps
    // ownership of the list.
    TStrings* GetItems() const { return const_cast<TStringList*>(&Items); }
};
// clang-format off
QMX_BEGIN_CLASS(TListControl, TTestControl)
    .Obj("Items", &TListControl::GetItems)
QMX_END_CLASS()
// clang-format on

QMX_TEST_CONTROL(TComboBox, TListControl)
QMX_TEST_CONTROL(TRadioGroup, TListControl)

class TNotebook : public TTestControl {
    QMX_DECLARE_CLASS(TNotebook)
public:
    explicit TNotebook(TComponent* owner) : TTestControl(owner) {}
    TStringList Pages;
    TStrings* GetPages() const { return const_cast<TStringList*>(&Pages); }
};
// clang-format off
QMX_BEGIN_CLASS(TNotebook, TTestControl)
    .Obj("Pages", &TNotebook::GetPages)
QMX_END_CLASS()
// clang-format on

class THeaderSection : public TCollectionItem {
    QMX_DECLARE_CLASS(THeaderSection)
public:
    explicit THeaderSection(TCollection* collection) : TCollectionItem(collection) {}
    // A section has neither a Caption nor a Hint; its heading is reached through the collection,
    // then the item, then this field.
    std::string Text;
};
// clang-format off
QMX_BEGIN_CLASS(THeaderSection, TCollectionItem)
    .Str("Text", &THeaderSection::Text)
QMX_END_CLASS()
// clang-format on

// A list box with header sections: "items" of a key means the sections, not
// the list box's own lines.
class THeaderListbox : public TListControl {
    QMX_DECLARE_CLASS(THeaderListbox)
public:
    // The collection is built with the class info of THeaderSection, the item type that AddAs and
    // ItemAs name in the tests, and with this list box as its owner.
    explicit THeaderListbox(TComponent* owner)
        : TListControl(owner), Sections(THeaderSection::StaticClassInfo(), this) {}
    TCollection Sections;
    TCollection* GetSections() const { return const_cast<TCollection*>(&Sections); }
};
// clang-format off
QMX_BEGIN_CLASS(THeaderListbox, TListControl)
    .Obj("Sections", &THeaderListbox::GetSections)
QMX_END_CLASS()
// clang-format on

class TColumnTitle : public TPersistent {
    QMX_DECLARE_CLASS(TColumnTitle)
public:
    std::string Caption;
};
// clang-format off
QMX_BEGIN_CLASS(TColumnTitle, TPersistent)
    .Str("Caption", &TColumnTitle::Caption)
QMX_END_CLASS()
// clang-format on

class TColumn : public TCollectionItem {
    QMX_DECLARE_CLASS(TColumn)
public:
    explicit TColumn(TCollection* collection) : TCollectionItem(collection) {}
    // Held by value, so every column has a title from the start. The heading text sits one object
    // deeper than in a header section: Columns, then the item, then Title, then Caption.
    TColumnTitle Title;
    TColumnTitle* GetTitle() const { return const_cast<TColumnTitle*>(&Title); }
};
// clang-format off
QMX_BEGIN_CLASS(TColumn, TCollectionItem)
    .Obj("Title", &TColumn::GetTitle)
QMX_END_CLASS()
// clang-format on

class TDBGrid : public TTestControl {
    QMX_DECLARE_CLASS(TDBGrid)
public:
    explicit TDBGrid(TComponent* owner) : TTestControl(owner), Columns(TColumn::StaticClassInfo(), this) {}
    TCollection Columns;
    TCollection* GetColumns() const { return const_cast<TCollection*>(&Columns); }
};
// clang-format off
QMX_BEGIN_CLASS(TDBGrid, TTestControl)
    .Obj("Columns", &TDBGrid::GetColumns)
QMX_END_CLASS()
// clang-format on

class TChartSeries : public TComponent {
    QMX_DECLARE_CLASS(TChartSeries)
public:
    explicit TChartSeries(TComponent* owner) : TComponent(owner) {}
    // A series derives straight from TComponent, so it has no Caption or Hint and Title is the one
    // text it publishes.
    std::string Title;
};
// clang-format off
QMX_BEGIN_CLASS(TChartSeries, TComponent)
    .Str("Title", &TChartSeries::Title)
QMX_END_CLASS()
// clang-format on

// Any series type is translated as a series.
QMX_TEST_CONTROL(TLineSeries, TChartSeries)

// ---- a window ---------------------------------------------------------------

template <class T>
T* Make(TComponent* owner, const std::string& name) {
    // Nothing in these tests deletes the returned pointer; the component is tied to the owner
    // passed here, and the form is the object the tests release.
    auto* c = new T(owner);
    // The name has to be set before a translation runs, because the keys of a language file
    // address components by name.
    c->SetName(name);
    return c;
}

// Copies the entries into a vector, so one comparison checks count, order and content together and
// a failure prints the whole list.
std::vector<std::string> Lines(const TStrings& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Count(); ++i) out.push_back(s.Get(i));
    return out;
}

// A window as designed, with its Polish design-time texts.
struct TestWindow {
    // The one owning pointer. The raw pointers below refer to components created with this form as
    // owner, so they must not be used once the TestWindow is gone.
    std::unique_ptr<TForm> form;
    TButton* ok;
    TLabel* name;
    TComboBox* unit;
    TNotebook* notebook;
    TRadioGroup* mode;
    THeaderListbox* results;
    TLineSeries* series;
    TDBGrid* grid;
    TMenuItem* fileItem;
    TCheckBox* autoCheck;
    TPanel* panel;
    TBitBtn* save;

    // The default name matches the window section that the fixtures fill. Passing another name
    // gives the same controls under a window that those keys do not address.
    explicit TestWindow(const std::string& formName = "TestForm") : form(std::make_unique<TForm>(nullptr)) {
        form->SetName(formName);
        form->Caption = "Okno";
        ok = Make<TButton>(form.get(), "OkButton");
        ok->Caption = "Tak";
        name = Make<TLabel>(form.get(), "NameLabel");
        name->Caption = "Nazwa";
        unit = Make<TComboBox>(form.get(), "UnitCombo");
        // A marker rather than a real text: the tests check that it survives, since a combo box
        // takes a hint and items but no caption.
        unit->Caption = "combo";
        // Three entries with indexes 0 to 2. The tests translate 0 and 1 and leave 2, so
        // translated, overlaid and untouched entries can be told apart in one list.
        unit->Items.SetCommaText("mm,um,cal");
        notebook = Make<TNotebook>(form.get(), "MainNotebook");
        notebook->Caption = "notebook";
        notebook->Pages.SetCommaText("Odczyt,Pozycjonowanie");
        // No caption is given, so the text a test later finds in mode->Caption can come only from
        // the language file.
        mode = Make<TRadioGroup>(form.get(), "ModeRadioGroup");
        mode->Items.SetCommaText("Liniowy,Obrotowy");
        results = Make<THeaderListbox>(form.get(), "ResultsHeaderListbox");
        // Markers in the list box's own lines. Translated items must land in the sections filled
        // next, and these two must stay as they are.
        results->Items.SetCommaText("a,b");
        for (const char* t : {"Punkt", "Odchylka"}) results->Sections.AddAs<THeaderSection>()->Text = t;
        series = Make<TLineSeries>(form.get(), "PositionSeries");
        series->Title = "Pozycja";
        grid = Make<TDBGrid>(form.get(), "DataGrid");
        for (const char* t : {"Data", "Godzina"}) grid->Columns.AddAs<TColumn>()->Title.Caption = t;
        fileItem = Make<TMenuItem>(form.get(), "FileMenuItem");
        autoCheck = Make<TCheckBox>(form.get(), "AutoCheckBox");
        panel = Make<TPanel>(form.get(), "InfoPanel");
        panel->Caption = "panel";
        save = Make<TBitBtn>(form.get(), "SaveBitBtn");
    }
};

// Applies English alone, without TranslateForm, to a window whose fixture mixes valid keys with
// malformed ones. A bad key must be skipped without failing the call or stopping the keys around
// it.
TEST(ApplyLanguageToForm, SetsThePropertiesTheClassTableListsAndSkipsBadKeys) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    TestWindow w;
    ASSERT_TRUE(lang.ApplyLanguageToForm(*w.form, "en"));

    EXPECT_EQ(w.form->Caption, "Measuring window");
    EXPECT_EQ(w.form->Hint, "Window hint");
    EXPECT_EQ(w.ok->Caption, "OK");  // property part in capitals
    EXPECT_EQ(w.ok->Hint, "Confirm");  // component part in other letter case
    // The design-time text was "Nazwa", so the empty string shows that a key with an empty value
    // is applied and not treated as absent.
    EXPECT_EQ(w.name->Caption, "");  // empty value empties the caption
    // Index 7, "x", no index and -1 skipped; entry 1 set; caption not taken.
    EXPECT_EQ(Lines(w.unit->Items), (std::vector<std::string>{"mm", "micrometre", "cal"}));
    EXPECT_EQ(w.unit->Caption, "combo");
    // The hint is taken from the same component whose caption was refused, so the refusal concerns
    // a single property and not the whole control.
    EXPECT_EQ(w.unit->Hint, "Unit");
    EXPECT_EQ(Lines(w.notebook->Pages), (std::vector<std::string>{"Odczyt", "Positioning"}));
    EXPECT_EQ(w.notebook->Caption, "notebook");
    EXPECT_EQ(w.mode->Caption, "Mode");
    EXPECT_EQ(Lines(w.mode->Items), (std::vector<std::string>{"Linear", "Obrotowy"}));  // "1.5" skipped
    // Header list box: "items" are the header sections; its own lines stay.
    EXPECT_EQ(w.results->Sections.ItemAs<THeaderSection>(0)->Text, "Punkt");
    // Index 1 replaces "Odchylka", while section 0 keeps "Punkt" because no key sets it.
    EXPECT_EQ(w.results->Sections.ItemAs<THeaderSection>(1)->Text, "Deviation");
    EXPECT_EQ(Lines(w.results->Items), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(w.results->Hint, "Results");
    EXPECT_EQ(w.series->Title, "Position");  // a series subclass
    // Index 0 turns "Data" into "Date" inside the nested title object; column 1 has no translation
    // and keeps "Godzina".
    EXPECT_EQ(w.grid->Columns.ItemAs<TColumn>(0)->Title.Caption, "Date");
    EXPECT_EQ(w.grid->Columns.ItemAs<TColumn>(1)->Title.Caption, "Godzina");
    EXPECT_EQ(w.grid->Hint, "Grid");
    EXPECT_EQ(w.fileItem->Caption, "&File");
    EXPECT_EQ(w.fileItem->Hint, "File commands");
    EXPECT_EQ(w.autoCheck->Caption, "Automatic");  // an index on a plain property is ignored
    EXPECT_EQ(w.panel->Caption, "panel");  // class not in the table
    EXPECT_EQ(w.save->Caption, "Save");  // derived from a listed class
    EXPECT_EQ(w.save->Hint, "Save the data");
}

// Every class of the table with a caption and a hint in the file: only the
// properties its row lists change.
TEST(ApplyLanguageToForm, EachClassTakesExactlyTheCaptionAndHintItsRowLists) {
    struct Case {
        // A plain function pointer, which the capture-less lambdas of the table convert to. It
        // returns the common base, so the loops can reach Caption and Hint whatever the concrete
        // class is.
        TTestControl* (*make)(TComponent* owner);
        const char* name;
        bool caption;
        bool hint;
    };
// Builds one row from a class name: a factory for the class, the name as a string, and the two
// expected flags. The string is used again for the component name and the expected text, so it
// cannot drift from the class created.
#define QMX_CASE(Class, caption, hint)                                                     \
    {                                                                                      \
        [](TComponent* o) -> TTestControl* { return new Class(o); }, #Class, caption, hint \
    }
    // Three patterns appear: caption and hint, hint alone, and neither. A change to the
    // translation's own class table needs the matching row changed here, along with the keys in
    // the fixture.
    const Case cases[] = {
        QMX_CASE(TBitBtn, true, true),         QMX_CASE(TTabSheet, true, true),    QMX_CASE(TGroupBox, true, true),
        QMX_CASE(TLabel, true, true),          QMX_CASE(TButton, true, true),      QMX_CASE(TRadioButton, true, true),
        QMX_CASE(TCheckBox, true, true),       QMX_CASE(TSpeedButton, true, true), QMX_CASE(TRpLabel, true, true),
        QMX_CASE(TMenuItem, true, true),       QMX_CASE(TRadioGroup, true, true),  QMX_CASE(TComboBox, false, true),
        QMX_CASE(THeaderListbox, false, true), QMX_CASE(TDBGrid, false, true),     QMX_CASE(TNotebook, false, false),
        QMX_CASE(TPanel, false, false),
    };
#undef QMX_CASE
    // Declared before the vector of raw pointers because it is the owner of every control the loop
    // creates; the vector itself owns nothing.
    TForm form(nullptr);
    form.SetName("ClassTableForm");
    std::vector<TTestControl*> controls;
    for (const Case& c : cases) {
        controls.push_back(c.make(&form));
        // Adding 1 to the C string skips its first letter, so "TLabel" gives the component name
        // "CLabel". The fixture keys must use these names.
        controls.back()->SetName("C" + std::string(c.name + 1));
        // A non-empty marker separates a property left alone from one that was emptied or
        // translated.
        controls.back()->Caption = "designed caption";
        controls.back()->Hint = "designed hint";
    }
    TLanguage lang(kFixturesLanguageForms + "forms");
    ASSERT_TRUE(lang.ApplyLanguageToForm(form, "en"));
    EXPECT_EQ(form.Caption, "caption of the form");
    EXPECT_EQ(form.Hint, "hint of the form");
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A std::string is needed so that "caption of " + cls concatenates. For TComboBox the row
        // is false, true: the caption must still be "designed caption" and the hint must be "hint
        // of TComboBox".
        const std::string cls = cases[i].name;
        EXPECT_EQ(controls[i]->Caption, cases[i].caption ? "caption of " + cls : "designed caption") << cls;
        EXPECT_EQ(controls[i]->Hint, cases[i].hint ? "hint of " + cls : "designed hint") << cls;
    }
}

// The order of the two calls matters: the second overwrites just what its file mentions. The unit
// list goes from mm, um, cal to mm, micrometre, cal with English, then to milimetr, micrometre,
// cal with Polish.
TEST(ApplyLanguageToForm, ChosenLanguageOverEnglishKeepsEnglishWhereItIsSilent) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    TestWindow w;
    ASSERT_TRUE(lang.ApplyLanguageToForm(*w.form, "en"));
    ASSERT_TRUE(lang.ApplyLanguageToForm(*w.form, "pl"));
    EXPECT_EQ(w.form->Caption, "Okno pomiarowe");
    EXPECT_EQ(w.form->Hint, "Window hint");
    EXPECT_EQ(w.ok->Caption, "Zatwierdź");
    EXPECT_EQ(w.ok->Hint, "Confirm");
    EXPECT_EQ(Lines(w.unit->Items), (std::vector<std::string>{"milimetr", "micrometre", "cal"}));
}

// Letter case counts for the window's own name but not for its components. Both blocks use a
// window named "OtherForm", and the second adds a label whose name differs from it only in case.
TEST(ApplyLanguageToForm, WindowsOwnNameMustMatchExactly) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    {
        TestWindow w("OtherForm");
        w.form->Caption = "designed";
        ASSERT_TRUE(lang.ApplyLanguageToForm(*w.form, "en"));
        EXPECT_EQ(w.form->Caption, "designed");  // "otherform" is not the window
    }
    {
        TestWindow w("OtherForm");
        w.form->Caption = "designed";
        // This label must exist before the call, since it is the component that the key can match
        // when the window itself does not.
        TLabel* label = Make<TLabel>(w.form.get(), "OTHERFORM");
        ASSERT_TRUE(lang.ApplyLanguageToForm(*w.form, "en"));
        EXPECT_EQ(w.form->Caption, "designed");
        EXPECT_EQ(label->Caption, "Not for the window");  // the component of that name
    }
}

// Separates two outcomes that both leave the window as designed: a known language with nothing to
// say about this window returns true, while an id that no fixture file carries returns false.
TEST(ApplyLanguageToForm, WindowWithoutSectionSucceedsUnchangedAndUnknownIdFails) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    TestWindow w("AboutForm");
    w.form->Caption = "O programie";
    EXPECT_TRUE(lang.ApplyLanguageToForm(*w.form, "en"));
    EXPECT_EQ(w.form->Caption, "O programie");
    EXPECT_FALSE(lang.ApplyLanguageToForm(*w.form, "de"));
}

// ---- TranslateForm ---------------------------------------------------------------

struct MessageLog {
    // Pairs of message text and box caption, in the order they were shown.
    std::vector<std::pair<std::string, std::string>> shown;
    TErrorMessageBox Box() {
        // The function holds a pointer to this log, so the log must stay alive and in place for as
        // long as the box may be called.
        return [this](const std::string& text, const std::string& caption) { shown.emplace_back(text, caption); };
    }
};

TEST(TranslateForm, EnglishThenChosenLanguageForWindowAndTexts) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    MessageLog log;
    lang.ShowError = log.Box();
    // TranslateForm without an id argument works from this member, so it has to be set before the
    // call.
    lang.LanguageId = "pl";
    TestWindow w;
    lang.TranslateForm(*w.form);
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(w.form->Caption, "Okno pomiarowe");
    EXPECT_EQ(w.ok->Hint, "Confirm");
    // The same call also loads the general texts. "Greeting" comes from the Polish file, and
    // "Farewell" falls back to English just as the window's properties do.
    EXPECT_EQ(lang.GetLanguageText("Greeting"), "Dzień dobry");
    EXPECT_EQ(lang.GetLanguageText("Farewell"), "Goodbye");
    EXPECT_EQ(lang.LanguageId, "pl");
}

TEST(TranslateForm, IdWithoutFileLeavesEnglishWithoutMessage) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    MessageLog log;
    lang.ShowError = log.Box();
    // A named variable instead of a literal, so the test can check afterwards that the call left
    // the id as it was although no file matches it.
    std::string id = "fr";
    TestWindow w;
    lang.TranslateForm(*w.form, id);
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(id, "fr");
    EXPECT_EQ(w.form->Caption, "Measuring window");
    EXPECT_EQ(lang.GetLanguageText("Greeting"), "Hello");
}

TEST(TranslateForm, EmptyIdOnAGermanSystemBecomesDe) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    MessageLog log;
    lang.ShowError = log.Box();
    // 0x0407 is the Windows language identifier for German (Germany). Supplying it through the
    // hook keeps the result independent of the machine running the test.
    lang.SystemLanguage = [] { return uint16_t{0x0407}; };
    lang.LanguageId.clear();
    TestWindow w;
    lang.TranslateForm(*w.form);
    // The id worked out from the system is written back to the member, even though the folder has
    // no file for it.
    EXPECT_EQ(lang.LanguageId, "de");
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(w.form->Caption, "Measuring window");  // no German file: English
}

TEST(TranslateForm, MissingEnglishFileShowsTheErrorAndChangesNothing) {
    TLanguage lang(kFixturesLanguageForms + "no_english");  // holds only Polish
    MessageLog log;
    lang.ShowError = log.Box();
    // The Polish file is present and chosen, yet it must not be applied either: without English as
    // the base the translation stops with the message.
    lang.LanguageId = "pl";
    TestWindow w;
    lang.TranslateForm(*w.form);
    // Asserted rather than expected, because the next checks index the first entry and would read
    // past an empty vector.
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first,
              "There are no files with language text version ! Change application language or install "
              "application again !!!");
    EXPECT_EQ(log.shown[0].second, "Error !!!");
    EXPECT_EQ(w.form->Caption, "Okno");
    EXPECT_EQ(w.ok->Caption, "Tak");
    // No texts were loaded, so the list is empty and a lookup returns an empty string.
    EXPECT_EQ(lang.LanguageTexts()->Count(), 0);
    EXPECT_EQ(lang.GetLanguageText("Greeting"), "");
}

// ---- the language files are read once -----------------------------------------

// Counts the reads of each language file; the bytes come from the disk.
struct CountingReader {
    std::map<std::string, int> reads;
    TLanguageFileReader Reader() {
        return [this](const std::string& fileName) {
            // The count is keyed by the bare file name, which keeps the folder out of the expected
            // map. It goes up before the read, so a failed attempt would count as well.
            ++reads[ExtractFileName(fileName)];
            return ReadFileBytes(fileName);
        };
    }
};

// Every window translated at start asks for English and the chosen
// language: the files are read once, however many windows there are.
TEST(TranslateForm, EachFileIsReadOnceForAllWindowsAndAgainOnlyAfterASwitch) {
    TLanguage lang(kFixturesLanguageForms + "forms");
    CountingReader counter;
    // The hook must be in place before the first translation, otherwise the first reads would go
    // uncounted.
    lang.ReadFile = counter.Reader();
    lang.LanguageId = "pl";
    // The repeated name checks that a second window of the same kind is translated from memory,
    // and "OtherForm" that a different window causes no further read.
    for (const char* name : {"TestForm", "OtherForm", "TestForm"}) {
        TestWindow w(name);
        lang.TranslateForm(*w.form);
        if (w.form->GetName() == "TestForm") EXPECT_EQ(w.form->Caption, "Okno pomiarowe");
    }
    EXPECT_EQ(lang.GetLanguageText("Greeting"), "Dzień dobry");
    // Comparing the whole map also proves that no third file was opened, not just that these two
    // were read once.
    EXPECT_EQ(counter.reads, (std::map<std::string, int>{{"Qmx50_3D_English.lng", 1}, {"Qmx50_3D_Polski.lng", 1}}));

    // English chosen: the Polish texts are let go; back to Polish reads
    // its file once more, English never again.
    lang.LanguageId = "en";
    TestWindow english;
    lang.TranslateForm(*english.form);
    EXPECT_EQ(english.form->Caption, "Measuring window");
    EXPECT_EQ(lang.GetLanguageText("Greeting"), "Hello");
    lang.LanguageId = "pl";
    TestWindow polish;
    lang.TranslateForm(*polish.form);
    EXPECT_EQ(polish.form->Caption, "Okno pomiarowe");
    EXPECT_EQ(lang.GetLanguageText("Greeting"), "Dzień dobry");
    EXPECT_EQ(counter.reads, (std::map<std::string, int>{{"Qmx50_3D_English.lng", 1}, {"Qmx50_3D_Polski.lng", 2}}));
}

// A window made later in the session gets the texts the first one got, even
// when the file changed on the disk in between.
TEST(TranslateForm, LaterWindowsTakeTheTextsReadForTheFirst) {
    TTempFolder temp;
    // Writes a minimal language file: its id, one general text and one window caption, with the
    // same value for both texts. A single changed word therefore shows up in the window and in
    // GetLanguageText alike.
    const auto write = [&](const std::string& name, const std::string& id, const std::string& caption) {
        WriteFileBytesAtomic(temp.Path() + name, "[ID]\nId_Jezyk=" + id + "\n\n[Strings]\nAlpha=" + caption +
                                                     "\n\n[TestForm]\nTestForm.caption=" + caption + "\n");
    };
    write("Qmx50_3D_English.lng", "en", "English");
    write("Qmx50_3D_Polski.lng", "pl", "Polski");
    TLanguage lang(temp.Path());
    lang.LanguageId = "pl";
    TestWindow first;
    lang.TranslateForm(*first.form);
    EXPECT_EQ(first.form->Caption, "Polski");
    // Both files are replaced with texts that differ from the first, so a second read of either
    // one would become visible as a trailing 2.
    write("Qmx50_3D_English.lng", "en", "English 2");
    write("Qmx50_3D_Polski.lng", "pl", "Polski 2");
    // A new window starts again from its design-time texts, so "Polski" below must come from what
    // the language object kept and not from the first form.
    TestWindow second;
    lang.TranslateForm(*second.form);
    EXPECT_EQ(second.form->Caption, "Polski");
    EXPECT_EQ(lang.GetLanguageText("Alpha"), "Polski");
}

// The start window in both shipped languages: each text as the file has it.
TEST(TranslateForm, ShippedFilesGiveTheStartWindowItsTextsInBothLanguages) {
    struct Case {
        const char* id;
        std::vector<std::string> captions;  // simulator, connect, skip, devices, connection
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"en", {"Simulator", "Connect", "Skip", "Devices", "Connection"}, {"All", "USB", "Bluetooth"}},
        {"pl",
         {"Symulator", "Po\u0142\u0105cz", "Pomi\u0144", "Urz\u0105dzenia", "Po\u0142\u0105czenie"},
         {"Wszystkie", "USB", "Bluetooth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Reads the language files in the source tree, not fixtures, so rewording one of these
        // texts there means changing the table above. Each language gets a fresh object and
        // carries nothing over from the previous pass.
        TLanguage lang(std::string(QMX_SOURCE_DIR) + "/data/Languages/");
        lang.LanguageId = c.id;
        TForm form(nullptr);
        form.SetName("SplashScreen");
        // The order must follow the captions column of the table, because the comparison goes by
        // position; the radio group is appended last for "Connection".
        std::vector<TTestControl*> controls{
            Make<TButton>(&form, "SplashButton1"), Make<TButton>(&form, "SplashPolaczButton"),
            Make<TButton>(&form, "SplashAnulujButton"), Make<TGroupBox>(&form, "SplashGroupBox")};
        auto* kinds = Make<TRadioGroup>(&form, "SplashTypPolaczeniaRadioGroup");
        // Three placeholders are needed because translation replaces entries by index and skips an
        // index outside the list; with two, the third kind would never appear.
        kinds->Items.SetCommaText("a,b,c");
        controls.push_back(kinds);
        lang.TranslateForm(form);
        std::vector<std::string> captions;
        for (TTestControl* control : controls) captions.push_back(control->Caption);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(Lines(kinds->Items), c.kinds);
    }
}

}  // namespace
}  // namespace qmx

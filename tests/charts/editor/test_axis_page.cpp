/*
 * Drives the axis page of the chart editor the way an operator would and checks that controls,
 * page and chart axes agree. The fixture builds a chart with one line series, and Open shows the
 * editor on it and returns its axis page. Tests then pick an axis in the list, bring up a tab and
 * act on a control, or change the axis directly and return to the tab to have it loaded again.
 * Dialogs that the page opens are answered by actions queued beforehand, and error boxes end up in
 * a scripted dialog service. The last tests cover the editor opened through Execute and the
 * embedded font and shape editors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/editor/axis_dialogs_p.h"
#include "charts/editor/axis_page_p.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

// Puts the day first and uses slashes, so dates on the page differ visibly from the ISO dates of
// the invariant settings: 6 July 2009 reads "06/07/2009". The lambda runs once, and the page can
// keep the address because the object lasts until the program ends.
const TFormatSettings& EnglishAxisPage() {
    static const TFormatSettings s = [] {
        TFormatSettings f = TFormatSettings::Invariant();
        f.DateSeparator = '/';
        f.ShortDateFormat = "dd/mm/yyyy";
        f.LongDateFormat = "dddd, d mmmm yyyy";
        f.ShortTimeFormat = "hh:nn";
        f.LongTimeFormat = "hh:nn:ss";
        return f;
    }();
    return s;
}

// Prepares an application, the editor's contexts and a chart whose points span X 1 to 4 and Y 10
// to 20. Many expected limits below come from these numbers. The editor itself is made by Open, so
// a test can change the chart first.
struct AxisPageTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    AxisPageTest() {
        // The registry is filled before Open makes an editor with the context built on it.
        RegisterEditorPages(registry);
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
        series = new TLineSeries(form);
        chart->AttachSeries(*series);
        series->AddPointXY(1, 10);
        series->AddPointXY(4, 20);
    }
    // The editor on the chart with its Axis tab active.
    TFormPlotAxis& Open() {
        // The editor belongs to the application, as the program's does: its
        // dialogs and error boxes go through the application.
        dialog = std::make_unique<TChartEditForm>(form, &context);
        // A drawn chart has taken its ranges from the series.
        for (int i = 0; i < chart->AxesList().Count(); ++i) chart->AxesList().GetAxis(i).TakeRangeFromSeries();
        dialog->SetChart(chart);
        dialog->Show();
        EXPECT_TRUE(dialog->SubTabs[cetAxis]->GetTabVisible());
        // The page is looked up after its tab has been selected, and the cast checks that the tab
        // really holds an axis page.
        dialog->SubPage->SelectTabByUser(dialog->SubTabs[cetAxis]->TabIndex());
        auto* page = dynamic_cast<TFormPlotAxis*>(dialog->PageOf(dialog->SubTabs[cetAxis]));
        EXPECT_NE(page, nullptr);
        // The page has already loaded with its own settings by now, so PageAxisChange runs
        // afterwards to write its texts again in the test's formats.
        page->FormatSettings = &EnglishAxisPage();
        page->PageAxisChange();
        return *page;
    }
    // Goes through the same path as an operator's tab click, so the page reacts. Leaving a tab and
    // coming back makes it load the axis again, which several tests rely on after changing the
    // axis directly.
    void Tab(TFormPlotAxis& page, TTabSheet* sheet) { page.PageAxis->SelectTabByUser(sheet->TabIndex()); }
    void Select(TFormPlotAxis& page, int index) { page.LBAxes->UserSelect(index); }
    // Copies the list into a vector so that a mismatch prints both lists in full.
    std::vector<std::string> Items(const TStrings& s) {
        std::vector<std::string> v;
        for (int i = 0; i < s.Count(); ++i) v.push_back(s[i]);
        return v;
    }
    // The order of these members matters: the application takes the address of the dialogs, the
    // engine context refers to the registry, and the editor context refers to both the engine
    // context and the dialogs.
    TScriptedDialogs dialogs;
    TApplication app{&dialogs};
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TChartEditorContext context{engine, &dialogs};
    TForm* form;
    TChart* chart;
    TLineSeries* series;
    // Declared last and therefore destroyed first, while the chart, the contexts and the
    // application it works with still exist.
    std::unique_ptr<TChartEditForm> dialog;
};

TEST_F(AxisPageTest, AxisListAddAndDelete) {
    chart->AddCustomAxis(false);
    chart->AddCustomAxis(true);
    TFormPlotAxis& page = Open();
    // The custom axes follow the six fixed entries, so list index 6 is custom axis 0 and index 7
    // is custom axis 1.
    EXPECT_EQ(Items(page.LBAxes->Items()),
              (std::vector<std::string>{"Left Axis", "Right Axis", "Top Axis", "Bottom Axis", "Depth Right",
                                        "Depth Top", "Custom 0", "Custom 1"}));
    EXPECT_EQ(page.LBAxes->GetItemIndex(), 0);
    EXPECT_EQ(page.EditedAxis(), &chart->LeftAxis());
    struct Row {
        int index;
        TChartAxis* axis;
        bool custom;
    };
    // The one custom axis stands between standard ones, so the buttons and boxes reserved for
    // custom axes must become enabled and then disabled again.
    const Row rows[] = {{3, &chart->BottomAxis(), false},
                        {4, &chart->DepthAxis(), false},
                        {7, &chart->CustomAxis(1), true},
                        {1, &chart->RightAxis(), false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        Select(page, r.index);
        EXPECT_EQ(page.EditedAxis(), r.axis);
        EXPECT_EQ(page.BDelete->GetEnabled(), r.custom);
        EXPECT_EQ(page.CBOtherSide->GetEnabled(), r.custom);
        EXPECT_EQ(page.CBHorizAxis->GetEnabled(), r.custom);
    }
    // Deleting Custom 1 selects Custom 0.
    Select(page, 7);
    // The list shrinks from eight entries to seven and the selection moves to index 6. That entry
    // is a custom axis as well, so the delete button stays enabled.
    page.BDelete->UserClick();
    EXPECT_EQ(chart->CustomAxisCount(), 1);
    EXPECT_EQ(page.LBAxes->Count(), 7);
    EXPECT_EQ(page.LBAxes->GetItemIndex(), 6);
    EXPECT_EQ(page.EditedAxis(), &chart->CustomAxis(0));
    EXPECT_TRUE(page.BDelete->GetEnabled());
    // "+" adds one and edits it.
    page.BAdd->UserClick();
    // The new axis takes custom index 1, which the deletion had freed, and so it shows the name
    // "Custom 1" again.
    EXPECT_EQ(chart->CustomAxisCount(), 2);
    EXPECT_EQ(page.LBAxes->Items()[7], "Custom 1");
    EXPECT_EQ(page.LBAxes->GetItemIndex(), 7);
    EXPECT_EQ(page.EditedAxis(), &chart->CustomAxis(1));
}

TEST_F(AxisPageTest, WithoutDepthAxesTheListSkipsThem) {
    chart->AddCustomAxis(false);
    TStringList items;
    // Without the two depth entries, the custom axis follows directly after the four standard
    // ones.
    FillAxisList(chart, items, false);
    EXPECT_EQ(Items(items),
              (std::vector<std::string>{"Left Axis", "Right Axis", "Top Axis", "Bottom Axis", "Custom 0"}));
    // The same list object is filled again without a chart. Six entries mean that the old five
    // were replaced and not added to, and that the fixed names need no chart.
    FillAxisList(nullptr, items, true);
    EXPECT_EQ(items.Count(), 6);
}

// Every control writes its property of the edited axis (here the bottom
// axis), by control name.
TEST_F(AxisPageTest, ControlsWriteTheAxis) {
    TFormPlotAxis& page = Open();
    // Index 3 is the bottom axis, so the writes must go to the chosen axis and not to the left one
    // that is selected at first.
    Select(page, 3);
    TChartAxis& a = chart->BottomAxis();
    struct Case {
        const char* control;
        TTabSheet* tab;
        std::function<void()> act;
        std::function<bool()> written;
    };
    // A row holds the control's name, the tab it is on, the operator's action and a check that the
    // axis has changed. A negated check belongs to a setting that starts switched on. Edit3 and
    // SEMinorCount both write the minor tick count, first 8 and then 2, so the second still has
    // something to change. The angle buttons go from 0 to 90 in one step. The last two rows write
    // to the chart and not to the axis.
    const Case cases[] = {
        {"CBInverted", page.TabScales, [&] { page.CBInverted->UserClick(); }, [&] { return a.GetInverted(); }},
        {"CBVisible", page.TabScales, [&] { page.CBVisible->UserClick(); }, [&] { return !a.GetVisible(); }},
        {"EMinOff", page.TabScales, [&] { page.EMinOff->UserType("-20"); },
         [&] { return a.GetMinimumOffset() == -20; }},
        {"EMaxOff", page.TabScales, [&] { page.EMaxOff->UserType("15"); }, [&] { return a.GetMaximumOffset() == 15; }},
        {"CBMaxRound", page.TabScales, [&] { page.CBMaxRound->UserClick(); }, [&] { return a.GetMaximumRound(); }},
        {"ETitle", page.TabTitle, [&] { page.ETitle->UserType("Position"); },
         [&] { return a.Title().GetCaption() == "Position"; }},
        {"SETitleAngle", page.TabTitle, [&] { page.UDTitleAngle->UserClick(btNext); },
         [&] { return a.Title().GetAngle() == 90; }},
        {"SETitleSize", page.TabTitle, [&] { page.SETitleSize->UserType("30"); },
         [&] { return a.GetTitleSize() == 30; }},
        {"CBTitleVisible", page.TabTitle, [&] { page.CBTitleVisible->UserClick(); },
         [&] { return !a.Title().GetVisible(); }},
        {"CBLabels", page.TabLabels, [&] { page.CBLabels->UserClick(); }, [&] { return !a.GetLabels(); }},
        {"CBMultiline", page.TabLabels, [&] { page.CBMultiline->UserClick(); }, [&] { return a.GetLabelsMultiLine(); }},
        {"CBOnAxis", page.TabLabels, [&] { page.CBOnAxis->UserClick(); }, [&] { return !a.GetLabelsOnAxis(); }},
        {"CBRoundFirst", page.TabLabels, [&] { page.CBRoundFirst->UserClick(); },
         [&] { return !a.GetRoundFirstLabel(); }},
        {"SELabelsSize", page.TabLabels, [&] { page.SELabelsSize->UserType("44"); },
         [&] { return a.GetLabelsSize() == 44; }},
        {"SELabelsAngle", page.TabLabels, [&] { page.UDLabelsAngle->UserClick(btNext); },
         [&] { return a.GetLabelsAngle() == 90; }},
        {"CBLabelStyle", page.TabLabels, [&] { page.CBLabelStyle->UserSelect(3); },
         [&] { return a.GetLabelStyle() == talMark; }},
        {"CBAlternate", page.TabLabels, [&] { page.CBAlternate->UserClick(); }, [&] { return a.GetLabelsAlternate(); }},
        {"CBLabelsBehind", page.TabLabels, [&] { page.CBLabelsBehind->UserClick(); },
         [&] { return a.GetLabelsBehind(); }},
        {"CBExpo", page.TabLabels, [&] { page.CBExpo->UserClick(); }, [&] { return a.GetLabelsExponent(); }},
        {"CBFormat", page.TabLabels, [&] { page.CBFormat->UserType("0.00"); },
         [&] { return a.GetAxisValuesFormat() == "0.00"; }},
        {"SEAxisTickLength", page.TabTicks, [&] { page.SEAxisTickLength->UserType("-7"); },
         [&] { return a.GetTickLength() == -7; }},
        {"SEInnerTicksLength", page.TabTicks, [&] { page.SEInnerTicksLength->UserType("6"); },
         [&] { return a.GetTickInnerLength() == 6; }},
        {"SEAxisMinorTickLen", page.TabTicks, [&] { page.SEAxisMinorTickLen->UserType("5"); },
         [&] { return a.GetMinorTickLength() == 5; }},
        {"Edit3", page.TabTicks, [&] { page.Edit3->UserType("8"); }, [&] { return a.GetMinorTickCount() == 8; }},
        {"CBTickOnLabels", page.TabTicks, [&] { page.CBTickOnLabels->UserClick(); },
         [&] { return !a.GetTickOnLabelsOnly(); }},
        {"SEMinorCount", page.TabGrid, [&] { page.SEMinorCount->UserType("2"); },
         [&] { return a.GetMinorTickCount() == 2; }},
        {"Edit2", page.TabGrid, [&] { page.Edit2->UserType("30"); }, [&] { return a.Grid().GetZPosition() == 30; }},
        {"CBGridCentered", page.TabGrid, [&] { page.CBGridCentered->UserClick(); },
         [&] { return a.GetGridCentered(); }},
        {"EMarksEvery", page.TabGrid, [&] { page.UDEvery->UserClick(btNext); },
         [&] { return a.Grid().GetDrawEvery() == 2; }},
        {"EPos", page.TabPosition, [&] { page.EPos->UserType("-50"); }, [&] { return a.GetPositionPercent() == -50; }},
        {"Edit1", page.TabPosition, [&] { page.Edit1->UserType("40"); }, [&] { return a.GetZPosition() == 40; }},
        {"CBPosUnits", page.TabPosition, [&] { page.CBPosUnits->UserSelect(1); },
         [&] { return a.GetPositionUnits() == muPixels; }},
        {"CBShow", page.TabScales, [&] { page.CBShow->UserClick(); }, [&] { return !chart->GetAxisVisible(); }},
        {"CBAxisBeh", page.TabScales, [&] { page.CBAxisBeh->UserClick(); },
         [&] { return chart->GetAxisBehind() != true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Tab(page, c.tab);
        // The check has to fail before the action. Otherwise a setting that already had the
        // expected value would pass without the control having written it.
        EXPECT_FALSE(c.written());
        c.act();
        EXPECT_TRUE(c.written());
    }
}

// Loading an axis writes nothing back: every setting of an axis set away
// from its defaults survives showing each tab.
TEST_F(AxisPageTest, LoadingWritesNothingBack) {
    // These values are set before the editor opens, so a control that wrote back while being
    // filled would show up as a changed axis.
    TChartAxis& a = chart->LeftAxis();
    a.SetMinimumOffset(-3);
    a.SetLabelsSeparation(0);
    a.SetLabelsAngle(270);
    a.SetTickLength(-9);
    a.SetMinorTickCount(7);
    // Start and end are both moved. The page refuses a start above the end, so filling one box
    // while the other still holds an older value must not set off that check.
    a.SetStartPosition(20);
    a.SetEndPosition(70);
    a.Grid().SetDrawEvery(4);
    a.SetAxisValuesFormat("0.0000");
    TFormPlotAxis& page = Open();
    // Visits the other tabs and finishes on the scales, so each of the six is brought up at least
    // once with this axis.
    for (TTabSheet* t : {page.TabTitle, page.TabLabels, page.TabTicks, page.TabGrid, page.TabPosition, page.TabScales})
        Tab(page, t);
    EXPECT_EQ(a.GetMinimumOffset(), -3);
    EXPECT_EQ(a.GetLabelsSeparation(), 0);
    // A label separation of 0 stands for showing all labels, so the box must be checked although
    // nobody clicked it.
    EXPECT_TRUE(page.CBShowAll->GetChecked());
    EXPECT_EQ(a.GetLabelsAngle(), 270);
    EXPECT_EQ(a.GetTickLength(), -9);
    EXPECT_EQ(a.GetMinorTickCount(), 7);
    EXPECT_EQ(a.GetStartPosition(), 20);
    EXPECT_EQ(a.GetEndPosition(), 70);
    EXPECT_EQ(a.Grid().GetDrawEvery(), 4);
    EXPECT_EQ(a.GetAxisValuesFormat(), "0.0000");
    // The boxes are compared too, since a page that loaded nothing would also leave the axis
    // unchanged.
    EXPECT_EQ(page.SEAxisTickLength->GetText(), "-9");
    EXPECT_EQ(page.EStart->GetText(), "20");
}

// "Show all" has no axis setting of its own: it reads and writes the label separation, with 0
// meaning checked. The test follows the link from both sides.
TEST_F(AxisPageTest, ShowAllLabels) {
    TFormPlotAxis& page = Open();
    TChartAxis& a = chart->LeftAxis();
    EXPECT_FALSE(page.CBShowAll->GetChecked());
    page.CBShowAll->UserClick();
    EXPECT_EQ(a.GetLabelsSeparation(), 0);
    page.CBShowAll->UserClick();
    // Unchecking sets the separation to 10, because the checked state has already overwritten the
    // earlier number with 0.
    EXPECT_EQ(a.GetLabelsSeparation(), 10);
    // Changing the axis directly and bringing up the labels tab gives the page a separation other
    // than 0, so typing 0 must both reach the axis and check the box.
    a.SetLabelsSeparation(30);
    Tab(page, page.TabLabels);
    page.SESepar->UserType("0");
    EXPECT_EQ(a.GetLabelsSeparation(), 0);
    EXPECT_TRUE(page.CBShowAll->GetChecked());
}

TEST_F(AxisPageTest, StartAndEndStayInOrder) {
    TFormPlotAxis& page = Open();
    TChartAxis& a = chart->LeftAxis();
    // The end is moved on the axis itself; bringing up the position tab afterwards lets the page
    // pick up the 60.
    a.SetEndPosition(60);
    Tab(page, page.TabPosition);
    // 80 lies above the end of 60, so the axis keeps its start of 0 and the box goes back to "0".
    // The 40 typed next lies below 60 and is stored.
    page.EStart->UserType("80");
    EXPECT_EQ(a.GetStartPosition(), 0);
    EXPECT_EQ(page.EStart->GetText(), "0");
    page.EStart->UserType("40");
    EXPECT_EQ(a.GetStartPosition(), 40);
    // 30 lies below the start of 40 just stored, so the end stays at 60 and its box is restored.
    // With 90 the order holds and the axis takes it.
    page.EEnd->UserType("30");
    EXPECT_EQ(a.GetEndPosition(), 60);
    EXPECT_EQ(page.EEnd->GetText(), "60");
    page.EEnd->UserType("90");
    EXPECT_EQ(a.GetEndPosition(), 90);
}

TEST_F(AxisPageTest, HorizontalOnlyForCustomAxes) {
    TChartAxis& custom = chart->AddCustomAxis(false);
    TFormPlotAxis& page = Open();
    std::vector<TChartAxis*> told;
    // Records each axis reported as turned, so the test can compare both which axis it was and how
    // often the page told.
    page.OnHorizontalChanged = [&](TChartAxis& a) { told.push_back(&a); };
    Tab(page, page.TabPosition);
    // Index 6 is the custom axis, after the four standard and two depth entries.
    Select(page, 6);
    page.CBHorizAxis->UserClick();
    EXPECT_TRUE(custom.GetHorizontal());
    EXPECT_EQ(told, std::vector<TChartAxis*>{&custom});
    page.CBOtherSide->UserClick();
    EXPECT_TRUE(custom.GetOtherSide());
    // The box of a standard axis is disabled; a click that comes anyway
    // changes nothing.
    Select(page, 0);
    EXPECT_FALSE(page.CBHorizAxis->GetEnabled());
    // Setting the box in code works even while it is disabled, unlike a click by the operator. The
    // page therefore needs its own check that the axis is a custom one, and neither the axis nor
    // the callback may notice.
    page.CBHorizAxis->SetChecked(true);
    EXPECT_FALSE(chart->LeftAxis().GetHorizontal());
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(AxisPageTest, LogarithmicBase) {
    TFormPlotAxis& page = Open();
    TChartAxis& a = chart->LeftAxis();
    // The base box and the "e" box make sense just for a logarithmic axis, so they start disabled
    // and follow the logarithmic box.
    EXPECT_FALSE(page.ELogBase->GetEnabled());
    EXPECT_FALSE(page.LogE->GetEnabled());
    page.CBLogarithmic->UserClick();
    EXPECT_TRUE(a.GetLogarithmic());
    EXPECT_TRUE(page.ELogBase->GetEnabled());
    EXPECT_TRUE(page.LogE->GetEnabled());
    EXPECT_EQ(page.ELogBase->GetText(), "10");
    // These texts are passed over without an exception and the axis keeps base 10, whether the
    // number is unusable or there is none. A negative number is handled differently: it reaches
    // the axis, which refuses it.
    for (const char* ignored : {"1", "0", "abc"}) {
        SCOPED_TRACE(ignored);
        page.ELogBase->UserType(ignored);
        EXPECT_EQ(a.GetLogarithmicBase(), 10);
    }
    page.ELogBase->UserType("2");
    EXPECT_EQ(a.GetLogarithmicBase(), 2);
    EXPECT_FALSE(page.LogE->GetChecked());
    EXPECT_TRUE(page.LogE->GetEnabled());
    page.LogE->UserClick();
    // The base is written with 15 significant digits, and the axis gets the value of that text. It
    // therefore differs slightly from the closest double to e, and the expectation uses the same
    // shortened number.
    EXPECT_EQ(page.ELogBase->GetText(), "2.71828182845905");
    EXPECT_EQ(a.GetLogarithmicBase(), 2.71828182845905);
    // The box works like a button: one click sets the base, then the box clears itself and is
    // disabled until another base is typed.
    EXPECT_FALSE(page.LogE->GetChecked());
    EXPECT_FALSE(page.LogE->GetEnabled());
    // The next base typed enables the box again.
    page.ELogBase->UserType("3");
    EXPECT_TRUE(page.LogE->GetEnabled());
    // Reloading keeps the box unchecked.
    a.SetLogarithmicBase(2.71828182845905);
    // Leaving the scales tab and returning loads the base that was set on the axis directly. The
    // box must not become checked just because the base now equals e.
    Tab(page, page.TabTitle);
    Tab(page, page.TabScales);
    EXPECT_FALSE(page.LogE->GetChecked());
    // A depth axis offers no logarithmic scale.
    Select(page, 4);
    EXPECT_FALSE(page.CBLogarithmic->GetEnabled());
    EXPECT_FALSE(page.ELogBase->GetEnabled());
}

// The axis refuses: the operator's click ends in the error box with the
// axis' message, and the box and the axis are off.
TEST_F(AxisPageTest, AxisExceptionsReachTheErrorBox) {
    // The X values become date-time before the editor opens. The bottom axis is then one that
    // refuses a logarithmic scale, while the left axis still allows it.
    series->XValues().SetDateTime(true);
    TFormPlotAxis& page = Open();
    Select(page, 3);
    dialogs.AnswerMessage(mrOk);
    const TRect r = page.CBLogarithmic->ClientRect();
    // Real mouse events are sent so that the exception passes through the application's event
    // handling, which turns it into the error box. The click goes to the middle of the control.
    test_input::SendMouseDown(*page.CBLogarithmic, mbLeft, {}, r.Right / 2, r.Bottom / 2);
    test_input::SendMouseUp(*page.CBLogarithmic, mbLeft, {}, r.Right / 2, r.Bottom / 2);
    test_input::ProcessEvents();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "DateTime Axis cannot be Logarithmic");
    EXPECT_EQ(dialogs.Requests()[0].Icon, TMsgIcon::Error);
    // The click had checked the box before the axis refused, so the page has to take it back and
    // leave the base box disabled.
    EXPECT_FALSE(page.CBLogarithmic->GetChecked());
    EXPECT_FALSE(chart->BottomAxis().GetLogarithmic());
    EXPECT_FALSE(page.ELogBase->GetEnabled());

    // A negative base typed: the axis keeps its base.
    Select(page, 0);
    // The left axis carries plain numbers, so the logarithmic scale is accepted here and the base
    // box can be used.
    page.CBLogarithmic->UserClick();
    dialogs.AnswerMessage(mrOk);
    // UserType calls the page directly, outside event handling. Guard passes the exception to the
    // application's error box, where it would otherwise leave the test body.
    app.Guard([&] { page.ELogBase->UserType("-2"); });
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].Text, "Axis Logarithmic Base should be <> 1 and > 0");
    EXPECT_EQ(chart->LeftAxis().GetLogarithmicBase(), 10);
}

TEST_F(AxisPageTest, LabelFormatChoices) {
    struct Case {
        const char* what;
        bool dateTime;
        double minimum, maximum;
        const char* stored;
        std::vector<std::string> items;
        const char* label;
        const char* shown;
    };
    // These are the choices for a value axis. A format of the axis that is not among them is added
    // at the end, as the list with "0.000" expects.
    const std::vector<std::string> values = {
        "#,##0.###", "0", "0.0", "0.#", "#.#", "#,##0.00;(#,##0.00)", "00e-0", "#.0 \"x10\" E+0", "#.# x10E-#"};
    std::vector<std::string> withExtra = values;
    withExtra.push_back("0.000");
    // The list begins with the short and long time formats of the settings and goes on with fixed
    // ones. With these settings the two overlap, so "hh:nn" and "hh:nn:ss" appear twice.
    const std::vector<std::string> times = {"hh:nn", "hh:nn:ss", "hh:nn", "hh:nn:ss", "hh:nn:ss.zzz"};
    const std::vector<std::string> dates = {
        "dd/mm/yyyy", "dddd, d mmmm yyyy", "yyyy-mm-dd", "mm-dd-yyyy", "dd-mm-yyyy", "ddd", "dddd", "mmm", "mmmm"};
    std::vector<std::string> datesExtra = dates;
    datesExtra.push_back("yy");
    // A date-time range of half a day offers times and one of three days offers dates. An empty
    // stored format shows the first entry of the list, and an unknown one such as "yy" is appended
    // and shown.
    const Case cases[] = {
        {"values", false, 0, 10, "#,##0.###", values, "Values For&mat:", "#,##0.###"},
        {"values, empty", false, 0, 10, "", values, "Values For&mat:", "#,##0.###"},
        {"values, own", false, 0, 10, "0.000", withExtra, "Values For&mat:", "0.000"},
        {"half a day", true, 40000, 40000.5, "", times, "DateTime For&mat:", "hh:nn"},
        {"three days", true, 40000, 40003, "", dates, "DateTime For&mat:", "dd/mm/yyyy"},
        {"three days, own", true, 40000, 40003, "yy", datesExtra, "DateTime For&mat:", "yy"},
    };
    TFormPlotAxis& page = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        series->XValues().SetDateTime(c.dateTime);
        TChartAxis& a = chart->BottomAxis();
        // With automatic limits on, the axis would follow the series, so it is switched off before
        // fixed limits are given.
        a.SetAutomatic(false);
        // The maximum goes first because the axis refuses a minimum above its maximum. Going from
        // 0 to 10 on to 40000 to 40000.5, setting the minimum first would fail. The rows never
        // lower the maximum, so this order works for the whole table.
        a.SetMaximum(c.maximum);
        a.SetMinimum(c.minimum);
        // A date-time axis and a value axis keep their formats in different settings, so the row's
        // text has to go to the one the page will read.
        if (c.dateTime) a.SetDateTimeFormat(c.stored);
        else a.SetAxisValuesFormat(c.stored);
        Select(page, 3);
        Tab(page, page.TabLabels);
        EXPECT_EQ(Items(page.CBFormat->Items()), c.items);
        EXPECT_EQ(page.LabelAxisFormat->GetCaption(), c.label);
        EXPECT_EQ(page.CBFormat->GetText(), c.shown);
        // Finds the first occurrence, since the time list contains duplicates: "hh:nn" must select
        // index 0 and not 2.
        const auto first = std::find(c.items.begin(), c.items.end(), c.shown);
        EXPECT_EQ(page.CBFormat->GetItemIndex(), first - c.items.begin());
        // Leaves the labels tab so that the next round brings it up anew and has its list rebuilt
        // for the new range.
        Tab(page, page.TabScales);
    }
    // "..." hands the shown format and the date-time flag to the format
    // editor and stores what it gives back.
    Tab(page, page.TabLabels);
    // Replaces the format dialog with a function. It must receive "yy", the format left by the
    // last row of the table, and the text it returns must appear in the box and on the axis.
    page.FormatEditor = [](TComponent&, const std::string& text, bool dateTime) {
        EXPECT_EQ(text, "yy");
        EXPECT_TRUE(dateTime);
        return std::string("dd mmm");
    };
    page.Button1->UserClick();
    EXPECT_EQ(page.CBFormat->GetText(), "dd mmm");
    EXPECT_EQ(chart->BottomAxis().GetDateTimeFormat(), "dd mmm");
    // A typed format of a date-time axis is its DateTimeFormat.
    Tab(page, page.TabLabels);
    page.CBFormat->UserType("hh");
    EXPECT_EQ(chart->BottomAxis().GetDateTimeFormat(), "hh");
}

// In a locale with "," decimals and "." thousands the value format shows
// and is typed with those; the axis keeps the neutral form.
TEST_F(AxisPageTest, ValueFormatsInTheLocaleSeparators) {
    // Copies the English settings and changes just the separators, so a difference in the shown
    // format can come from nothing else.
    TFormatSettings polish = EnglishAxisPage();
    polish.DecimalSeparator = ',';
    polish.ThousandSeparator = '.';
    chart->LeftAxis().SetAxisValuesFormat("#,##0.00");
    TFormPlotAxis& page = Open();
    // The settings are replaced after Open, and bringing up the labels tab next makes the page use
    // them.
    page.FormatSettings = &polish;
    Tab(page, page.TabLabels);
    // Both separators are exchanged on the way to the box: "#,##0.00" is shown as "#.##0,00". On
    // the way back the typed "0,000" means three decimals and is stored as "0.000"; stored
    // unchanged, its comma would stand for thousands.
    EXPECT_EQ(page.CBFormat->GetText(), "#.##0,00");
    page.CBFormat->UserType("0,000");
    EXPECT_EQ(chart->LeftAxis().GetAxisValuesFormat(), "0.000");
}

TEST_F(AxisPageTest, ScalesShowTheAxis) {
    series->XValues().SetDateTime(true);
    TChartAxis& a = chart->BottomAxis();
    a.SetAutomatic(false);
    // Day 40000 is 6 July 2009, and the fractions 0.25 and 0.75 are 06:00 and 18:00. The maximum
    // is set before the minimum so that the limits are in order at each step.
    a.SetMaximum(40000.75);
    a.SetMinimum(40000.25);
    // The exact flag makes an increment of 1 appear by its name "One Day" and not as "1".
    a.SetExactDateTime(true);
    a.SetIncrement(1);
    TFormPlotAxis& page = Open();
    Select(page, 3);
    EXPECT_EQ(page.LAxisIncre->GetCaption(), "One Day");
    EXPECT_EQ(page.LAxisMin->GetCaption(), "06/07/2009 06:00:00");
    EXPECT_EQ(page.LAxisMax->GetCaption(), "06/07/2009 18:00:00");
    EXPECT_FALSE(page.CBAutomatic->GetChecked());
    EXPECT_FALSE(page.CBAutoMin->GetChecked());
    // Rounding a limit applies to an automatic limit, so its box is disabled as long as the
    // minimum is fixed.
    EXPECT_FALSE(page.CBMinRound->GetEnabled());
    // Automatic takes the range of the series again.
    page.CBAutomatic->UserClick();
    EXPECT_TRUE(a.GetAutomaticMinimum());
    EXPECT_TRUE(a.GetAutomaticMaximum());
    // The X values of the two points are 1 and 4, and they replace the fixed date range at once.
    EXPECT_EQ(a.GetMinimum(), 1);
    EXPECT_EQ(a.GetMaximum(), 4);
    EXPECT_TRUE(page.CBAutoMin->GetChecked());
    EXPECT_TRUE(page.CBMinRound->GetEnabled());
    // A value axis shows its limits with its format.
    chart->LeftAxis().SetAxisValuesFormat("0.00");
    Select(page, 0);
    EXPECT_EQ(page.LAxisMin->GetCaption(), "10.00");
    EXPECT_EQ(page.LAxisMax->GetCaption(), "20.00");
}

// "Change..." of the minimum: the dialog's value becomes the fixed minimum;
// Cancel changes nothing; a minimum above the maximum is refused by the axis.
TEST_F(AxisPageTest, LimitsThroughTheLimitDialog) {
    TFormPlotAxis& page = Open();
    TChartAxis& a = chart->LeftAxis();
    // Queued before the button is clicked, because the click does not return until the limit
    // dialog has closed.
    test::WhenModal<TAxisMaxMin>(app, [](TAxisMaxMin& d) {
        EXPECT_EQ(d.GetCaption(), "Minimum Left Axis");
        EXPECT_EQ(d.EMaximum->GetText(), "10");
        // EMaximum is the value box of the dialog for either limit, so the new minimum is typed
        // there too.
        d.EMaximum->UserType("-5");
        d.BitBtn1->UserClick();
    });
    page.BAxisMin->UserClick();
    EXPECT_EQ(a.GetMinimum(), -5);
    // Taking a value from the dialog turns off the automatic minimum alone; the maximum keeps
    // following the series.
    EXPECT_FALSE(a.GetAutomaticMinimum());
    EXPECT_TRUE(a.GetAutomaticMaximum());
    EXPECT_FALSE(page.CBAutoMin->GetChecked());
    EXPECT_EQ(page.LAxisMin->GetCaption(), "-5");

    test::WhenModal<TAxisMaxMin>(app, [](TAxisMaxMin& d) {
        d.EMaximum->UserType("99");
        // A value is typed and then cancelled. Both the maximum and its automatic flag must be
        // untouched.
        d.BitBtn2->UserClick();
    });
    page.BAxisMax->UserClick();
    EXPECT_EQ(a.GetMaximum(), 20);
    EXPECT_TRUE(a.GetAutomaticMaximum());

    test::WhenModal<TAxisMaxMin>(app, [](TAxisMaxMin& d) {
        // 50 lies above the maximum of 20, so the dialog accepts the number and the axis then
        // refuses it.
        d.EMaximum->UserType("50");
        d.BitBtn1->UserClick();
    });
    dialogs.AnswerMessage(mrOk);
    // UserClick calls the page directly, so Guard is needed to turn the axis' exception into the
    // error box. The minimum stays at the -5 set in the first step.
    app.Guard([&] { page.BAxisMin->UserClick(); });
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Axis Minimum Value must be <= Maximum");
    EXPECT_EQ(a.GetMinimum(), -5);
}

// The editor as Execute opens it, a dialog without an owner: a minimum
// above the maximum, asked for with the mouse, still reaches the error box,
// and the axis keeps its range and its automatic minimum.
TEST_F(AxisPageTest, AMinimumAboveTheMaximumInTheOpenedEditorShowsTheErrorBox) {
    for (int i = 0; i < chart->AxesList().Count(); ++i) chart->AxesList().GetAxis(i).TakeRangeFromSeries();
    TChartAxis& a = chart->LeftAxis();
    const double minimum = a.GetMinimum(), maximum = a.GetMaximum();
    // The test types 50 as the minimum, which is an error just as long as the maximum is lower, so
    // this is made certain before anything is opened.
    ASSERT_LT(minimum, 50);
    ASSERT_LT(maximum, 50);
    // The flag is remembered because a refused minimum must not leave the axis switched to a fixed
    // limit.
    const bool automatic = a.GetAutomaticMinimum();
    TChartEditor editor(form);
    editor.SetContext(&context);
    editor.DefaultTab = cetAxis;
    editor.SetChart(chart);
    dialogs.AnswerMessage(mrOk);
    bool clicked = false, autoBoxAfter = false;
    // Declared outside the posted functions because it posts itself again and they refer to it. It
    // has to live until Execute has returned.
    std::function<void(int)> answer;
    editor.OnShow = [&](TObject&) {
        // Posting delays the work until the dialog is shown and its event loop is running, since
        // Execute below does not return before the editor closes.
        app.Dispatcher().Post([&] {
            TChartEditForm& d = *editor.Dialog();
            // An editor without an owner has no path through one to the application, so the error
            // box must be reached in another way than in the tests that use Open.
            EXPECT_EQ(d.Owner(), nullptr);
            auto* page = dynamic_cast<TFormPlotAxis*>(d.PageOf(d.SubTabs[cetAxis]));
            if (!page) {
                ADD_FAILURE() << "no axis page";
                // The editor has to be closed on this path as well, or Execute would wait without
                // end.
                d.SetModalResult(mrCancel);
                return;
            }
            // The limit dialog, once up, takes 50 and OK (it belongs to the
            // page, not to the application's screen).
            answer = [&, page](int tries) {
                for (int i = 0; i < page->ComponentCount(); ++i)
                    if (auto* limit = dynamic_cast<TAxisMaxMin*>(page->Components(i)); limit && limit->Modal()) {
                        limit->EMaximum->UserType("50");
                        limit->BitBtn1->UserClick();
                        return;
                    }
                if (tries > 0) app.Dispatcher().Post([&answer, tries] { answer(tries - 1); });
                else ADD_FAILURE() << "no limit dialog";
            };
            // Posted ahead of the click, because the click is held up while the limit dialog is
            // open. The dialog's own event loop then runs this function.
            app.Dispatcher().Post([&answer] { answer(2000); });
            const TRect r = page->BAxisMin->ClientRect();
            // The mouse events take the same way as a real click, so the exception has to be
            // caught by event handling and not by this test.
            test_input::SendMouseDown(*page->BAxisMin, mbLeft, {}, r.Right / 2, r.Bottom / 2);
            test_input::SendMouseUp(*page->BAxisMin, mbLeft, {}, r.Right / 2, r.Bottom / 2);
            test_input::ProcessEvents();
            // Reached once the limit dialog and the error box are both closed, which also shows
            // that the exception did not escape from event handling.
            clicked = true;
            // The box is read now because the page goes away with the editor.
            autoBoxAfter = page->CBAutoMin->GetChecked();
            d.SetModalResult(mrCancel);
        });
    };
    editor.Execute();
    // Makes sure the posted work ran to its end; without it the checks below would say nothing
    // about the click.
    ASSERT_TRUE(clicked);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Kind, TDialogKind::MessageBox);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Axis Minimum Value must be <= Maximum");
    EXPECT_EQ(dialogs.Requests()[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(dialogs.Failures().empty());
    EXPECT_EQ(a.GetMinimum(), minimum);
    EXPECT_EQ(a.GetMaximum(), maximum);
    EXPECT_EQ(a.GetAutomaticMinimum(), automatic);
    // The box must match the axis again after the refusal, and not show the fixed minimum that was
    // asked for.
    EXPECT_EQ(autoBoxAfter, automatic);
}

TEST_F(AxisPageTest, IncrementThroughItsDialog) {
    series->XValues().SetDateTime(true);
    TFormPlotAxis& page = Open();
    Select(page, 3);
    // The button for the increment sits on its own tab inside the scales, so that tab is made
    // active first.
    page.PageScales->SetActivePage(page.TabIncrement);
    test::WhenModal<TAxisIncrement>(app, [](TAxisIncrement& d) {
        // One day and 12 hours is 1 + 12 / 24 = 1.5 days. The page must store the number and show
        // it again as the same text.
        d.ECustom->UserType("1 12:00:00");
        d.BOk->UserClick();
    });
    page.BIncre->UserClick();
    EXPECT_EQ(chart->BottomAxis().GetIncrement(), 1.5);
    EXPECT_EQ(page.LAxisIncre->GetCaption(), "1 12:00:00");
}

// The labels' "Text" tab and the title's "Format" tab get their editors on
// the first visit; they stay and follow the axis chosen in the list.
TEST_F(AxisPageTest, FontAndShapeEditorsFollowTheAxis) {
    TFormPlotAxis& page = Open();
    Tab(page, page.TabLabels);
    // The labels tab alone does not create the font editor; its inner "Text" tab has to be visited
    // first.
    EXPECT_EQ(page.FontEditor(), nullptr);
    page.PageLabels->SelectTabByUser(page.TabLabelsFont->TabIndex());
    ASSERT_NE(page.FontEditor(), nullptr);
    EXPECT_EQ(page.FontEditor()->EditedFont(), &chart->LeftAxis().LabelsFont());
    TPlotFontEditor* font = page.FontEditor();
    Select(page, 3);
    // The same editor object is pointed at the font of the newly chosen axis. Making another one
    // would leave the pointer kept here out of date.
    EXPECT_EQ(page.FontEditor(), font);
    EXPECT_EQ(font->EditedFont(), &chart->BottomAxis().LabelsFont());

    Tab(page, page.TabTitle);
    // The tabs of the shape editor are likewise missing until the title's "Format" tab is opened,
    // so the count starts at 0.
    EXPECT_EQ(page.PageTitleFormat->PageCount(), 0);
    page.PageTitle->SelectTabByUser(page.TabTitleFormat->TabIndex());
    ASSERT_NE(page.ShapeEditor(), nullptr);
    std::vector<std::string> tabs;
    for (int i = 0; i < page.PageTitleFormat->PageCount(); ++i)
        tabs.push_back(page.PageTitleFormat->Pages(i)->GetCaption());
    EXPECT_EQ(tabs.front(), "Format");
    // The bottom axis was chosen before this editor existed, so it must begin with that axis and
    // then follow the change back to the left one.
    EXPECT_EQ(page.ShapeEditor()->Shape(), &chart->BottomAxis().Title());
    Select(page, 0);
    EXPECT_EQ(page.ShapeEditor()->Shape(), &chart->LeftAxis().Title());
    // A second visit makes no second set of tabs.
    const int count = page.PageTitleFormat->PageCount();
    // Goes to the style tab and back, as the format tab has to be left before it can be selected a
    // second time.
    page.PageTitle->SelectTabByUser(page.TabTitleStyle->TabIndex());
    page.PageTitle->SelectTabByUser(page.TabTitleFormat->TabIndex());
    EXPECT_EQ(page.PageTitleFormat->PageCount(), count);
}

}  // namespace
}  // namespace qmx

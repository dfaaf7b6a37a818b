// The printable base: positions in report units against pixel bounds,
// alignment to the band, the frame printed around a control, form files
// that store only pixel bounds, and the editor classes the controls name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/components/component_stream.h"
#include "platform/data/dataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_classes.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_shapes.h"
#include "reports/engine/rp_text.h"
#include "report_controls_fixture.h"
#include "test_util/object_text.h"

namespace qmx::test {
namespace {

using Printables = ReportControlsFixture;

// Each row's left edge follows from the band width less the shape's fixed 100 pixels. A band 500
// pixels wide would give 400 for right, 200 for centre and 0 for left. The start position of 33
// shows whether the alignment moved the shape at all.
TEST_F(Printables, AlignToBandPlacesTheControlAtTheBandsEdge) {
    const int band = detail_->GetWidth();
    // The band must be wider than the 100-pixel shape, or the expected right-justified position
    // would not differ from the left-justified 0.
    ASSERT_GT(band, 100);
    struct Case {
        TAlignment alignment;
        bool onBand;
        int left;
    } cases[] = {
        {taRightJustify, true, band - 100},
        {taCenter, true, (band - 100) / 2},
        {taLeftJustify, true, 0},
        // On the report itself (not a band) right and centre leave it alone.
        {taRightJustify, false, 33},
        {taCenter, false, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alignment) + (c.onBand ? " on a band" : " on the report"));
        auto* shape = new TRpShape(report_.get());
        // The cast gives both branches of the conditional a common pointer type, as a band and a
        // report are different classes.
        shape->SetParent(c.onBand ? static_cast<TWinControl*>(detail_) : report_.get());
        shape->SetBounds(33, 5, 100, 20);
        shape->SetAlignment(c.alignment);
        // The flag is set last, so the move away from 33 has to come from this call and not from a
        // later change of bounds.
        shape->SetAlignToBand(true);
        EXPECT_EQ(shape->GetLeft(), c.left);
        EXPECT_EQ(shape->GetWidth(), 100);
        // Moving it keeps it aligned.
        shape->SetBounds(50, 5, 100, 20);
        // The 33 in the report rows holds only until the shape is moved. After the move those rows
        // expect the new 50, while the band rows expect the aligned edge again.
        EXPECT_EQ(shape->GetLeft(), c.onBand || c.alignment == taLeftJustify ? c.left : 50);
        delete shape;
    }
}

// The same pixel bounds stand for more paper at a smaller zoom. At 100 % a pixel is 25.4 / 96 =
// 0.2646 mm, so 96 pixels are 25.4 mm; at 75 % a pixel is 0.3528 mm and the same 96 pixels are
// 33.87 mm.
TEST_F(Printables, PixelBoundsAreStoredInReportUnits) {
    for (int zoom : {100, 75}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        // The zoom has to be set before the shape is placed, because the pixels are turned into
        // millimetres at the zoom in force at that moment.
        report_->SetZoom(zoom);
        auto* shape = Place<TRpShape>(96, 48, 192, 24);
        const TRpPrintableSize& size = shape->Size();
        // Pixels at 96 per inch and the zoom: 96 pixels are 25.4 mm at 100 %.
        const double mmPerPixel = 25.4 / 96 * 100 / zoom;
        EXPECT_NEAR(size.GetLeft(), 96 * mmPerPixel, 1e-9);
        EXPECT_NEAR(size.GetTop(), 48 * mmPerPixel, 1e-9);
        EXPECT_NEAR(size.GetWidth(), 192 * mmPerPixel, 1e-9);
        EXPECT_NEAR(size.GetHeight(), 24 * mmPerPixel, 1e-9);
        // The native unit is a tenth of a millimetre: 192 pixels at 100 % are 50.8 mm, or 508
        // native units.
        EXPECT_NEAR(size.GetNative(TRpPrintableSize::WidthIndex), 192 * mmPerPixel * 10, 1e-9);
        // The bounds come back as they were set.
        EXPECT_EQ(shape->GetLeft(), 96);
        EXPECT_EQ(shape->GetWidth(), 192);
        EXPECT_EQ(shape->GetHeight(), 24);
        delete shape;
    }
}

// The reverse direction of the test above: writing millimetres must move the pixel bounds at once.
// At 96 pixels per inch 25.4 mm is one inch, or 96 pixels, and 50.8 mm is 192.
TEST_F(Printables, SettingTheSizeInMillimetresMovesTheControl) {
    auto* shape = Place<TRpShape>(0, 0, 10, 10);
    shape->Size().SetLeft(25.4);
    shape->Size().SetWidth(50.8);
    EXPECT_EQ(shape->GetLeft(), 96);
    EXPECT_EQ(shape->GetWidth(), 192);
}

TEST_F(Printables, TheFramePrintsOnlyTheSidesItDraws) {
    // Filled strips play back as pattern blits; the band's own background
    // comes first.
    auto* plain = Place<TRpPrintable>(10, 10, 100, 40);
    PrepareRecords(1);
    // The number of fills without a frame serves as the index of the first frame strip in the
    // second run, so the checks below don't depend on what the band itself draws.
    const size_t band = Calls(PageLog(1), "PatBlt").size();
    EXPECT_EQ(band, 1u);

    plain->Frame().SetDrawTop(true);
    plain->Frame().SetDrawLeft(true);
    // The page log shows the state at the time of preparing, so the report is prepared again after
    // the frame has changed.
    PrepareRecords(1);
    // 1 point at 96 dpi: nearest(96 / 254 / 72 × 254) = 1 pixel.
    const int a = PagePixel(10), b = PagePixel(110), c = PagePixel(50);
    std::vector<std::string> fills = Calls(PageLog(1), "PatBlt");
    ASSERT_EQ(fills.size(), band + 2);
    // The text is cut after the first closing bracket, which leaves the command and its rectangle
    // and ignores whatever the log adds behind them. The top strip runs from 10 to 10 + 100 = 110
    // across and is one pixel high.
    EXPECT_EQ(fills[band].substr(0, fills[band].find(')') + 1),
              "PatBlt (" + std::to_string(a) + "," + std::to_string(a) + "," + std::to_string(b) + "," +
                  std::to_string(a + 1) + ")");
    // The left strip starts at the same corner as the top one and runs down to 10 + 40 = 50, so
    // the two overlap in the corner pixel.
    EXPECT_EQ(fills[band + 1].substr(0, fills[band + 1].find(')') + 1),
              "PatBlt (" + std::to_string(a) + "," + std::to_string(a) + "," + std::to_string(a + 1) + "," +
                  std::to_string(c) + ")");
}

// Four zeros in Size.Values must not collapse the control to nothing: the pixel bounds win, and
// the size is worked out from them. A width of 120 pixels becomes 120 × 254 / 96 = 317.5 native
// units.
TEST_F(Printables, AFormWithPixelBoundsButNoSizeLoadsWithThePixelBounds) {
    registry_.Register<TRpLabel>();
    const std::string text =
        "object RpLabel1: TRpLabel\n"
        "  Left = 30\n"
        "  Top = 40\n"
        "  Width = 120\n"
        "  Height = 25\n"
        "  Size.Values = (\n"
        "    0\n"
        "    0\n"
        "    0\n"
        "    0)\n"
        "  Caption = 'x'\n"
        "end\n";
    TMemoryStream stream;
    const std::string binary = ObjectTextToBinary(text);
    stream.Write(binary.data(), binary.size());
    // Writing leaves the position at the end of the stream, so it is set back before the reader
    // starts.
    stream.SetPosition(0);
    // The label has no owner and no parent here, so the conversion has to work without a report to
    // give the zoom; the expected value is the one for 100 %.
    auto label = std::make_unique<TRpLabel>(nullptr);
    ReadComponentFromStream(stream, registry_, label.get());
    EXPECT_EQ(label->GetLeft(), 30);
    EXPECT_EQ(label->GetTop(), 40);
    EXPECT_EQ(label->GetWidth(), 120);
    EXPECT_EQ(label->GetHeight(), 25);
    EXPECT_NEAR(label->Size().GetNative(TRpPrintableSize::WidthIndex), 120 * 254.0 / 96, 1e-9);
}

TEST_F(Printables, ALabelRoundTripsItsSizeAndFontSize) {
    registry_.Register<TRpLabel>();
    auto* label = Place<TRpLabel>(20, 30, 150, 40);
    // Auto size goes off before the caption and the font change, so that neither can alter the
    // size under test.
    label->SetAutoSize(false);
    label->SetCaption("Suma");
    label->Font().SetSize(14);
    label->SetAlignment(taRightJustify);
    TMemoryStream stream;
    WriteComponentToStream(*label, stream);
    stream.SetPosition(0);
    auto copy = std::make_unique<TRpLabel>(nullptr);
    ReadComponentFromStream(stream, registry_, copy.get());
    EXPECT_EQ(copy->GetCaption(), "Suma");
    EXPECT_EQ(copy->Font().GetSize(), 14);
    EXPECT_EQ(copy->GetAlignment(), taRightJustify);
    // The four native values are compared, not the pixels, because rounding to whole pixels could
    // hide a small loss.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(copy->Size().GetNative(i), label->Size().GetNative(i)) << i;
    const std::string text = ObjectTextOf(*label);
    // Reading back would also succeed if writer and reader agreed on some other name, so the text
    // form pins down the property names that form files use.
    EXPECT_NE(text.find("FontSize = 14"), std::string::npos) << text;
    EXPECT_NE(text.find("Size.Values"), std::string::npos) << text;
}

TEST_F(Printables, EditorClassesAnswerForTheirControls) {
    auto* label = Place<TRpLabel>(0, 0, 50, 20);
    auto* expr = Place<TRpExpr>(0, 30, 50, 20);
    auto* shape = Place<TRpShape>(0, 60, 50, 20);
    label->SetColor(0x123456);
    // Class infos are compared by address. The shape answers with the base editor, while the label
    // and the expression name editors of their own.
    EXPECT_EQ(&shape->GetEditorClass(), &TRpPrintableEditor::StaticClassInfo());
    EXPECT_EQ(&label->GetEditorClass(), &TRpLabelEditor::StaticClassInfo());
    EXPECT_EQ(&expr->GetEditorClass(), &TRpExprEditor::StaticClassInfo());

    // The instance comes back as a plain TObject that the caller owns, and needs a cast before the
    // editor's methods can be reached.
    std::unique_ptr<TObject> editor(label->GetEditorClass().CreateInstance(label));
    auto* e = dynamic_cast<TRpPrintableEditor*>(editor.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Control(), label);
    EXPECT_EQ(e->EditedColor(), TColor{0x123456});
    // The pointer comparison shows that the editor hands out the label's own font, so a change
    // made through it reaches the control directly.
    EXPECT_EQ(e->EditedFont(), &label->Font());
    EXPECT_EQ(&e->EditedClass(), &TRpPrintable::StaticClassInfo());
    std::unique_ptr<TObject> base(shape->GetEditorClass().CreateInstance(shape));
    auto* b = dynamic_cast<TRpPrintableEditor*>(base.get());
    ASSERT_NE(b, nullptr);
    // For the shape the base editor reports colour 0 and a null font, so callers have to test the
    // font before using it.
    EXPECT_EQ(b->EditedColor(), TColor{0});
    EXPECT_EQ(b->EditedFont(), nullptr);
    EXPECT_EQ(b->Caption(), "");
    EXPECT_FALSE(b->Modified());
}

// The three steps cover enabled and visible (true), disabled and visible (false), and disabled but
// hidden (true). Hiding comes last to show that it overrides the disabled state.
TEST_F(Printables, IsEnabledWhenEnabledOrHidden) {
    auto* shape = Place<TRpShape>(0, 0, 50, 20);
    EXPECT_TRUE(shape->IsEnabled());
    shape->SetEnabled(false);
    EXPECT_FALSE(shape->IsEnabled());
    shape->SetVisible(false);
    EXPECT_TRUE(shape->IsEnabled());
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

// Report variables into query parameters, by each parameter's type.
TEST_F(Printables, QueryParametersTakeTheVariablesOfTheirNames) {
    TDatabase db;
    db.Open((dir_ / "params.db").string());
    TQuery q(db);
    // The statement selects its own parameters as columns, so the values that were bound can be
    // read back from the one row without a table.
    q.SetSQL("SELECT :S AS s, :I AS i, :F AS f, :B AS b, :W AS w, :N AS n");
    q.ParamByName("S").DataType = TFieldType::ftString;
    q.ParamByName("I").DataType = TFieldType::ftInteger;
    q.ParamByName("F").DataType = TFieldType::ftFloat;
    q.ParamByName("B").DataType = TFieldType::ftBoolean;
    q.ParamByName("W").DataType = TFieldType::ftInteger;
    q.ParamByName("W").SetAsInteger(5);  // its variable is a string: left alone
    q.ParamByName("N").DataType = TFieldType::ftString;
    q.ParamByName("N").SetAsString("kept");  // no variable of that name
    // Variables are defined as expressions, not as values: a string needs its inner quotes, 3+4
    // must arrive as 7, and 1=1 must arrive as a true that reads back as 1.
    TRpEvEnvironment env(engine_->Expressions());
    env.DefineVariable("S", "'abc'");
    env.DefineVariable("I", "3+4");
    env.DefineVariable("F", "2.5");
    env.DefineVariable("B", "1=1");
    env.DefineVariable("W", "'text'");
    env.Acquire();
    SetQueryParamsFromVariables(q, env);
    env.Release();
    // The test never opens the query itself, so it must have been opened by the call that filled
    // the parameters.
    ASSERT_TRUE(q.Active());
    q.First();
    EXPECT_EQ(q.FieldByName("s").AsString(), "abc");
    EXPECT_EQ(q.FieldByName("i").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(q.FieldByName("f").AsFloat(), 2.5);
    EXPECT_EQ(q.FieldByName("b").AsInteger(), 1);
    // Both fallbacks keep what the parameter held before the call: W because a string does not fit
    // an integer parameter, N because no variable matches.
    EXPECT_EQ(q.FieldByName("w").AsInteger(), 5);
    EXPECT_EQ(q.FieldByName("n").AsString(), "kept");
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

// A report holding each control reads back from the component stream with
// what each control stores.
TEST_F(Printables, ControlsRoundTripInAReport) {
    RegisterReportClasses(registry_);
    auto* label = Place<TRpLabel>(10, 5, 120, 20);
    // Each control gets its own name, as the copies are looked up by name after loading.
    label->SetName("Caption1");
    label->SetAutoSize(false);
    // The caption holds a letter outside ASCII, so a loss in the text encoding would show up here.
    label->SetCaption("Protokół");
    label->Font().SetSize(12);
    label->SetTransparent(true);
    label->Frame().SetDrawBottom(true);
    auto* memo = Place<TRpMemo>(10, 30, 200, 20);
    memo->SetName("Memo1");
    TStringList lines;
    lines.Add("one");
    lines.Add("two");
    memo->SetLines(lines);
    memo->SetAutoStretch(true);
    auto* expr = Place<TRpExpr>(10, 60, 100, 20);
    expr->SetName("Sum1");
    expr->SetExpression("2*3");
    expr->SetMask("0.00");
    expr->ResetAfterPrint = true;
    auto* sys = Place<TRpSysData>(200, 5, 100, 20);
    sys->SetName("Page1");
    sys->SetData(rpsPageNumber);
    sys->SetTextPrefix("Strona ");
    auto* shape = Place<TRpShape>(300, 5, 80, 40);
    shape->SetName("Rule1");
    shape->SetShape(rpsRoundRect);
    shape->SetRoundFactor(0.25f);
    shape->Pen().SetWidth(3);
    auto* image = Place<TRpImage>(400, 5, 50, 50);
    image->SetName("Logo1");
    image->SetStretch(true);
    // Width and height differ, so a swap of the two would be noticed in the checks on the copy.
    TBitmap bitmap(12, 8);
    image->Picture().SetGraphic(&bitmap);

    TMemoryStream stream;
    WriteComponentToStream(*report_, stream);
    stream.SetPosition(0);
    // The copy starts as an empty report on the same engine, so the controls found in it later
    // must have come from the stream.
    auto copy = std::make_unique<TBandRep>(nullptr, *engine_);
    ReadComponentFromStream(stream, registry_, copy.get());

    auto find = [&copy](const char* name) { return copy->FindComponent(name); };
    auto* l = dynamic_cast<TRpLabel*>(find("Caption1"));
    // A null result covers both a missing name and a control of the wrong class, so each check
    // doubles as a test that the class was restored.
    ASSERT_NE(l, nullptr) << ObjectTextOf(*report_);
    EXPECT_EQ(l->GetCaption(), "Protokół");
    EXPECT_EQ(l->Font().GetSize(), 12);
    EXPECT_TRUE(l->GetTransparent());
    EXPECT_FALSE(l->GetAutoSize());
    EXPECT_TRUE(l->Frame().GetDrawBottom());
    EXPECT_EQ(l->GetLeft(), 10);
    EXPECT_EQ(l->GetWidth(), 120);
    // Being found by name proves only that the report owns the label; this shows that it was also
    // put back on a band.
    EXPECT_NE(l->ParentBand(), nullptr);
    auto* m = dynamic_cast<TRpMemo*>(find("Memo1"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Lines().Count(), 2);
    EXPECT_TRUE(m->GetAutoStretch());
    auto* e = dynamic_cast<TRpExpr*>(find("Sum1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetExpression(), "2*3");
    EXPECT_EQ(e->GetMask(), "0.00");
    EXPECT_TRUE(e->ResetAfterPrint);
    auto* y = dynamic_cast<TRpSysData*>(find("Page1"));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->GetData(), rpsPageNumber);
    EXPECT_EQ(y->GetTextPrefix(), "Strona ");
    auto* r = dynamic_cast<TRpShape*>(find("Rule1"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetShape(), rpsRoundRect);
    // 0.25 has an exact binary form, so no precision is lost before the value is written.
    EXPECT_FLOAT_EQ(r->GetRoundFactor(), 0.25f);
    EXPECT_EQ(r->Pen().GetWidth(), 3);
    auto* i = dynamic_cast<TRpImage*>(find("Logo1"));
    ASSERT_NE(i, nullptr);
    EXPECT_TRUE(i->GetStretch());
    EXPECT_EQ(i->Picture().GetWidth(), 12);
    EXPECT_EQ(i->Picture().GetHeight(), 8);
}

}  // namespace
}  // namespace qmx::test

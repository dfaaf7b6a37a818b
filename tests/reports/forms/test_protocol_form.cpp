// The measurement protocol printed to the PDF printer: the results of a
// positioning axis, the standard, the conditions, the notes, the firm and
// operator and the page label, checked by protocol_check.py, which works the
// two result columns out on its own.
#include <gtest/gtest.h>

#include <fstream>

#include "forms_fixture.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/protocol_form.h"

namespace qmx::test {
namespace {

using ProtocolForm = FormsFixture;

TEST_F(ProtocolForm, PositioningAxisPrintsItsResultsConditionsNotesAndFirm) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = 4;
    header_.Humidity = "45.0 %";
    header_.Pressure = "1013.2 hPa";
    header_.AirTemperature = "20.4 \u00b0C";
    header_.MaterialTemperature = "20.1 \u00b0C";
    header_.ReferenceTemperature = "20.0 \u00b0C";
    header_.Notes = {"Spindle warm", "", "Table clamped", "", ""};
    header_.Firm = "Fabryka Obrabiarek";
    header_.Operator = "J. Nowak";
    // Axis 2's lines; axis 1 and 3 differ so that the wrong list shows.
    const std::vector<std::string> axis2 = {"ISO 230-2",
                                            "Forward:|[\u00b5m]|[\u00b5m]",
                                            "Repeatability R|3.2|",
                                            "Systematic error E|5.1|4.0|",
                                            "Backlash B",
                                            "Mean reversal|--",
                                            "Angle:|[asec]|",
                                            "Span A|1.8|"};
    context_->Services().ProtocolData = [&](int axis) {
        TProtocolPageData d;
        d.Standard = "ISO 230-2:2014";
        d.ResultsLines = axis == 2 ? axis2 : std::vector<std::string>{"Wrong axis|9.9|"};
        return d;
    };
    context_->Numbering.ReportPageNumber = 4;
    context_->Numbering.ReportPageCount = 7;
    const std::string file = RenderProtocolReport(*context_, 2);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(context_->Numbering.ProtocolAxis, 2);
    {
        TRpPrinter printer(*engine_);
        printer.Load(file);
        ASSERT_EQ(printer.PageCount(), 1);
        printer.SetPrinterIndex(0);
        printer.Print();
    }
    Keep(Path("out.pdf"), "protocol.pdf");
    std::ofstream(Path("protocol.json"))
        << "{\"standard_caption\":\"Standard:\",\"standard\":\"ISO 230-2:2014\",\"results\":" << Json(axis2)
        << ",\"condition_captions\":"
        << Json({"Humidity", "Pressure", "Air temperature", "Material temperature", "Reference temperature"})
        << ",\"conditions\":"
        << Json({header_.Humidity, header_.Pressure, header_.AirTemperature, header_.MaterialTemperature,
                 header_.ReferenceTemperature})
        << ",\"notes\":" << Json(header_.Notes) << ",\"firm_caption\":\"Company:\",\"firm\":" << Json(header_.Firm)
        << ",\"operator_caption\":\"Measured by:\",\"operator\":" << Json(header_.Operator) << ",\"label\":\"4 / 7\"}";
    const TCommandResult r = RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/protocol_check.py '" +
                                        Path("protocol.json") + "' '" + Path("out.pdf") + "' 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    const std::string text = LayoutText(Path("out.pdf"), 1);
    EXPECT_EQ(text.find("Wrong axis"), std::string::npos);
    EXPECT_NE(text.find("Positioning measurement report"), std::string::npos) << text;
}

// The note above the results saying how the run was evaluated is longer
// than the results column: it is printed within the names' column, over as
// many lines as it needs, clear of the values (whose box would hide it), and
// the results and conditions beside it keep their lines.
TEST_F(ProtocolForm, ALongNoteStaysWithinTheResultsColumn) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = 4;
    header_.Pressure = "1013.2 hPa";
    const std::string note =
        "Evaluated forward only, as this run was measured. The setting in force measures the next run "
        "bidirectionally. Evaluated as a linear run, as its cycles were measured. The method in force measures "
        "the next run by pilgrim step.";
    const std::vector<std::string> lines = {note, "Accuracy:|[\u00b5m]|[\u00b5m]", "Forward|14.0|"};
    context_->Services().ProtocolData = [&](int) {
        TProtocolPageData d;
        d.Standard = "ISO 230-2";
        d.ResultsLines = lines;
        return d;
    };
    const std::string file = RenderProtocolReport(*context_, 1);
    {
        TRpPrinter printer(*engine_);
        printer.Load(file);
        printer.SetPrinterIndex(0);
        printer.Print();
    }
    Keep(Path("out.pdf"), "protocol_note.pdf");
    const TCommandResult r = RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/protocol_column_check.py '" +
                                        Path("out.pdf") + "' 14.0 '" + note + "' 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    const std::string text = LayoutText(Path("out.pdf"), 1);
    EXPECT_TRUE(LinesInOrder(text, {"Pressure 1013.2 hPa"})) << text;
    EXPECT_NE(text.find("Forward"), std::string::npos) << text;
    EXPECT_NE(text.find("14.0 \u00b5m"), std::string::npos) << text;
}

TEST_F(ProtocolForm, AFailedPageFileRaises) {
    context_->Services().NewPageFile = [this] { return Path("gone/p.tmp"); };
    EXPECT_ANY_THROW(RenderProtocolReport(*context_, 1));
}

}  // namespace
}  // namespace qmx::test

// The composite measurement report's order and numbering, without its
// forms: which pieces are made, in what order, with which "k / N" label,
// where each page file goes in the joined document, and that a failing
// piece ends the report at once. The forms (title, protocol, turned chart
// pages, tables) and the output are behind ICompositePieces.
//
// Window thread; works on the report context's numbering.
#pragma once

#include <string>
#include <vector>

namespace qmx {

struct TReportNumbering;

// The pieces of one report. Each Render answers the page file it wrote
// (empty, or an exception: the piece failed).
class ICompositePieces {
public:
    virtual ~ICompositePieces() = default;
    // The "ExtRaport" question: true for Yes (the point table is included).
    virtual bool AskForTable() = 0;
    // The point table in composite mode (CompositeReportActive is set): the
    // page files it wrote, numbered from the numbering's ReportPageNumber.
    virtual std::vector<std::string> RenderTables() = 0;
    virtual std::string RenderTitle() = 0;
    // The protocol of an axis (1..3); its label is taken from the numbering.
    virtual std::string RenderProtocol(int axis) = 0;
    // Chart i's turned page with the label given.
    virtual std::string RenderChart(int index, const std::string& label) = 0;
    // Joins the files in order into one (a new page file): its name, empty on failure.
    virtual std::string Join(const std::vector<std::string>& files) = 0;
    // Previews or prints the joined file; false when that failed.
    virtual bool Output(const std::string& joined) = 0;
};

struct TCompositeRequest {
    int Page = 0;  // the current page's index
    bool Positioning3D = false;
    int Charts = 1;
    // PrintMeasurementReport (one chart) rather than PrintMeasurementReportCharts.
    bool SingleChartCall = true;
};

// Whether the page asks the table question.
bool CompositeAsksForTable(const TCompositeRequest& request);
// Three protocols interleaved with the charts (a three-axis positioning report).
bool CompositeHasThreeProtocols(const TCompositeRequest& request);

// Runs the report: true when it was shown or printed (or the print dialog
// cancelled), false when a piece, the join or the output failed. The
// numbering's CompositeReportActive is cleared on every way out.
bool RunCompositeReport(TReportNumbering& numbering, const TCompositeRequest& request, ICompositePieces& pieces);

}  // namespace qmx

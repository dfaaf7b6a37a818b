/*
 * Makes the pieces of a composite report one after another, gives them their page numbers and
 * joins their files into one document. The order of making differs from the order of pages: tables
 * come first, so that the page total is settled before the chart labels print it, then charts,
 * title and protocols. The pieces share the numbering object, whose page number is set just before
 * a table, chart or protocol is made. The file list is put into page order only at the end.
 */
#include "reports/forms/composite_report.h"

#include <stdexcept>

#include "reports/forms/report_context.h"

namespace qmx {

namespace {

// A piece that wrote no file ends the report at once: nothing partial is
// joined, shown or printed.
const std::string& Checked(const std::string& file) {
    if (file.empty()) throw std::runtime_error("A report piece failed");
    return file;
}

struct TCompositeGuard {
    TReportNumbering& N;
    ~TCompositeGuard() { N.CompositeReportActive = false; }
};

std::string Label(const TReportNumbering& n) {
    return std::to_string(n.ReportPageNumber) + " / " + std::to_string(n.ReportPageCount);
}

}  // namespace

bool CompositeAsksForTable(const TCompositeRequest& r) {
    if (r.SingleChartCall) return r.Page != 6 && r.Page != 14 && r.Page != 15;
    return r.Page != 11 && r.Page != 15;
}

bool CompositeHasThreeProtocols(const TCompositeRequest& r) {
    return !r.SingleChartCall && r.Positioning3D && r.Page == 4;
}

bool RunCompositeReport(TReportNumbering& n, const TCompositeRequest& r, ICompositePieces& pieces) {
    TCompositeGuard guard{n};
    try {
        if (r.Charts < 1) return false;
        const bool table = CompositeAsksForTable(r) && pieces.AskForTable();
        const bool three = CompositeHasThreeProtocols(r);
        const int k = r.SingleChartCall ? 1 : r.Charts;
        std::vector<std::string> tables;
        // Title, protocol(s) and charts first; the table takes the pages after them.
        n.ReportPageNumber = three ? k + 5 : k + 3;
        n.ReportPageCount = three ? k + 4 : k + 2;
        if (table) {
            n.CompositeReportActive = true;
            ++n.ReportPageCount;  // the table's place, replaced by its pages
            tables = pieces.RenderTables();
            if (tables.empty()) return false;
            for (const std::string& f : tables) Checked(f);
        }
        // Charts and protocols, in document order once all are made.
        std::vector<std::string> charts;
        n.ReportPageNumber = 2;
        for (int i = 0; i < k; ++i) {
            // Three charts get pages 3, 4 and 5, or 3, 5 and 7 when the protocols come between
            // them.
            ++n.ReportPageNumber;
            charts.push_back(Checked(pieces.RenderChart(i, Label(n))));
            if (three) ++n.ReportPageNumber;  // the protocols take the even pages
        }
        const std::string title = Checked(pieces.RenderTitle());
        std::vector<std::string> protocols;
        n.ReportPageNumber = 2;
        protocols.push_back(Checked(pieces.RenderProtocol(1)));
        if (three) {
            n.ReportPageNumber = 4;
            protocols.push_back(Checked(pieces.RenderProtocol(2)));
            n.ReportPageNumber = 6;
            protocols.push_back(Checked(pieces.RenderProtocol(3)));
        }
        std::vector<std::string> files{title};
        // For three charts this gives title, protocol 1, chart 1, protocol 2, chart 2, protocol 3,
        // chart 3, which matches the numbers handed out above.
        if (three) {
            for (int i = 0; i < 3; ++i) {
                files.push_back(protocols[static_cast<size_t>(i)]);
                if (i < k) files.push_back(charts[static_cast<size_t>(i)]);
            }
            for (size_t i = 3; i < charts.size(); ++i) files.push_back(charts[i]);
        } else {
            files.push_back(protocols[0]);
            files.insert(files.end(), charts.begin(), charts.end());
        }
        files.insert(files.end(), tables.begin(), tables.end());
        const std::string joined = pieces.Join(files);
        // Cleared before Output, so the preview or the printing runs outside composite mode.
        n.CompositeReportActive = false;
        if (joined.empty()) return false;
        return pieces.Output(joined);
    } catch (...) {
        // An exception from a piece, or from Checked, ends here as a plain false.
        return false;
    }
}

}  // namespace qmx

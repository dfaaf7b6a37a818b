// Page files of composite reports: joining several page files into one, and
// the page numbering of the point tables across a document of several
// reports (one table, or one table per axis of a three-axis run).
//
// Window thread. The numbering works on the report context the application
// owns; the tables are reached through ITableReportRun, so the sequence of
// counting and rendering passes is the same for the forms and for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmx {

class TRpPageList;
class TRpPrinter;
class TTempFolder;
struct TReportNumbering;

// Writes the pages as a page file: an image spilled into a file (pictures of
// pages) is renamed into place, any other is copied through a temporary
// file; either way a failed save raises and leaves an existing file whole,
// and no temporary file stays behind. The printer's
// pages only once generated, as TRpPrinter::Save; ERpError for a list
// without pages' stream.
void SavePageFile(TRpPrinter& printer, const std::string& fileName);
void SavePageFile(TRpPageList& pages, const std::string& fileName);

// Joins the page files of pages, in list order, into fileName: 0 done, -1
// fileName empty, -2 no list, -3 an empty list (the last failing test wins).
// The joined pages are gathered in a page stream kept in memory up to 100000
// bytes, beyond that in a file of temp. A page file that does not load
// raises (ERpError, EFOpenError) and nothing is written.
int JoinReportPages(const std::string& fileName, const std::vector<std::string>* pages, TTempFolder& temp);

// One table report of a form: Prepare renders the table of the axis the
// numbering names (PositioningTableAxis) and answers its page count; each page
// it renders shows and advances the page label. Save writes the pages of the
// last Prepare into the file.
class ITableReportRun {
public:
    virtual ~ITableReportRun() = default;
    virtual int Prepare() = 0;
    virtual void Save(const std::string& fileName) = 0;
};

// The tables of a three-axis run with the page labels counting across all
// three: a counting pass adds each table's pages to ReportPageCount (the
// place reserved for the table counts as none), a rendering pass saves each
// table into a new page file. Answers the files written, axis 1 first.
std::vector<std::string> RenderAxisTables(TReportNumbering& numbering, ITableReportRun& run,
                                          const std::function<std::string()>& newPageFile);
// One table inside a composite report: prepared once to count its pages
// (replacing the reserved place), then again to number them, and saved.
std::string RenderOneTable(TReportNumbering& numbering, ITableReportRun& run,
                           const std::function<std::string()>& newPageFile);

}  // namespace qmx

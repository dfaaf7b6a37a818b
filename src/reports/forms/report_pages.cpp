/*
 * Turns rendered pages into page files and keeps page labels running across several tables. Each
 * save ends in the page-list form of SavePageFile, which JoinReportPages also uses for its
 * gathered list. The two Render functions steer the table run only through the shared numbering
 * record: a first Prepare measures, the counters are corrected, and a second Prepare produces the
 * pages that Save writes.
 */
#include "reports/forms/report_pages.h"

#include <cstdint>
#include <memory>

#include "reports/engine/rp_pages.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/report_context.h"

namespace qmx {

void SavePageFile(TRpPageList& pages, const std::string& fileName) {
    TRpStream* stream = pages.Stream();
    if (!stream) throw ERpError("The report has no pages");
    // Pictures of pages (a chart page, a joined report) outgrow the memory
    // and live in a spill file of the same private folder: renamed into
    // place, not copied.
    if (stream->MoveToFile(fileName)) return;
    // Copied through a temporary file: a copy failing partway leaves the
    // old page file whole.
    TAtomicFileStream out(fileName);
    stream->SaveToStream(out);
    out.Commit();
}

// A printer that is not Ready leaves the file untouched and raises nothing, so a normal return
// does not prove that a file was written.
void SavePageFile(TRpPrinter& printer, const std::string& fileName) {
    if (printer.Status() == TRpPrinterStatus::Ready) SavePageFile(printer.PageList(), fileName);
}

int JoinReportPages(const std::string& fileName, const std::vector<std::string>* pages, TTempFolder& temp) {
    int result = 0;
    if (fileName.empty()) result = -1;
    if (!pages) result = -2;
    if (pages && pages->empty()) result = -3;
    if (result != 0) return result;

    constexpr int32_t kJoinMemoryLimit = 100000;
    TRpPageList source;
    TRpPageList target;
    target.SetStream(std::make_unique<TRpStream>(kJoinMemoryLimit, temp));
    for (const std::string& name : *pages) {
        source.Clear();
        source.LoadFromFile(name);
        for (int32_t n = 1; n <= source.PageCount(); ++n) {
            std::unique_ptr<TMetafile> page = source.GetPage(n);
            if (page) target.AddPage(*page);
        }
    }
    // The page count lives at offset 5 of the header.
    TRpStream& stream = *target.Stream();
    uint8_t header[TRpPageList::kHeaderSize] = {};
    stream.Seek(0, TSeekOrigin::soBeginning);
    stream.ReadBuffer(header, sizeof header);
    // Counted on the target rather than summed over the sources, because a page that GetPage
    // returns as null is left out.
    const int32_t count = target.PageCount();
    // Lowest byte first: 300 pages (0x12C) become 2C 01 00 00 in bytes 5 to 8. The other header
    // bytes go back as they were read.
    for (int i = 0; i < 4; ++i) header[5 + i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
    stream.Seek(0, TSeekOrigin::soBeginning);
    stream.WriteBuffer(header, sizeof header);
    SavePageFile(target, fileName);
    return 0;
}

std::vector<std::string> RenderAxisTables(TReportNumbering& n, ITableReportRun& run,
                                          const std::function<std::string()>& newPageFile) {
    for (n.PositioningTableAxis = 1; n.PositioningTableAxis <= 3; ++n.PositioningTableAxis) {
        const int pages = run.Prepare();
        n.ReportPageCount += pages;
        // Prepare advanced the label number while measuring; taking the pages back lets the
        // rendering pass start from the same number.
        n.ReportPageNumber -= pages;
    }
    n.PositioningTableAxis = 1;
    // With a count of 5 and tables of 2, 1 and 3 pages, the total is 5 + 6 - 1 = 10. It must be
    // final before the second pass, whose labels show it.
    n.ReportPageCount -= 1;
    std::vector<std::string> files;
    for (; n.PositioningTableAxis <= 3; ++n.PositioningTableAxis) {
        run.Prepare();
        files.push_back(newPageFile());
        run.Save(files.back());
    }
    n.PositioningTableAxis = 1;
    return files;
}

std::string RenderOneTable(TReportNumbering& n, ITableReportRun& run, const std::function<std::string()>& newPageFile) {
    const int pages = run.Prepare();
    // A count of 5 and a table of 3 pages give 7.
    n.ReportPageCount = n.ReportPageCount - 1 + pages;
    n.ReportPageNumber -= pages;
    run.Prepare();
    std::string file = newPageFile();
    run.Save(file);
    return file;
}

}  // namespace qmx

// A spreadsheet that only writes down what it is told, in place of the
// spreadsheet application.
// A call named in FailOn fails (and is still written down).
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "exports/spreadsheet_export.h"

namespace qmx {

// Keeps the documents an export builds in memory and logs the order of its calls. Each sink method
// first goes through Call, which logs the name and decides whether the step fails, and only then
// reads or changes a document. Open has to come first, and cells need NameActiveSheet or UseSheet
// before them, since those set the document and sheet SetCellText writes to. Opening another
// document leaves that target on the earlier one until a sheet is named again.
class TSpreadsheetRecorder : public ISpreadsheetSink {
public:
    struct TDocument {
        std::vector<std::string> Sheets;
        // (sheet, column, row) -> text
        std::map<std::tuple<std::string, int, int>, std::string> Cells;
        bool Visible = false;
    };

    // Sheets a new document starts with.
    std::vector<std::string> NewDocumentSheets = {"Sheet1"};
    std::set<std::string> FailOn;
    std::vector<std::string> Calls;
    std::vector<TDocument> Documents;
    // Index into Documents and the sheet cells go to; -1 before UseSheet.
    int TargetDocument = -1;
    std::string TargetSheet;

    // Reads from the current target, not the newest document; an unwritten cell gives an empty
    // string.
    std::string Cell(int column, int row) const {
        if (TargetDocument < 0) return {};
        const auto& cells = Documents[TargetDocument].Cells;
        auto it = cells.find({TargetSheet, column, row});
        return it == cells.end() ? std::string() : it->second;
    }

    bool Open() override {
        if (!Call("Open")) return false;
        Documents.push_back({NewDocumentSheets, {}, false});
        return true;
    }
    // -1 means failure or no document, while 0 is a document without sheets.
    int SheetCount() override {
        if (!Call("SheetCount") || Documents.empty()) return -1;
        return static_cast<int>(Documents.back().Sheets.size());
    }
    bool InsertSheet(const std::string& name, int position) override {
        if (!Call("InsertSheet") || Documents.empty()) return false;
        auto& s = Documents.back().Sheets;
        // The position is capped at the sheet count: 5 in a one-sheet document appends.
        s.insert(s.begin() + std::min<size_t>(static_cast<size_t>(position), s.size()), name);
        return true;
    }
    bool RemoveSheet(int index) override {
        if (!Call("RemoveSheet") || Documents.empty() || index < 0 ||
            index >= static_cast<int>(Documents.back().Sheets.size()))
            return false;
        // Cells written under the removed name stay in Cells.
        auto& s = Documents.back().Sheets;
        s.erase(s.begin() + index);
        return true;
    }
    bool NameActiveSheet(const std::string& name) override {
        if (!Call("NameActiveSheet") || Documents.empty() || Documents.back().Sheets.empty()) return false;
        // The first sheet counts as the active one. Cells are keyed by name, so those written
        // under the old name do not move along.
        Documents.back().Sheets[0] = name;
        TargetDocument = static_cast<int>(Documents.size()) - 1;
        TargetSheet = name;
        return true;
    }
    bool UseSheet(const std::string& name) override {
        if (!Call("UseSheet") || Documents.empty()) return false;
        TargetDocument = static_cast<int>(Documents.size()) - 1;
        TargetSheet = name;
        return true;
    }
    bool SetCellText(int column, int row, const std::string& text) override {
        if (!Call("SetCellText") || TargetDocument < 0) return false;
        Documents[TargetDocument].Cells[{TargetSheet, column, row}] = text;
        return true;
    }
    bool ShowApplication() override {
        if (!Call("ShowApplication") || Documents.empty()) return false;
        Documents.back().Visible = true;
        return true;
    }

private:
    bool Call(const char* name) {
        // Logged before the verdict, so refused calls appear in Calls too.
        Calls.emplace_back(name);
        return FailOn.count(name) == 0;
    }
};

}  // namespace qmx

// The chart library's text catalogue: every message, caption, type name,
// gallery page, palette name and file filter it shows. One object, owned by
// the library context, filled once at start-up and read wherever a text is
// shown; the initial texts live in two immutable tables.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qmx {

// What a text is for. Keys are unique within a group only ("Edit" is both a
// toolbar caption and a menu entry).
enum class TChartTextGroup : uint8_t {
    // main table
    Messages,
    UnraisedMessages,
    Questions,
    Formats,
    SeriesTypes,
    Functions,
    GalleryPages,
    SampleLabels,
    ValueLists,
    SubTypes,
    ChartParts,
    Filters,
    Palettes,
    ExportFormats,
    Captions,
    // further table
    FurtherMessages,
    FurtherSeriesTypes,
    FurtherFunctions,
    FurtherGalleryPages,
    FurtherValueLists,
    FurtherSubTypes,
    FurtherLabels,
    Tools,
    ToolDescriptions,
    Maps,
    FurtherExportFormats,
    ToolbarCaptions
};

// Keys of the three messages composed with the chart file extension.
inline constexpr std::string_view kTextWrongFileFormat = "Wrong *.<extension> file format";
inline constexpr std::string_view kTextInvalidChartFile = "Invalid Chart in *.<extension> file";
inline constexpr std::string_view kTextEmptyChartFile = "Empty *.<extension> file";

// Line break inside gallery names ("Horizontal" CR "Bar").
inline constexpr char kTextLineBreak = '\r';

class TChartTexts {
public:
    TChartTexts() = default;
    TChartTexts(const TChartTexts&) = delete;
    TChartTexts& operator=(const TChartTexts&) = delete;

    // Fills the main table (and composes the three file messages from the
    // extension); then the further table. Each runs once at start-up; a
    // second call sets the initial texts again.
    void AssignChartTexts();
    void AssignProChartTexts();
    // Shut-down: every text and the extension are released.
    void Release();

    // The current text of a key; the key itself when the catalogue does not
    // hold it (the keys are the English texts), so that showing a text never
    // fails. Composed messages are keyed by kTextWrongFileFormat and its kin.
    std::string Text(TChartTextGroup group, std::string_view key) const;
    bool Contains(TChartTextGroup group, std::string_view key) const;
    // The texts of one group in catalogue order (duplicates kept).
    std::vector<std::string> GroupTexts(TChartTextGroup group) const;

    // The chart file extension without a dot ("chart").
    const std::string& Extension() const { return extension_; }

    // Number of texts held in each table.
    int MainCount() const { return mainCount_; }
    int FurtherCount() const { return furtherCount_; }

private:
    struct Entry {
        TChartTextGroup group;
        std::string key;
        std::string text;
    };
    void AddTable(bool further);

    std::string extension_ = "chart";
    std::vector<Entry> entries_;
    // First entry of each (group, key).
    std::map<std::pair<TChartTextGroup, std::string>, size_t, std::less<>> index_;
    int mainCount_ = 0;
    int furtherCount_ = 0;
};

}  // namespace qmx

// The interval recorder without its window: every interval one row with the
// running number, the time of day, the readout's reading and its
// environment labels; the rows kept across Start and Stop until cleared,
// saved as text lines under a title line that names the units. A row holds a
// reading taken at its moment, on the zero and in the units of the rows
// before it. A moment without a fresh reading (frames late or dropped, the
// program held up) writes no row and the recording goes on with the next
// reading. The recording pauses, keeping its rows, when the readout has no
// reading at all (its page left, the head not ready, the link or the beam
// lost), after the reading was zeroed and when its kind or a unit changed,
// and goes on only when the operator starts it again (a pause may have
// hidden a new zero); rows in other units are never added to a recording.
// The interval is measured on the monotonic clock, so the recording goes on
// across midnight; the time of day is only the row's text. Times and dates
// are formatted with a copy of the program's format settings: the recorder
// never changes them. Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/dialogs.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class IClock;
class IReadoutSource;

// What the readout's display holds at a tick.
enum class TReadoutReading : uint8_t {
    Live,  // a reading taken just now
    Late,  // no fresh reading for a moment, on a page that reads over a working link
    Gone,  // none: the page left or not reading, the link closed or lost, the beam's signal lost
};

struct TRecorderInterval {
    int Hours = 0;  // 0..12
    int Minutes = 0;  // 0..59
    int Seconds = 1;  // 0..59
    bool operator==(const TRecorderInterval&) const = default;
};
// All three 0 gives 1 s.
TRecorderInterval NormalizeInterval(TRecorderInterval interval);
// The seconds field's minimum: 1 when hours and minutes are both 0.
int SecondsMinimum(int hours, int minutes);

// A section width of the list for a client width less the scroll bar: "Nr"
// W/14, "Czas" W/7, "Wartość" W/6, "H" .. "T2" W/10 each, "T3" the rest.
std::vector<int> RecorderSectionWidths(int width);

// The colour of a list column: blue the reading, dark red humidity and
// pressure, green the temperatures, black the number and time (0x00BBGGRR).
int32_t RecorderColumnColour(int column);

// Field c of a row ("|"-separated); empty beyond the last.
std::string RecorderField(std::string_view row, int column);

// Leading characters of the environment labels a row takes.
inline constexpr int kHumidityChars = 2, kPressureChars = 6, kTemperatureChars = 5;

// What the rows of one recording share: the readout's kind and the units of
// the reading and of the environment columns.
struct TRecorderSeries {
    int Kind = 0;
    std::string ReadingUnit;
    std::string PressureUnit;
    std::string TemperatureUnit;
    bool operator==(const TRecorderSeries&) const = default;
};
TRecorderSeries RecorderSeriesOf(const IReadoutSource& source);

// Why a recording waits for the operator's Start.
enum class TRecorderHold : uint8_t {
    None,
    NoReading,  // the readout's reading went (page left, link or beam lost)
    Zeroed,  // the reading was zeroed
    Units,  // the readout's kind or a unit is not the rows'
};

// The file's title line: the column titles, the reading's with its unit,
// humidity in %, pressure and the temperatures in theirs.
std::string RecorderTitleLine(const std::vector<std::string>& titles, const TRecorderSeries& series);

class TIntervalRecorder {
public:
    // format: the program's settings in force (only read); reading: what
    // the source's display holds now; zeroings: how often the counter has
    // been zeroed so far.
    TIntervalRecorder(IClock& clock, const IReadoutSource& source, const TFormatSettings& format,
                      std::function<TReadoutReading()> reading, std::function<uint64_t()> zeroings = {});

    void SetInterval(TRecorderInterval interval);
    TRecorderInterval Interval() const { return interval_; }

    // Starts or resumes; false (nothing changes) while the readout's kind or
    // units are not those of the rows kept.
    bool Start();
    void Stop();
    bool Recording() const { return recording_; }

    // The 200 ms timer: a row when recording, the reading is live, on the
    // zero and in the units the recording goes on with, and more than the
    // interval has passed since the last row (the first row at the first
    // live tick after Start). A late reading writes no row and holds
    // nothing; a reading that is gone, zeroed or changes kind or unit holds
    // the recording. True when a row was added.
    bool Tick();
    // Recording, but waiting for a live reading (none since Start, or none
    // fresh at the last tick).
    bool Paused() const { return paused_; }
    // Stopped by a pause until the operator's Start.
    TRecorderHold Hold() const { return hold_; }
    // The kind and units of the rows kept (empty before the first row).
    const std::optional<TRecorderSeries>& Series() const { return series_; }
    // The kind and units the readout shows now.
    TRecorderSeries SeriesNow() const { return RecorderSeriesOf(source_); }
    // One row with the time of day now.
    void AddRecord(TDateTime now);
    void Clear();

    const std::vector<std::string>& Rows() const { return rows_; }
    // The wall clock's time now (the rows' and the file name's).
    TDateTime Now() const;
    int Counter() const { return counter_; }
    bool Saved() const { return saved_; }

    // The row text of the next number at a time of day.
    std::string RowText(int number, TDateTime now) const;
    // Today's date in the short date format with "_" as date separator.
    std::string SuggestedFileName(TDateTime today) const;

    // The title line (the column titles given) and every row as one line,
    // in the code page; saved on success. False on any failure.
    bool SaveToFile(const std::string& fileName, const std::vector<std::string>& titles,
                    std::string_view codePage = kDefaultAnsiCodePage);

private:
    IClock& clock_;
    const IReadoutSource& source_;
    const TFormatSettings& format_;
    std::function<TReadoutReading()> reading_;
    std::function<uint64_t()> zeroings_;
    TRecorderInterval interval_;
    int32_t counter_ = 1;
    bool recording_ = false;
    bool saved_ = true;
    bool paused_ = false;
    bool live_ = false;  // a live reading came since Start
    uint64_t zero_ = 0;  // the zeroings count the recording goes on with (from its first live tick)
    TRecorderHold hold_ = TRecorderHold::None;
    std::optional<TRecorderSeries> series_;
    std::optional<uint64_t> lastRowTick_;
    std::vector<std::string> rows_;
};

// The save through the dialog: title "FileText" up to its "(", filter
// "FileText" with "txt" and "FileAll", the recording folder when the dialog
// has no name yet, today's date as the proposed name, extension "txt";
// "ErrBladZapPlikDane" on failure. True when the rows are saved.
struct TRecorderSaveInputs {
    IDialogService& Dialogs;
    std::function<std::string(std::string_view)> Text;
    std::string RecordingFolder;
    std::string LastFileName;  // the dialog's file name so far
    TDateTime Today = 0;
    std::vector<std::string> ColumnTitles;  // the list's, for the title line
    std::string CodePage{kDefaultAnsiCodePage};  // the file's
};
bool SaveRecorderRows(TIntervalRecorder& recorder, TRecorderSaveInputs& inputs);

// The close query: nothing unsaved closes; otherwise "InfoPomNieZap"
// (Yes/No/Cancel): No closes, Cancel stays, Yes closes only when the save
// went through.
bool RecorderCloseQuery(const TIntervalRecorder& recorder, const std::function<TModalResult()>& ask,
                        const std::function<bool()>& save);

}  // namespace qmx

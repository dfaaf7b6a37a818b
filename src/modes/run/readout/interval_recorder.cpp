/*
 * Samples a readout at timer ticks into "|"-separated text rows, then writes them to a text file
 * under a title line. Tick drives the work: it asks the reading and zeroing callbacks what the
 * display holds, then adds a row through AddRecord and RowText, waits, or ends the recording with
 * a hold reason. The first row fixes the kind and units in series_; Start and later ticks compare
 * against it, and only Clear drops it. An added row clears saved_, a successful save or Clear sets
 * it, and RecorderCloseQuery reads it to decide whether to ask.
 */
#include "modes/run/readout/interval_recorder.h"

#include <fstream>

#include "core/ansi_text_file.h"
#include "core/language.h"
#include "core/message_boxes.h"
#include "exports/spreadsheet_export.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/threads.h"

namespace qmx {

TRecorderInterval NormalizeInterval(TRecorderInterval i) {
    if (i.Hours == 0 && i.Minutes == 0 && i.Seconds == 0) i.Seconds = 1;
    return i;
}

int SecondsMinimum(int hours, int minutes) { return hours == 0 && minutes == 0 ? 1 : 0; }

std::vector<int> RecorderSectionWidths(int w) {
    std::vector<int> widths = {w / 14, w / 7, w / 6, w / 10, w / 10, w / 10, w / 10, w / 10};
    // The last column takes what integer division leaves over, so the nine widths add up to w. For
    // w = 700 the first eight are 50, 100, 116 and five times 70, together 616, and the last gets
    // 84.
    int used = 0;
    for (int x : widths) used += x;
    widths.push_back(w - used);
    return widths;
}

int32_t RecorderColumnColour(int column) {
    constexpr int32_t kBlack = 0x000000, kBlue = 0xFF0000, kMaroon = 0x000080, kGreen = 0x008000;
    if (column == 2) return kBlue;
    if (column == 3 || column == 4) return kMaroon;
    if (column >= 5 && column <= 8) return kGreen;
    return kBlack;
}

std::string RecorderField(std::string_view row, int column) {
    for (int c = 0; c < column; ++c) {
        const size_t bar = row.find('|');
        if (bar == std::string_view::npos) return {};
        row.remove_prefix(bar + 1);
    }
    // Without a further bar find gives npos and substr takes the rest, so the last field needs no
    // closing bar: column 2 of "1|12:00:00|5" is "5", column 3 returns empty above.
    return std::string(row.substr(0, row.find('|')));
}

TRecorderSeries RecorderSeriesOf(const IReadoutSource& source) {
    TRecorderSeries s;
    s.Kind = source.MeasurementKind();
    s.ReadingUnit = source.ReadingUnitSuffix();
    s.PressureUnit = source.PressureUnitSuffix();
    s.TemperatureUnit = source.TemperatureUnitSuffix();
    return s;
}

std::string RecorderTitleLine(const std::vector<std::string>& titles, const TRecorderSeries& series) {
    std::string line;
    for (size_t c = 0; c < 9; ++c) {
        // A missing title still keeps its column and its unit, so the title line has nine fields,
        // in the order RowText writes them.
        std::string title = c < titles.size() ? titles[c] : std::string();
        std::string unit;
        if (c == 2) unit = series.ReadingUnit;
        else if (c == 3) unit = "%";
        else if (c == 4) unit = series.PressureUnit;
        else if (c >= 5) unit = series.TemperatureUnit;
        if (!unit.empty()) title += " [" + unit + "]";
        if (c > 0) line += "|";
        line += title;
    }
    return line;
}

TIntervalRecorder::TIntervalRecorder(IClock& clock, const IReadoutSource& source, const TFormatSettings& format,
                                     std::function<TReadoutReading()> reading, std::function<uint64_t()> zeroings)
    : clock_(clock),
      source_(source),
      format_(format),
      reading_(std::move(reading)),
      zeroings_(std::move(zeroings)) {}

void TIntervalRecorder::SetInterval(TRecorderInterval interval) { interval_ = NormalizeInterval(interval); }

TDateTime TIntervalRecorder::Now() const { return clock_.Now(); }

bool TIntervalRecorder::Start() {
    // One recording, one kind and one set of units.
    if (series_ && SeriesNow() != *series_) {
        // The refusal leaves its reason for Hold(). The rows stay; Clear drops both them and this
        // hold, after which Start can succeed.
        hold_ = TRecorderHold::Units;
        return false;
    }
    recording_ = true;
    hold_ = TRecorderHold::None;
    // Makes the next live tick adopt the zeroing count then in force, so a zero made while the
    // recording stood still does not hold it again.
    live_ = false;
    paused_ = false;
    return true;
}

void TIntervalRecorder::Stop() {
    recording_ = false;
    paused_ = false;
    live_ = false;
    hold_ = TRecorderHold::None;
}

bool TIntervalRecorder::Tick() {
    if (!recording_) return false;
    // Resets the same flags as Stop but keeps the reason, and returns false so that Tick can leave
    // with it in one statement.
    auto holdFor = [this](TRecorderHold why) {
        recording_ = false;
        paused_ = false;
        live_ = false;
        hold_ = why;
        return false;
    };
    // A display no frame has written lately shows an old value: no row. A
    // reading that went away may come back on another zero; one only late
    // (frames dropped, the program held up) comes back on the same count,
    // and a zero meanwhile is seen by its count at the next live tick.
    const TReadoutReading reading = reading_ ? reading_() : TReadoutReading::Gone;
    if (reading != TReadoutReading::Live) {
        // Gone ends a recording only after a live reading has come since Start. Before that it
        // merely waits, so a recording can be started ahead of the first reading.
        if (reading == TReadoutReading::Gone && live_) return holdFor(TRecorderHold::NoReading);
        paused_ = true;
        return false;
    }
    // Without a callback the count stays 0 and never differs from zero_.
    const uint64_t zeroings = zeroings_ ? zeroings_() : 0;
    if (!live_) {
        // The first live reading since Start: the zero it is on is the one
        // the recording goes on with.
        live_ = true;
        zero_ = zeroings;
    } else if (zeroings != zero_) {
        return holdFor(TRecorderHold::Zeroed);
    }
    // Compared on each live tick, ahead of the interval test, so a unit changed halfway through a
    // long interval holds the recording then and not at the next row.
    const TRecorderSeries series = SeriesNow();
    if (series_ && series != *series_) return holdFor(TRecorderHold::Units);
    paused_ = false;
    const uint64_t now = clock_.TickCount();
    // Widened before multiplying, so the sum is 64-bit throughout: 1 h 2 min 3 s is 3723 s, or
    // 3,723,000 ms.
    const uint64_t intervalMs =
        (static_cast<uint64_t>(interval_.Hours) * 3600 + static_cast<uint64_t>(interval_.Minutes) * 60 +
         static_cast<uint64_t>(interval_.Seconds)) *
        1000;
    // The interval must be exceeded, not just reached: with a row at tick 10000 and 1 s set, tick
    // 11000 adds nothing and 11200 does. The next interval then counts from 11200.
    if (lastRowTick_ && now <= *lastRowTick_ + intervalMs) return false;
    lastRowTick_ = now;
    AddRecord(clock_.Now());
    return true;
}

std::string TIntervalRecorder::RowText(int number, TDateTime now) const {
    TFormatSettings fs = format_;
    // Fixed to a colon in the copy only; the decimal separator stays as the program has it.
    fs.TimeSeparator = ':';
    auto label = [&](TReadoutLabel l, size_t n) { return Utf8Left(source_.LabelText(l), n); };
    std::string row = IntToStr(number) + "|" + FormatDateTime(fs.LongTimeFormat, now, fs) + "|" +
        FloatToStrF(source_.DisplayValue(), TFloatFormat::ffFixed, 18, source_.DisplayPrecision(), fs);
    row += "|" + label(TReadoutLabel::Humidity, kHumidityChars);
    row += "|" + label(TReadoutLabel::Pressure, kPressureChars);
    for (TReadoutLabel l : {TReadoutLabel::AirTemperature, TReadoutLabel::T1, TReadoutLabel::T2, TReadoutLabel::T3})
        row += "|" + label(l, kTemperatureChars);
    return row;
}

void TIntervalRecorder::AddRecord(TDateTime now) {
    // Fixed with the first row, not at Start, so units may still change while no row exists.
    if (!series_) series_ = SeriesNow();
    rows_.push_back(RowText(counter_, now));
    ++counter_;
    saved_ = false;
}

void TIntervalRecorder::Clear() {
    counter_ = 1;
    saved_ = true;
    rows_.clear();
    series_.reset();
    // Units that held the recording no longer matter without rows.
    if (hold_ == TRecorderHold::Units) hold_ = TRecorderHold::None;
}

std::string TIntervalRecorder::SuggestedFileName(TDateTime today) const {
    TFormatSettings fs = format_;
    // The "/" in a date format stands for the separator, and a slash could not be part of a file
    // name.
    fs.DateSeparator = '_';
    return FormatDateTime(fs.ShortDateFormat, today, fs);
}

bool TIntervalRecorder::SaveToFile(const std::string& fileName, const std::vector<std::string>& titles,
                                   std::string_view codePage) {
    std::vector<std::string> lines;
    lines.reserve(rows_.size() + 1);
    // The units as the code page can hold them ("µrad", never "?rad").
    lines.push_back(MicroSignFor(RecorderTitleLine(titles, series_.value_or(SeriesNow())), codePage));
    lines.insert(lines.end(), rows_.begin(), rows_.end());
    if (!SaveAnsiTextFile(fileName, lines, codePage)) return false;
    saved_ = true;
    return true;
}

bool SaveRecorderRows(TIntervalRecorder& recorder, TRecorderSaveInputs& in) {
    if (recorder.Rows().empty()) return false;
    const std::string fileText = in.Text("FileText");
    TFileDialogOptions o;
    o.Title = FileDialogTitle(fileText);
    o.Filter = FillLanguagePattern(fileText, {"txt"}) + in.Text("FileAll");
    if (in.LastFileName.empty()) o.InitialDir = in.RecordingFolder;
    o.FileName = recorder.SuggestedFileName(in.Today);
    o.DefaultExt = "txt";
    const TFileDialogResult r = SaveFileAskingToReplace(in.Dialogs, in.Text, o);
    if (!r.Ok) return false;
    // Remembered before the write, so after a failed write the next dialog no longer opens in the
    // recording folder by default.
    in.LastFileName = r.FileName;
    if (recorder.SaveToFile(r.FileName, in.ColumnTitles, in.CodePage)) return true;
    in.Dialogs.MessageBox(in.Text("ErrBladZapPlikDane"), in.Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
    return false;
}

bool RecorderCloseQuery(const TIntervalRecorder& recorder, const std::function<TModalResult()>& ask,
                        const std::function<bool()>& save) {
    if (recorder.Saved()) return true;
    switch (ask()) {
        case mrNo: return true;
        case mrYes: return save && save();  // a cancelled or failed save keeps the window and its rows
        default: return false;
    }
}

}  // namespace qmx

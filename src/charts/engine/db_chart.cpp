/*
 * Turns dataset records into chart points and keeps them in step with the datasets. A data source
 * sits on each watched dataset and reports opening, closing and changes to the chart, which
 * refills or empties series. A fill parses each series' source names into an entry, passes records
 * through AddRecordPoints to AddOnePoint, which adds a point or folds the value into the one with
 * the same label, and finally settles averages and label order. Series bound to the dataset itself
 * walk its records; those bound through a data source take the current record. The filling_ flag
 * keeps one fill from starting another.
 */
#include "charts/engine/chart.h"

#include <algorithm>
#include <cmath>

#include "charts/engine/db_chart_p.h"
#include "platform/controls/forms.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Runs the function when the scope ends, on every path.
template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F f) : f_(std::move(f)) {}
    ~TScopeExit() { f_(); }
    // A copy would run the function a second time, so the guard can be neither copied nor
    // assigned.
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F f_;
};

// The index in kWords is cast straight to the enum, so the words must keep the order of
// TDBChartDateGroup: "WEEKDAY" is index 3 and becomes WeekDay. An unknown word gives None, and the
// label is then the field's own display text.
TDBChartDateGroup DateGroupOf(const std::string& word) {
    static const char* const kWords[] = {"HOUR", "DAY", "WEEK", "WEEKDAY", "MONTH", "QUARTER", "YEAR"};
    for (int i = 0; i < 7; ++i)
        if (SameText(word, kWords[i])) return static_cast<TDBChartDateGroup>(i);
    return TDBChartDateGroup::None;
}

// The index is shifted by one because None comes first in TDBChartSummary: "AVG" is index 4 and
// becomes 5, Avg. An unknown word means no summary.
TDBChartSummary SummaryOf(const std::string& word) {
    static const char* const kWords[] = {"SUM", "COUNT", "HIGH", "LOW", "AVG"};
    for (int i = 0; i < 5; ++i)
        if (SameText(word, kWords[i])) return static_cast<TDBChartSummary>(i + 1);
    return TDBChartSummary::None;
}

// Cuts at the separator and trims the pieces, so "Q1; Q2" gives "Q1" and "Q2". The early return
// gives no pieces for an empty text, where the loop alone would give one empty piece.
std::vector<std::string> SplitFields(const std::string& text, char separator) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        out.push_back(Trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// A field of the dataset by name; nullptr for an empty name. The dataset's
// own error for a name it does not have.
TField* LookUp(TDataSet& dataSet, const std::string& name) {
    return name.empty() ? nullptr : &dataSet.FieldByName(name);
}

// Aggregates are read through their value.
double FieldNumber(const TField* field) {
    // A missing field counts as 0, so callers can pass an optional field without testing it first.
    if (!field) return 0;
    if (field->FieldKind() == TFieldKind::fkAggregate) return FieldValueToFloat(field->Value());
    return field->AsFloat();
}

}  // namespace

// ---- names and labels ---------------------------------------------------------------------

TDBSourceName SplitSourceName(const std::string& name) {
    if (name.empty() || name[0] != '#') return {{}, name};
    const size_t second = name.find('#', 1);
    // With no second "#" the whole rest is the word and the field name is empty, which LookUp
    // turns into nullptr instead of an error.
    if (second == std::string::npos) return {name.substr(1), {}};
    // In "#MONTH#Date" the second "#" is at index 6: the 5 characters from index 1 are the word,
    // and the text from index 7 is the field.
    return {name.substr(1, second - 1), name.substr(second + 1)};
}

int CountFields(const std::string& text, char separator) {
    return static_cast<int>(SplitFields(text, separator).size());
}

// The text is also the grouping key: AddOnePoint merges records whose labels are equal. Records of
// one period must therefore format alike, and periods with the same text fall together, such as
// the Mondays of different weeks.
std::string DateGroupLabel(TDBChartDateGroup group, TDateTime value, const TFormatSettings& fs) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    switch (group) {
        case TDBChartDateGroup::Hour: {
            int h, mi, s, ms;
            DecodeTime(value, h, mi, s, ms);
            // The minutes are dropped before formatting, so 14:05 and 14:50 of one day both end in
            // 14:00 and share a point in a summary.
            return FormatDateTime("dd hh:nn", EncodeDate(y, m, d) + EncodeTime(h, 0, 0, 0), fs);
        }
        case TDBChartDateGroup::Day: return FormatDateTime("dd/mmm", value, fs);
        case TDBChartDateGroup::Week: {
            // Weeks start on Monday and belong to the year of their Thursday.
            const double day = std::floor(value);
            // DayOfWeek runs from Sunday 1 to Saturday 7: Sunday gives (1 + 5) % 7 + 1 = 7 and
            // Monday (2 + 5) % 7 + 1 = 1.
            const int isoDay = (DayOfWeek(day) + 5) % 7 + 1;  // Monday 1 .. Sunday 7
            const double thursday = day + (4 - isoDay);
            int ty, tm, td;
            DecodeDate(thursday, ty, tm, td);
            // If 1 January is a Friday, isoDay is 5 and the week's Thursday is 31 December. When
            // the old year was a leap year, that is 365 days after its 1 January, and 365 / 7 + 1
            // = 53, so the day is labelled as week 53 of the old year.
            const int week = static_cast<int>(thursday - EncodeDate(ty, 1, 1)) / 7 + 1;
            return std::to_string(week) + "/" + std::to_string(ty);
        }
        // DayOfWeek starts at 1 for Sunday and the list at 0, hence the subtraction.
        case TDBChartDateGroup::WeekDay: return fs.ShortDayNames.at(static_cast<size_t>(DayOfWeek(value) - 1));
        case TDBChartDateGroup::Month: return FormatDateTime("mmm/yy", value, fs);
        // Integer division groups the months by three: April gives 3 / 3 + 1 = 2 and December 11 /
        // 3 + 1 = 4.
        case TDBChartDateGroup::Quarter: return std::to_string((m - 1) / 3 + 1) + "/" + std::to_string(y);
        case TDBChartDateGroup::Year: return FormatDateTime("yyyy", value, fs);
        case TDBChartDateGroup::None: break;
    }
    return {};
}

// ---- the watched datasets -----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDBChartDataSource, TDataSource)
QMX_END_CLASS()
// clang-format on

TDBChartDataSource::TDBChartDataSource(TCustomDBChart& chart, TDataSet& dataSet, bool boundThroughSource)
    : TDataSource(nullptr),
      chart_(&chart),
      watched_(&dataSet),
      wasActive_(dataSet.Active()),
      boundThroughSource_(boundThroughSource) {
    // Attached once wasActive_ holds the dataset's present state, so a dataset that is already
    // open does not count as just opened. The callbacks are still empty here; the caller that adds
    // the entry does the first fill.
    SetDataSet(&dataSet);
}

// wasActive_ turns states into transitions: a return to browsing refills when the flag was cleared
// by closing or by UpdateData. Leaving an edit without posting keeps the flag set, so it causes no
// refill.
void TDBChartDataSource::StateChanged() {
    TDataSet* d = GetDataSet();
    const TDataSetState state = State();
    if (state == TDataSetState::dsInactive) {
        wasActive_ = false;
        if (d && OnClosed) OnClosed(*d);
    } else if (state == TDataSetState::dsBrowse && !wasActive_) {
        wasActive_ = true;
        if (d && OnDataAvailable) OnDataAvailable(*d);
    }
    TDataSource::StateChanged();
}

void TDBChartDataSource::DataChanged() {
    // A move to another record changes what a data source shows.
    TDataSet* d = GetDataSet();
    // A series bound to the dataset itself shows its records whatever the current one is, so a
    // move matters just to those bound through a source. The Filling test ignores moves made by
    // the chart's own reading.
    if (boundThroughSource_ && d && !chart_->Filling() && State() == TDataSetState::dsBrowse && OnDataAvailable)
        OnDataAvailable(*d);
    TDataSource::DataChanged();
}

void TDBChartDataSource::UpdateData() {
    TDataSet* d = GetDataSet();
    if (d && d->State() == TDataSetState::dsBrowse) {
        if (OnDataAvailable) OnDataAvailable(*d);
    } else {
        // The record being posted: the return to browsing refills.
        wasActive_ = false;
    }
    TDataSource::UpdateData();
}

TDBChartDataSource* TListOfDataSources::Find(const TDataSet* dataSet) const {
    for (const auto& item : items_)
        if (item->GetDataSet() == dataSet) return item.get();
    return nullptr;
}

TDBChartDataSource* TListOfDataSources::FindWatched(const TComponent* component) const {
    for (const auto& item : items_)
        if (item->Watched() == component) return item.get();
    return nullptr;
}

// Erasing the owning pointer frees the entry, so the caller's reference is dangling afterwards.
void TListOfDataSources::Remove(TDBChartDataSource& item) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [&item](const auto& p) { return p.get() == &item; }),
                 items_.end());
}

// ---- the chart ----------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCustomDBChart, TCustomChart)
QMX_END_CLASS()
// clang-format on

TCustomDBChart::TCustomDBChart(TComponent* owner, const TChartCanvasLibrary* library, const TEditorOptions* options)
    : TCustomChart(owner, library, options), watched_(std::make_unique<TListOfDataSources>()) {}

TCustomDBChart::~TCustomDBChart() {
    // The entries' callbacks capture this chart, so they are freed first, while it is still whole.
    watched_->Clear();
    // The timer has the chart as its owner, but its handler uses chart members, so it is deleted
    // here and not left to the base destructor. The pointer is cleared before the delete.
    delete std::exchange(timer_, nullptr);
}

const TFormatSettings& TCustomDBChart::Settings() const {
    return FormatSettings ? *FormatSettings : LocaleFormatSettings();
}

TScreen* TCustomDBChart::CursorScreen() const {
    if (GlassScreen) return GlassScreen;
    TApplication* app = ApplicationOf(this);
    return app ? &app->Screen() : nullptr;
}

void TCustomDBChart::SetRefreshSeconds(int seconds) {
    // Tested before anything is stored, so a refused value leaves both the interval and a running
    // timer as they were.
    if (seconds < 0 || seconds > 60) throw DBChartException("Refresh Interval must be between 0 and 60");
    refreshSeconds_ = seconds;
    if (timer_) timer_->SetEnabled(false);
    // At design time the value is kept but no timer runs; 0 turns the refresh off.
    if (seconds <= 0 || IsDesigning()) return;
    if (!timer_) {
        timer_ = new TTimer(this);
        timer_->SetEnabled(false);
        timer_->OnTimer = [this](TObject&) { TimerTick(); };
    }
    // The timer counts in milliseconds, so 60 seconds become 60000. It was disabled above, so the
    // new interval starts afresh.
    timer_->SetInterval(seconds * 1000);
    timer_->SetEnabled(true);
}

void TCustomDBChart::TimerTick() {
    // Stopped while the datasets are read again, so a slow read cannot be overtaken by the next
    // tick.
    timer_->SetEnabled(false);
    // A failing re-read does not end the automatic refresh.
    TScopeExit enable([this] {
        // Tested again because code run during the re-read may have set the interval to 0.
        if (timer_ && refreshSeconds_ > 0) timer_->SetEnabled(true);
    });
    for (int i = 0; i < watched_->Count(); ++i) {
        TDataSet* d = (*watched_)[i].GetDataSet();
        if (!d || !d->Active()) continue;
        d->Refresh();
        if (RefreshOnChange) RefreshDataSet(*d);
    }
}

void TCustomDBChart::Assign(const TPersistent& source) {
    if (const auto* other = dynamic_cast<const TCustomDBChart*>(&source)) {
        // These settings go through only when the source is a dataset chart too; the base call
        // below runs for any source. The watched list is not copied.
        RefreshOnChange = other->RefreshOnChange;
        SetRefreshSeconds(other->refreshSeconds_);
        ShowGlassCursor = other->ShowGlassCursor;
    }
    TCustomChart::Assign(source);
}

TDataSet* TCustomDBChart::DataSetOf(const TChartSeries& series) {
    TComponent* source = series.GetDataSource();
    if (auto* d = dynamic_cast<TDataSet*>(source)) return d;
    if (auto* ds = dynamic_cast<TDataSource*>(source)) return ds->GetDataSet();
    return nullptr;
}

bool TCustomDBChart::EnumDataSetFields(const TChartSeries& series,
                                       const std::function<void(const std::string&)>& proc) {
    TDataSet* d = DataSetOf(series);
    if (!d) return false;
    if (d->FieldCount() > 0) {
        for (int i = 0; i < d->FieldCount(); ++i) proc(d->Fields(i).FieldName());
    } else {
        d->UpdateFieldDefs();
        for (const TFieldDef& def : d->FieldDefs()) proc(def.Name);
    }
    return true;
}

void TCustomDBChart::AddDataSet(TDataSet& dataSet, bool boundThroughSource) {
    // Keeps one entry per dataset, so a change is reported once however many series use it.
    if (watched_->Find(&dataSet)) return;
    auto item = std::make_unique<TDBChartDataSource>(*this, dataSet, boundThroughSource);
    item->OnDataAvailable = [this](TDataSet& d) { DataAvailable(d); };
    item->OnClosed = [this](TDataSet& d) { DataSetClosed(d); };
    watched_->Add(std::move(item));
}

void TCustomDBChart::DataAvailable(TDataSet& dataSet) {
    // RefreshOnChange is tested here and not in RefreshDataSet, so an explicit RefreshData still
    // fills while automatic refilling is off.
    if (RefreshOnChange) RefreshDataSet(dataSet);
}

void TCustomDBChart::DataSetClosed(TDataSet& dataSet) {
    if (!RefreshOnChange) return;
    for (TChartSeries* s : SeriesList())
        if (s->GetDataSource() == &dataSet) s->ClearPoints();
}

void TCustomDBChart::RefreshData() {
    for (int i = 0; i < watched_->Count(); ++i)
        if (TDataSet* d = (*watched_)[i].GetDataSet()) RefreshDataSet(*d);
}

void TCustomDBChart::RefreshSeriesSource(TChartSeries& series) {
    if (series.ParentChart() != static_cast<ISeriesParentChart*>(this))
        throw ChartException("Series.ParentChart is not myself!");
    // A series read from a stream is refreshed once reading ends.
    if (series.IsLoading()) return;
    TComponent* source = series.GetDataSource();
    if (auto* d = dynamic_cast<TDataSet*>(source)) {
        // Emptied before RefreshOnChange is looked at: with it off, the series stays empty until
        // RefreshData is called.
        series.ClearPoints();
        AddDataSet(*d, false);
        if (RefreshOnChange) RefreshDataSet(*d, &series);
        return;
    }
    if (auto* ds = dynamic_cast<TDataSource*>(source); ds && ds->GetDataSet()) {
        series.ClearPoints();
        AddDataSet(*ds->GetDataSet(), true);
        if (RefreshOnChange) RefreshDataSet(*ds->GetDataSet(), &series);
        return;
    }
    TCustomChart::RefreshSeriesSource(series);
}

bool TCustomDBChart::IsValidDataSource(TChartSeries& series, TComponent& source) {
    if (dynamic_cast<TDataSet*>(&source) || dynamic_cast<TDataSource*>(&source)) return true;
    return TCustomChart::IsValidDataSource(series, source);
}

void TCustomDBChart::DataSourceRemoved(TChartSeries& series, TComponent& source) {
    // A dataset being freed is no longer known as one: it is found by the
    // address its entry was made for.
    TDBChartDataSource* item = watched_->FindWatched(&source);
    // An entry whose data source has already let go of its dataset is found as one watching none.
    if (!item && dynamic_cast<TDataSet*>(&source)) item = watched_->Find(nullptr);
    if (item) {
        watched_->Remove(*item);
        return;
    }
    TCustomChart::DataSourceRemoved(series, source);
}

// ---- filling ------------------------------------------------------------------------------

TDBChartSeriesEntry TCustomDBChart::MakeEntry(TChartSeries& series, TDataSet& dataSet, bool direct) {
    TDBChartSeriesEntry e;
    e.Series = &series;
    e.Direct = direct;
    e.YMandatory = series.YIsMandatory();
    e.MandatoryList = &series.MandatoryList();

    const TDBSourceName labels = SplitSourceName(series.GetXLabelsSource());
    if (!labels.Word.empty()) {
        // A name carries a single word, so a label source has either a sort order or a date group,
        // not both.
        if (SameText(labels.Word, "SORTASC")) e.LabelSort = TDBChartLabelSort::Ascending;
        else if (SameText(labels.Word, "SORTDES")) e.LabelSort = TDBChartLabelSort::Descending;
        else e.DateGroup = DateGroupOf(labels.Word);
    }
    e.LabelField = LookUp(dataSet, labels.Field);
    e.ColorField = LookUp(dataSet, series.GetColorSource());

    const TDBSourceName values = SplitSourceName(e.MandatoryList->GetValueSource());
    e.Summary = SummaryOf(values.Word);
    const std::vector<std::string> names = SplitFields(values.Field, ';');
    e.FieldCount = static_cast<int>(names.size());
    for (const std::string& name : names) e.ValueFields.push_back(LookUp(dataSet, name));
    e.ValueField = e.ValueFields.empty() ? nullptr : e.ValueFields.front();

    e.OtherField = LookUp(dataSet, series.OtherValueList().GetValueSource());
    // A word before the value fields binds no field to the further lists.
    const TChartValueLists& lists = series.AllValueLists();
    for (int k = 2; k < lists.Count(); ++k)
        e.FurtherFields.push_back(values.Word.empty() ? LookUp(dataSet, lists[k].GetValueSource()) : nullptr);
    return e;
}

// Without a summary, appends a point. With one, looks for the point with this label and folds the
// value into it; the colour argument and the other value are then not used.
void TCustomDBChart::AddOnePoint(TDBChartSeriesEntry& e, const std::string& label, double value, double other,
                                 TColor color) {
    TChartSeries& s = *e.Series;
    if (e.Summary == TDBChartSummary::None) {
        const TChartValueLists& lists = s.AllValueLists();
        for (int k = 2; k < lists.Count(); ++k) {
            // Lists 0 and 1 are the X and Y values passed as arguments, so FurtherFields[0]
            // belongs to list 2. The values are set ahead of AddPointXY, which has no parameter
            // for them.
            const size_t f = static_cast<size_t>(k - 2);
            lists[k].PendingValue = f < e.FurtherFields.size() ? FieldNumber(e.FurtherFields[f]) : 0.0;
        }
        if (!s.OtherValueList().GetValueSource().empty()) {
            // value belongs to the mandatory list. When that is Y it goes second; when it is X, as
            // in horizontal series, it goes first.
            if (e.YMandatory) s.AddPointXY(other, value, label, color);
            else s.AddPointXY(value, other, label, color);
        } else {
            // With no second source the points are numbered by the count before adding: 0, 1, 2
            // and so on.
            const double count = s.PointCount();
            if (e.YMandatory) s.AddPointXY(count, value, label, color);
            else s.AddPointXY(value, count, label, color);
        }
        return;
    }
    // Points without a label of their own have the empty label.
    int at = -1;
    for (int i = 0; i < s.PointCount() && at < 0; ++i)
        if (s.GetPointLabel(i) == label) at = i;
    if (at < 0) {
        // The first record of a label sets the starting value, so High and Low compare with a real
        // value and not with 0. Count starts at 1 whatever the value, and Avg starts its running
        // count at 1 in the colour.
        s.AddValue(e.Summary == TDBChartSummary::Count ? 1.0 : value, label,
                   e.Summary == TDBChartSummary::Avg ? TColor(1) : clDefault);
        return;
    }
    TChartValueList& list = *e.MandatoryList;
    const double current = list.GetValueAt(at);
    switch (e.Summary) {
        case TDBChartSummary::Sum: list.SetValueAt(at, current + value); break;
        case TDBChartSummary::Avg:
            list.SetValueAt(at, current + value);
            // The running count stays in the point's colour until the fill ends.
            s.SetStoredPointColor(at, s.GetStoredPointColor(at) + 1);
            break;
        case TDBChartSummary::Count: list.SetValueAt(at, current + 1); break;
        case TDBChartSummary::High:
            if (value > current) list.SetValueAt(at, value);
            break;
        case TDBChartSummary::Low:
            if (value < current) list.SetValueAt(at, value);
            break;
        case TDBChartSummary::None: break;
    }
}

// Gives one point per value field for the current record. The label and colour are worked out once
// and shared by these points, apart from the exceptions below.
void TCustomDBChart::AddRecordPoints(TDBChartSeriesEntry& e, bool wholeDataSet) {
    std::string label;
    if (e.DateGroup == TDBChartDateGroup::None) {
        if (e.LabelField) label = e.LabelField->DisplayText(Settings());
    } else if (e.LabelField) {
        label = DateGroupLabel(e.DateGroup, e.LabelField->AsDateTime(), Settings());
    }

    TColor color = clDefault;
    if (e.Summary == TDBChartSummary::None) {
        // A colour field takes precedence. Without one, a null value gets clNone, which marks the
        // point as null while its number is still stored. Summaries skip this, since their points
        // stand for many records and Avg keeps its count in the colour.
        if (e.ColorField) color = static_cast<TColor>(e.ColorField->AsInteger());
        else if (e.FieldCount == 1 && e.ValueField && e.ValueField->IsNull()) color = clNone;
    }

    if (e.FieldCount <= 1) {
        // A fill from one record has no row label to show, so the point is named after its value
        // source: "Amount" labels its own value.
        if (!wholeDataSet && !e.LabelField) label = e.MandatoryList->GetValueSource();
        AddOnePoint(e, label, FieldNumber(e.ValueField), FieldNumber(e.OtherField), color);
        return;
    }
    // With "Q1;Q2" and no label source, each record gives two points labelled Q1 and Q2. With a
    // label source, both points carry the record's label.
    const bool fieldLabels = e.Series->GetXLabelsSource().empty();
    for (TField* f : e.ValueFields) {
        const TColor c = f->IsNull() ? clNone : color;
        AddOnePoint(e, fieldLabels ? f->FieldName() : label, FieldNumber(f), FieldNumber(e.OtherField), c);
    }
}

void TCustomDBChart::RefreshDataSet(TDataSet& dataSet, TChartSeries* series) {
    // Code called during a fill, such as OnProcessRecord, may ask for a refresh; it returns here
    // instead of clearing the points being built.
    if (filling_ || !dataSet.Active()) return;
    // The entries are worked out before anything changes: an unknown field
    // name fails here and leaves the series as they were.
    TDBChartSeriesList entries;
    if (series) {
        if (DataSetOf(*series) == &dataSet)
            entries.push_back(MakeEntry(*series, dataSet, series->GetDataSource() == &dataSet));
    } else {
        for (TChartSeries* s : SeriesList())
            if (DataSetOf(*s) == &dataSet && !s->MandatoryList().GetValueSource().empty())
                entries.push_back(MakeEntry(*s, dataSet, s->GetDataSource() == &dataSet));
    }
    if (entries.empty()) return;

    // Declared before the guards below, so it is released last: the chart still counts as filling
    // while the cursor and the bookmark are put back.
    TValueScope filling(filling_, true);
    TScreen* screen = CursorScreen();
    const TCursor savedCursor = screen ? screen->GetCursor() : crDefault;
    const bool savedRepaint = RepaintEnabled;
    TScopeExit restore([&] {
        RepaintEnabled = savedRepaint;
        if (screen) screen->SetCursor(savedCursor);
    });
    if (screen && ShowGlassCursor) screen->SetCursor(crHourGlass);
    RepaintEnabled = false;
    // Cleared after all the entries were made, since a bad field name in one series must not empty
    // the others.
    for (auto& e : entries) e.Series->ClearPoints();

    // Closes one series after its last record. Until then an Avg point holds a sum and its colour
    // a count: 10, 20 and 60 under one label leave 90 and 3, which become 30 with the default
    // colour.
    auto finish = [](TDBChartSeriesEntry& e) {
        TChartSeries& s = *e.Series;
        if (e.Summary == TDBChartSummary::Avg) {
            for (int i = 0; i < s.PointCount(); ++i) {
                const TColor count = s.GetStoredPointColor(i);
                if (count > 0) e.MandatoryList->SetValueAt(i, e.MandatoryList->GetValueAt(i) / count);
                s.SetStoredPointColor(i, clDefault);
            }
        }
        // Label order applies to summaries alone, and only now, when each label has its final
        // point.
        if (e.Summary != TDBChartSummary::None && e.LabelSort != TDBChartLabelSort::None)
            s.SortByLabelText(e.LabelSort == TDBChartLabelSort::Ascending ? loAscending : loDescending);
    };

    // One dataset may feed both kinds of series in the same fill, so the two passes below are
    // decided separately.
    const bool anyDirect = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.Direct; });
    const bool anyThroughSource = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e.Direct; });
    if (anyDirect) {
        dataSet.DisableControls();
        const TBookmark here = dataSet.GetBookmark();
        // Runs at the end of this block, so the dataset is back on its former record before the
        // pass for series bound through a source reads it. Active is tested because code run for a
        // record may have closed the dataset. EnableControls pairs with DisableControls on every
        // path.
        TScopeExit back([&] {
            if (dataSet.Active() && dataSet.BookmarkValid(here)) dataSet.GotoBookmark(here);
            dataSet.EnableControls();
        });
        try {
            for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
                // Called before the record is read, so a handler can act on it first. An EAbort
                // from it ends the loop, and the averages and label order are still settled for
                // the points read so far.
                if (OnProcessRecord) OnProcessRecord(*this, dataSet);
                for (auto& e : entries)
                    if (e.Direct) AddRecordPoints(e, true);
            }
        } catch (const EAbort&) {
            // Stops the reading quietly; the points so far stay.
        }
        for (auto& e : entries)
            if (e.Direct) finish(e);
    }
    if (anyThroughSource) {
        // The dataset is not moved here: the current record alone gives the points, so the event
        // comes once and each entry is finished straight away.
        if (OnProcessRecord) OnProcessRecord(*this, dataSet);
        for (auto& e : entries)
            if (!e.Direct) {
                AddRecordPoints(e, false);
                finish(e);
            }
    }
    for (auto& e : entries) {
        e.Series->SortByOrder();
        e.Series->NotifyDataChanged();
    }
    // Put back before Invalidate, so the repaint is requested under the caller's setting and not
    // under the false set for the fill. The guard sets the same value again on leaving.
    RepaintEnabled = savedRepaint;
    Invalidate();
}

}  // namespace qmx

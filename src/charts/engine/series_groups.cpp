/*
 * Keeps named groups of chart series and moves their member lists in and out of component streams.
 * A group holds series pointers while the program runs, but on a stream it holds positions in the
 * chart's series list. Reading therefore takes two steps: ReadSeries parks the index texts, and
 * ResolveMembers turns them into pointers once the chart's series exist. Groups reach the chart
 * and its series list through the collection that owns them.
 */
#include "charts/engine/series.h"

#include <algorithm>
#include <optional>

#include "platform/components/component_stream.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSeriesGroup, TCollectionItem)
    .Enum("Active", &TSeriesGroup::GetActive, &TSeriesGroup::SetActive).Default(gaYes)
    .Str("Name", &TSeriesGroup::GetName, &TSeriesGroup::SetName)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TSeriesGroups, TCollection)
QMX_END_CLASS()
// clang-format on

TSeriesGroup::TSeriesGroup(TCollection* collection) : TCollectionItem(collection) {
    TSeriesGroups* groups = Groups();
    // The list is made with forgetFreed, so a freed series drops out of the group without any call
    // from the chart.
    series_ = std::make_unique<TCustomSeriesList>(groups ? groups->Chart() : nullptr, true);
    name_ = collection ? "Group" + IntToStr(collection->Count()) : "Group";
}

TSeriesGroup::~TSeriesGroup() = default;

TSeriesGroups* TSeriesGroup::Groups() const { return dynamic_cast<TSeriesGroups*>(Collection()); }

TSeriesGroupActive TSeriesGroup::GetActive() const {
    const auto& members = series_->Items();
    const auto active =
        std::count_if(members.begin(), members.end(), [](const TChartSeries* s) { return s->GetActive(); });
    // This test comes first so that an empty group (0 of 0) counts as gaYes; the test for zero
    // active members would otherwise answer gaNo.
    if (active == static_cast<long>(members.size())) return gaYes;
    return active == 0 ? gaNo : gaSome;
}

void TSeriesGroup::SetActive(TSeriesGroupActive value) {
    if (value == gaSome || value == GetActive()) return;
    // Count is read again on each pass, because switching a series may change the list.
    for (int i = 0; i < series_->Count(); ++i) series_->Get(i)->SetActive(value == gaYes);
}

void TSeriesGroup::Assign(const TPersistent& source) {
    if (const auto* g = dynamic_cast<const TSeriesGroup*>(&source)) {
        // Index texts still waiting to be resolved are not copied, only the name and the resolved
        // members.
        name_ = g->name_;
        series_->Assign(*g->series_);
        return;
    }
    TCollectionItem::Assign(source);
}

// ---- the "Series" property ----------------------------------------------------------------
std::vector<int> TSeriesGroup::StoredIndexes() const {
    // A member the chart no longer lists has no index to store; earlier
    // versions wrote -1 for it, which no reader can resolve.
    std::vector<int> indexes;
    const TSeriesGroups* groups = Groups();
    const TCustomSeriesList* chartSeries = groups ? groups->ChartSeries() : nullptr;
    if (!chartSeries) return indexes;
    // The group's own order is kept: with chart series A, B, C and members C, A the result is 2,
    // 0.
    for (TChartSeries* s : series_->Items()) {
        const int i = chartSeries->IndexOf(s);
        if (i >= 0) indexes.push_back(i);
    }
    return indexes;
}

void TSeriesGroup::DefineProperties(TFiler& filer) {
    TCollectionItem::DefineProperties(filer);
    filer.DefineProperty(
        "Series", [this](TReader& r) { ReadSeries(r); }, [this](TWriter& w) { WriteSeries(w); },
        !StoredIndexes().empty());
}

void TSeriesGroup::ReadSeries(TReader& reader) {
    std::vector<std::string> texts;
    reader.ReadListBegin();
    while (!reader.EndOfList()) texts.push_back(reader.ReadString());
    reader.ReadListEnd();
    // The texts replace the earlier ones only after the whole list was read, so a failed read
    // leaves the old texts in place.
    tempSeries_ = std::move(texts);
}

void TSeriesGroup::WriteSeries(TWriter& writer) const {
    writer.WriteListBegin();
    for (int i : StoredIndexes()) writer.WriteString(IntToStr(i));
    writer.WriteListEnd();
}

// ---- the collection -----------------------------------------------------------------------
TSeriesGroups::TSeriesGroups(TComponent* chart, const TCustomSeriesList* chartSeries)
    : TCollection(TSeriesGroup::StaticClassInfo(), chart), chart_(chart), chartSeries_(chartSeries) {
    SetPropName("SeriesGroups");
}

int TSeriesGroups::GroupOfSeries(const TChartSeries* series) const {
    for (int i = 0; i < Count(); ++i)
        if (GetGroup(i).Series().IndexOf(series) >= 0) return i;
    return -1;
}

void TSeriesGroups::ResolveMembers(const TCustomSeriesList& seriesList) {
    std::optional<std::string> firstError;
    for (int g = 0; g < Count(); ++g) {
        TSeriesGroup& group = GetGroup(g);
        std::vector<std::string> texts;
        // Swapping empties the group's texts before any check, so a second call finds nothing left
        // to resolve, even after an error.
        texts.swap(group.tempSeries_);
        if (texts.empty()) continue;
        std::vector<TChartSeries*> members;
        bool ok = true;
        for (const std::string& text : texts) {
            int64_t index = -1;
            // With three series the texts "0" and "2" pass, while "3", "-1" and "x" fail. The
            // range check also makes the later narrowing to int lossless.
            if (!TryStrToInt(text, index) || index < 0 || index >= seriesList.Count()) {
                if (!firstError)
                    firstError =
                        "Error reading " + group.GetNamePath() + ".Series: '" + text + "' is not a valid series index";
                ok = false;
                break;
            }
            members.push_back(seriesList.Get(static_cast<int>(index)));
        }
        if (!ok) continue;
        // Members are replaced only after every text of the group has passed, so a bad text never
        // leaves a half-filled group.
        group.series_->Clear();
        for (TChartSeries* s : members) group.series_->Add(s);
    }
    if (firstError) throw EReadError(*firstError);
}

}  // namespace qmx

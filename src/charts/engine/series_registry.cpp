/*
 * Keeps the ordered list of gallery entries together with the class registrations they need. The
 * adding calls end in AddSeriesType or InsertSeriesType, and both ask Admit first, which registers
 * the classes and then decides whether the entry may join the list. Removing an entry leaves its
 * classes registered; they are given back in the destructor. GetType and Find hand out addresses
 * inside a vector, so these hold only until an entry is added or removed.
 */
#include "charts/engine/engine_context.h"

#include <algorithm>
#include <utility>

#include "charts/engine/series.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// ---- the registry -------------------------------------------------------------------------
TPlotSeriesTypes::TPlotSeriesTypes(TClassRegistry& classes) : classes_(classes) {}

TPlotSeriesTypes::~TPlotSeriesTypes() {
    // Only classes that RegisterClass found absent are in this list, so a class registered by
    // someone else beforehand stays. classes_ is a reference and must still be alive here.
    for (const TClassInfo* cls : registered_) classes_.UnRegisterClass(*cls);
}

const TPlotSeriesType& TPlotSeriesTypes::GetType(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return types_[static_cast<size_t>(index)];
}

const TPlotSeriesType* TPlotSeriesTypes::Find(TSeriesClassRef seriesClass) const {
    // Classes are compared by address, so a derived class does not find its base's entry. The
    // variant number is not looked at: a variant listed before the plain entry is the one
    // returned.
    for (const TPlotSeriesType& t : types_)
        if (t.SeriesClassRef == seriesClass && !t.FunctionClassRef) return &t;
    return nullptr;
}

void TPlotSeriesTypes::RegisterClass(const TClassInfo& cls) {
    // Asked before registering, because afterwards the lookup could no longer tell who came first.
    const bool known = classes_.GetClass(cls.Name()) == &cls;
    classes_.RegisterClass(cls);
    if (!known) registered_.push_back(&cls);
}

bool TPlotSeriesTypes::Admit(TSeriesClassRef seriesClass, TFunctionClassRef functionClass, int variantNumber) {
    if (seriesClass) RegisterClass(*seriesClass);
    if (functionClass) RegisterClass(functionClass->Info());
    // Variants skip the duplicate test. The test itself ignores the variant number of the listed
    // entries: once variant 1 of a pair is in the list, variant 0 of the same pair is turned down.
    if (variantNumber != 0) return true;
    return std::none_of(types_.begin(), types_.end(), [&](const TPlotSeriesType& t) {
        return t.SeriesClassRef == seriesClass && t.FunctionClassRef == functionClass;
    });
}

void TPlotSeriesTypes::AddSeriesType(TSeriesClassRef seriesClass, TFunctionClassRef functionClass,
                                     TChartTextRef description, TChartTextRef pageTitle, int previewSeriesCount,
                                     int variantNumber) {
    if (!Admit(seriesClass, functionClass, variantNumber)) return;
    types_.push_back(TPlotSeriesType{seriesClass, functionClass, std::move(description), std::move(pageTitle),
                                     previewSeriesCount, variantNumber});
}

void TPlotSeriesTypes::InsertSeriesType(int index, TSeriesClassRef seriesClass, TFunctionClassRef functionClass,
                                        TChartTextRef description, TChartTextRef pageTitle, int previewSeriesCount,
                                        int variantNumber) {
    // Checked before Admit, so a bad index registers no class; Count() itself is allowed and
    // appends.
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (!Admit(seriesClass, functionClass, variantNumber)) return;
    types_.insert(types_.begin() + index,
                  TPlotSeriesType{seriesClass, functionClass, std::move(description), std::move(pageTitle),
                                  previewSeriesCount, variantNumber});
}

void TPlotSeriesTypes::RegisterSeriesType(TSeriesClassRef seriesClass, TChartTextRef description,
                                          TChartTextRef pageTitle, int previewSeriesCount) {
    AddSeriesType(seriesClass, nullptr, std::move(description), std::move(pageTitle), previewSeriesCount, 0);
}

void TPlotSeriesTypes::RegisterStandardSeriesType(TSeriesClassRef seriesClass, TChartTextRef description) {
    RegisterSeriesType(seriesClass, std::move(description), {TChartTextGroup::GalleryPages, "Standard"}, 2);
}

void TPlotSeriesTypes::RegisterFunctionType(TFunctionClassRef functionClass, TChartTextRef description,
                                            TChartTextRef pageTitle, int previewSeriesCount) {
    AddSeriesType(nullptr, functionClass, std::move(description), std::move(pageTitle), previewSeriesCount, 0);
}

void TPlotSeriesTypes::RegisterStandardFunctionType(TFunctionClassRef functionClass, TChartTextRef description) {
    RegisterFunctionType(functionClass, std::move(description), {TChartTextGroup::GalleryPages, "Standard"}, 2);
}

void TPlotSeriesTypes::UnregisterSeriesType(TSeriesClassRef seriesClass) {
    // Entries that pair this series class with a function go too. Plain function entries hold null
    // here, so a null argument would match all of those.
    std::erase_if(types_, [&](const TPlotSeriesType& t) { return t.SeriesClassRef == seriesClass; });
}

void TPlotSeriesTypes::UnregisterFunctionType(TFunctionClassRef functionClass) {
    std::erase_if(types_, [&](const TPlotSeriesType& t) { return t.FunctionClassRef == functionClass; });
}

void TPlotSeriesTypes::UnregisterSeriesTypes(std::span<const TSeriesClassRef> classes) {
    for (TSeriesClassRef c : classes) UnregisterSeriesType(c);
}

void TPlotSeriesTypes::UnregisterFunctionTypes(std::span<const TFunctionClassRef> classes) {
    for (TFunctionClassRef c : classes) UnregisterFunctionType(c);
}

std::string TPlotSeriesTypes::SeriesTypeDescription(const TChartSeries& series) const {
    if (const TPlotSeriesType* t = Find(&series.ClassInfo())) return t->Description.Text(texts_);
    return series.ClassName();
}

}  // namespace qmx

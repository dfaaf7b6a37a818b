/*
 * Collects datasets by component ownership into a new string list, descending through windowed
 * controls for the form but only one level for data modules.
 */
#include "reports/engine/rp_dataset_list_p.h"

#include "platform/controls/controls.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"

namespace qmx {

namespace {

void AddOwnedDataSets(TStringList& list, const TComponent& owner, bool recurse) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* c = owner.Components(i);
        // A dataset is listed and not searched further. Other components that are no windowed
        // control are passed over together with whatever they own.
        if (auto* dataSet = dynamic_cast<TDataSet*>(c)) list.AddObject(dataSet->GetName(), dataSet);
        else if (recurse && dynamic_cast<TWinControl*>(c)) AddOwnedDataSets(list, *c, true);
    }
}

}  // namespace

std::unique_ptr<TStringList> ListDataSets(const TComponent* form, bool includeDataModules, const TScreen* screen) {
    auto list = std::make_unique<TStringList>();
    if (form) AddOwnedDataSets(*list, *form, true);
    if (includeDataModules && screen)
        for (int i = 0; i < screen->DataModuleCount(); ++i) AddOwnedDataSets(*list, *screen->DataModules(i), false);
    return list;
}

}  // namespace qmx

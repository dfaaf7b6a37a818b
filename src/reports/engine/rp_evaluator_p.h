// Inside the evaluator: the dataset side of name lookup.
#pragma once

#include <memory>
#include <string_view>

#include "reports/engine/rp_evaluator.h"

namespace qmx {

// The field a name refers to ("FIELD" in any dataset of the list, in list
// order, or "DATASET.FIELD"), or nullptr.
std::unique_ptr<TRpEvElementDataField> FindDataField(const TRpDataSetList& dataSets, std::string_view name);

}  // namespace qmx

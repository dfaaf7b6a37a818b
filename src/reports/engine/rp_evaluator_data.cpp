// Dataset fields in expressions.
#include "reports/engine/rp_evaluator_p.h"

namespace qmx {

std::unique_ptr<TRpEvElementDataField> FindDataField(const TRpDataSetList&, std::string_view) { return nullptr; }

std::unique_ptr<TRpEvElementDataField> TRpEvElementDataField::CreateForField(TField& field) {
    auto e = std::make_unique<TRpEvElementDataField>();
    e->Field = &field;
    return e;
}

TRpEvResult TRpEvElementDataField::Evaluate(TRpFiFo&) { return TRpEvResult::Error(""); }

}  // namespace qmx

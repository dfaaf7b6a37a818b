// Dataset fields in expressions: names found in the evaluator's datasets,
// values read by the field's class.
#include "platform/data/dataset.h"
#include "reports/engine/rp_evaluator_p.h"

namespace qmx {

// Splits at the first dot only: "orders.id" looks for ID in dataset ORDERS, while "a.b.c" looks
// for a field "B.C" in dataset A. A leading dot leaves the dataset part empty, so ".id" is
// searched in every dataset, just like "id". Null list entries are skipped.
std::unique_ptr<TRpEvElementDataField> FindDataField(const TRpDataSetList& dataSets, std::string_view name) {
    const size_t dot = name.find('.');
    const std::string dataSetPart = dot == std::string_view::npos ? std::string() : AnsiUpperCase(name.substr(0, dot));
    const std::string fieldPart = AnsiUpperCase(dot == std::string_view::npos ? name : name.substr(dot + 1));
    TField* field = nullptr;
    if (dataSetPart.empty()) {
        for (TDataSet* ds : dataSets) {
            if (ds && (field = ds->FindField(fieldPart)) != nullptr) break;
        }
    } else {
        // The first dataset with the name decides: the loop stops there even when the field is
        // absent, so a later dataset of the same name is not tried.
        for (TDataSet* ds : dataSets) {
            if (ds && AnsiUpperCase(ds->GetName()) == dataSetPart) {
                field = ds->FindField(fieldPart);
                break;
            }
        }
    }
    return field ? TRpEvElementDataField::CreateForField(*field) : nullptr;
}

std::unique_ptr<TRpEvElementDataField> TRpEvElementDataField::CreateForField(TField& field) {
    auto e = std::make_unique<TRpEvElementDataField>();
    // Evaluate relies on DataSet and FieldIndex and overwrites Field each time; FieldName is kept
    // for the message given when the index no longer fits.
    e->DataSet = &field.DataSet();
    e->FieldIndex = field.Index();
    e->Field = &field;
    e->FieldName = field.FieldName();
    return e;
}

TRpEvElementDataField::TRead TRpEvElementDataField::ReadOf(const TField& f) {
    // The first match wins. The two DataType tests catch ftFMTBcd and ftTimeStamp fields whose
    // class none of the earlier tests recognise.
    if (dynamic_cast<const TStringField*>(&f)) return TRead::String;
    if (dynamic_cast<const TIntegerField*>(&f) || dynamic_cast<const TLargeintField*>(&f)) return TRead::Integer;
    if (dynamic_cast<const TBCDField*>(&f) || dynamic_cast<const TFMTBCDField*>(&f) ||
        dynamic_cast<const TFloatField*>(&f) || f.DataType() == TFieldType::ftFMTBcd)
        return TRead::Float;
    if (dynamic_cast<const TBooleanField*>(&f)) return TRead::Boolean;
    if (dynamic_cast<const TDateField*>(&f) || f.DataType() == TFieldType::ftTimeStamp ||
        dynamic_cast<const TDateTimeField*>(&f))
        return TRead::DisplayText;
    return TRead::Unknown;
}

TRpEvResult TRpEvElementDataField::Evaluate(TRpFiFo& queue) {
    // The dataset's fields are made anew each time it opens: fetch the field
    // by its index, never through a pointer kept from an earlier opening.
    if (!DataSet || FieldIndex < 0 || FieldIndex >= DataSet->FieldCount())
        return TRpEvResult::Error("Field " + FieldName + " is of unknown type");
    Field = &DataSet->Fields(FieldIndex);
    const TField& f = *Field;
    const int type = static_cast<int>(f.DataType()), kind = static_cast<int>(f.FieldKind());
    // The chain of casts in ReadOf runs only when type or kind differs from the remembered pair;
    // for further records of an unchanged field two comparisons are enough.
    if (type != readType_ || kind != readKind_) {
        read_ = ReadOf(f);
        readType_ = type;
        readKind_ = kind;
    }
    try {
        switch (read_) {
            case TRead::String: return TRpEvResult::String(f.AsString());
            // Only the low 32 bits survive, since an expression integer is an int32_t: 4294967297
            // comes out as 1.
            case TRead::Integer: return TRpEvResult::Integer(static_cast<int32_t>(static_cast<uint32_t>(f.AsInteger())));
            case TRead::Float: return TRpEvResult::Float(f.AsFloat());
            case TRead::Boolean: return TRpEvResult::Boolean(f.AsBoolean());
            // Dates become strings in the context's locale format, so operators see text here, not
            // a number.
            case TRead::DisplayText: return TRpEvResult::String(f.DisplayText(queue.Context().FormatSettings()));
            case TRead::Unknown: break;
        }
    } catch (const Exception& e) {
        // A value the field cannot give (a text in a number column): an error value.
        return TRpEvResult::Error(e.what());
    }
    return TRpEvResult::Error("Field " + f.FieldName() + " is of unknown type");
}

}  // namespace qmx

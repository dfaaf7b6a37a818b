#include "reports/engine/rp_classes.h"

#include "platform/data/dataset.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_shapes.h"
#include "reports/engine/rp_text.h"

namespace qmx {

std::vector<const TClassInfo*> RegisterReportClasses(TClassRegistry& registry) {
    // The report, its bands, expressions, shapes and the datasets of a
    // report form; then the other controls a stored report holds, without
    // which its labels, memos, system data and images would not read.
    const TClassInfo* classes[] = {
        &TBandRep::StaticClassInfo(),     &TRpBand::StaticClassInfo(), &TRpGroup::StaticClassInfo(),
        &TRpSubDetail::StaticClassInfo(), &TRpExpr::StaticClassInfo(), &TRpShape::StaticClassInfo(),
        &TTable::StaticClassInfo(),       &TQuery::StaticClassInfo(),  &TRpChildBand::StaticClassInfo(),
        &TRpLabel::StaticClassInfo(),     &TRpMemo::StaticClassInfo(), &TRpSysData::StaticClassInfo(),
        &TRpImage::StaticClassInfo(),
    };
    std::vector<const TClassInfo*> added;
    for (const TClassInfo* cls : classes) {
        if (registry.GetClass(cls->Name()) == cls) continue;
        registry.RegisterClass(*cls);
        added.push_back(cls);
    }
    return added;
}

}  // namespace qmx

/*
 * Joins the class metadata to the root classes: name and ancestry questions go through the virtual
 * ClassInfo(), so they answer for the object's own declared class. Assign lets the source do the
 * copying through its AssignTo.
 */
#include "platform/rtl/object.h"

#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

const TClassInfo& TObject::StaticClassInfo() {
    static const TClassInfo info = TClassBuilder<TObject>("TObject", nullptr).Build();
    return info;
}

std::string TObject::ClassName() const { return ClassInfo().Name(); }
bool TObject::InheritsFrom(std::string_view className) const { return ClassInfo().InheritsFrom(className); }
bool TObject::InheritsFrom(const TClassInfo& cls) const { return ClassInfo().InheritsFrom(cls); }

// clang-format off
QMX_BEGIN_CLASS(TPersistent, TObject)
QMX_END_CLASS()
// clang-format on

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }
void TPersistent::DefineProperties(TFiler&) {}
std::string TPersistent::GetNamePath() const { return ClassName(); }
void TPersistent::AssignTo(TPersistent& dest) const {
    // Reached when no override handled the pair; the source class is named first.
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

}  // namespace qmx

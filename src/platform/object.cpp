/*
 * Copies one persistent object into another by a double dispatch: Assign turns the call round to
 * the source's AssignTo, whose base version throws unless a class overrides either side.
 */
#include "object.h"

#include "sysutils.h"

namespace qmx {

// Placeholder until the class registry lands.
const TClassInfo* TObject::ClassInfo() const { return nullptr; }
std::string TObject::ClassName() const { return "TObject"; }
bool TObject::InheritsFrom(std::string_view className) const { return SameText(className, ClassName()); }

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }
void TPersistent::DefineProperties(TFiler&) {}
void TPersistent::AssignTo(TPersistent& dest) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

}  // namespace qmx

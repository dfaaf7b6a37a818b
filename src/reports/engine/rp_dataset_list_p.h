// The datasets an expression may read, as the expression builder offers
// them: those a form holds and those of the application's data modules.
#pragma once

#include <memory>

#include "platform/components/strings.h"

namespace qmx {

class TComponent;
class TScreen;

// A new list of dataset names, each line carrying its dataset (not owned by
// the list). The components form owns, in order: a dataset is listed, a
// windowed control's own components are walked the same way (a panel or a
// frame holding datasets). With includeDataModules, then the datasets each
// data module of the screen owns directly, module by module. form and
// screen may be nullptr.
std::unique_ptr<TStringList> ListDataSets(const TComponent* form, bool includeDataModules, const TScreen* screen);

}  // namespace qmx

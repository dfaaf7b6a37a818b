/*
 * Ties the engine's class registrations to the context's lifetime: the constructor keeps the list
 * of classes it newly registered, and the destructor takes just those out again.
 */
#include "charts/engine/engine_classes_p.h"
#include "charts/engine/engine_context.h"

#include <chrono>

namespace qmx {

TChartEngineContext::TChartEngineContext(TClassRegistry& registry)
    : registry_(registry), registered_(RegisterEngineClasses(registry)) {
    random_.SetSeed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

TChartEngineContext::~TChartEngineContext() {
    // Classes registered by someone else before stay registered.
    for (const TClassInfo* cls : registered_) registry_.UnRegisterClass(*cls);
}

}  // namespace qmx

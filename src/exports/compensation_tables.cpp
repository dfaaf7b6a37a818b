#include "exports/compensation_tables.h"

#include "evaluation/point_statistics.h"

namespace qmx {

}  // namespace qmx
